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
}

}  // namespace makro
