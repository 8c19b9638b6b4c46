#include "cli/pipeline.h"

// engine
#include "engine/expansion_limit.h"

// std
#include <optional>
#include <utility>

namespace makro::cli {

PipelineResult RunPipeline(std::string fileBytes, const PipelineSteps& steps,
                           const PassListener& afterPass) {
  PipelineResult out{false, ExpansionOutcome::kDone,
                     WorkingSession(steps.raw ? BoxLines::kRaw : BoxLines::kShaped), std::nullopt};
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
  ExpansionControl control;
  control.maxTextBytes = kMaxExpandedTextBytes;
  if (!steps.collectOnly) {
    control.afterPass = afterPass;
    // The run ends on a stop, so the collected text need not outlive it.
    out.expansion = out.session.Expand(control, OnStop::kDropOutput);
  }
  if (steps.explain && out.expansion == ExpansionOutcome::kDone) {
    control.afterPass = {};
    out.explanation = out.session.Explain(std::move(explained), control);
  }
  return out;
}

}  // namespace makro::cli
