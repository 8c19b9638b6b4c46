// One expansion pass over a text held in one piece, and the parts of a call
// that every form of the expansion shares: the macro's shape, the taking of
// arguments and the substitution of the body.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/macro_table.h"
#include "engine/text_scanning.h"

namespace makro::detail {

// What a pass needs of its macro, taken once from its first row: every call
// finds the same row.
struct MacroShape {
  // A shape of no parameters and an empty body: what a call of a name that
  // no row holds expands to.
  MacroShape() = default;
  MacroShape(std::string_view params, std::string_view body);
  MacroShape(const MacroShape&) = delete;  // bodyPieces point into body
  MacroShape& operator=(const MacroShape&) = delete;

  std::string body;
  std::vector<PatternSearcher> paramNames;
  // The body cut at the occurrences of the first parameter name: the first
  // substitution of every call is the same cut, joined with that call's
  // argument.
  std::vector<std::string_view> bodyPieces;

  // A piece of the substituted body: a piece of the body, or the argument
  // of parameter `argument`.
  struct Piece {
    static constexpr std::uint32_t kBody = UINT32_MAX;
    std::string_view text;
    std::uint32_t argument = kBody;
  };
  // The body with its parameter names replaced in turn as if each argument
  // were a mark that no name can match. A call whose arguments are none of
  // them empty, and none holds a byte of a later parameter's name, gives
  // exactly this: no later name can then match within an argument or across
  // one, so every replacement finds what it finds here.
  std::vector<Piece> plan;
  // By parameter: how often the plan puts its argument in, and the bytes of
  // the names of the parameters after it.
  std::vector<std::size_t> argumentCounts;
  std::vector<std::bitset<256>> laterNameBytes;

 private:
  void Plan();
};

// Sets `body` to the macro's body with `args` (one per parameter, at least
// one) substituted in parameter order, each substitution working on what the
// previous one left. Returns false when the body being built would pass
// `maxBytes`. `scratch` is working space kept from call to call.
[[nodiscard]] bool SubstituteBody(const MacroShape& macro,
                                  const std::vector<std::string_view>& args, std::string& body,
                                  std::string& scratch, std::size_t maxBytes);

enum class PassOutcome { kNoCall, kExpanded, kTooLarge, kCancelled };

// How one pass may go: the greatest output, and whom to ask now and then
// whether to go on.
struct PassBounds {
  std::size_t maxBytes = SIZE_MAX;
  std::function<bool()> keepGoing;
};

// Calls between two questions whether to go on: rare enough to cost nothing,
// often enough to answer within a fraction of a second.
inline constexpr std::int64_t kCallsPerQuestion = 4096;

// One pass over `text` for the calls of `name`, the macro's shape taken with
// FindMacro, appending the expanded text to `result`. On kNoCall `result` is
// untouched; on a stop it holds part of the pass.
[[nodiscard]] PassOutcome ExpandPass(std::string_view text, const MacroTable& table,
                                     std::string_view name, std::string& result,
                                     const PassBounds& bounds);

}  // namespace makro::detail
