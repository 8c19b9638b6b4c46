// The process's plain global operator new, replaced so that long blocks come
// on huge pages (AdviseHugePages). Linked only into programs that hold a few
// long texts at a time: makro and the benchmarks, not the window.
//
// Blocks still come from malloc, and every operator delete of this
// libstdc++ (plain, sized, nothrow, array) ends in free, so the pairs stay
// matched. The array forms of new call the plain one; the aligned forms are
// left as they are.
//
// Under a sanitizer whose runtime replaces operator new and delete to track
// them (address, thread, memory), this file defines nothing: their own pairs
// stay intact, and such builds run on small pages. GCC names them with
// macros, Clang with __has_feature.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MAKRO_SANITIZER_OWNS_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define MAKRO_SANITIZER_OWNS_NEW 1
#endif
#endif

#ifndef MAKRO_SANITIZER_OWNS_NEW

#include "system/heap_policy.h"

// std
#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  if (size == 0)
    size = 1;  // a distinct pointer even for no bytes
  for (;;) {
    if (void* const block = std::malloc(size)) {
      if (size >= makro::kLongBlockBytes)
        makro::AdviseHugePages(block, size);
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr)
      throw std::bad_alloc();
    handler();
  }
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

#endif
