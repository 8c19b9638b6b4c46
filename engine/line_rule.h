// The text boxes' line rule, shared by the window and the batch command so
// that both hand the engine exactly the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace makro {

// `text` cut into lines at each CR LF, lone CR and lone LF, every line then
// followed by CR LF. A line break at the very end starts no further line, and
// an empty text has no lines, so the result is empty or ends with CR LF.
//   "a" LF "b" -> "a" CR LF "b" CR LF      "x" CR "y" CR LF -> "x" CR LF "y" CR LF
[[nodiscard]] std::string ShapeLines(std::string_view text);

// The length of ShapeLines(text), found without making it: up to twice the
// text's, when every byte is a lone CR or LF.
[[nodiscard]] std::size_t ShapedLength(std::string_view text);

}  // namespace makro
