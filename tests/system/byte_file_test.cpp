// Whole files as bytes: every fault a user can meet, and saves that keep the
// file what it was (its links, its owner, its permissions).

#include "system/byte_file.h"

// tests
#include "tests/support/file_size_limit.h"
#include "tests/support/unprivileged_user.h"
#include "tests/system/test_files.h"

#include <gtest/gtest.h>

// std
#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// POSIX
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace makro {
namespace {

using testing::FileSizeLimit;
using testing::TestUser;
using testing::UnprivilegedUser;

TEST(ByteFile, WritesAndReadsEveryByteInPieces) {
  const Folder folder;
  std::string all;
  for (int b = 0; b < 256; ++b)
    all.push_back(static_cast<char>(b));
  const std::string_view pieces[] = {std::string_view(all).substr(0, 13), "",
                                     std::string_view(all).substr(13)};
  ASSERT_FALSE(WriteWholeFile(folder / "all.ki", pieces).Failed());
  std::string read;
  ASSERT_FALSE(ReadWholeFile(folder / "all.ki", {}, read).Failed());
  EXPECT_EQ(read, all);

  ASSERT_FALSE(WriteWholeFile(folder / "all.ki", "").Failed());
  ASSERT_FALSE(ReadWholeFile(folder / "all.ki", {}, read).Failed());
  EXPECT_EQ(read, "");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"all.ki"});
}

struct ReadCase {
  const char* name;
  const char* path;  // in the folder unless absolute
  ReadRules rules;
  ByteFileFault fault;
  ByteFileStep step;
};

TEST(ByteFile, ReadFaults) {
  const Folder folder;
  fs::create_directory(folder / "folder");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  Put(folder / "eleven", "eleven byte");
  // 300 MiB that take no room: refused by its size, so nothing is read.
  {
    const int sparse = ::open((folder / "sparse").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::ftruncate(sparse, off_t{300} << 20), 0);
    ::close(sparse);
  }
  const ReadRules streams{.onlyRegular = false};
  const ReadCase kCases[] = {
      {"missing", "missing.be", {}, ByteFileFault::kNotFound, ByteFileStep::kOpen},
      {"missing folder", "nowhere/in.be", {}, ByteFileFault::kNotFound, ByteFileStep::kOpen},
      {"a folder", "folder", {}, ByteFileFault::kIsFolder, ByteFileStep::kOpen},
      {"a folder, streams allowed", "folder", streams, ByteFileFault::kIsFolder,
       ByteFileStep::kOpen},
      // Refused without waiting for a writer, and /dev/zero without reading on forever.
      {"a FIFO", "fifo", {}, ByteFileFault::kNotRegular, ByteFileStep::kOpen},
      {"a device", "/dev/zero", {}, ByteFileFault::kNotRegular, ByteFileStep::kOpen},
      {"an endless device past the bound",
       "/dev/zero",
       {.onlyRegular = false, .maxBytes = 1 << 20},
       ByteFileFault::kTooLarge,
       ByteFileStep::kRead},
      {"one byte past the bound",
       "eleven",
       {.maxBytes = 10},
       ByteFileFault::kTooLarge,
       ByteFileStep::kOpen},
      {"at the bound", "eleven", {.maxBytes = 11}, ByteFileFault::kNone, ByteFileStep::kOpen},
      {"300 MiB past 256",
       "sparse",
       {.maxBytes = std::size_t{256} << 20},
       ByteFileFault::kTooLarge,
       ByteFileStep::kOpen},
  };
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path path = c.path[0] == '/' ? fs::path(c.path) : folder / c.path;
    std::string bytes;
    const ByteFileError error = ReadWholeFile(path, c.rules, bytes);
    EXPECT_EQ(error.fault, c.fault);
    if (c.fault != ByteFileFault::kNone) {
      EXPECT_EQ(error.step, c.step);
    }
  }
}

