// Macro expansion: replaces the calls of the table's macros by their bodies,
// one left-to-right pass per macro in row order.
//
// A call of macro N is "!!" N "!!" wherever it stands, followed by as many
// words as N has parameters; missing words at the end of the text are empty,
// and line ends do not end a call. The separators before and between the
// arguments go with the call; the run after the last one stays and is
// scanned on, so it may open the next call. Inserted bodies are not searched
// again in the same pass, but later passes see them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/expanded_text.h"
#include "engine/expansion_road.h"
#include "engine/macro_table.h"
#include "engine/text_sink.h"

namespace makro {

struct ExpansionNotes;
class PassTexts;

// One pass for the macro `name`: `result` becomes `text` with every call of it
// expanded, the body's parameter names replaced in list order by the call's
// arguments. The body and parameters are those FindMacro gives for `name`;
// when no macro of that name is in effect, a call takes no arguments and
// expands to nothing. `text` is only read, whatever the pass consumes of it.
//   sample macro M1 #P = "| aaaa #P":
//   ".... !!M1!! par !!M1!! p2 " -> ".... | aaaa par | aaaa p2 "
void ExpandMacro(std::string& text, const MacroTable& table, std::string_view name,
                 std::string& result);

// Runs ExpandMacro once for each of rows 1 to table.MacroCount() (read once,
// before the first pass), each pass on the previous pass's output. On return
// `text` and `result` both hold the fully expanded text; with no macros in
// effect that is `text` unchanged. A pass looks only at the places where its
// macro is called, so a pass whose name the text does not call costs next
// to nothing.
void ExpandAllMacros(std::string& text, const MacroTable& table, std::string& result);

// Called after each pass with its 1-based number, the macro's name and the
// text that pass produced.
using PassListener =
    std::function<void(std::int32_t pass, std::string_view name, std::string_view text)>;

// How an expansion may go, for texts whose calls multiply them (a macro whose
// body calls its own name twice doubles the text at every pass of that name)
// and for callers that show its progress.
struct ExpansionControl {
  // The expansion stops once the text it builds would hold more bytes.
  std::size_t maxTextBytes = SIZE_MAX;
  // Asked before each pass and now and then during a long one, with the
  // number of passes done and their total; false cancels the expansion.
  std::function<bool(std::int32_t passesDone, std::int32_t passCount)> keepGoing;
  // When set, sees every pass's text, which is then joined once per pass.
  PassListener afterPass;
  // When set, the expansion takes the noted road (expansion_notes.h), which
  // appends to it the notes of every pass and call and of each call pattern
  // left in the output, and records the passes; the text is the same.
  ExpansionNotes* notes = nullptr;
  // With notes, made ready to give the text after each pass.
  PassTexts* passTexts = nullptr;
  // When set, the expansion may hand the front of its result to it while it
  // goes on (the road over a long text that nobody asks between the passes
  // does): on kDone the result is what `front` took followed by the text the
  // expansion gives. On a stop what it took is of no use.
  TextSink* front = nullptr;
};

enum class ExpansionOutcome { kDone, kTooLarge, kCancelled };

// ExpandAllMacros of `text` under `control`. On kDone `result` holds the
// fully expanded text; on a stop it is empty. Either way `text` is spent:
// the expansion holds a long text about once, not twice.
[[nodiscard]] ExpansionOutcome ExpandAllMacrosWithin(std::string text, const MacroTable& table,
                                                     const ExpansionControl& control,
                                                     ExpandedText& result);

// The same for a text in pieces. One piece whose bytes a holder keeps (the
// rest of a mapped file, say) is read where it lies on the roads over
// blocks, and the result keeps the holder; any other text is joined first.
//   ExpandedText(bytes, holder) -> the same result as from std::string(bytes)
[[nodiscard]] ExpansionOutcome ExpandAllMacrosWithin(ExpandedText text, const MacroTable& table,
                                                     const ExpansionControl& control,
                                                     ExpandedText& result);

namespace detail {

// ExpandAllMacrosWithin on `road` instead of the one ChooseRoad picks, for the
// tests and the fuzzer that run every road on a case; `road` must be one that
// RoadTakes for it.
[[nodiscard]] ExpansionOutcome ExpandOnRoad(ExpansionRoad road, std::string text,
                                            const MacroTable& table,
                                            const ExpansionControl& control, ExpandedText& result);

// ExpandOnRoad of a text of one piece whose bytes a holder keeps, read where
// they lie as ExpandAllMacrosWithin reads such a text.
[[nodiscard]] ExpansionOutcome ExpandOnRoad(ExpansionRoad road, ExpandedText text,
                                            const MacroTable& table,
                                            const ExpansionControl& control, ExpandedText& result);

}  // namespace detail

}  // namespace makro
