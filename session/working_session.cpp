#include "session/working_session.h"

// engine
#include "engine/line_rule.h"
#include "engine/macro_collection.h"

// std
#include <utility>

namespace makro {

WorkingSession::WorkingSession(BoxLines lines) : lines_(lines) {}

std::string WorkingSession::LoadedInput(std::string fileBytes) const {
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
  std::string rest;
  CollectMacros(input, table_, rest);
  std::string().swap(input);
  output_ = ThroughBox(ExpandedText(std::move(rest)));
  canExpand_ = true;
}

ExpansionOutcome WorkingSession::Expand(const ExpansionControl& control, OnStop onStop) {
  // The engine spends the text it expands.
  std::string text =
      onStop == OnStop::kKeepOutput ? std::string(OutputText()) : output_.TakeJoined();
  ExpandedText expanded;
  const ExpansionOutcome outcome =
      ExpandAllMacrosWithin(std::move(text), table_, control, expanded);
  if (outcome == ExpansionOutcome::kDone) {
    output_ = ThroughBox(std::move(expanded));
    canSave_ = true;
  }
  return outcome;
}

std::string_view WorkingSession::OutputText() {
  if (output_.Pieces().size() > 1)
    output_ = ExpandedText(output_.TakeJoined());
  return output_.Pieces().empty() ? std::string_view() : output_.Pieces().front();
}

ExpandedText WorkingSession::ThroughBox(ExpandedText text) const {
  if (lines_ == BoxLines::kRaw)
    return text;
  std::string joined = text.TakeJoined();
  std::string shaped = ShapeLines(joined);
  std::string().swap(joined);
  return ExpandedText(std::move(shaped));
}

}  // namespace makro
