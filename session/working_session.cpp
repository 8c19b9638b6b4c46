#include "session/working_session.h"

// engine
#include "engine/expansion_notes.h"
#include "engine/line_rule.h"
#include "engine/macro_collection.h"

// system
#include "system/page_release.h"

// std
#include <algorithm>
#include <utility>

namespace makro {

WorkingSession::WorkingSession(BoxLines lines) : lines_(lines) {}

std::optional<std::string> WorkingSession::LoadedInput(std::string fileBytes,
                                                       std::size_t maxBytes) const {
  const std::size_t length = lines_ == BoxLines::kRaw ? fileBytes.size() : ShapedLength(fileBytes);
  if (length > maxBytes)
    return std::nullopt;
  if (lines_ == BoxLines::kRaw)
    return fileBytes;
  return ShapeLines(fileBytes);
}

void WorkingSession::InputLoaded() {
  table_.ResetMacroCount();
  InputChanged();
}

void WorkingSession::InputChanged() {
  canExpand_ = false;
  canSave_ = false;
}

void WorkingSession::Collect(std::string input) {
  collectedBytes_ = input.size();
  expansionsSinceCollect_ = 0;
  table_.ResetMacroCount();
  // The rest is left in the input's own buffer, which a long text has
  // faulted in already, rather than in a second one of its size; the pages
  // of the definitions behind it go back to the system as the table grows.
  CollectMacrosInPlace(input, table_, GiveBackPages);
  // A text of mostly definitions gives back the room they took.
  if (input.size() < input.capacity() / 2)
    input.shrink_to_fit();
  // The rest is no longer than the input, which the box holds already.
  [[maybe_unused]] const bool shown = ThroughBox(ExpandedText(std::move(input)), SIZE_MAX, output_);
  canExpand_ = true;
}

void WorkingSession::Collect(std::string_view input, std::shared_ptr<const void> holder) {
  if (lines_ != BoxLines::kRaw) {
    Collect(std::string(input));
    return;
  }
  collectedBytes_ = input.size();
  expansionsSinceCollect_ = 0;
  table_.ResetMacroCount();
  std::vector<std::string_view> runs;
  CollectMacrosLeavingRuns(input, table_, runs);
  output_ = ExpandedText({}, std::move(runs), std::move(holder));
  canExpand_ = true;
}

ExpansionOutcome WorkingSession::Expand(const ExpansionControl& givenControl, OnStop onStop) {
  ExpansionControl control = givenControl;
  if (lines_ != BoxLines::kRaw)
    control.front = nullptr;
  // The engine spends the text it expands: the output itself, when it need
  // not be kept, so that a rest held where it lies stays there.
  ExpandedText expanded;
  const ExpansionOutcome outcome =
      onStop == OnStop::kKeepOutput
          ? ExpandAllMacrosWithin(std::string(OutputText()), table_, control, expanded)
          : ExpandAllMacrosWithin(std::exchange(output_, ExpandedText()), table_, control,
                                  expanded);
  if (outcome != ExpansionOutcome::kDone)
    return outcome;
  ExpandedText shown;
  if (!ThroughBox(std::move(expanded), control.maxTextBytes, shown))
    return ExpansionOutcome::kTooLarge;
  // A cancel that came after the engine's last question, or while the text
  // was shaped, still holds.
  const std::int32_t passCount = table_.MacroCount();
  if (control.keepGoing && !control.keepGoing(passCount, passCount))
    return ExpansionOutcome::kCancelled;
  output_ = std::move(shown);
  canSave_ = true;
  ++expansionsSinceCollect_;
  return outcome;
}

namespace {

// Moves the output places of `notes` from `raw` to the text the line rule
// makes of it: each lone CR or LF before a place becomes CR LF there. Lines
// and columns stay, since the rule changes nothing but line ends.
void PlaceInShapedOutput(std::string_view raw, std::vector<Note>& notes) {
  std::size_t at = 0;
  std::size_t added = 0;
  for (Note& note : notes) {
    if (note.place.text != NotedText::kOutput)
      continue;
    for (; at < note.place.offset && at < raw.size(); ++at) {
      const char ch = raw[at];
      if ((ch == '\r' && (at + 1 == raw.size() || raw[at + 1] != '\n')) ||
          (ch == '\n' && (at == 0 || raw[at - 1] != '\r')))
        ++added;
    }
    note.place.offset += added;
  }
}

// Whether `output` holds `text`, or nothing, having been taken.
bool HoldsOrTaken(const ExpandedText& output, std::string_view text) {
  if (output.Pieces().empty())
    return true;
  for (const std::string_view piece : output.Pieces()) {
    if (!text.starts_with(piece))
      return false;
    text.remove_prefix(piece.size());
  }
  return text.empty();
}

}  // namespace

std::optional<Explanation> WorkingSession::Explain(std::string input,
                                                   const ExpansionControl& control) const {
  if (!collectedBytes_ || *collectedBytes_ != input.size())
    return std::nullopt;
  Explanation explanation;
  // Collected again on a copy, the same input gives the same rows.
  MacroTable table = table_;
  table.ResetMacroCount();
  std::string rest;
  CollectMacrosNoted(input, table, rest, explanation.notes.notes);
  std::string().swap(input);
  ExpandedText shown;
  [[maybe_unused]] const bool fits = ThroughBox(ExpandedText(std::move(rest)), SIZE_MAX, shown);
  ExpansionControl quiet = control;
  quiet.afterPass = {};
  // The expansions before the last one, each on the one before's output.
  for (std::int32_t done = 1; done < expansionsSinceCollect_; ++done) {
    ExpandedText expanded;
    if (ExpandAllMacrosWithin(shown.TakeJoined(), table, quiet, expanded) !=
            ExpansionOutcome::kDone ||
        !ThroughBox(std::move(expanded), control.maxTextBytes, shown))
      return std::nullopt;
  }
  if (expansionsSinceCollect_ == 0) {
    if (!HoldsOrTaken(output_, shown.TakeJoined()))
      return std::nullopt;
    return explanation;
  }
  ExpandedText expanded;
  if (ExpandAllMacrosNoted(shown.TakeJoined(), table, quiet, expanded, explanation.notes,
                           &explanation.passTexts) != ExpansionOutcome::kDone)
    return std::nullopt;
  std::string raw = expanded.TakeJoined();
  if (lines_ == BoxLines::kShaped) {
    PlaceInShapedOutput(raw, explanation.notes.notes);
    raw = ShapeLines(raw);
  }
  if (!HoldsOrTaken(output_, raw))
    return std::nullopt;
  explanation.expanded = true;
  return explanation;
}

ExpandedText WorkingSession::TakeOutput() {
  canSave_ = false;
  return std::exchange(output_, ExpandedText());
}

void WorkingSession::Restore(MacroTable table, std::string output, bool canExpand, bool canSave) {
  table_ = std::move(table);
  output_ = ExpandedText(std::move(output));
  collectedBytes_.reset();
  expansionsSinceCollect_ = 0;
  canExpand_ = canExpand;
  canSave_ = canSave;
}

std::string_view WorkingSession::OutputText() {
  if (output_.Pieces().size() > 1)
    output_ = ExpandedText(output_.TakeJoined());
  return output_.Pieces().empty() ? std::string_view() : output_.Pieces().front();
}

bool WorkingSession::ThroughBox(ExpandedText text, std::size_t maxBytes,
                                ExpandedText& shown) const {
  if (lines_ == BoxLines::kRaw) {
    shown = std::move(text);
    return true;
  }
  std::string joined = text.TakeJoined();
  // Only what the line rule adds is held against the bound: a text that is
  // longer already, as no pass changed it, is shown as it is.
  if (ShapedLength(joined) > std::max(maxBytes, joined.size()))
    return false;
  std::string shaped = ShapeLines(joined);
  std::string().swap(joined);
  shown = ExpandedText(std::move(shaped));
  return true;
}

}  // namespace makro
