// Giving the memory of bytes that are done with back to the system while
// the buffer that holds them lives on.
#pragma once

// std
#include <cstddef>

namespace makro {

// Gives the whole pages within the `count` bytes from `from` back to the
// system: they take no memory until they are written again, and read as
// zeros until then. The bytes of the partial pages at either end stay. For
// the caller's own memory, in the heap or mapped privately, whose bytes it
// will not read again before writing them; where the system cannot, nothing
// changes.
//   4 KiB pages, from 1 KiB into a page, 10 KiB -> the two whole pages within
void GiveBackPages(char* from, std::size_t count);

// Makes the whole pages within the `count` bytes from `from` present, ready
// to be written, in one call instead of a fault for each page as it is first
// written. For the caller's own memory, in the heap, whose bytes it is about
// to write; the bytes stay as they are. False where the system cannot (a
// Linux older than 5.14, another system).
//   4 KiB pages, from 1 KiB into a page, 10 KiB -> the two whole pages within
[[nodiscard]] bool MakePagesPresent(char* from, std::size_t count);

}  // namespace makro
