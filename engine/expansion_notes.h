// Notes for teaching: what collection found and what became of each
// malformed definition, what each expansion pass replaced and where its
// arguments came from, and why each call pattern left in the output stayed.
//
// Nobody pays for notes who does not ask for them: CollectMacros knows
// nothing of them, and ExpandAllMacrosWithin takes the noted road only when
// its control asks for notes. The noted forms below give the same table,
// rest and expanded text byte for byte (tests/differential holds them to it
// and to the literal reference).
//
// Every note's text is Hungarian, in code page 1250, one line without a line
// break, ready to be shown or printed after its place.
#pragma once

// engine
#include "engine/expanded_text.h"
#include "engine/macro_expansion.h"
#include "engine/macro_table.h"

// std
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace makro {

// Which text a place is in.
enum class NotedText : std::uint8_t {
  kInput,     // the text collection read
  kPassText,  // the text one pass read (NotePlace::pass says which)
  kOutput,    // the expanded text
};

// A run of bytes in one of the texts: 0-based offset and length for
// programs, 1-based line and column (in bytes) for people. A line ends at
// each CR LF, lone CR and lone LF, as the text boxes cut lines.
struct NotePlace {
  NotedText text = NotedText::kInput;
  std::int32_t pass = 0;  // kPassText: the pass (= row) that read the text; else 0
  std::size_t offset = 0;
  std::size_t length = 0;
  std::int32_t line = 1;
  std::int32_t column = 1;
};

enum class NoteKind : std::uint8_t {
  // Collection, places in the input.
  kDefinitionFound,           // row, name, parameters, header and closing line
  kHeaderWithoutLineEnd,      // no CR LF after "!!DEF!!": the header is the rest of the text
  kUnclosedDefinition,        // no closing line: the body took the rest of the text
  kClosingLineClosesNothing,  // a "!!ENDDEF!!" that ends no definition, and why
  kKeywordInBody,             // a "!!DEF!!" inside a body: body text, no new definition
  kHeaderWithoutName,         // the macro's name is empty, its call pattern "!!!!"
  kDuplicateName,             // otherRow: the row FindMacro gives for both
  // Expansion, places in the text the pass read.
  kPassDone,               // one per pass: its row, macro and calls replaced
  kCallReplaced,           // one per call replaced: pattern and arguments
  kArgumentFromElsewhere,  // an argument not from its call's own line
  // Places in the output.
  kCallLeftAsText,  // reason says why
};

// Why a call pattern "!!" N "!!" left in the output stayed as text.
enum class StayReason : std::uint8_t {
  kNone,            // the note is no kCallLeftAsText
  kNoSuchMacro,     // no row in effect, none shown either, is named N
  kRowNotInEffect,  // a row named N is shown in the grid but lies above MacroCount
  // A body inserted by a later pass (Note::otherRow) brought it in, after
  // the last pass of N (Note::row) had run.
  kPassAlreadyRun,
  // The last pass of N (Note::row) inserted it with a body (the body of
  // Note::otherRow, the row FindMacro gives), and a pass never searches the
  // bodies it inserts.
  kInsertedByOwnPass,
  // Its bytes came together only when the pass Note::otherRow replaced a call
  // between or beside them, at or after the last pass of N (Note::row), and
  // no pass of N searched the text after that.
  kFormedAcrossSeam,
};

// Where an argument of a call came from, in the text its pass read.
enum class ArgumentSource : std::uint8_t {
  kCallLine,     // the call's own line
  kLaterLine,    // a later line: the rest of the call's line held too few words
  kNextCall,     // the words of a following call (its name or its arguments)
  kEarlierBody,  // a body an earlier pass inserted (ArgumentRecord::sourceRow)
  kTextEnd,      // nothing: the text ended first, the argument is empty
};

struct Note {
  NoteKind kind = NoteKind::kDefinitionFound;
  NotePlace place;
  std::int32_t row = 0;       // the row the note is about; 0 for none
  std::int32_t otherRow = 0;  // a second row, as the kind says; 0 for none
  StayReason reason = StayReason::kNone;
  std::string text;  // Hungarian, code page 1250, no line break
};

struct ArgumentRecord {
  std::size_t offset = 0;  // in the text the pass read; the text's length at its end
  std::size_t length = 0;
  ArgumentSource source = ArgumentSource::kCallLine;
  std::int32_t sourceRow =
      0;  // kEarlierBody: the pass that inserted it; kNextCall: that call's row
};

// One call a pass replaced. Offsets are 0-based bytes.
struct CallRecord {
  std::size_t at = 0;               // the call pattern, in the text the pass read
  std::size_t end = 0;              // where the scan went on: after the last argument
  std::size_t inserted = 0;         // the substituted body, in the text after the pass
  std::size_t insertedLength = 0;   // the body's length there
  std::uint32_t firstArgument = 0;  // into PassRecord::arguments
  std::uint32_t argumentCount = 0;
};

struct PassRecord {
  std::int32_t row = 0;  // the pass's number is its row
  std::string name;
  std::int32_t bodyRow = 0;       // the row FindMacro gives for the name: the first of it
  std::vector<CallRecord> calls;  // in text order
  std::vector<ArgumentRecord> arguments;

  [[nodiscard]] std::size_t CallsReplaced() const { return calls.size(); }
};

struct ExpansionNotes {
  // In order: collection's, then each pass's (its kPassDone first), then the
  // calls left as text, by their place in the output.
  std::vector<Note> notes;
  // One per row in effect, in row order; empty when nothing was expanded.
  std::vector<PassRecord> passes;
};

// CollectMacros, with a note for every definition and every malformed case
// appended to `notes`. The table and `rest` are exactly CollectMacros's.
void CollectMacrosNoted(std::string_view text, MacroTable& table, std::string& rest,
                        std::vector<Note>& notes);

// The text after each pass of a noted expansion, rebuilt on demand from a
// few texts kept on the way, so that stepping through the passes of a long
// text neither holds every pass's text nor runs all passes again.
class PassTexts {
 public:
  // Keeps about `keptBytes` of texts on the way, at most one in so many
  // passes that changed the text, the first pass's input always.
  explicit PassTexts(std::size_t keptBytes = kKeptBytes) : keptBytes_(keptBytes) {}

  static constexpr std::size_t kKeptBytes = std::size_t{128} << 20;

  // Passes recorded: the rows that were in effect.
  [[nodiscard]] std::int32_t PassCount() const { return passCount_; }

  // The text after pass `pass` (0: the text the first pass read, which is
  // also what a pass of no call leaves). Valid until the next call. Stepping
  // to the next or the previous pass costs about one pass: forward the pass
  // runs again, backward the bytes it replaced are put back.
  [[nodiscard]] std::string_view After(std::int32_t pass);

 private:
  friend struct PassTextsBuilder;
  struct Kept {
    std::int32_t pass = -1;  // -1: none
    std::string text;
  };
  // Of each call a pass replaced: where its body stands in the text after
  // the pass, and how many bytes of the text it read it replaced.
  struct Replaced {
    std::size_t inserted = 0;
    std::size_t insertedLength = 0;
    std::size_t length = 0;
  };
  [[nodiscard]] std::string Undone(std::int32_t pass, std::string_view after) const;
  std::size_t keptBytes_ = kKeptBytes;
  std::size_t stride_ = 1;  // a text kept after every stride_-th pass that changed it
  MacroTable table_;
  std::int32_t passCount_ = 0;
  std::vector<std::int32_t> changes_;  // by pass: how many passes up to it replaced a call
  std::vector<std::vector<Replaced>> replaced_;  // by pass - 1
  std::vector<std::string> replacedBytes_;       // by pass - 1: the replaced bytes, in order
  std::vector<Kept> kept_;                       // in pass order, the first the text pass 1 read
  Kept last_;                                    // the last text handed out
  Kept before_;                                  // the one handed out before it
};

// ExpandAllMacrosWithin on the noted road (ExpansionRoad::kNoted): every
// pass in turn over the whole text, each recorded (PassRecord) with a note
// per call, then a note for every call pattern left in the output and why it
// stayed, all appended to `notes` (its passes replaced). `result`, the
// outcome and what `control` is asked and told are those of the expansion
// without notes, byte for byte. Places in the output are in `result` as the
// engine gives it. When `texts` is set it is made ready to give the text
// after each pass.
[[nodiscard]] ExpansionOutcome ExpandAllMacrosNoted(std::string text, const MacroTable& table,
                                                    const ExpansionControl& control,
                                                    ExpandedText& result, ExpansionNotes& notes,
                                                    PassTexts* texts = nullptr);

// The 1-based line and column of byte `offset` of `text`.
[[nodiscard]] std::pair<std::int32_t, std::int32_t> LineAndColumn(std::string_view text,
                                                                  std::size_t offset);

// Short Hungarian wording of each reason, as the notes use it, for lists
// and legends.
[[nodiscard]] std::string_view StayReasonText(StayReason reason);

namespace detail {

// The noted road, for ExpandAllMacrosWithin when control.notes is set (its
// notes go there) or when a test forces the road (they are then dropped).
[[nodiscard]] ExpansionOutcome ExpandOnNotedRoad(std::string text, const MacroTable& table,
                                                 const ExpansionControl& control,
                                                 ExpandedText& result);

}  // namespace detail

}  // namespace makro
