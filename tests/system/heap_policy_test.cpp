/*
 * Checks against the live allocator and kernel that long strings come from the malloc heap, that
 * freed heap memory leaves the process only on request, and that long blocks from operator new
 * carry the huge page advice. The evidence is read from mallinfo2 and from /proc/self, which ties
 * the tests to glibc and Linux. Tests that allocate call KeepLongTextsInHeap first, so each also
 * works when run alone. HugePageInterior is checked as plain arithmetic, and the last test then
 * relies on it to choose the addresses it looks up.
 */
#include "system/heap_policy.h"

#include <gtest/gtest.h>
#include <malloc.h>

// std
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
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

struct InteriorCase {
  const char* name;
  std::uintptr_t block;
  std::size_t size;
  AddressRange interior;
};

// Blocks here are mere numbers, never dereferenced. With 2 MiB pages, a block from 1 to 7 MiB
// holds the whole pages from 2 to 6, hence begin 2 and size 4.
const InteriorCase kInteriorCases[] = {
    {"aligned both ends", 4 * kMiB, 4 * kMiB, {4 * kMiB, 4 * kMiB}},
    {"cut at both ends", 1 * kMiB, 6 * kMiB, {2 * kMiB, 4 * kMiB}},
    {"one byte short of a whole page", 2 * kMiB, 2 * kMiB - 1, {}},
    {"across one boundary only", 3 * kMiB, 2 * kMiB, {}},
    {"just one whole page", 2 * kMiB - 1, 2 * kMiB + 1, {2 * kMiB, 2 * kMiB}},
    {"empty", 2 * kMiB, 0, {}},
    {"wraps round the address space", UINTPTR_MAX - kMiB, 4 * kMiB, {}},
};

TEST(HeapPolicy, HugePageInteriorIsTheWholePagesWithin) {
  for (const InteriorCase& c : kInteriorCases) {
    SCOPED_TRACE(c.name);
    const AddressRange got = HugePageInterior(c.block, c.size);
    EXPECT_EQ(got.begin, c.interior.begin);
    EXPECT_EQ(got.size, c.interior.size);
  }
}

// The flags of the mapping that holds `address`, as /proc/self/smaps lists
// them ("rd wr mr mw me ac hg"); empty when none holds it.
std::string MappingFlags(std::uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    char dash = 0;
    std::istringstream head(line);
    // Field lines can also start with a hex digit, as the A of AnonHugePages does, so the dash is
    // what marks an address range.
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= address && address < to;
    } else if (inside && line.starts_with("VmFlags:")) {
      // The blank after the colon stays and one is added at the end, so a search for " hg " finds
      // the flag in any position.
      return line.substr(8) + " ";
    }
  }
  return {};
}

struct NewCase {
  const char* name;
  std::function<char*(std::size_t)> allocate;
  std::function<void(char*)> release;
};

const NewCase kNewCases[] = {
    {"plain", [](std::size_t size) { return static_cast<char*>(::operator new(size)); },
     [](char* block) { ::operator delete(block); }},
    {"nothrow",
     [](std::size_t size) { return static_cast<char*>(::operator new(size, std::nothrow)); },
     [](char* block) { ::operator delete(block, std::nothrow); }},
    {"array", [](std::size_t size) { return new char[size]; }, [](char* block) { delete[] block; }},
};

TEST(HeapPolicy, LongBlocksOfOperatorNewAreAdvisedToHugePages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's operator new stays in place";
#endif
  struct stat status {};
  if (::stat("/sys/kernel/mm/transparent_hugepage", &status) != 0)
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  KeepLongTextsInHeap();
  for (const NewCase& c : kNewCases) {
    SCOPED_TRACE(c.name);
    const std::size_t size = 16 * kMiB;
    char* const block = c.allocate(size);
    ASSERT_NE(block, nullptr);
    const AddressRange interior = HugePageInterior(reinterpret_cast<std::uintptr_t>(block), size);
    // Trimming to 2 MiB boundaries takes less than 2 MiB off each end, so more than 12 of the 16
    // MiB remain.
    ASSERT_GE(interior.size, 12 * kMiB);
    EXPECT_NE(MappingFlags(interior.begin).find(" hg "), std::string::npos);
    // Advice on part of a mapping splits it, so the flags at the first byte do not speak for the
    // last.
    EXPECT_NE(MappingFlags(interior.begin + interior.size - 1).find(" hg "), std::string::npos);
    c.release(block);
  }
}

}  // namespace
}  // namespace makro