TEST(ByteFile, ReadsAStreamToItsEndWithinTheBound) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "abc\0def", 7), 7);
  ::close(ends[1]);
  std::string bytes;
  EXPECT_FALSE(ReadWholeStream(ends[0], 7, bytes).Failed());
  EXPECT_EQ(bytes, std::string("abc\0def", 7));
  ::close(ends[0]);

  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "abc\0def", 7), 7);
  ::close(ends[1]);
  EXPECT_EQ(ReadWholeStream(ends[0], 6, bytes).fault, ByteFileFault::kTooLarge);
  ::close(ends[0]);
}

struct LongReadCase {
  const char* name;
  std::size_t size;
  off_t from;         // where the descriptor stands when the reading starts
  bool oneProcessor;  // the process held to one processor
};

// Long files are read in shares, on threads where the process may run on
// several: every byte must come from its own place, at any length (shares
// whose bounds fall within a page) and from any position, the descriptor
// left at the end as by a plain read.
TEST(ByteFile, ReadsLongFilesWholeFromAnyPosition) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const Folder folder;
  std::string content(37 * kMiB + 4099, '\0');
  std::minstd_rand generator(7);
  for (char& byte : content)
    byte = static_cast<char>(generator());
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  const LongReadCase kCases[] = {
      {"shorter than two shares", 8 * kMiB - 1, 0, false},
      {"two shares", 8 * kMiB, 0, false},
      {"not a whole page", 17 * kMiB + 123, 0, false},
      {"the rest after a position within a page", content.size(), 4097, false},
      {"the whole file", content.size(), 0, false},
      {"on one processor", content.size(), 0, true},
  };
  for (const LongReadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Put(folder / "long.be", std::string_view(content).substr(0, c.size));
    const int fd = ::open((folder / "long.be").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, c.from, SEEK_SET), c.from);
    if (c.oneProcessor) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(sched_getcpu(), &one);
      ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    }
    std::string bytes = "left from before";
    const ByteFileError error = ReadWholeStream(fd, c.size, bytes);
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_FALSE(error.Failed());
    EXPECT_TRUE(bytes == std::string_view(content).substr(c.from, c.size - c.from));
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), off_t(c.size));
    ::close(fd);
  }
}

// What a pipe still holds once its writer is gone.
std::size_t LeftInPipe(int fd) {
  std::size_t left = 0;
  char chunk[4096];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
    left += static_cast<std::size_t>(got);
  return left;
}

TEST(ByteFile, AStreamPastTheBoundIsReadNoFurther) {
  // Refused at the first byte past the bound: the rest stays in the pipe.
  constexpr std::size_t kBound = 5000;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string stream(kBound + 300, 'x');
  ASSERT_EQ(::write(ends[1], stream.data(), stream.size()), ssize_t(stream.size()));
  ::close(ends[1]);
  std::string bytes;
  EXPECT_EQ(ReadWholeStream(ends[0], kBound, bytes).fault, ByteFileFault::kTooLarge);
  EXPECT_EQ(LeftInPipe(ends[0]), 299u);
  ::close(ends[0]);
}

struct GrowthCase {
  const char* name;
  std::size_t streamBytes;
  std::size_t bound;
  ByteFileFault fault;
};

TEST(ByteFile, AStreamIsHeldWithinTheBound) {
  // Read in many writes, as from a program; the string that takes it never
  // grows past the bound, so neither does the memory that finds it too long.
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // The writer learns of a reader that stopped from EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  const GrowthCase kCases[] = {
      {"at the bound", 3 * kMiB + 5, 3 * kMiB + 5, ByteFileFault::kNone},
      {"one byte past it", 3 * kMiB + 5, 3 * kMiB + 4, ByteFileFault::kTooLarge},
      {"far past it", 8 * kMiB, 3 * kMiB + 4, ByteFileFault::kTooLarge},
      {"well within it", kMiB + 1, 3 * kMiB, ByteFileFault::kNone},
  };
  for (const GrowthCase& c : kCases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&c, in = ends[1]] {
      const std::string piece(4093, 'y');
      for (std::size_t sent = 0; sent < c.streamBytes;) {
        const std::size_t count = std::min(piece.size(), c.streamBytes - sent);
        const ssize_t put = ::write(in, piece.data(), count);
        if (put <= 0)
          break;  // the reader stopped
        sent += static_cast<std::size_t>(put);
      }
      ::close(in);
    });
    std::string bytes;
    const ByteFileError error = ReadWholeStream(ends[0], c.bound, bytes);
    ::close(ends[0]);
    writer.join();
    EXPECT_EQ(error.fault, c.fault);
    EXPECT_LE(bytes.capacity(), c.bound);
    if (c.fault == ByteFileFault::kNone) {
      EXPECT_EQ(bytes, std::string(c.streamBytes, 'y'));
    }
  }
}

