#include "engine/single_pass.h"

#include <algorithm>

#include "engine/text_builder.h"

namespace makro::detail {
namespace {

// Appends `pieces` to `out`, joined by `glue`; false when `out` would pass
// its bound.
template <typename Out>
bool AppendJoined(Out& out, const std::vector<std::string_view>& pieces, std::string_view glue) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && !out.Append(glue))
      return false;
    if (!out.Append(pieces[i]))
      return false;
  }
  return true;
}

// Appends to a string within a bound, for texts that stay short: no room is
// made ahead.
struct BoundedAppend {
  std::string& text;
  std::size_t maxBytes;

  [[nodiscard]] bool Append(std::string_view piece) {
    if (piece.size() > maxBytes - text.size())
      return false;
    text.append(piece);
    return true;
  }
};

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

}  // namespace

MacroShape::MacroShape(std::string_view params, std::string_view bodyText) : body(bodyText) {
  std::string_view word;
  std::string_view seps;
  while (!params.empty()) {
    SplitWord(params, word, seps);
    if (!word.empty())
      paramNames.emplace_back(word);
  }
  if (paramNames.empty())
    return;
  const std::string_view text = body;
  const PatternSearcher& first = paramNames.front();
  const Position n = static_cast<Position>(text.size());
  Position i = 1;
  while (i <= n) {
    const Position k = first.Find(text, i);
    bodyPieces.push_back(text.substr(static_cast<std::size_t>(i - 1),
                                     static_cast<std::size_t>(std::min(k, n + 1) - i)));
    if (k > n)
      return;
    i = k + static_cast<Position>(first.Pattern().size());
  }
  // The body is empty or ends with an occurrence: the last piece is empty.
  bodyPieces.emplace_back();
}

bool SubstituteBody(const MacroShape& macro, const std::vector<std::string_view>& args,
                    std::string& body, std::string& scratch, std::size_t maxBytes) {
  body.clear();
  BoundedAppend firstSubstituted{body, maxBytes};
  if (!AppendJoined(firstSubstituted, macro.bodyPieces, args[0]))
    return false;
  for (std::size_t k = 1; k < args.size(); ++k) {
    ReplaceAll(body, macro.paramNames[k], args[k], scratch);
    if (body.size() > maxBytes)
      return false;
  }
  return true;
}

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

  // The working text after the cursor is always a tail of `text`, so the
  // cursor is kept as a view of that tail rather than by cutting the text.
  std::string_view tail = text;
  // The room for the result is taken before the macro's copies: the heap may
  // have a hole of about the text's size, left by the text the caller read,
  // which a long body's copies would otherwise cut too short for it.
  TextBuilder out(result, text, tail, bounds.maxBytes);
  std::string params;
  std::string bodyText;
  const bool defined = FindMacro(table, name, params, bodyText);
  const MacroShape undefined;
  const MacroShape found(params, bodyText);
  const MacroShape& macro = defined ? found : undefined;
  std::vector<std::string_view> args;
  std::string body;
  std::string scratch;
  for (std::int64_t callsDone = 1;; ++callsDone) {
    if (!out.Append(tail.substr(0, static_cast<std::size_t>(f - 1))))
      return PassOutcome::kTooLarge;
    tail.remove_prefix(static_cast<std::size_t>(f - 1 + callLength));
    if (!macro.paramNames.empty())
      TakeArguments(tail, macro.paramNames.size(), args);
    const bool appended =
        args.empty() ? out.Append(macro.body)
        : args.size() == 1
            ? AppendJoined(out, macro.bodyPieces, args[0])
            : SubstituteBody(macro, args, body, scratch, bounds.maxBytes) && out.Append(body);
    if (!appended)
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

}  // namespace makro::detail
