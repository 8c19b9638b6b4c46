#include "engine/macro_collection.h"

#include <algorithm>
#include <cstring>

#include "engine/text_scanning.h"

namespace makro {
namespace {

constexpr std::string_view kDefKeyword = "!!DEF!!";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kClosingLine = "!!ENDDEF!!\r\n";

// The characters of `text` from 1-based `start` for `count`, clamped to the
// text: a start past the end or a count below 1 gives the empty text.
std::string_view Substring(std::string_view text, Position start, Position count) {
  const Position n = static_cast<Position>(text.size());
  if (start < 1)
    start = 1;
  if (start > n || count < 1)
    return {};
  return text.substr(static_cast<std::size_t>(start - 1),
                     static_cast<std::size_t>(std::min(count, n - start + 1)));
}

// Told of nothing: the collection of everyone who asks for no notes.
struct NoDefinitionSeen {
  void operator()(const DefinitionSpan&) const {}
};

// Parts of the text left behind by a collection in place are told in steps
// of at least this size: few calls, each holding whole pages.
constexpr std::size_t kSpentStepBytes = std::size_t{2} << 20;

// Records the definitions of `text` in `table` and hands each run of text
// between them, in order, to `keep`: a view of `text` where the run stands,
// also when it is empty. The runs and definitions are read in text order,
// each after `keep` had the runs before it, so `keep` may write over the
// text in front of the end of the run it is given.
template <typename Keep, typename Seen = NoDefinitionSeen>
void CutDefinitions(std::string_view text, MacroTable& table, Keep keep, Seen seen = {}) {
  static const PatternSearcher keyword(kDefKeyword);
  static const PatternSearcher lineEnd(kLineEnd);
  static const PatternSearcher closingLine(kClosingLine);
  const Position n = static_cast<Position>(text.size());
  Position p = 1;
  while (p <= n) {
    Position f = keyword.Find(text, p);
    keep(text.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(f - p)));
    if (f > n)
      break;
    DefinitionSpan span;
    span.keyword = static_cast<std::size_t>(f - 1);
    p = f + static_cast<Position>(kDefKeyword.size());
    f = lineEnd.Find(text, p);
    DefineMacro(table, Substring(text, p, f - p + 1));
    span.lineEnd = static_cast<std::size_t>(std::min(f, n + 1) - 1);
    p = f + static_cast<Position>(kLineEnd.size());
    f = closingLine.Find(text, p);
    StoreMacroBody(table, Substring(text, p, f - p));
    span.body = static_cast<std::size_t>(std::min(p, n + 1) - 1);
    span.closing = static_cast<std::size_t>(std::min(f, n + 1) - 1);
    p = f + static_cast<Position>(kClosingLine.size());
    span.row = table.MacroCount();
    seen(span);
  }
}

}  // namespace

void CollectMacrosSeeing(std::string_view text, MacroTable& table, std::string& rest,
                         const std::function<void(const DefinitionSpan&)>& seen) {
  rest.clear();
  rest.reserve(text.size());
  CutDefinitions(
      text, table, [&rest](std::string_view run) { rest.append(run); },
      [&seen](const DefinitionSpan& span) { seen(span); });
}

void CollectMacros(std::string_view text, MacroTable& table, std::string& rest) {
  rest.clear();
  rest.reserve(text.size());  // one allocation: the rest is never longer
  CutDefinitions(text, table, [&rest](std::string_view run) { rest.append(run); });
}

void CollectMacrosLeavingRuns(std::string_view text, MacroTable& table,
                              std::vector<std::string_view>& runs) {
  runs.clear();
  CutDefinitions(text, table, [&runs](std::string_view run) {
    if (!run.empty())
      runs.push_back(run);
  });
}

void CollectMacrosInPlace(std::string& text, MacroTable& table, const SpentText& spent) {
  char* const start = text.data();
  std::size_t kept = 0;
  std::size_t told = 0;  // the end of the last part told as spent
  CutDefinitions(text, table, [&](std::string_view run) {
    // Each run lies at or after the place it moves to.
    if (!run.empty() && run.data() != start + kept)
      std::memmove(start + kept, run.data(), run.size());
    kept += run.size();
    // From the rest's end to this run's end, the scan has gone by.
    const std::size_t behind = static_cast<std::size_t>(run.data() - start) + run.size();
    const std::size_t from = std::max(kept, told);
    if (spent && behind >= from + kSpentStepBytes) {
      spent(start + from, behind - from);
      told = behind;
    }
  });
  text.resize(kept);
}

void DefineMacro(MacroTable& table, std::string_view header) {
  const std::int32_t row = table.AddMacroRow();
  table.SetCell(kNumberColumn, row, std::to_string(row));
  std::string_view word;
  std::string_view seps;
  SplitWord(header, word, seps);
  if (word.empty())
    SplitWord(header, word, seps);
  table.SetCell(kNameColumn, row, word);
  std::string params;
  std::int32_t count = 0;
  while (!header.empty()) {
    ++count;
    SplitWord(header, word, seps);
    params.append(word);
    params.push_back(' ');
  }
  table.SetCell(kParamsColumn, row, params);
  table.SetCell(kParamCountColumn, row, std::to_string(count));
}

void StoreMacroBody(MacroTable& table, std::string_view body) {
  if (body.ends_with(kLineEnd))
    body.remove_suffix(kLineEnd.size());
  table.SetCell(kBodyColumn, table.MacroCount(), body);
}

}  // namespace makro
