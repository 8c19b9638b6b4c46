// How `makro --explain` prints: each note as the line a compiler prints a
// diagnostic in, so that an editor can jump to its place, and under --trace
// the marks beneath what each pass inserted.
#pragma once

// Qt
#include <QString>

// std
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace makro::cli {

// The name a note's place is given when its text is none of the files: a
// pass's text, the text that pass read (the collected text for pass 1, the
// text after pass N - 1, as --trace prints it, for pass N). The angle
// brackets say, as a compiler's "<stdin>" does, that no file is meant.
//   3 -> "<3. menet>"
[[nodiscard]] QString PassTextName(std::int32_t pass);

// The names of standard input and standard output in a note's place.
[[nodiscard]] QString StandardInputName();
[[nodiscard]] QString StandardOutputName();

// "FILE:LINE:COLUMN: TEXT" and LF, in UTF-8 like every message of `makro`;
// `text` is in code page 1250. A CR or LF inside `text` is written as "\r"
// or "\n", so a note is always one line.
//   "minta.be", 1, 1, "az M1 makró" -> "minta.be:1:1: az M1 makró" LF
[[nodiscard]] std::string DiagnosticLine(const QString& file, std::int32_t line,
                                         std::int32_t column, std::string_view text);

// A run of bytes that a pass inserted, in the text after that pass.
struct InsertedBytes {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// `text`, a pass's text, its bytes as they are, with one LF added when it is
// not empty and does not end with one (as --trace writes it); after every
// line that holds inserted bytes, a line of marks, ended by LF: "^" beneath
// the first byte of each insertion, "~" beneath the rest of it, a TAB beneath
// a TAB and a blank elsewhere, so that the marks stand under the bytes on a
// terminal that shows one column per byte. An empty insertion (an empty
// body) gets a "^" where it stands. Marks never go beneath a line's CR LF,
// and a line's marks end with its last mark. `inserted` is in text order.
//   ".... X y" CR LF with "X" inserted at 5 -> ".... X y" CR LF "     ^" LF
[[nodiscard]] std::string MarkedPassText(std::string_view text,
                                         std::span<const InsertedBytes> inserted);

}  // namespace makro::cli
