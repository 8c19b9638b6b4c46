#include "cli/pipeline.h"

// engine
#include "engine/expansion_limit.h"

// std
#include <optional>
#include <utility>

namespace makro::cli {

namespace {

PipelineResult Begun(const PipelineSteps& steps) {
  return {false, ExpansionOutcome::kDone,
          WorkingSession(steps.raw ? BoxLines::kRaw : BoxLines::kShaped), std::nullopt};
}

// The steps after the collection; `explained` is the input collected when
// the steps explain it.
void ExpandCollected(PipelineResult& out, const PipelineSteps& steps, const PassListener& afterPass,
                     std::string explained) {
  ExpansionControl control;
  control.maxTextBytes = kMaxExpandedTextBytes;
  if (!steps.collectOnly) {
    control.afterPass = afterPass;
    control.front = steps.front;
    // The run ends on a stop, so the collected text need not outlive it.
    out.expansion = out.session.Expand(control, OnStop::kDropOutput);
  }
  if (steps.explain && out.expansion == ExpansionOutcome::kDone) {
    control.afterPass = {};
    control.front = nullptr;
    out.explanation = out.session.Explain(std::move(explained), control);
  }
}

}  // namespace

PipelineResult RunPipeline(std::string fileBytes, const PipelineSteps& steps,
                           const PassListener& afterPass) {
  PipelineResult out = Begun(steps);
  std::optional<std::string> input =
      out.session.LoadedInput(std::move(fileBytes), kMaxExpandedTextBytes);
  if (!input) {
    out.loadTooLarge = true;
    return out;
  }
  // The session explains a collection from the input it collected, which it
  // does not keep: nobody pays for the copy who does not ask for notes.
  std::string explained;
  if (steps.explain)
    explained = *input;
  out.session.Collect(std::move(*input));
  ExpandCollected(out, steps, afterPass, std::move(explained));
  return out;
}

PipelineResult RunPipeline(std::string_view fileBytes, std::shared_ptr<const void> holder,
                           const PipelineSteps& steps, const PassListener& afterPass) {
  if (!steps.raw)
    return RunPipeline(std::string(fileBytes), steps, afterPass);
  PipelineResult out = Begun(steps);
  if (fileBytes.size() > kMaxExpandedTextBytes) {
    out.loadTooLarge = true;
    return out;
  }
  std::string explained;
  if (steps.explain)
    explained = fileBytes;
  out.session.Collect(fileBytes, std::move(holder));
  ExpandCollected(out, steps, afterPass, std::move(explained));
  return out;
}

}  // namespace makro::cli
