#include "system/heap_policy.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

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

}  // namespace makro
