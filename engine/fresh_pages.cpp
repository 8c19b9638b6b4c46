#include "engine/fresh_pages.h"

#include <atomic>

namespace makro {

namespace {

// Read by the sweep's threads, set once by the program.
std::atomic<MakePagesPresentFn> gMakePagesPresent{nullptr};

}  // namespace

void SetFreshPagesAhead(MakePagesPresentFn make) {
  gMakePagesPresent.store(make, std::memory_order_relaxed);
}

namespace detail {

MakePagesPresentFn FreshPagesAhead() {
  return gMakePagesPresent.load(std::memory_order_relaxed);
}

}  // namespace detail

}  // namespace makro
