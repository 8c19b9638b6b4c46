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

// ReplaceAll of `pattern` in `s` by `replacement`, with `scratch` as its
// working space, unless the result would be longer than `maxBytes`: then
// false, having built no more than that.
bool ReplaceAllWithin(std::string& s, const PatternSearcher& pattern, std::string_view replacement,
                      std::string& scratch, std::size_t maxBytes) {
  const Position n = static_cast<Position>(s.size());
  const Position m = static_cast<Position>(pattern.Pattern().size());
  Position k = m == 0 ? n + 1 : pattern.Find(s, 1);
  if (k > n)
    return s.size() <= maxBytes;
  scratch.clear();
  BoundedAppend out{scratch, maxBytes};
  Position i = 1;
  for (;;) {
    if (!out.Append(std::string_view(s).substr(static_cast<std::size_t>(i - 1),
                                               static_cast<std::size_t>(k - i))))
      return false;
    if (k > n)
      break;
    if (!out.Append(replacement))
      return false;
    i = k + m;
    if (i > n)
      break;
    k = pattern.Find(s, i);
  }
  s.swap(scratch);
  return true;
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
  Plan();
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

void MacroShape::Plan() {
  plan.push_back({body});
  argumentCounts.assign(paramNames.size(), 0);
  std::vector<Piece> next;
  for (std::size_t k = 0; k < paramNames.size(); ++k) {
    next.clear();
    const PatternSearcher& name = paramNames[k];
    const auto nameLength = static_cast<Position>(name.Pattern().size());
    for (const Piece& piece : plan) {
      if (piece.argument != Piece::kBody) {
        next.push_back(piece);
        continue;
      }
      const auto n = static_cast<Position>(piece.text.size());
      Position i = 1;
      while (i <= n) {
        const Position found = std::min(name.Find(piece.text, i), n + 1);
        if (found > i)
          next.push_back({piece.text.substr(static_cast<std::size_t>(i - 1),
                                            static_cast<std::size_t>(found - i))});
        if (found > n)
          break;
        next.push_back({{}, static_cast<std::uint32_t>(k)});
        ++argumentCounts[k];
        i = found + nameLength;
      }
    }
    plan.swap(next);
  }
  laterNameBytes.assign(paramNames.size(), {});
  for (std::size_t k = paramNames.size() - 1; k > 0; --k) {
    laterNameBytes[k - 1] = laterNameBytes[k];
    for (const char ch : paramNames[k].Pattern())
      laterNameBytes[k - 1].set(static_cast<unsigned char>(ch));
  }
}

namespace {

// Whether `args` substitute to the macro's plan, and if so the length of the
// body after each replacement, the greatest of them in `longest`; false too
// when a length would not fit in a size.
bool FollowsPlan(const MacroShape& macro, const std::vector<std::string_view>& args,
                 std::size_t& longest, std::size_t& last) {
  std::size_t size = macro.body.size();
  longest = 0;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k].empty())
      return false;  // a name could match across the place it leaves
    for (const char ch : args[k]) {
      if (macro.laterNameBytes[k].test(static_cast<unsigned char>(ch)))
        return false;
    }
    const std::size_t count = macro.argumentCounts[k];
    if (count > (SIZE_MAX - size) / args[k].size())
      return false;
    size = size + count * args[k].size() - count * macro.paramNames[k].Pattern().size();
    longest = std::max(longest, size);
  }
  last = size;
  return true;
}

}  // namespace

bool SubstituteBody(const MacroShape& macro, const std::vector<std::string_view>& args,
                    std::string& body, std::string& scratch, std::size_t maxBytes) {
  std::size_t longest = 0;
  std::size_t size = 0;
  if (FollowsPlan(macro, args, longest, size)) {
    // Each replacement of the plain way leaves a body of these lengths, and
    // it stops at the first past the bound.
    if (longest > maxBytes)
      return false;
    body.clear();
    body.reserve(size);
    for (const MacroShape::Piece& piece : macro.plan)
      body.append(piece.argument == MacroShape::Piece::kBody ? piece.text : args[piece.argument]);
    return true;
  }
  body.clear();
  BoundedAppend firstSubstituted{body, maxBytes};
  if (!AppendJoined(firstSubstituted, macro.bodyPieces, args[0]))
    return false;
  for (std::size_t k = 1; k < args.size(); ++k) {
    if (!ReplaceAllWithin(body, macro.paramNames[k], args[k], scratch, maxBytes))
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
