// One expansion pass over a text held in one piece, and what a pass of any
// form is told and tells: its bounds and its outcome. What a call is and does
// is in macro_call.h. How it works: docs/expansion.md (a call, and the
// whole-text pass).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/macro_call.h"
#include "engine/macro_table.h"

namespace makro::detail {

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

// A call a watched pass replaced, 0-based: its pattern's offset in the text
// the pass read, where the scan went on after its arguments, the arguments
// (views of that text), and where the body went in the pass's output.
struct CallSeen {
  std::size_t at;
  std::size_t end;
  std::size_t inserted;
  std::size_t insertedLength;
  const std::vector<std::string_view>& args;
};

// ExpandPass telling `watch` of each call as it is replaced: the same pass,
// for the notes.
[[nodiscard]] PassOutcome ExpandPassWatched(std::string_view text, const MacroTable& table,
                                            std::string_view name, std::string& result,
                                            const PassBounds& bounds,
                                            const std::function<void(const CallSeen&)>& watch);

}  // namespace makro::detail
