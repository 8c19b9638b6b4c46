#include "pipeline.h"

// engine
#include "line_rule.h"
#include "macro_collection.h"

namespace makro::cli {

namespace {

// What a text box holds after its text is replaced by `text`, or `text`
// itself when the line rule is off.
std::string ThroughTextBox(std::string text, bool raw) {
  return raw ? text : ShapeLines(text);
}

}  // namespace

PipelineResult RunPipeline(std::string_view fileBytes, const PipelineSteps& steps,
                           const PassListener& afterPass) {
  PipelineResult out;
  const std::string input = ThroughTextBox(std::string(fileBytes), steps.raw);
  std::string rest;
  CollectMacros(input, out.table, rest);
  std::string collected = ThroughTextBox(std::move(rest), steps.raw);
  if (steps.collectOnly) {
    out.text = std::move(collected);
    return out;
  }
  std::string expanded;
  ExpandAllMacros(collected, out.table, expanded, afterPass);
  out.text = ThroughTextBox(std::move(expanded), steps.raw);
  return out;
}

}  // namespace makro::cli
