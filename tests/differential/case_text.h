// How the texts of a case are stored in a file and shown in a failure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace makro::differential {

// The texts of a case stored as one byte string, as fixture files and fuzzer
// inputs hold them: the texts separated by the line "~~~" (LF "~~~" LF). A
// string without that line is a single text.
[[nodiscard]] std::vector<std::string> SplitTexts(std::string_view stored);

// `bytes` as a C++ string literal that can be pasted into a test: printable
// ASCII as it is, the usual escapes for CR, LF, TAB, quote and backslash, and
// \xHH for every other byte (closing and reopening the literal when a hex
// digit follows).
[[nodiscard]] std::string Escape(std::string_view bytes);

}  // namespace makro::differential