struct WriteCase {
  const char* name;
  const char* path;  // in the folder unless absolute
  ByteFileFault fault;
  ByteFileStep step;
  ByteFileLeft left;
  mode_t kind;  // of `path` afterwards; 0 for nothing
};

TEST(ByteFile, WriteFaults) {
  const Folder folder;
  fs::create_directory(folder / "folder");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  const WriteCase kCases[] = {
      {"into a missing folder", "nowhere/out.ki", ByteFileFault::kNoFolder, ByteFileStep::kCreate,
       ByteFileLeft::kNotCreated, 0},
      {"onto a folder", "folder", ByteFileFault::kIsFolder, ByteFileStep::kCreate,
       ByteFileLeft::kKept, S_IFDIR},
      // At once, with no wait for a reader.
      {"into a FIFO without a reader", "fifo", ByteFileFault::kNoReader, ByteFileStep::kCreate,
       ByteFileLeft::kKept, S_IFIFO},
      {"onto a full device", "/dev/full", ByteFileFault::kNoSpace, ByteFileStep::kWrite,
       ByteFileLeft::kUnknown, S_IFCHR},
      {"onto /dev/null", "/dev/null", ByteFileFault::kNone, ByteFileStep::kOpen,
       ByteFileLeft::kKept, S_IFCHR},
  };
  for (const WriteCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path path = c.path[0] == '/' ? fs::path(c.path) : folder / c.path;
    const ByteFileError error = WriteWholeFile(path, kNew);
    EXPECT_EQ(error.fault, c.fault);
    if (c.fault != ByteFileFault::kNone) {
      EXPECT_EQ(error.step, c.step);
      EXPECT_EQ(error.left, c.left);
    }
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0, c.kind);
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"fifo", "folder"}));
}

TEST(ByteFile, AFailedSafeSaveKeepsTheOldFile) {
  const Folder folder;
  Put(folder / "old.ki", kOld);
  const std::string big(64 << 10, 'w');
  ByteFileError error;
  {
    const FileSizeLimit limit(16 << 10);
    error = WriteWholeFile(folder / "old.ki", big);
  }
  EXPECT_EQ(error.fault, ByteFileFault::kFileSizeLimit);
  EXPECT_EQ(error.step, ByteFileStep::kWrite);
  EXPECT_EQ(error.left, ByteFileLeft::kKept);
  EXPECT_EQ(Bytes(folder / "old.ki"), kOld);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.ki"});
}

struct LongReplacementCase {
  const char* name;
  std::size_t oldBytes;  // 0: the short kOld
  bool committed;
};

TEST(ByteFile, ALongReplacementGoesInPlaceWholeAtItsCommit) {
  // Long enough that the disk is given its first parts while the rest is
  // still being written, and, over a long file, that the old one leaves the
  // system's cache meanwhile: the old content stays until the commit all the
  // same, and whole when there is none.
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const Folder folder;
  std::minstd_rand generator(11);
  std::string content(27 * kMiB + 5, '\0');
  for (char& byte : content)
    byte = static_cast<char>(generator());
  std::string longOld(9 * kMiB + 3, '\0');
  for (char& byte : longOld)
    byte = static_cast<char>(generator());
  const LongReplacementCase kCases[] = {
      {"over a short file", 0, true},
      {"over a long file", longOld.size(), true},
      {"over a long file, not committed", longOld.size(), false},
  };
  const std::size_t kPieces[] = {3 * kMiB + 1, 7 * kMiB, 9 * kMiB - 1, 1, 8 * kMiB + 4};
  for (const LongReplacementCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string_view old = c.oldBytes == 0 ? kOld : std::string_view(longOld);
    Put(folder / "old.ki", old);
    {
      FileReplacement file(folder / "old.ki");
      ASSERT_FALSE(file.Open(content.size()).Failed());
      std::size_t at = 0;
      for (const std::size_t piece : kPieces) {
        ASSERT_FALSE(file.Append(std::string_view(content).substr(at, piece)).Failed());
        at += piece;
      }
      ASSERT_EQ(at, content.size());
      EXPECT_TRUE(Bytes(folder / "old.ki") == old);
      if (c.committed) {
        ASSERT_FALSE(file.Commit().Failed());
      }
    }
    EXPECT_TRUE(Bytes(folder / "old.ki") == (c.committed ? std::string_view(content) : old));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.ki"});
  }
}

