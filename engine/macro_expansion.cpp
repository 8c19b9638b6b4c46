#include "macro_expansion.h"

#include <algorithm>
#include <vector>

#include "text_scanning.h"

namespace makro {
namespace {

// What a pass needs of its macro, looked up once at the pass's first call:
// every call finds the same first row of the name.
struct MacroShape {
  std::string params;
  std::string body;
  std::vector<PatternSearcher> paramNames;
  // The body cut at the occurrences of the first parameter name: the first
  // substitution of every call is the same cut, joined with that call's
  // argument.
  std::vector<std::string_view> bodyPieces;
};

void LookUp(const MacroTable& table, std::string_view name, MacroShape& shape) {
  if (!FindMacro(table, name, shape.params, shape.body))
    return;
  std::string_view list = shape.params;
  std::string_view word;
  std::string_view seps;
  while (!list.empty()) {
    SplitWord(list, word, seps);
    if (!word.empty())
      shape.paramNames.emplace_back(word);
  }
  if (shape.paramNames.empty())
    return;
  const std::string_view body = shape.body;
  const PatternSearcher& first = shape.paramNames.front();
  const Position n = static_cast<Position>(body.size());
  Position i = 1;
  while (i <= n) {
    const Position k = first.Find(body, i);
    shape.bodyPieces.push_back(body.substr(static_cast<std::size_t>(i - 1),
                                           static_cast<std::size_t>(std::min(k, n + 1) - i)));
    if (k > n)
      return;
    i = k + static_cast<Position>(first.Pattern().size());
  }
  // The body is empty or ends with an occurrence: the last piece is empty.
  shape.bodyPieces.emplace_back();
}

// Appends `pieces` to `out`, joined by `glue`.
void AppendJoined(std::string& out, const std::vector<std::string_view>& pieces,
                  std::string_view glue) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0)
      out.append(glue);
    out.append(pieces[i]);
  }
}

// Appends to `out` the macro's body with `args` substituted in parameter
// order, each substitution working on what the previous one left.
// `body` and `scratch` are working space kept from call to call.
void AppendBody(const MacroShape& macro, const std::vector<std::string_view>& args,
                std::string& out, std::string& body, std::string& scratch) {
  if (args.empty()) {
    out.append(macro.body);
  } else if (args.size() == 1) {
    AppendJoined(out, macro.bodyPieces, args[0]);
  } else {
    body.clear();
    AppendJoined(body, macro.bodyPieces, args[0]);
    for (std::size_t k = 1; k < args.size(); ++k)
      ReplaceAll(body, macro.paramNames[k], args[k], scratch);
    out.append(body);
  }
}

// Takes the call's arguments off the front of `tail`: the leading separators,
// then each argument with the separators after it, except that the run after
// the last argument stays in `tail`, where the scan goes on. Missing arguments
// at the end of the text are empty.
void TakeArguments(std::string_view& tail, std::size_t count, std::vector<std::string_view>& args) {
  args.clear();
  std::string_view word;
  std::string_view seps;
  SplitWord(tail, word, seps);  // word is empty unless tail begins with one
  if (!word.empty()) {
    args.push_back(word);
    if (args.size() == count) {
      tail = std::string_view(seps.data(), seps.size() + tail.size());
      return;
    }
  }
  while (args.size() < count) {
    SplitWord(tail, word, seps);
    args.push_back(word);
    if (args.size() == count)
      tail = std::string_view(seps.data(), seps.size() + tail.size());
  }
}

// One pass over `text` for the calls of `name`, appending the expanded text to
// `result`. Returns false, leaving `result` untouched, when there is no call.
bool ExpandPass(std::string_view text, const MacroTable& table, std::string_view name,
                std::string& result) {
  std::string callPattern;
  callPattern.reserve(name.size() + 4);
  callPattern.append("!!").append(name).append("!!");
  const PatternSearcher calls(callPattern);
  const Position callLength = static_cast<Position>(callPattern.size());

  Position f = calls.Find(text, 1);
  const Position n = static_cast<Position>(text.size());
  if (f > n)
    return false;

  MacroShape macro;
  LookUp(table, name, macro);
  std::vector<std::string_view> args;
  std::string body;
  std::string scratch;
  result.reserve(text.size());

  // The working text after the cursor is always a tail of `text`, so the
  // cursor is kept as a view of that tail rather than by cutting the text.
  std::string_view tail = text;
  for (;;) {
    result.append(tail.substr(0, static_cast<std::size_t>(f - 1)));
    tail.remove_prefix(static_cast<std::size_t>(f - 1 + callLength));
    if (!macro.paramNames.empty())
      TakeArguments(tail, macro.paramNames.size(), args);
    AppendBody(macro, args, result, body, scratch);
    if (tail.empty())
      break;
    f = calls.Find(tail, 1);
    if (f > static_cast<Position>(tail.size())) {
      result.append(tail);
      break;
    }
  }
  return true;
}

}  // namespace

void ExpandMacro(std::string& text, const MacroTable& table, std::string_view name,
                 std::string& result) {
  result.clear();
  if (!ExpandPass(text, table, name, result))
    result = text;
}

void ExpandAllMacros(std::string& text, const MacroTable& table, std::string& result,
                     const PassListener& afterPass) {
  const std::int32_t macroCount = table.MacroCount();
  std::string passOutput;
  for (std::int32_t row = 1; row <= macroCount; ++row) {
    const std::string_view name = table.Cell(kNameColumn, row);
    passOutput.clear();
    // A pass that finds no call gives back its text unchanged: skip the copy.
    if (ExpandPass(text, table, name, passOutput))
      text.swap(passOutput);
    if (afterPass)
      afterPass(row, name, text);
  }
  result = text;
}

}  // namespace makro
