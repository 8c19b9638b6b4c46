// Runs the engine and the literal reference side by side on the same input
// and names the first place where their results differ.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace makro::differential {

// How large an expanded text may grow before both sides stop: the reference
// re-joins its working text at every call, and a doubling macro would
// otherwise stall a test for minutes. The engine gets the same bound as its
// expansion limit, so a stop is compared too.
inline constexpr std::size_t kMaxExpandedBytes = std::size_t{1} << 14;

// Processes `texts` in order, starting from the window's initial content,
// on two tables per side. On the first, with MacroCount reset before every
// collection: for each text, a collection of the text as typed and an
// expansion of its rest. After every step it compares the rest, MacroCount,
// every cell of every row (leftover rows included), FindMacro of every name
// shown, a single ExpandMacro pass, the plain ExpandAllMacros, and the
// bounded one (with a pass listener, whose every pass's output is compared,
// and without) with the final text or the stop at kMaxExpandedBytes, on the
// road the engine chooses and on every named road that can take the rest.
// On the second, the window's road through its working session: the text
// loaded, collected, the rest expanded, expanded once more; it compares the
// output, the table and the states after each step. Returns a description of
// the first difference, or nothing when the two agree.
[[nodiscard]] std::optional<std::string> CompareProcessing(const std::vector<std::string>& texts);

// Compares SplitWord (both forms, word by word through the whole text) and,
// for patterns taken from `text` (the keywords, CR LF, its first words and
// their call patterns, a few of its substrings), BuildSkipTable, FindPattern
// and PatternSearcher from many starts, and both forms of ReplaceAll.
[[nodiscard]] std::optional<std::string> ComparePrimitives(const std::string& text);

// CompareProcessing of `texts`, then ComparePrimitives and CompareBlocks of
// each of them.
[[nodiscard]] std::optional<std::string> CompareCase(const std::vector<std::string>& texts);

}  // namespace makro::differential
