#include "pipeline.h"

// engine
#include "expansion_limit.h"
#include "line_rule.h"
#include "macro_collection.h"

namespace makro::cli {

namespace {

// What a text box holds after its text is replaced by `text`, or `text`
// itself when the line rule is off. `text` is released either way.
std::string ThroughTextBox(std::string& text, bool raw) {
  std::string held = raw ? std::move(text) : ShapeLines(text);
  std::string().swap(text);
  return held;
}

}  // namespace

PipelineResult RunPipeline(std::string fileBytes, const PipelineSteps& steps,
                           const PassListener& afterPass) {
  PipelineResult out;
  std::string input = ThroughTextBox(fileBytes, steps.raw);
  std::string rest;
  CollectMacros(input, out.table, rest);
  std::string().swap(input);
  std::string collected = ThroughTextBox(rest, steps.raw);
  if (steps.collectOnly) {
    out.text = ExpandedText(std::move(collected));
    return out;
  }
  ExpansionControl control;
  control.maxTextBytes = kMaxExpandedTextBytes;
  control.afterPass = afterPass;
  ExpandedText expanded;
  out.expansion = ExpandAllMacrosWithin(std::move(collected), out.table, control, expanded);
  if (out.expansion == ExpansionOutcome::kDone) {
    if (steps.raw) {
      out.text = std::move(expanded);
    } else {
      std::string joined = expanded.TakeJoined();
      out.text = ExpandedText(ThroughTextBox(joined, false));
    }
  }
  return out;
}

}  // namespace makro::cli
