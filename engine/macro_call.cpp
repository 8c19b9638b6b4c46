#include "engine/macro_call.h"

#include <algorithm>

namespace makro::detail {

std::string CallPattern(std::string_view name) {
  std::string pattern;
  pattern.reserve(CallLength(name.size()));
  pattern.append("!!").append(name).append("!!");
  return pattern;
}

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
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t k = first.FindOffset(text, i);
    bodyPieces.push_back(text.substr(i, k - i));
    if (k == n)
      return;
    i = k + first.Pattern().size();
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
    const std::size_t nameLength = name.Pattern().size();
    for (const Piece& piece : plan) {
      if (piece.argument != Piece::kBody) {
        next.push_back(piece);
        continue;
      }
      const std::size_t n = piece.text.size();
      std::size_t i = 0;
      while (i < n) {
        const std::size_t found = name.FindOffset(piece.text, i);
        if (found > i)
          next.push_back({piece.text.substr(i, found - i)});
        if (found == n)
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
    if (ReplaceAllWithin(body, macro.paramNames[k], args[k], scratch, maxBytes) ==
        Replaced::kTooLong)
      return false;
  }
  return true;
}

}  // namespace makro::detail
