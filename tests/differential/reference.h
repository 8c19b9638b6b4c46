// A literal model of the macro engine, for differential testing only.
//
// Every routine here follows the engine's rules step by step, in the plainest
// form they can take: 1-based positions, substrings that clamp their bounds,
// characters moved off the front of a text one at a time, a shift table built
// afresh for every search, a table scanned row by row for every lookup, and
// the working text of an expansion cut and re-joined at every call. It is
// slow on purpose and shares no code with the engine, so that an agreement
// between the two means something.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace makro::reference {

// Positions, lengths and search results. 1-based; wide enough that no
// arithmetic on them overflows for any text a test builds.
using Pos = std::int64_t;

// The characters of `s` from `start` for `count`: a start below 1 counts as 1
// without shortening the count, the count is cut to what remains, and a start
// past the end or a count below 1 gives the empty text.
[[nodiscard]] std::string Substring(const std::string& s, Pos start, Pos count);

// True for exactly LF, CR, space, '!', ',', '.', ';' and '?'.
[[nodiscard]] bool IsSeparator(char ch);

// Moves the leading word of `s`, then the run of separators after it, into
// `word` and `seps`, one character at a time; `s` keeps what follows.
void SplitWord(std::string& s, std::string& word, std::string& seps);

// The shift table that every search shares: entry j at index j (index 0 is
// unused). Its entries are wider than a byte, so one rule serves patterns of
// any length; for patterns of up to 255 characters every entry fits a byte.
extern std::vector<Pos> SkipTable;

// Fills entries 1 to Length(pattern) of SkipTable. `pattern` is not empty.
void BuildSkipTable(const std::string& pattern);

// The position of the leftmost occurrence of `pattern` at or after `start`,
// or Length(text) + 1. Rebuilds SkipTable first. Needs start >= 1 and a
// non-empty pattern, as every caller in the engine guarantees.
[[nodiscard]] Pos FindPattern(const std::string& text, Pos start, const std::string& pattern);

// Replaces every occurrence of `pattern` in `s`, leftmost first, without
// overlap, always searching the unchanged input. `pattern` is not empty.
void ReplaceAll(std::string& s, const std::string& pattern, const std::string& replacement);

// The macro table: row 0 is the heading, every row has five cells (number,
// name, parameter count, parameter list, body); rows 1 to MacroCount are the
// macros in effect.
struct MacroTable {
  std::vector<std::array<std::string, 5>> rows;
  std::int32_t MacroCount = 0;
};

// The content the window opens with: the heading row "", "Név", "ParDb",
// "Parméterek", "Törzs" (code page 1250), rows 1 to 9 numbered "1" to "9"
// with every other cell empty, MacroCount 0.
[[nodiscard]] MacroTable InitialMacroTable();

// Keeps rows 0 to n - 1, discards the rest, adds empty rows at the end.
void SetRowCount(MacroTable& table, std::int32_t n);

// True when a macro in effect is named `name`; then `params` and `body` get
// the first such row's columns 3 and 4. Otherwise both keep what they held.
[[nodiscard]] bool FindMacro(const MacroTable& table, const std::string& name, std::string& params,
                             std::string& body);

// Records every definition of `text` in `table` from row MacroCount + 1 on,
// and sets `rest` to the text with every definition cut out.
void CollectMacros(const std::string& text, MacroTable& table, std::string& rest);

// Adds the next macro row for a definition header.
void DefineMacro(MacroTable& table, std::string header);

// Writes the body of row MacroCount, less one final CR LF.
void StoreMacroBody(MacroTable& table, std::string body);

// One expansion pass for the macro `name` over the working text `text`.
// Not part of the rules, only a guard for tests: a pass that finds a call
// gives up, returning false, as soon as `result` holds more than
// `maxResultBytes` bytes. A pass without calls only copies the text, however
// long it is.
bool ExpandMacro(std::string& text, const MacroTable& table, std::string name, std::string& result,
                 std::size_t maxResultBytes);

// Runs ExpandMacro once for each of rows 1 to MacroCount (read once), with
// text = result after every pass; `result` is the text unchanged when no
// macro is in effect. `passes` receives each pass's output. Returns false,
// with `result` unspecified, when a pass gave up at `maxResultBytes`.
bool ExpandAllMacros(std::string& text, const MacroTable& table, std::string& result,
                     std::size_t maxResultBytes, std::vector<std::string>& passes);

}  // namespace makro::reference
