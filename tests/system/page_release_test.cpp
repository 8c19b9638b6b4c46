/*
 * Gives back part of a buffer filled with 'x' and reads the memory afterwards: whole pages within
 * the range must have become zeros, and the bytes around them must be untouched.
 */
#include "system/page_release.h"

#include <gtest/gtest.h>
#include <unistd.h>

// std
#include <cstddef>
#include <string>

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

}  // namespace
}  // namespace makro
