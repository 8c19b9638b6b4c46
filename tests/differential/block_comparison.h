// The indexed expansion on its own, against the engine's pass over a text in
// one piece, whichever of the two the public routines would choose.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// engine
#include "engine/indexed_text.h"

namespace makro::differential {

// How the walks of all passes at once took the blocks: the one on the walk's
// thread alone, the one with the blocks of the input swept ahead, both
// within the bound, and the one swept ahead without a bound (left as it is
// when some pass passes the bound).
struct BlockWalks {
  detail::IndexedText::WalkCounts inTheWalk;
  detail::IndexedText::WalkCounts sweptAhead;
  detail::IndexedText::WalkCounts sweptAheadWithoutBound;
};

// Collects `text` into a fresh table and expands the rest in blocks of about
// `blockBytes`, pass by pass and all passes at once, within the test's bound
// and, where no pass passes it, without one.
// Every pass must give the text of the plain pass (ExpandPass) over the text
// in one piece, and all passes at once the text of the last, or the stop at
// the bound. Returns a description of the first difference, or nothing; with
// `walks`, fills it in as well.
[[nodiscard]] std::optional<std::string> CompareBlocks(const std::string& text,
                                                       std::size_t blockBytes,
                                                       BlockWalks* walks = nullptr);

}  // namespace makro::differential
