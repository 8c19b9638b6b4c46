// Handing a text of many pieces to a writer in few writes.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "engine/expanded_text.h"

namespace makro::cli {

// About how many bytes one write takes: large enough that the system calls
// cost little, small enough that the chunk being gathered stays in the cache.
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Passes the bytes of `text`, in order, to `write`: small pieces gathered into
// chunks of at most kChunkBytes in one buffer, larger pieces as they are.
// Stops at the first write that returns false, and returns whether every
// write succeeded.
//
// The text is spent as it goes: once a piece has been written, the whole
// pages within it go back to the system, so that what the writes need (a
// file's pages in the system's cache) can take up memory just left rather
// than fresh memory. The pieces, as an expansion makes them, hold bytes of
// their own, never the same bytes twice.
//   pieces "ab", "c" -> one write of "abc"
[[nodiscard]] bool WriteInChunks(ExpandedText text,
                                 const std::function<bool(std::string_view)>& write);

}  // namespace makro::cli
