#include "macro_expansion.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "text_builder.h"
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

// Appends `pieces` to `out`, joined by `glue`; false when `out` would pass
// its bound.
bool AppendJoined(detail::TextBuilder& out, const std::vector<std::string_view>& pieces,
                  std::string_view glue) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && !out.Append(glue))
      return false;
    if (!out.Append(pieces[i]))
      return false;
  }
  return true;
}

// Appends to `out` the macro's body with `args` substituted in parameter
// order, each substitution working on what the previous one left. Returns
// false when `out` or the body being built would pass the bound.
// `body` and `scratch` are working space kept from call to call.
bool AppendBody(const MacroShape& macro, const std::vector<std::string_view>& args,
                detail::TextBuilder& out, std::string& body, std::string& scratch,
                std::size_t maxBytes) {
  if (args.empty())
    return out.Append(macro.body);
  if (args.size() == 1)
    return AppendJoined(out, macro.bodyPieces, args[0]);
  {
    detail::TextBuilder firstSubstituted(body, macro.body.size(), maxBytes);
    if (!AppendJoined(firstSubstituted, macro.bodyPieces, args[0]))
      return false;
    firstSubstituted.Finish();
  }
  for (std::size_t k = 1; k < args.size(); ++k) {
    ReplaceAll(body, macro.paramNames[k], args[k], scratch);
    if (body.size() > maxBytes)
      return false;
  }
  return out.Append(body);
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

enum class PassOutcome { kNoCall, kExpanded, kTooLarge, kCancelled };

// How one pass may go: the greatest output, and whom to ask now and then
// whether to go on.
struct PassBounds {
  std::size_t maxBytes = SIZE_MAX;
  std::function<bool()> keepGoing;
};

// Calls between two questions whether to go on: rare enough to cost nothing,
// often enough to answer within a fraction of a second.
constexpr int kCallsPerQuestion = 4096;

// One pass over `text` for the calls of `name`, appending the expanded text to
// `result`. On kNoCall `result` is untouched.
PassOutcome ExpandPass(std::string_view text, const MacroTable& table, std::string_view name,
                       std::string& result, const PassBounds& bounds) {
  std::string callPattern;
  callPattern.reserve(name.size() + 4);
  callPattern.append("!!").append(name).append("!!");
  const PatternSearcher calls(callPattern);
  const Position callLength = static_cast<Position>(callPattern.size());

  Position f = calls.Find(text, 1);
  if (f > static_cast<Position>(text.size()))
    return PassOutcome::kNoCall;

  MacroShape macro;
  LookUp(table, name, macro);
  std::vector<std::string_view> args;
  std::string body;
  std::string scratch;
  detail::TextBuilder out(result, text.size(), bounds.maxBytes);

  // The working text after the cursor is always a tail of `text`, so the
  // cursor is kept as a view of that tail rather than by cutting the text.
  std::string_view tail = text;
  for (int callsDone = 1;; ++callsDone) {
    if (!out.Append(tail.substr(0, static_cast<std::size_t>(f - 1))))
      return PassOutcome::kTooLarge;
    tail.remove_prefix(static_cast<std::size_t>(f - 1 + callLength));
    if (!macro.paramNames.empty())
      TakeArguments(tail, macro.paramNames.size(), args);
    if (!AppendBody(macro, args, out, body, scratch, bounds.maxBytes))
      return PassOutcome::kTooLarge;
    if (callsDone % kCallsPerQuestion == 0 && bounds.keepGoing && !bounds.keepGoing())
      return PassOutcome::kCancelled;
    if (tail.empty())
      break;
    f = calls.Find(tail, 1);
    if (f > static_cast<Position>(tail.size())) {
      if (!out.Append(tail))
        return PassOutcome::kTooLarge;
      break;
    }
  }
  out.Finish();
  return PassOutcome::kExpanded;
}

}  // namespace

void ExpandMacro(std::string& text, const MacroTable& table, std::string_view name,
                 std::string& result) {
  result.clear();
  if (ExpandPass(text, table, name, result, {}) == PassOutcome::kNoCall)
    result = text;
}

ExpansionOutcome ExpandAllMacrosInPlace(std::string& text, const MacroTable& table,
                                        const PassListener& afterPass,
                                        const ExpansionLimits& limits) {
  const std::int32_t passCount = table.MacroCount();
  std::int32_t passesDone = 0;
  PassBounds bounds{limits.maxTextBytes, {}};
  if (limits.keepGoing)
    bounds.keepGoing = [&] { return limits.keepGoing(passesDone, passCount); };
  std::string passOutput;
  for (std::int32_t row = 1; row <= passCount; ++row, ++passesDone) {
    if (bounds.keepGoing && !bounds.keepGoing())
      return ExpansionOutcome::kCancelled;
    const std::string_view name = table.Cell(kNameColumn, row);
    switch (ExpandPass(text, table, name, passOutput, bounds)) {
      case PassOutcome::kNoCall:  // the text stays as it is: no copy
        break;
      case PassOutcome::kExpanded:
        text.swap(passOutput);
        break;
      case PassOutcome::kTooLarge:
        return ExpansionOutcome::kTooLarge;
      case PassOutcome::kCancelled:
        return ExpansionOutcome::kCancelled;
    }
    if (afterPass)
      afterPass(row, name, text);
  }
  return ExpansionOutcome::kDone;
}

ExpansionOutcome ExpandAllMacros(std::string& text, const MacroTable& table, std::string& result,
                                 const PassListener& afterPass, const ExpansionLimits& limits) {
  result.clear();
  const ExpansionOutcome outcome = ExpandAllMacrosInPlace(text, table, afterPass, limits);
  if (outcome == ExpansionOutcome::kDone)
    result = text;
  return outcome;
}

void ExpandAllMacros(std::string& text, const MacroTable& table, std::string& result,
                     const PassListener& afterPass) {
  // Without limits nothing stops a pass, so the outcome is always kDone.
  [[maybe_unused]] const ExpansionOutcome done =
      ExpandAllMacros(text, table, result, afterPass, ExpansionLimits{});
}

}  // namespace makro