TEST(ByteFile, AnUncommittedReplacementChangesNothing) {
  const Folder folder;
  Put(folder / "old.ki", kOld);
  {
    FileReplacement file(folder / "old.ki");
    ASSERT_FALSE(file.Open().Failed());
    ASSERT_FALSE(file.Append(kNew).Failed());
    EXPECT_EQ(folder.Names().size(), 2u);  // the temporary file beside it
  }
  {
    FileReplacement file(folder / "new.ki");
    ASSERT_FALSE(file.Open().Failed());
  }
  EXPECT_EQ(Bytes(folder / "old.ki"), kOld);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.ki"});
}

// A content whose length is not told goes to a temporary file, which can
// start over; the blocks reserved ahead of it are given back at the end.
TEST(ByteFile, AContentOfUntoldLengthStartsOverAndKeepsNoBlocksPastItsEnd) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const Folder folder;
  Put(folder / "old.ki", kOld);
  std::minstd_rand generator(5);
  std::string content(3 * kMiB + 5, '\0');
  for (char& byte : content)
    byte = static_cast<char>(generator());
  {
    FileReplacement file(folder / "old.ki");
    ASSERT_TRUE(file.GoesByTemporaryFile());
    ASSERT_FALSE(file.Open().Failed());
    ASSERT_FALSE(file.Append(std::string(2 * kMiB, 'x')).Failed());
    ASSERT_FALSE(file.Restart().Failed());
    ASSERT_FALSE(file.Append(std::string_view(content).substr(0, kMiB)).Failed());
    // The rest in more pieces than one write takes, some of them empty.
    std::vector<std::string_view> pieces;
    for (std::size_t at = kMiB, k = 0; at < content.size(); ++k) {
      const std::size_t length = std::min(content.size() - at, k % 7 == 0 ? 0 : k % 1500);
      pieces.push_back(std::string_view(content).substr(at, length));
      at += length;
    }
    ASSERT_GT(pieces.size(), std::size_t{IOV_MAX});
    ASSERT_FALSE(file.AppendAll(pieces).Failed());
    EXPECT_EQ(Bytes(folder / "old.ki"), kOld);
    ASSERT_FALSE(file.Commit().Failed());
  }
  EXPECT_TRUE(Bytes(folder / "old.ki") == content);
  EXPECT_LT(static_cast<std::size_t>(StatusOf(folder / "old.ki").st_blocks) * 512,
            content.size() + kMiB);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.ki"});

  // Written in place or as a stream, there is nothing to start over with.
  EXPECT_TRUE(FileReplacement(folder / "new.ki").GoesByTemporaryFile());
  EXPECT_FALSE(FileReplacement("/dev/null").GoesByTemporaryFile());
  fs::create_hard_link(folder / "old.ki", folder / "link.ki");
  {
    FileReplacement file(folder / "old.ki");
    EXPECT_FALSE(file.GoesByTemporaryFile());
    ASSERT_FALSE(file.Open().Failed());
    ASSERT_FALSE(file.Append(kNew).Failed());
    EXPECT_TRUE(file.Restart().Failed());
  }
  EXPECT_TRUE(Bytes(folder / "old.ki") == content);
}

