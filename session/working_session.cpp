#include "session/working_session.h"

// engine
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

ExpansionOutcome WorkingSession::Expand(const ExpansionControl& control, OnStop onStop) {
  // The engine spends the text it expands.
  std::string text =
      onStop == OnStop::kKeepOutput ? std::string(OutputText()) : output_.TakeJoined();
  ExpandedText expanded;
  const ExpansionOutcome outcome =
      ExpandAllMacrosWithin(std::move(text), table_, control, expanded);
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
  return outcome;
}

ExpandedText WorkingSession::TakeOutput() {
  canSave_ = false;
  return std::exchange(output_, ExpandedText());
}

void WorkingSession::Restore(MacroTable table, std::string output, bool canExpand, bool canSave) {
  table_ = std::move(table);
  output_ = ExpandedText(std::move(output));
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
