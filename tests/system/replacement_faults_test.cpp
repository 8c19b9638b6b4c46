// What a replacement leaves when the disk is full, a signal comes in the
// middle, or the file may not be written: the old content or the new one,
// whole, and nothing beside it; on every way a file is written.

#include "system/byte_file.h"

// tests
#include "tests/support/child_process.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/small_disk.h"
#include "tests/support/unprivileged_user.h"
#include "tests/system/test_files.h"

#include <gtest/gtest.h>

// std
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// POSIX
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace makro {
namespace {

using testing::SmallDisk;
using testing::StatusOfChild;
using testing::UnprivilegedUser;

constexpr std::size_t kKiB = 1 << 10;
constexpr std::size_t kMiB = 1 << 20;

// How the file is there before the write.
enum class Before { kNone, kAlone, kHardLinked };

// Makes `folder`/out.ki hold `old` as `before` says, with b.ki as its second
// name when hard-linked.
void Prepare(const Folder& folder, Before before, const std::string& old) {
  if (before == Before::kNone)
    return;
  Put(folder / "out.ki", old);
  if (before == Before::kHardLinked)
    fs::create_hard_link(folder / "out.ki", folder / "b.ki");
}

std::vector<std::string> NamesFor(Before before) {
  switch (before) {
    case Before::kNone:
      return {};
    case Before::kAlone:
      return {"out.ki"};
    case Before::kHardLinked:
      return {"b.ki", "out.ki"};
  }
  return {};
}

struct DiskCase {
  const char* name;
  Before before;
  std::size_t newSize;
  bool sizeTold;  // else given in pieces of 256 KiB, the size unknown ahead
  ByteFileFault fault;
  ByteFileLeft left;
};

// A disk of 2 MiB holding a file of 1 MiB: a replacement by rename needs room
// for both, one in place only for the new one.
TEST(ReplacementFaults, AFullDiskLeavesTheOldContentWhole) {
  const DiskCase kCases[] = {
      {"a rename past the room", Before::kAlone, 1536 * kKiB, true, ByteFileFault::kNoSpace,
       ByteFileLeft::kKept},
      {"a rename past the room, piece by piece", Before::kAlone, 1536 * kKiB, false,
       ByteFileFault::kNoSpace, ByteFileLeft::kKept},
      {"a new file past the room", Before::kNone, 3 * kMiB, false, ByteFileFault::kNoSpace,
       ByteFileLeft::kNotCreated},
      {"in place past the room", Before::kHardLinked, 3 * kMiB, true, ByteFileFault::kNoSpace,
       ByteFileLeft::kKept},
      // The first pieces are in the file when the room runs out.
      {"in place past the room, piece by piece", Before::kHardLinked, 3 * kMiB, false,
       ByteFileFault::kNoSpace, ByteFileLeft::kKept},
      {"in place within the room", Before::kHardLinked, 1536 * kKiB, false, ByteFileFault::kNone,
       ByteFileLeft::kKept},
  };
  const std::string old(kMiB, 'o');
  for (const DiskCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const SmallDisk disk(2 * kMiB);
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    const Folder folder(disk.Path());
    Prepare(folder, c.before, old);
    const std::string text(c.newSize, 'n');
    ByteFileError error;
    {
      FileReplacement file(folder / "out.ki");
      error = file.Open(c.sizeTold ? std::optional<std::uint64_t>(text.size()) : std::nullopt);
      const std::string_view all(text);
      for (std::size_t at = 0; at < all.size() && !error.Failed(); at += 256 * kKiB)
        error = file.Append(all.substr(at, 256 * kKiB));
      if (!error.Failed())
        error = file.Commit();
    }
    EXPECT_EQ(error.fault, c.fault);
    if (c.fault != ByteFileFault::kNone) {
      EXPECT_EQ(error.left, c.left);
    }
    EXPECT_EQ(folder.Names(),
              NamesFor(c.before == Before::kNone && c.fault == ByteFileFault::kNone ? Before::kAlone
                                                                                    : c.before));
    if (c.before != Before::kNone) {
      const std::string now = Bytes(folder / "out.ki");
      EXPECT_TRUE(now == (c.fault == ByteFileFault::kNone ? text : old))
          << "holds " << now.size() << " bytes";
    }
  }
}

// Where the file system can reserve no room, a write in place that fails
// midway has the old content put back from its copy.
TEST(ReplacementFaults, WithoutReservedRoomTheCopyPutsTheOldContentBack) {
  const SmallDisk disk(0);
  if (!disk.Mounted())
    GTEST_SKIP() << disk.Reason();
  const Folder folder(disk.Path());
  const std::string old(256 * kKiB, 'o');
  Prepare(folder, Before::kHardLinked, old);
  ByteFileError error;
  {
    const testing::FileSizeLimit limit(384 * kKiB);
    error = WriteWholeFile(folder / "out.ki", std::string(512 * kKiB, 'n'));
  }
  EXPECT_EQ(error.fault, ByteFileFault::kFileSizeLimit);
  EXPECT_EQ(error.left, ByteFileLeft::kKept);
  EXPECT_TRUE(Bytes(folder / "b.ki") == old) << "holds " << Bytes(folder / "b.ki").size();
  EXPECT_EQ(folder.Names(), NamesFor(Before::kHardLinked));
  // And with no limit the new content goes in whole.
  const std::string text(512 * kKiB, 'n');
  EXPECT_FALSE(WriteWholeFile(folder / "out.ki", text).Failed());
  EXPECT_TRUE(Bytes(folder / "b.ki") == text);
}

struct SignalCase {
  const char* name;
  Before before;
  int signal;
  bool commit;   // whether the content is committed after the signal
  bool ignored;  // the signal ignored before, as under nohup
  bool expectNew;
};

// The signal comes from the process itself between two pieces, which is the
// middle of the write whatever the machine's speed.
TEST(ReplacementFaults, ASignalInTheMiddleLeavesOneContentWhole) {
  const SignalCase kCases[] = {
      // In place the signal waits until the file is whole again.
      {"in place, committed after SIGTERM", Before::kHardLinked, SIGTERM, true, false, true},
      {"in place, committed after SIGINT", Before::kHardLinked, SIGINT, true, false, true},
      {"in place, committed after SIGHUP", Before::kHardLinked, SIGHUP, true, false, true},
      {"in place, never committed", Before::kHardLinked, SIGTERM, false, false, false},
      // A rename's temporary file goes with the process.
      {"a rename", Before::kAlone, SIGTERM, true, false, false},
      {"a rename, SIGHUP", Before::kAlone, SIGHUP, true, false, false},
      {"a new file", Before::kNone, SIGINT, true, false, false},
      {"an ignored signal stays ignored", Before::kHardLinked, SIGHUP, true, true, true},
  };
  const std::string old(64 * kKiB, 'o');
  const std::string text(2 * kMiB, 'n');
  for (const SignalCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Folder folder;
    Prepare(folder, c.before, old);
    const int status = StatusOfChild([&] {
      if (c.ignored)
        std::signal(c.signal, SIG_IGN);
      FileReplacement file(folder / "out.ki");
      if (file.Open().Failed())
        return 10;
      const std::string_view all(text);
      if (file.Append(all.substr(0, all.size() / 2)).Failed())
        return 11;
      ::kill(::getpid(), c.signal);
      if (file.Append(all.substr(all.size() / 2)).Failed())
        return 12;
      if (c.commit && file.Commit().Failed())
        return 13;
      return 0;
    });
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
    const bool created = c.before != Before::kNone || c.expectNew;
    EXPECT_EQ(folder.Names(),
              NamesFor(created && c.before == Before::kNone ? Before::kAlone : c.before));
    if (created) {
      const std::string now = Bytes(folder / "out.ki");
      EXPECT_TRUE(now == (c.expectNew ? text : old)) << "holds " << now.size() << " bytes";
    }
  }
}

// A file that its permissions keep from everybody is refused on every way
// it would be written, also for root, whom the system would let write it.
TEST(ReplacementFaults, AReadOnlyFileIsRefused) {
  for (const Before before : {Before::kAlone, Before::kHardLinked}) {
    SCOPED_TRACE(before == Before::kAlone ? "alone" : "hard-linked");
    const Folder folder;
    Prepare(folder, before, std::string(kOld));
    ASSERT_EQ(::chmod((folder / "out.ki").c_str(), 0444), 0);
    const ByteFileError error = WriteWholeFile(folder / "out.ki", kNew);
    EXPECT_EQ(error.fault,
              ::geteuid() == 0 ? ByteFileFault::kReadOnly : ByteFileFault::kNoPermission);
    EXPECT_EQ(error.step, ByteFileStep::kCreate);
    EXPECT_EQ(Bytes(folder / "out.ki"), kOld);
    EXPECT_EQ(folder.Names(), NamesFor(before));
  }
}

// Sets an environment variable while it lives.
class Environment {
 public:
  Environment(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name))
      before_ = before;
    ::setenv(name, value, 1);
  }
  ~Environment() {
    if (before_)
      ::setenv(name_, before_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// The copy of the old content goes to the temporary folder, else beside the
// file, unnamed either way; without one the file is not written at all.
TEST(ReplacementFaults, WritingInPlaceNeedsACopyOfTheOldContent) {
  const Folder folder;
  const Environment noTemporaryFolder("TMPDIR", "/nonexistent-temporary-folder");
  // Beside the file, in a folder that may be written.
  Prepare(folder, Before::kHardLinked, std::string(kOld));
  EXPECT_FALSE(WriteWholeFile(folder / "out.ki", kNew).Failed());
  EXPECT_EQ(Bytes(folder / "b.ki"), kNew);
  EXPECT_EQ(folder.Names(), NamesFor(Before::kHardLinked));

  // Nowhere: a file of the user's own in a folder the user may not write.
  fs::create_directory(folder / "closed");
  Put(folder / "closed/out.ki", kOld);
  ASSERT_EQ(::chown((folder / "closed/out.ki").c_str(), testing::TestUser(), gid_t(-1)), 0);
  fs::permissions(folder / "closed", fs::perms(0555));
  ByteFileError error;
  {
    const UnprivilegedUser user;
    if (MayWrite(folder / "closed"))
      GTEST_SKIP() << "permissions are not in force for this user";
    error = WriteWholeFile(folder / "closed/out.ki", kNew);
  }
  EXPECT_EQ(error.fault, ByteFileFault::kNoCopy);
  EXPECT_EQ(error.left, ByteFileLeft::kKept);
  EXPECT_EQ(Bytes(folder / "closed/out.ki"), kOld);
  EXPECT_EQ(folder.Names("closed"), std::vector<std::string>{"out.ki"});
}

struct SameCase {
  const char* name;
  const char* first;  // in the folder unless absolute
  const char* second;
  bool same;
};

TEST(ReplacementFaults, TellsTwoNamesOfOneFile) {
  const Folder folder;
  Put(folder / "out.ki", kOld);
  Put(folder / "other.ki", kOld);
  fs::create_hard_link(folder / "out.ki", folder / "hard.ki");
  fs::create_symlink("out.ki", folder / "soft.ki");
  fs::create_symlink("new.ki", folder / "dangling.ki");
  fs::create_directory(folder / "sub");
  const SameCase kCases[] = {
      {"one name twice", "out.ki", "out.ki", true},
      {"a hard link", "out.ki", "hard.ki", true},
      {"a symbolic link", "soft.ki", "out.ki", true},
      {"through a folder and back", "sub/../out.ki", "out.ki", true},
      {"two files", "out.ki", "other.ki", false},
      {"one new file", "new.ki", "sub/../new.ki", true},
      {"a link to a new file", "dangling.ki", "new.ki", true},
      {"two new files", "new.ki", "sub/new.ki", false},
      {"a new file and an old one", "new.ki", "out.ki", false},
      {"in a missing folder", "nowhere/x.ki", "nowhere/x.ki", false},
      // A device takes both, one after the other.
      {"a device", "/dev/null", "/dev/null", false},
  };
  for (const SameCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = [&](const char* name) {
      return name[0] == '/' ? std::string(name) : (folder / name).string();
    };
    EXPECT_EQ(WouldWriteTheSameFile(path(c.first), path(c.second)), c.same);
    EXPECT_EQ(WouldWriteTheSameFile(path(c.second), path(c.first)), c.same);
  }
}

}  // namespace
}  // namespace makro