TEST(ByteFile, ASafeSaveKeepsThePermissions) {
  const Folder folder;
  Put(folder / "out.ki", kOld);
  fs::permissions(folder / "out.ki", fs::perms(0640));
  const ino_t before = StatusOf(folder / "out.ki").st_ino;
  ASSERT_FALSE(WriteWholeFile(folder / "out.ki", kNew).Failed());
  const struct stat after = StatusOf(folder / "out.ki");
  EXPECT_NE(after.st_ino, before);  // replaced, not written over
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(Bytes(folder / "out.ki"), kNew);
}

class SaveKeepsIdentity : public ::testing::Test {
 protected:
  // Makes `path` hold the old text, owned by the test user, with `mode`.
  static void Prepare(const fs::path& path, mode_t mode) {
    Put(path, kOld);
    ASSERT_EQ(::chown(path.c_str(), TestUser(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  Folder folder_;
};

TEST_F(SaveKeepsIdentity, AHardLinkedFileIsWrittenInPlace) {
  Put(folder_ / "a.ki", kOld);
  fs::create_hard_link(folder_ / "a.ki", folder_ / "b.ki");
  ASSERT_FALSE(WriteWholeFile(folder_ / "a.ki", kNew).Failed());
  EXPECT_EQ(Bytes(folder_ / "a.ki"), kNew);
  EXPECT_EQ(Bytes(folder_ / "b.ki"), kNew);
  EXPECT_EQ(StatusOf(folder_ / "a.ki").st_nlink, 2u);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a.ki", "b.ki"}));
}

TEST_F(SaveKeepsIdentity, ALinkIsFollowedAndStaysALink) {
  fs::create_directory(folder_ / "real");
  Put(folder_ / "real/out.ki", kOld);
  fs::create_symlink("real/out.ki", folder_ / "link.ki");
  fs::create_symlink("real/new.ki", folder_ / "dangling.ki");
  ASSERT_FALSE(WriteWholeFile(folder_ / "link.ki", kNew).Failed());
  ASSERT_FALSE(WriteWholeFile(folder_ / "dangling.ki", kNew).Failed());
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.ki"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.ki"));
  EXPECT_EQ(Bytes(folder_ / "real/out.ki"), kNew);
  EXPECT_EQ(Bytes(folder_ / "real/new.ki"), kNew);
  EXPECT_EQ(folder_.Names("real"), (std::vector<std::string>{"new.ki", "out.ki"}));
}

TEST_F(SaveKeepsIdentity, AnotherUsersFileKeepsItsOwner) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can give a file to another user";
  Prepare(folder_ / "theirs.ki", 0644);
  const ino_t before = StatusOf(folder_ / "theirs.ki").st_ino;
  ASSERT_FALSE(WriteWholeFile(folder_ / "theirs.ki", kNew).Failed());
  const struct stat after = StatusOf(folder_ / "theirs.ki");
  EXPECT_EQ(after.st_uid, testing::kNobodyUser);
  EXPECT_EQ(after.st_ino, before);
  EXPECT_EQ(Bytes(folder_ / "theirs.ki"), kNew);
}

TEST_F(SaveKeepsIdentity, PermissionsAsAnOrdinaryUser) {
  // A writable file in a folder the user may not write: written in place.
  fs::create_directory(folder_ / "closed");
  Prepare(folder_ / "closed/out.ki", 0644);
  fs::permissions(folder_ / "closed", fs::perms(0555));
  // A read-only file in a folder the user may write: refused, though
  // renaming over it would work.
  fs::create_directory(folder_ / "open");
  ASSERT_EQ(::chown((folder_ / "open").c_str(), TestUser(), static_cast<gid_t>(-1)), 0);
  Prepare(folder_ / "open/out.ki", 0444);
  const ino_t before = StatusOf(folder_ / "closed/out.ki").st_ino;

  ByteFileError intoClosed;
  ByteFileError ontoReadOnly;
  {
    const UnprivilegedUser user;
    if (MayWrite(folder_ / "open/out.ki") || MayWrite(folder_ / "closed"))
      GTEST_SKIP() << "permissions are not in force for this user";
    intoClosed = WriteWholeFile(folder_ / "closed/out.ki", kNew);
    ontoReadOnly = WriteWholeFile(folder_ / "open/out.ki", kNew);
  }
  EXPECT_FALSE(intoClosed.Failed());
  EXPECT_EQ(Bytes(folder_ / "closed/out.ki"), kNew);
  EXPECT_EQ(StatusOf(folder_ / "closed/out.ki").st_ino, before);
  EXPECT_EQ(StatusOf(folder_ / "closed/out.ki").st_uid, TestUser());

  EXPECT_EQ(ontoReadOnly.fault, ByteFileFault::kNoPermission);
  EXPECT_EQ(ontoReadOnly.step, ByteFileStep::kCreate);
  EXPECT_EQ(Bytes(folder_ / "open/out.ki"), kOld);
  EXPECT_EQ(folder_.Names("open"), std::vector<std::string>{"out.ki"});
  EXPECT_EQ(folder_.Names("closed"), std::vector<std::string>{"out.ki"});

  // A new file where the user may not write at all.
  {
    const UnprivilegedUser user;
    const ByteFileError error = WriteWholeFile(folder_ / "closed/new.ki", kNew);
    EXPECT_EQ(error.fault, ByteFileFault::kNoFolderPermission);
    EXPECT_EQ(error.left, ByteFileLeft::kNotCreated);
  }
}

// A write in place that fails midway, given piece by piece with no size told
// ahead, so that the first pieces are in the file when the next one fails:
// the old content is put back.
TEST_F(SaveKeepsIdentity, AFailedWriteInPlacePutsTheOldContentBack) {
  const std::string old = std::string(20 << 10, 'o');
  Put(folder_ / "a.ki", old);
  fs::create_hard_link(folder_ / "a.ki", folder_ / "b.ki");
  ByteFileError error;
  {
    const FileSizeLimit limit(48 << 10);
    FileReplacement file(folder_ / "a.ki");
    ASSERT_FALSE(file.Open().Failed());
    const std::string piece(32 << 10, 'w');
    ASSERT_FALSE(file.Append(piece).Failed());
    EXPECT_EQ(Bytes(folder_ / "b.ki"), piece);  // in place: the new bytes are in
    error = file.Append(piece);
  }
  EXPECT_EQ(error.fault, ByteFileFault::kFileSizeLimit);
  EXPECT_EQ(error.step, ByteFileStep::kWrite);
  EXPECT_EQ(error.left, ByteFileLeft::kKept);
  EXPECT_EQ(Bytes(folder_ / "b.ki"), old);
  EXPECT_EQ(StatusOf(folder_ / "a.ki").st_nlink, 2u);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a.ki", "b.ki"}));
}

// An uncommitted write in place changes nothing either, however long or
// short the new content was.
TEST_F(SaveKeepsIdentity, AnUncommittedWriteInPlaceChangesNothing) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{3} << 20}) {
    SCOPED_TRACE(size);
    Put(folder_ / "a.ki", kOld);
    fs::remove(folder_ / "b.ki");
    fs::create_hard_link(folder_ / "a.ki", folder_ / "b.ki");
    {
      FileReplacement file(folder_ / "a.ki");
      ASSERT_FALSE(file.Open(size).Failed());
      ASSERT_FALSE(file.Append(std::string(size, 'n')).Failed());
    }
    EXPECT_EQ(Bytes(folder_ / "b.ki"), kOld);
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a.ki", "b.ki"}));
  }
}

// A write in place onto a longer file cuts it to the new length.
TEST_F(SaveKeepsIdentity, AShorterContentInPlaceCutsTheFile) {
  Put(folder_ / "a.ki", std::string(1 << 20, 'o'));
  fs::create_hard_link(folder_ / "a.ki", folder_ / "b.ki");
  ASSERT_FALSE(WriteWholeFile(folder_ / "a.ki", kNew).Failed());
  EXPECT_EQ(Bytes(folder_ / "b.ki"), kNew);
}

}  // namespace
}  // namespace makro
