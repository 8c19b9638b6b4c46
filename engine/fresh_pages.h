// How the expansion may have the fresh pages of the long texts it writes made
// present ahead of the copies that fill them. The engine asks no system
// itself: a program that can (makro) names the way once, before any
// expansion; without one, the copies fault the pages in one by one.
#pragma once

#include <cstddef>

namespace makro {

// Makes the whole pages within the `count` bytes from `from` present; false
// when the system refuses, which is then not asked again by that store.
using MakePagesPresentFn = bool (*)(char* from, std::size_t count);

// Sets the way for every expansion after it; nullptr takes it away.
void SetFreshPagesAhead(MakePagesPresentFn make);

namespace detail {

// The way set, or nullptr.
[[nodiscard]] MakePagesPresentFn FreshPagesAhead();

}  // namespace detail

}  // namespace makro
