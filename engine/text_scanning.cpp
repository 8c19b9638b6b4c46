#include "text_scanning.h"

#include <algorithm>
#include <cstring>

namespace makro {
namespace {

// Length of the run at the front of `s` whose bytes are all separators
// (`wantSeparator`) or all word characters.
std::size_t RunLength(std::string_view s, bool wantSeparator) {
  std::size_t i = 0;
  while (i < s.size() && IsSeparator(s[i]) == wantSeparator)
    ++i;
  return i;
}

}  // namespace

void SplitWord(std::string_view& s, std::string_view& word, std::string_view& seps) {
  const std::size_t wordLength = RunLength(s, false);
  word = s.substr(0, wordLength);
  s.remove_prefix(wordLength);
  const std::size_t sepsLength = RunLength(s, true);
  seps = s.substr(0, sepsLength);
  s.remove_prefix(sepsLength);
}

void SplitWord(std::string& s, std::string& word, std::string& seps) {
  std::string_view rest = s;
  std::string_view wordView;
  std::string_view sepsView;
  SplitWord(rest, wordView, sepsView);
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
    T(i) = T(i + 1);
    while (i + T(i) <= m && P(i) != P(i + T(i)))
      ++T(i);
  }
  return table;
}

PatternSearcher::PatternSearcher(std::string_view pattern)
    : pattern_(pattern), skips_(BuildSkipTable(pattern)) {}

Position PatternSearcher::Find(std::string_view text, Position start) const {
  const Position n = static_cast<Position>(text.size());
  const Position m = static_cast<Position>(pattern_.size());
  if (m == 0)
    return n + 1;
  const char* const t = text.data();
  const char* const p = pattern_.data();
  const char last = p[m - 1];
  Position pos = std::max<Position>(start, 1);
  while (pos <= n - m + 1) {
    // The window ends at 0-based index pos + m - 2. A mismatch there always
    // moves the window by 1, so a run of such moves is a jump to the next
    // byte equal to the pattern's last one.
    const Position lastIndex = pos + m - 2;
    if (t[lastIndex] != last) {
      const void* hit = std::memchr(t + lastIndex, last, static_cast<std::size_t>(n - lastIndex));
      if (hit == nullptr)
        return n + 1;
      pos = (static_cast<const char*>(hit) - t) - m + 2;
      continue;
    }
    Position j = m - 1;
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
  if (pattern.empty() || s.empty())
    return;
  const PatternSearcher searcher(pattern);
  const Position n = static_cast<Position>(s.size());
  Position k = searcher.Find(s, 1);
  if (k > n)
    return;
  std::string result;
  result.reserve(s.size());
  Position i = 1;
  for (;;) {
    result.append(s, static_cast<std::size_t>(i - 1), static_cast<std::size_t>(k - i));
    if (k > n)
      break;
    result.append(replacement);
    i = k + static_cast<Position>(pattern.size());
    if (i > n)
      break;
    k = searcher.Find(s, i);
  }
  s = std::move(result);
}

}  // namespace makro
