/*
 * Splits words off the front of byte strings and finds or replaces exact patterns. A
 * PatternSearcher derives two things from its pattern once, the shift table and the index of a
 * rare byte; Find only reads them, so one searcher serves many texts. The replacing routines all
 * end in ReplaceAllWithin, which takes offsets from the searcher and builds the new text in a
 * scratch string, swapped in only on success.
 */
#include "engine/text_scanning.h"

#include <algorithm>
#include <cstring>

#include "engine/text_builder.h"

namespace makro {
namespace {

// How rare a byte is in the texts this program sees: lower-case letters,
// blanks and line ends are everywhere, punctuation and accented letters are
// common, capitals and digits less so, other symbols and control bytes rare.
int Rarity(unsigned char b) {
  if ((b >= 'a' && b <= 'z') || b == ' ' || b == '\r' || b == '\n')
    return 0;
  if (b == '!' || b == ',' || b == '.' || b >= 0xC0)
    return 1;
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9'))
    return 2;
  if (b >= 0x20 && b < 0x80)
    return 3;
  // TAB, other control bytes below 0x20 and 0x80 to 0xBF end here. The ranking only picks the
  // anchor byte, so a poor guess costs speed and not a match.
  return 4;
}

}  // namespace

void SplitWord(std::string_view& s, std::string_view& word, std::string_view& seps) {
  const std::size_t wordLength = RunEnd(s, 0, false);
  word = s.substr(0, wordLength);
  s.remove_prefix(wordLength);
  const std::size_t sepsLength = RunEnd(s, 0, true);
  seps = s.substr(0, sepsLength);
  s.remove_prefix(sepsLength);
}

void SplitWord(std::string& s, std::string& word, std::string& seps) {
  std::string_view rest = s;
  std::string_view wordView;
  std::string_view sepsView;
  SplitWord(rest, wordView, sepsView);
  // Both views point into `s`, so they are copied out before the erase moves the bytes under them.
  word.assign(wordView);
  seps.assign(sepsView);
  s.erase(0, s.size() - rest.size());
}

SkipTable BuildSkipTable(std::string_view pattern) {
  SkipTable table;
  const Position m = static_cast<Position>(pattern.size());
  table.shifts_.resize(static_cast<std::size_t>(m));
  if (m == 0)
    return table;
  // 1-based views of the pattern and the table, as the rule is stated.
  auto P = [&](Position i) { return pattern[static_cast<std::size_t>(i - 1)]; };
  auto T = [&](Position i) -> Position& { return table.shifts_[static_cast<std::size_t>(i - 1)]; };
  T(m) = 1;
  for (Position i = m - 1; i >= 1; --i) {
    // A shift that suits position i must also suit i + 1, so the count goes on from there and the
    // whole table takes linear time. For "abcabc", entry 5 grows from 1 to 2 as b differs from c,
    // entry 4 grows to 3, and entry 3 stays at 3 because c meets c.
    T(i) = T(i + 1);
    while (i + T(i) <= m && P(i) != P(i + T(i)))
      ++T(i);
  }
  return table;
}

PatternSearcher::PatternSearcher(std::string_view pattern)
    : pattern_(pattern), skips_(BuildSkipTable(pattern)) {
  for (std::size_t i = 0; i < pattern_.size(); ++i) {
    const auto b = static_cast<unsigned char>(pattern_[i]);
    // On a tie the later byte wins: "!!DEF!!" gets index 4, the F.
    if (Rarity(b) >= Rarity(static_cast<unsigned char>(pattern_[anchor_])))
      anchor_ = i;
  }
}

Position PatternSearcher::Find(std::string_view text, Position start) const {
  const Position n = static_cast<Position>(text.size());
  const Position m = static_cast<Position>(pattern_.size());
  if (m == 0)
    return n + 1;
  const char* const t = text.data();
  const char* const p = pattern_.data();
  const Position anchor = static_cast<Position>(anchor_);
  // Zero or negative when the pattern is longer than the text; the loop then never runs, which
  // needs the signed type.
  const Position lastStart = n - m + 1;
  Position pos = std::max<Position>(start, 1);
  while (pos <= lastStart) {
    // Window pos holds its anchor byte at 0-based index pos - 1 + anchor.
    if (t[pos - 1 + anchor] != p[anchor]) {
      // The range covers just the anchor places of windows pos to lastStart, so a hit never moves
      // the window past the text's end.
      const void* hit = std::memchr(t + pos - 1 + anchor, p[anchor],
                                    static_cast<std::size_t>(lastStart - pos + 1));
      if (hit == nullptr)
        return n + 1;
      pos = (static_cast<const char*>(hit) - t) - anchor + 1;
    }
    Position j = m;
    while (j >= 1 && p[j - 1] == t[pos + j - 2])
      --j;
    if (j == 0)
      return pos;
    pos += skips_[j];
  }
  return n + 1;
}

Position FindPattern(std::string_view text, Position start, std::string_view pattern) {
  return PatternSearcher(pattern).Find(text, start);
}

void ReplaceAll(std::string& s, std::string_view pattern, std::string_view replacement) {
  std::string scratch;
  ReplaceAll(s, PatternSearcher(pattern), replacement, scratch);
}

bool ReplaceAll(std::string& s, const PatternSearcher& pattern, std::string_view replacement,
                std::string& scratch) {
  return ReplaceAllWithin(s, pattern, replacement, scratch, SIZE_MAX) == Replaced::kSome;
}

Replaced ReplaceAllWithin(std::string& s, const PatternSearcher& pattern,
                          std::string_view replacement, std::string& scratch,
                          std::size_t maxBytes) {
  const std::size_t n = s.size();
  const std::size_t m = pattern.Pattern().size();
  std::size_t k = m == 0 ? n : pattern.FindOffset(s, 0);
  // Also taken for an empty `s`. A text already over the bound is reported as too long even with
  // nothing to replace.
  if (k == n)
    return n <= maxBytes ? Replaced::kNothing : Replaced::kTooLong;
  scratch.clear();
  const std::string_view text = s;
  detail::BoundedAppend out{scratch, maxBytes};
  std::size_t i = 0;
  for (;;) {
    if (!out.Append(text.substr(i, k - i)))
      return Replaced::kTooLong;
    if (k == n)
      break;
    if (!out.Append(replacement))
      return Replaced::kTooLong;
    i = k + m;
    if (i == n)
      break;
    k = pattern.FindOffset(text, i);
  }
  // Until here `text` views an unchanged `s`, so the early returns leave it intact. `scratch` now
  // holds the old text.
  s.swap(scratch);
  return Replaced::kSome;
}

}  // namespace makro
