// The road from a raw text to its expansion as the window walks it with its
// buttons, without the window: the macro table, the output text and which of
// the two later steps is available. The window, the batch command and the
// differential test all drive this one object, so the order of the steps and
// where the text boxes' line rule applies are written down once.
//
// Plain C++ with no toolkit and no files: the caller reads and writes the
// bytes, shows the texts and draws the buttons from CanExpand() and CanSave().
// Nothing in it is guarded against threads. The window runs Expand() on a
// thread of its own and meanwhile only reads the table, which Expand() leaves
// alone; inside Expand() the engine may sweep a long text on several threads.
#pragma once

// engine
#include "engine/expanded_text.h"
#include "engine/expansion_notes.h"
#include "engine/macro_expansion.h"
#include "engine/macro_table.h"

// std
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace makro {

// Whether the texts pass through the text boxes' line rule between the
// steps, as in the window, or go from step to step exactly as the engine
// gives them.
enum class BoxLines { kShaped, kRaw };

// What an expansion that stops (at the size bound, or cancelled) leaves of
// the output: the window keeps it, a caller that ends on a stop needs no copy.
enum class OnStop { kKeepOutput, kDropOutput };

// What the notes views and `makro --explain` show of the last collection
// and of the expansion after it.
struct Explanation {
  // Places in the input are in the text handed to Collect; in a pass's text,
  // in the text that pass read; in the output, in OutputText() (the text as
  // the output box holds it).
  ExpansionNotes notes;
  // Whether an expansion followed the collection: if not, the notes are
  // collection's alone and passTexts has none.
  bool expanded = false;
  // The text after each pass of that expansion.
  PassTexts passTexts;
};

class WorkingSession {
 public:
  // The state the window opens in: the table's initial rows, no macro in
  // effect, an empty output, neither expansion nor saving available.
  explicit WorkingSession(BoxLines lines = BoxLines::kShaped);

  // What the input box holds once it is loaded with `fileBytes`: every line
  // followed by CR LF (raw: the bytes as they are); nothing when that would
  // be longer than `maxBytes`, which lone line breaks can make it, up to
  // twice the file.
  //   "a" LF "b" -> "a" CR LF "b" CR LF
  [[nodiscard]] std::optional<std::string> LoadedInput(std::string fileBytes,
                                                       std::size_t maxBytes = SIZE_MAX) const;

  // A load was confirmed: no macro is in effect any more (the rows stay), and
  // neither expansion nor saving is available. The output stays.
  void InputLoaded();

  // The input changed (typed, pasted, the skeleton put in front, loaded):
  // neither expansion nor saving is available. Table and output stay.
  void InputChanged();

  // "Makró&gyűjtés": collects the definitions of `input` into the table from
  // row 1 on and makes the rest, as the output box would hold it, the output.
  // Expansion becomes available; saving keeps its state. The rest is cut
  // out of `input` in place, so a long text is held once, and twice at most
  // while it is shaped.
  void Collect(std::string input);

  // Collect of `input`, whose bytes `holder` keeps (a mapped file), with the
  // same table, output and states. With raw lines the rest is left where it
  // lies, its runs between the definitions the output's pieces, and a rest
  // of one run is expanded there too: a long text is never copied. With
  // shaped lines, `input` must be what LoadedInput gave, and is copied.
  void Collect(std::string_view input, std::shared_ptr<const void> holder);

  // "Makró&szűrés": expands the output with the macros in effect; call it
  // only while CanExpand(). On kDone the output is the result, as the output
  // box would hold it, and saving becomes available. On a stop (the size
  // bound, also when the result as the box holds it would pass it; a
  // cancellation) the states stay, and so does the output unless `onStop`
  // drops it (it is then empty). Besides the engine's questions,
  // `control.keepGoing` is asked once more, with passesDone equal to
  // passCount, when the result is ready and before it is kept: false then
  // cancels too. With raw lines, `control.front` may take the front of the
  // result as it is made, for a caller that only writes it: the output is
  // then what comes after what the front took. With shaped lines the front
  // takes nothing, since the line rule goes over the whole result.
  [[nodiscard]] ExpansionOutcome Expand(const ExpansionControl& control,
                                        OnStop onStop = OnStop::kKeepOutput);

  // The notes of the last collection, whose input `input` must be, and of
  // the last expansion after it, if any: both run again beside the session,
  // noted, on a copy of the table, so that the session pays nothing for
  // notes nobody asks for and stays as it is. Nothing when `input` is not
  // what was collected (its result differs from the output), when nothing
  // was collected since the session began or was restored, or when the
  // noted expansion stops under `control` (whose afterPass is not called).
  [[nodiscard]] std::optional<Explanation> Explain(std::string input,
                                                   const ExpansionControl& control = {}) const;

  // The output, what "Fájl&ba" saves, as pieces: raw, an expansion's result
  // stays in the pieces the engine built it in.
  [[nodiscard]] const ExpandedText& Output() const { return output_; }

  // The output taken out, for a caller done with the session, which can then
  // spend it (give its memory back piece by piece as it is written): the
  // output is then empty and saving is no longer available.
  [[nodiscard]] ExpandedText TakeOutput();

  // The output in one string, what the output box shows; the pieces of a raw
  // expansion are joined for it first.
  [[nodiscard]] std::string_view OutputText();

  // Puts the session back into a state it was in: `table` and `output` as
  // Table() and OutputText() held them then, with the two states. For a
  // front end that has to start its session anew, as the page does when it
  // stops an expansion by ending the worker that ran it.
  void Restore(MacroTable table, std::string output, bool canExpand, bool canSave);

  [[nodiscard]] bool CanExpand() const { return canExpand_; }
  [[nodiscard]] bool CanSave() const { return canSave_; }

  // The macro table, as the grid shows it.
  [[nodiscard]] const MacroTable& Table() const { return table_; }

 private:
  // `text` as the output box would hold it, `text` itself when raw; false,
  // with `shown` untouched, when the line rule would make it longer than
  // `maxBytes`.
  [[nodiscard]] bool ThroughBox(ExpandedText text, std::size_t maxBytes, ExpandedText& shown) const;

  BoxLines lines_;
  MacroTable table_;
  // For Explain: the length of the input last collected, and the expansions
  // done since.
  std::optional<std::size_t> collectedBytes_;
  std::int32_t expansionsSinceCollect_ = 0;
  ExpandedText output_;
  bool canExpand_ = false;
  bool canSave_ = false;
};

}  // namespace makro
