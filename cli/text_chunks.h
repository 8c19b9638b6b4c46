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
// write succeeded. The text is given up: it is freed once all is written.
//   pieces "ab", "c" -> one write of "abc"
[[nodiscard]] bool WriteInChunks(ExpandedText text,
                                 const std::function<bool(std::string_view)>& write);

}  // namespace makro::cli
