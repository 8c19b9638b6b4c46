/*
 * Collects macro definitions from raw text into a table and expands their calls, one pass per
 * table row. CollectMacros cuts each definition out, stores its header and then its body, and
 * leaves the remaining text in `rest`. ExpandAllMacros feeds the result of each pass into the next
 * through ExpandMacro. Positions are 1-based, and a failed search gives the length plus one, which
 * ends the scanning loops. Searches share the global SkipTable, which FindPattern rebuilds before
 * using it.
 */
#include "tests/differential/reference.h"

#include <string>

namespace makro::reference {
namespace {

// CollectMacros steps over these three strings by the literal lengths 7, 2 and 12, so the numbers
// there must change with them.
const std::string kDefKeyword = "!!DEF!!";
const std::string kLineEnd = "\r\n";
const std::string kClosingLine = "!!ENDDEF!!\r\n";

Pos Length(const std::string& s) {
  return static_cast<Pos>(s.size());
}

// The character at 1-based position i.
char CharAt(const std::string& s, Pos i) {
  return s[static_cast<std::size_t>(i - 1)];
}

std::string Cell(const MacroTable& table, int column, std::int32_t row) {
  return table.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void SetCell(MacroTable& table, int column, std::int32_t row, const std::string& text) {
  table.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

// Moves the first character of `from` to the end of `to`.
void MoveFrontChar(std::string& from, std::string& to) {
  to += from[0];
  from.erase(0, 1);
}

}  // namespace

std::vector<Pos> SkipTable(256);

// Clips instead of failing: a start below 1 becomes 1 with the count unchanged, and a negative
// count, which callers pass after a failed search, gives an empty string.
std::string Substring(const std::string& s, Pos start, Pos count) {
  if (start < 1) {
    start = 1;
  }
  if (start > Length(s) || count < 1) {
    return "";
  }
  if (count > Length(s) - start + 1) {
    count = Length(s) - start + 1;
  }
  return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

bool IsSeparator(char ch) {
  switch (static_cast<unsigned char>(ch)) {
    case 10:
    case 13:
    case 32:
    case 33:
    case 44:
    case 46:
    case 59:
    case 63:
      return true;
    default:
      return false;
  }
}

// Leading separators give an empty word and land in `seps`. A non-empty `s` loses at least one
// character per call, so loops that split until it is empty do end.
void SplitWord(std::string& s, std::string& word, std::string& seps) {
  if (s.empty()) {
    word = "";
    seps = "";
    return;
  }
  word = "";
  while (!s.empty() && !IsSeparator(s[0])) {
    MoveFrontChar(s, word);
  }
  seps = "";
  while (!s.empty() && IsSeparator(s[0])) {
    MoveFrontChar(s, seps);
  }
}

// T(i) is the shift after a mismatch at i, once everything right of i has matched. It starts from
// T(i + 1) and grows until the characters at i and i + T(i) agree or the pattern's end is passed.
// For "!!DEF!!", T(7) and T(6) are 1, T(5) is 3, T(4) is 4 and the rest are 5.
void BuildSkipTable(const std::string& pattern) {
  const Pos m = Length(pattern);
  if (m >= static_cast<Pos>(SkipTable.size())) {
    SkipTable.resize(static_cast<std::size_t>(m + 1));
  }
  auto T = [](Pos i) -> Pos& { return SkipTable[static_cast<std::size_t>(i)]; };
  T(m) = 1;
  for (Pos i = m - 1; i >= 1; --i) {
    T(i) = T(i + 1);
    while (i + T(i) <= m && CharAt(pattern, i) != CharAt(pattern, i + T(i))) {
      T(i) = T(i) + 1;
    }
  }
}

Pos FindPattern(const std::string& text, Pos start, const std::string& pattern) {
  BuildSkipTable(pattern);
  const Pos m = Length(pattern);
  const Pos n = Length(text);
  Pos pos = start;
  bool found = false;
  while (pos <= n - m + 1 && !found) {
    Pos j = m;
    while (j >= 1 && CharAt(pattern, j) == CharAt(text, pos + j - 1)) {
      j = j - 1;
    }
    found = j == 0;
    if (!found) {
      pos = pos + SkipTable[static_cast<std::size_t>(j)];
    }
  }
  return found ? pos : n + 1;
}

// The search resumes behind each match in the old `s`, so a replacement that contains the pattern
// is not replaced again.
void ReplaceAll(std::string& s, const std::string& pattern, const std::string& replacement) {
  std::string result;
  Pos i = 1;
  while (i <= Length(s)) {
    const Pos k = FindPattern(s, i, pattern);
    result += Substring(s, i, k - i);
    if (k <= Length(s)) {
      result += replacement;
      i = k + Length(pattern);
    } else {
      i = k;
    }
  }
  s = result;
}

MacroTable InitialMacroTable() {
  MacroTable table;
  table.rows.resize(10);
  table.rows[0] = {"", "N\xE9v", "ParDb", "Parm\xE9terek", "T\xF6rzs"};
  for (std::int32_t row = 1; row <= 9; ++row) {
    SetCell(table, 0, row, std::to_string(row));
  }
  table.MacroCount = 0;
  return table;
}

// Row 0 holds the headings, so n is the macro count plus one; the first definition shrinks the
// initial ten rows to two.
void SetRowCount(MacroTable& table, std::int32_t n) {
  table.rows.resize(static_cast<std::size_t>(n));
}

// The first of several rows with the same name wins. Without a match, `params` and `body` keep
// their values.
bool FindMacro(const MacroTable& table, const std::string& name, std::string& params,
               std::string& body) {
  std::int32_t row = 1;
  bool match = false;
  while (row <= table.MacroCount && !match) {
    match = Cell(table, 1, row) == name;
    row = row + 1;
  }
  if (match) {
    const std::int32_t matched = row - 1;
    params = Cell(table, 3, matched);
    body = Cell(table, 4, matched);
    return true;
  }
  return false;
}

void CollectMacros(const std::string& text, MacroTable& table, std::string& rest) {
  Pos p = 1;
  rest = "";
  while (p <= Length(text)) {
    Pos f = FindPattern(text, p, kDefKeyword);
    rest += Substring(text, p, f - p);
    // Found: a 7-character keyword can only begin before the last character.
    if (f < Length(text)) {
      p = f + 7;
      f = FindPattern(text, p, kLineEnd);
      // The extra character takes in the CR, so "!!DEF!! M1 #P" gives the header " M1 #P\r", whose
      // last word ends at a separator.
      DefineMacro(table, Substring(text, p, f - p + 1));
      p = f + 2;
      f = FindPattern(text, p, kClosingLine);
      // Must follow DefineMacro, because the body goes into the row that MacroCount now names. A
      // "!!DEF!!" before the closing line stays plain body text.
      StoreMacroBody(table, Substring(text, p, f - p));
      p = f + 12;
    } else {
      p = f;
    }
  }
}

void DefineMacro(MacroTable& table, std::string header) {
  table.MacroCount = table.MacroCount + 1;
  SetRowCount(table, table.MacroCount + 1);
  const std::int32_t row = table.MacroCount;
  SetCell(table, 0, row, std::to_string(table.MacroCount));
  std::string word;
  std::string seps;
  SplitWord(header, word, seps);
  // The blank after the keyword makes the first word empty, so the name comes from the second
  // split.
  if (word.empty()) {
    SplitWord(header, word, seps);
  }
  SetCell(table, 1, row, word);
  int count = 0;
  SetCell(table, 3, row, "");
  while (!header.empty()) {
    count = count + 1;
    SplitWord(header, word, seps);
    SetCell(table, 3, row, Cell(table, 3, row) + word + " ");
  }
  SetCell(table, 2, row, std::to_string(count));
}

void StoreMacroBody(MacroTable& table, std::string body) {
  const Pos n = Length(body);
  // Drops only the line end before the closing line; earlier ones belong to the body.
  if (n >= 2 && CharAt(body, n - 1) == '\r' && CharAt(body, n) == '\n') {
    SetCell(table, 4, table.MacroCount, Substring(body, 1, n - 2));
  } else {
    SetCell(table, 4, table.MacroCount, body);
  }
}

bool ExpandMacro(std::string& text, const MacroTable& table, std::string name, std::string& result,
                 std::size_t maxResultBytes) {
  const std::string pattern = "!!" + name + "!!";
  result = "";
  Pos cursor = 1;
  bool expanding = false;  // a call was found: the pass builds a new text
  while (cursor <= Length(text)) {
    const Pos f = FindPattern(text, cursor, pattern);
    expanding = expanding || f <= Length(text);
    result += Substring(text, cursor, f - cursor);
    // Text without a call passes whatever its size, since the limit counts only once a call was
    // found.
    if (expanding && result.size() > maxResultBytes) {
      return false;
    }
    if (f > Length(text)) {
      cursor = f;
      continue;
    }
    cursor = f + Length(pattern);

    std::string params;
    std::string body;
    (void)FindMacro(table, name, params, body);

    std::string tail = Substring(text, cursor, Length(text) - cursor + 1);
    // The part up to the cursor stays unchanged, so the cursor remains valid when the text is
    // rejoined below.
    text = Substring(text, 1, cursor - 1);

    // n is the number of words in the parameter list.
    int n = 0;
    std::string countDown = params;
    std::string word;
    std::string seps;
    while (!countDown.empty()) {
      SplitWord(countDown, word, seps);
      if (!word.empty()) {
        n = n + 1;
      }
    }

    std::string keptRun;
    if (n > 0) {
      std::string dropped;
      while (!tail.empty() && IsSeparator(tail[0])) {
        MoveFrontChar(tail, dropped);
      }
      for (int k = 1; k <= n; ++k) {
        std::string parameter;
        std::string parameterSeps;
        SplitWord(params, parameter, parameterSeps);
        std::string argument;
        std::string argumentSeps;
        SplitWord(tail, argument, argumentSeps);
        // Parameters are replaced in order, each over the whole body so far: with "#P #Q" and the
        // arguments "#Q y", "#P" becomes "#Q" and then "y". A missing argument replaces its
        // parameter with nothing.
        ReplaceAll(body, parameter, argument);
        // Only the separators after the last argument survive: with body "<#P>", "!!M!! x, b"
        // becomes "<x>, b".
        keptRun = argumentSeps;
      }
    }

    text = text + keptRun + tail;
    // The body goes to the result, not back into the text, so calls inside it wait for a later
    // pass.
    result += body;
    if (result.size() > maxResultBytes) {
      return false;
    }
  }
  return true;
}

bool ExpandAllMacros(std::string& text, const MacroTable& table, std::string& result,
                     std::size_t maxResultBytes, std::vector<std::string>& passes) {
  const std::int32_t M = table.MacroCount;
  passes.clear();
  if (M == 0) {
    result = text;
    return true;
  }
  // A body's call of a later row is expanded in that row's pass; a call of an earlier row stays
  // unless a later row repeats the name.
  for (std::int32_t i = 1; i <= M; ++i) {
    const std::string name = Cell(table, 1, i);
    if (!ExpandMacro(text, table, name, result, maxResultBytes)) {
      return false;
    }
    text = result;
    passes.push_back(result);
  }
  return true;
}

}  // namespace makro::reference
