#include "system/mapped_file.h"

#include <gtest/gtest.h>

// std
#include <csignal>
#include <filesystem>
#include <string>

// POSIX
#include <sys/wait.h>
#include <unistd.h>

#include "tests/system/test_files.h"

namespace makro {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

TEST(MappedFile, MapsALongRegularFileAsItIs) {
  Folder folder;
  const std::string bytes = Pattern(2 * kMiB + 5);
  Put(folder / "in", bytes);
  const auto mapped = MappedFile::Map(folder / "in", kMiB, 4 * kMiB);
  ASSERT_NE(mapped, nullptr);
  EXPECT_TRUE(mapped->Bytes() == bytes);
  EXPECT_TRUE(mapped->Intact());
}

struct Unmapped {
  const char* name;
  std::string path;
  std::size_t size;
};

// Whatever is not mapped is left to the caller to read, as any file.
TEST(MappedFile, LeavesToReadingWhatItDoesNotMap) {
  Folder folder;
  Put(folder / "short", Pattern(kMiB - 1));
  Put(folder / "long", Pattern(4 * kMiB + 1));
  Put(folder / "empty", "");
  fs::create_directory(folder / "folder");
  const Unmapped cases[] = {
      {"shorter than the least", folder / "short", 0},
      {"longer than the most", folder / "long", 0},
      {"empty", folder / "empty", 0},
      {"a folder", folder / "folder", 0},
      {"missing", folder / "missing", 0},
      {"a device", "/dev/zero", 0},
  };
  for (const Unmapped& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MappedFile::Map(c.path, kMiB, 4 * kMiB), nullptr);
  }
}

// A file cut short while it is mapped reads as zeros past its new end, where
// it would have ended the process with SIGBUS, and the mapping says so.
TEST(MappedFile, AFileShortenedMeanwhileReadsAsZerosAndIsNoLongerIntact) {
  Folder folder;
  const std::string bytes = Pattern(3 * kMiB);
  Put(folder / "in", bytes);
  auto mapped = MappedFile::Map(folder / "in", kMiB, 4 * kMiB);
  ASSERT_NE(mapped, nullptr);
  ASSERT_EQ(::truncate((folder / "in").c_str(), kMiB), 0);
  const std::string_view view = mapped->Bytes();
  EXPECT_EQ(view[kMiB - 1], bytes[kMiB - 1]);
  EXPECT_EQ(view[2 * kMiB], '\0');
  EXPECT_EQ(view.back(), '\0');
  EXPECT_FALSE(mapped->Intact());
  // The next mapping is guarded afresh.
  mapped.reset();
  Put(folder / "again", bytes);
  mapped = MappedFile::Map(folder / "again", kMiB, 4 * kMiB);
  ASSERT_NE(mapped, nullptr);
  EXPECT_TRUE(mapped->Intact());
}

// Exit status of the death test's process when nothing was mapped.
constexpr int kNotMapped = 3;

// The end a bus error outside the mapping must still meet: death by it, or
// under AddressSanitizer, whose handler was there first, its report, which
// ends the process with an abort or an exit status of its own.
bool EndedAsWithoutTheMapping(int status) {
#if defined(__SANITIZE_ADDRESS__)
  return WIFSIGNALED(status) ||
         (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != kNotMapped);
#else
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS;
#endif
}

// A bus error elsewhere still ends the process as it would have.
TEST(MappedFileDeathTest, ABusErrorOutsideTheMappingStillEndsTheProcess) {
  Folder folder;
  Put(folder / "in", Pattern(2 * kMiB));
  EXPECT_EXIT(
      {
        const auto mapped = MappedFile::Map(folder / "in", kMiB, 4 * kMiB);
        if (mapped == nullptr)
          std::_Exit(kNotMapped);
        std::raise(SIGBUS);
        std::_Exit(0);
      },
      EndedAsWithoutTheMapping, "");
}

}  // namespace
}  // namespace makro
