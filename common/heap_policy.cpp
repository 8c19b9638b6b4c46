/*
 * Sets glibc's malloc to serve large blocks from the heap without trimming it; elsewhere it does
 * nothing.
 */
#include "heap_policy.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace makro {

void KeepLongTextsInHeap() {
#ifdef __GLIBC__
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
#endif
}

}  // namespace makro
