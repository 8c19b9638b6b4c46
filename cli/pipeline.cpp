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
                     WorkingSession(steps.raw ? BoxLines::kRaw : BoxLines::kShaped)};
  std::optional<std::string> input =
      out.session.LoadedInput(std::move(fileBytes), kMaxExpandedTextBytes);
  if (!input) {
    out.loadTooLarge = true;
    return out;
  }
  out.session.Collect(std::move(*input));
  if (steps.collectOnly)
    return out;
  ExpansionControl control;
  control.maxTextBytes = kMaxExpandedTextBytes;
  control.afterPass = afterPass;
  // The run ends on a stop, so the collected text need not outlive it.
  out.expansion = out.session.Expand(control, OnStop::kDropOutput);
  return out;
}

}  // namespace makro::cli
