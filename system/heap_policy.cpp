#include "system/heap_policy.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

// POSIX
#include <sys/mman.h>

namespace makro {

void KeepLongTextsInHeap() {
#if defined(M_MMAP_MAX) && defined(M_TRIM_THRESHOLD)
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
#endif
#ifdef M_ARENA_MAX
  // The threads that sweep a long text take the text's pieces from the heap
  // too; one heap for all keeps what one frees for the next, where a heap
  // of each thread's own would hold tens of megabytes besides.
  mallopt(M_ARENA_MAX, 1);
#endif
}

void GiveFreedHeapBack() {
#if __has_include(<malloc.h>) && defined(M_TRIM_THRESHOLD)
  (void)malloc_trim(0);
#endif
}

AddressRange HugePageInterior(std::uintptr_t block, std::size_t size) {
  constexpr std::uintptr_t kMask = kHugePageBytes - 1;
  const std::uintptr_t end = block + size;
  if (end < block)  // a range that wraps round the address space
    return {};
  const std::uintptr_t first = (block + kMask) & ~kMask;
  const std::uintptr_t last = end & ~kMask;
  if (first < block || last <= first)
    return {};
  return {first, static_cast<std::size_t>(last - first)};
}

void AdviseHugePages(void* block, std::size_t size) {
#ifdef MADV_HUGEPAGE
  const AddressRange interior = HugePageInterior(reinterpret_cast<std::uintptr_t>(block), size);
  if (interior.size == 0)
    return;
  // A kernel without huge pages refuses the advice, which changes nothing.
  (void)::madvise(reinterpret_cast<void*>(interior.begin), interior.size, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

}  // namespace makro
