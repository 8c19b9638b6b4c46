// Random raw texts for differential testing, the same for the same seed on
// every machine and library.
//
// The texts aim at the corners of collection and expansion: well-formed and
// malformed definitions (no header line end, no closing line, "!!ENDDEF!!"
// without CR LF, keywords mid-line, nested, back to back, keywords that a cut
// joins), empty and duplicate names, parameter names that are prefixes of one
// another or of macro names, calls with too few and too many arguments and
// arguments taken from a following call, runs of '!', all eight separators,
// TAB, lone CR and lone LF, NUL and bytes 128 to 255, now and then names of
// more than 255 characters and macros that double the text at every pass.
// Most texts hold a few hundred bytes. A fifth of the cases glue their pieces
// together and one in fifty holds a hundred definitions or more
// (glued_texts.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace makro::differential {

// The texts of one case, one to three of them, meant to be collected one
// after another on the same table.
[[nodiscard]] std::vector<std::string> GenerateCase(std::uint64_t seed);

}  // namespace makro::differential
