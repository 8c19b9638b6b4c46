#include "engine/single_pass.h"

#include <vector>

#include "engine/text_builder.h"

namespace makro::detail {

namespace {

// Told of no call: the pass of everyone who asks for no notes.
struct NoWatch {
  void operator()(const CallSeen&) const {}
};

// The pass, telling `watch` of each call it replaced.
template <typename Watch>
PassOutcome WalkPass(std::string_view text, const MacroTable& table, std::string_view name,
                     std::string& result, const PassBounds& bounds, const Watch& watch) {
  const PatternSearcher calls(CallPattern(name));
  const std::size_t callLength = calls.Pattern().size();

  std::size_t f = calls.FindOffset(text, 0);
  if (f == text.size())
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
  BodySpace space;
  for (std::int64_t callsDone = 1;; ++callsDone) {
    if (!out.Append(tail.substr(0, f)))
      return PassOutcome::kTooLarge;
    const std::size_t callAt = text.size() - tail.size() + f;
    tail.remove_prefix(f + callLength);
    args.clear();
    if (!macro.paramNames.empty()) {
      WholeText rest{tail};
      tail.remove_prefix(TakeArguments(
          rest, 0, macro.paramNames.size(),
          [&](std::size_t at, std::size_t length) { args.push_back(tail.substr(at, length)); }));
    }
    const std::size_t inserted = out.Size();
    if (!AppendCallBody(out, macro, args, space, bounds.maxBytes))
      return PassOutcome::kTooLarge;
    watch(CallSeen{callAt, text.size() - tail.size(), inserted, out.Size() - inserted, args});
    if (callsDone % kCallsPerQuestion == 0 && bounds.keepGoing && !bounds.keepGoing())
      return PassOutcome::kCancelled;
    if (tail.empty())
      break;
    f = calls.FindOffset(tail, 0);
    if (f == tail.size()) {
      if (!out.Append(tail))
        return PassOutcome::kTooLarge;
      break;
    }
  }
  out.Finish();
  return PassOutcome::kExpanded;
}

}  // namespace

PassOutcome ExpandPass(std::string_view text, const MacroTable& table, std::string_view name,
                       std::string& result, const PassBounds& bounds) {
  return WalkPass(text, table, name, result, bounds, NoWatch{});
}

PassOutcome ExpandPassWatched(std::string_view text, const MacroTable& table, std::string_view name,
                              std::string& result, const PassBounds& bounds,
                              const std::function<void(const CallSeen&)>& watch) {
  return WalkPass(text, table, name, result, bounds, watch);
}

}  // namespace makro::detail
