#include "system/page_release.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

// std
#include <cstddef>
#include <string>
#include <vector>

namespace makro {
namespace {

struct ReleaseCase {
  const char* name;
  std::size_t from;   // offset from a page boundary
  std::size_t count;  // in bytes
  std::size_t firstZero;
  std::size_t endZero;  // firstZero == endZero: nothing given back
};

TEST(GiveBackPages, WholePagesWithinReadAsZerosAndTheEdgesStay) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, the second case covers bytes 1024 to 13311, of which only 4096 to 12287
  // form whole pages.
  const ReleaseCase kCases[] = {
      {"from a boundary, whole pages", 0, 3 * page, 0, 3 * page},
      {"partial pages at both ends", page / 4, 3 * page, page, 3 * page},
      {"less than a page across a boundary", page - 10, 20, 0, 0},
      {"one byte short of a whole page", page, page - 1, 0, 0},
      {"nothing", page, 0, 0, 0},
  };
  for (const ReleaseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Aligning skips less than one page, so at least seven remain for the six that are read.
    std::string buffer(8 * page, 'x');
    // Offsets count from the first page boundary within the buffer.
    const std::size_t shift =
        (page - reinterpret_cast<std::uintptr_t>(buffer.data()) % page) % page;
    char* const base = buffer.data() + shift;
    GiveBackPages(base + c.from, c.count);
    for (std::size_t i = 0; i < 6 * page; ++i) {
      const bool zero = c.firstZero <= i && i < c.endZero;
      if (base[i] != (zero ? '\0' : 'x')) {
        ADD_FAILURE() << "byte " << i << " is " << static_cast<int>(base[i]);
        break;
      }
    }
  }
}

// The whole pages within the range come in, and only those: fresh memory
// that nothing has touched, asked from a quarter into its first page.
TEST(MakePagesPresent, BringsInTheWholePagesWithin) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t pages = 8;
  void* const mapped =
      ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  char* const base = static_cast<char*>(mapped);
  if (!MakePagesPresent(base + page / 4, 3 * page)) {
    ::munmap(mapped, pages * page);
    GTEST_SKIP() << "this system cannot make pages present ahead";
  }
  std::vector<unsigned char> resident(pages);
  ASSERT_EQ(::mincore(mapped, pages * page, resident.data()), 0);
  for (std::size_t k = 0; k < pages; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ((resident[k] & 1) != 0, k == 1 || k == 2);
  }
  EXPECT_EQ(base[page], '\0');
  ::munmap(mapped, pages * page);
}

}  // namespace
}  // namespace makro
