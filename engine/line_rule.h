// The text boxes' line rule, shared by the window and the batch command so
// that both hand the engine exactly the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace makro {

// `text` cut into lines at each CR LF, lone CR and lone LF, every line then
// followed by CR LF. A line break at the very end starts no further line, and
// an empty text has no lines, so the result is empty or ends with CR LF.
//   "a" LF "b" -> "a" CR LF "b" CR LF      "x" CR "y" CR LF -> "x" CR LF "y" CR LF
[[nodiscard]] std::string ShapeLines(std::string_view text);

// The length of ShapeLines(text), found without making it: up to twice the
// text's, when every byte is a lone CR or LF.
[[nodiscard]] std::size_t ShapedLength(std::string_view text);

// Byte offsets of a text in ShapeLines of it: each lone CR and lone LF before an offset moves it on
// by one, as it becomes CR LF.
//   "a" LF "b": 2 ("b") -> 3;  "x" CR LF "y": 3 -> 3
class ShapedOffsets {
 public:
  explicit ShapedOffsets(std::string_view text);

  // Where byte `offset` of the text stands in the shaped text; an offset
  // at the text's end gives the shaped text's end before its added CR LF.
  [[nodiscard]] std::size_t operator()(std::size_t offset) const;

 private:
  std::vector<std::size_t> lone_;  // the offsets of the lone CRs and LFs, ascending
};

}  // namespace makro
