#include "macro_expansion.h"

#include <vector>

#include "text_scanning.h"

namespace makro {
namespace {

// What a pass needs of its macro, looked up once at the pass's first call:
// every call finds the same first row of the name.
struct MacroShape {
  std::vector<std::string_view> paramNames;
  std::string body;
  std::string params;  // owns the storage paramNames point into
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
      shape.paramNames.push_back(word);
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
  result.reserve(text.size());

  // The working text after the cursor is always a tail of `text`, so the
  // cursor is kept as a view of that tail rather than by cutting the text.
  std::string_view tail = text;
  for (;;) {
    result.append(tail.substr(0, static_cast<std::size_t>(f - 1)));
    tail.remove_prefix(static_cast<std::size_t>(f - 1 + callLength));
    body = macro.body;
    if (!macro.paramNames.empty()) {
      TakeArguments(tail, macro.paramNames.size(), args);
      for (std::size_t k = 0; k < args.size(); ++k)
        ReplaceAll(body, macro.paramNames[k], args[k]);
    }
    result.append(body);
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
