// Macro collection: cuts every definition out of a raw text and records it as
// a row of the macro table.
//
// A definition is "!!DEF!!", a header running to the next CR LF (the macro's
// name, then its parameter names, as words), body lines, and the closing line
// "!!ENDDEF!!" CR LF. Malformed definitions have defined results: with no CR
// LF after the keyword the header is the rest of the text; with no closing
// line the body is the rest of the text; a "!!ENDDEF!!" not followed at once
// by CR LF is body text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/macro_table.h"

namespace makro {

// Records the definitions of `text` in `table`, in text order, from row
// table.MacroCount() + 1 on (the caller resets the count first), and sets
// `rest` to the text with each definition removed, from the first "!" of its
// keyword through the LF of its closing line. Nothing else is trimmed or
// added. One pass over the text.
//   "Text !!DEF!! M a" CR LF "body" CR LF "!!ENDDEF!!" CR LF "more"
//     -> row "1", "M", "1", "a ", "body"; rest "Text more"
void CollectMacros(std::string_view text, MacroTable& table, std::string& rest);

// Told of `count` bytes from `from` in the buffer of a text being collected
// in place that the collection will not read again: the scan has gone by
// and the rest so far ends before them. Later runs of the rest may be
// written there; until then the bytes may be anything, so their pages can
// be given back to the system.
using SpentText = std::function<void(char* from, std::size_t count)>;

// CollectMacros with `text` itself becoming the rest: the definitions are cut
// out of it where it is, so a long text needs no second buffer. The table
// gets the same rows, and `text` the same bytes as CollectMacros's `rest`;
// its capacity stays. `spent`, when set, is told of the parts of the buffer
// left behind, in steps of 2 MiB or more, so that a text of mostly
// definitions need not stay in memory whole while the table grows from it.
void CollectMacrosInPlace(std::string& text, MacroTable& table, const SpentText& spent = {});

// CollectMacros with the rest left where it lies: `runs` is set to the views
// of `text` between the definitions, in order, the empty ones left out, so
// that a text read where it lies (a mapped file) is never copied. Together
// they are CollectMacros's `rest`.
//   "Text !!DEF!! M a" CR LF "body" CR LF "!!ENDDEF!!" CR LF "more"
//     -> runs "Text ", "more"
void CollectMacrosLeavingRuns(std::string_view text, MacroTable& table,
                              std::vector<std::string_view>& runs);

// Where one definition stood in the text, 0-based: its "!!DEF!!", the CR LF
// ending its header, its body and its closing line. A part the text lacks
// is at the text's length: lineEnd when the header has no CR LF, closing
// when there is no closing line (body too, when the text ended with the
// header).
struct DefinitionSpan {
  std::size_t keyword = 0;
  std::size_t lineEnd = 0;
  std::size_t body = 0;
  std::size_t closing = 0;
  std::int32_t row = 0;  // the row it was recorded in
};

// CollectMacros that tells `seen` of each definition once its row is
// written, in text order: for notes, which CollectMacros itself never pays
// for.
void CollectMacrosSeeing(std::string_view text, MacroTable& table, std::string& rest,
                         const std::function<void(const DefinitionSpan&)>& seen);

// Adds the next macro row for a definition header (the text after the keyword
// up to and including the CR of its CR LF): its number, its name (the first
// word, possibly empty), its parameter names each followed by one space, and
// their count.
//   " M a,b;c?d.e!f" CR -> name "M", params "a b c d e f ", count "6"
void DefineMacro(MacroTable& table, std::string_view header);

// Writes the body of the newest macro row: `body` less one final CR LF, if it
// ends with one.
void StoreMacroBody(MacroTable& table, std::string_view body);

}  // namespace makro
