#include "system/heap_policy.h"

#include <gtest/gtest.h>
#include <malloc.h>

// std
#include <unistd.h>
#include <cstdint>
#include <fstream>
#include <string>

namespace makro {
namespace {

constexpr std::uintptr_t kMiB = std::uintptr_t{1} << 20;

TEST(HeapPolicy, LongTextsComeFromTheHeap) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer brings its own allocator";
#endif
  KeepLongTextsInHeap();
  // On 64-bit systems 64 MiB is past the highest value to which glibc raises its mmap threshold by
  // itself, so without the policy this string would be a mapping that hblks counts.
  const std::string longText(std::size_t{64} << 20, 'x');
  // Not one block of its own mapping: the text sits in the heap, and its
  // pages stay there for the next one when it is freed.
  EXPECT_EQ(mallinfo2().hblks, 0u);
  EXPECT_EQ(longText.back(), 'x');
}

// The memory this process holds, from /proc/self/statm.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  // The first two fields count pages. If the file cannot be read, both stay 0 and the check for a
  // 48 MiB drop fails instead of passing.
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(HeapPolicy, FreedHeapGoesBackWhenAsked) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer brings its own allocator";
#endif
  KeepLongTextsInHeap();
  // Held in the heap once freed, with a later block above it so that the
  // heap's top cannot simply shrink.
  auto* longText = new std::string(64 * kMiB, 'x');
  const std::string later(kMiB, 'y');
  const std::size_t held = ResidentBytes();
  delete longText;
  EXPECT_GE(ResidentBytes() + 8 * kMiB, held) << "freed at once, without being asked";
  GiveFreedHeapBack();
  // At least 48 of the 64 MiB freed must be gone; the rest is slack for other changes in the
  // process.
  EXPECT_LE(ResidentBytes() + 48 * kMiB, held);
  EXPECT_EQ(later.back(), 'y');
}

}  // namespace
}  // namespace makro
