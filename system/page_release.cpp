#include "system/page_release.h"

// std
#include <cstdint>

// POSIX
#include <sys/mman.h>
#include <unistd.h>

// Linux 5.14 and later; older C libraries lack the name, older kernels refuse
// the advice (EINVAL).
#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

namespace makro {

namespace {

// The whole pages within the `count` bytes from `from`: [first, last).
struct WholePages {
  std::uintptr_t first;
  std::uintptr_t last;
};

WholePages Within(const char* from, std::size_t count) {
  static const auto kPageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(from);
  return {(begin + kPageBytes - 1) / kPageBytes * kPageBytes,
          (begin + count) / kPageBytes * kPageBytes};
}

}  // namespace

void GiveBackPages(char* from, std::size_t count) {
  const WholePages pages = Within(from, count);
  if (pages.last <= pages.first)
    return;
  // Only a hint to the system's memory use: the bytes are done with anyway.
  (void)::madvise(reinterpret_cast<void*>(pages.first), pages.last - pages.first, MADV_DONTNEED);
}

bool MakePagesPresent(char* from, std::size_t count) {
#if defined(MADV_POPULATE_WRITE)
  const WholePages pages = Within(from, count);
  if (pages.last <= pages.first)
    return true;
  return ::madvise(reinterpret_cast<void*>(pages.first), pages.last - pages.first,
                   MADV_POPULATE_WRITE) == 0;
#else
  (void)from;
  (void)count;
  return false;
#endif
}

}  // namespace makro
