#include "system/page_release.h"

// std
#include <cstdint>

// POSIX
#include <sys/mman.h>
#include <unistd.h>

namespace makro {

void GiveBackPages(char* from, std::size_t count) {
  static const auto kPageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(from);
  const std::uintptr_t first = (begin + kPageBytes - 1) / kPageBytes * kPageBytes;
  const std::uintptr_t last = (begin + count) / kPageBytes * kPageBytes;
  if (last <= first)
    return;
  // Only a hint to the system's memory use: the bytes are done with anyway.
  (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace makro
