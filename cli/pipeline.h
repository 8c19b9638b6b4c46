// The batch command's processing: the window's load, "Makró&gyűjtés" and
// "Makró&szűrés" on the same bytes, through the same working session.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// engine
#include "engine/macro_expansion.h"

// session
#include "session/working_session.h"

namespace makro::cli {

struct PipelineSteps {
  // Stop after collection: the output is the text left over.
  bool collectOnly = false;
  // Hand the bytes to the engine and take its results as they are, without
  // the text boxes' line rule at any step.
  bool raw = false;
  // Ask the session, once the steps are done, for the notes on them.
  bool explain = false;
  // Under `raw`, where the expansion may hand the front of its result as it
  // is made (ExpansionControl::front); the session's output is then the
  // rest.
  TextSink* front = nullptr;
};

struct PipelineResult {
  // Whether the input, its lines ended with CR LF, would have been longer
  // than kMaxExpandedTextBytes: nothing was loaded then, and the session is
  // as it started.
  bool loadTooLarge = false;
  // kTooLarge when the expansion stopped at the size bound: the session's
  // output is then empty.
  ExpansionOutcome expansion = ExpansionOutcome::kDone;
  // What the window would hold after the steps: the table as collection left
  // it, and as output the text "Fájl&ba" would save (or the collected text),
  // under `raw` in the pieces the expansion left, never joined.
  WorkingSession session;
  // Under `explain`, the notes on the collection and on the expansion after
  // it; nothing when the expansion stopped.
  std::optional<Explanation> explanation;
};

// Loads `fileBytes`, the whole content of the input file, into the session,
// collects it and, unless `steps` stop there, expands the rest, bounded by
// kMaxExpandedTextBytes. Each step's input is released once it is done with,
// so a long text is held about twice at most (under `explain`, which keeps
// the input to explain it, three times). `afterPass`, when set, sees
// every expansion pass with the engine's own pass output.
//   the window's sample -> ".... | aaaa par | aaaa p2 " CR LF "...." CR LF
[[nodiscard]] PipelineResult RunPipeline(std::string fileBytes, const PipelineSteps& steps,
                                         const PassListener& afterPass = {});

// RunPipeline of the content of the input file that `holder` keeps where it
// lies (mapped): under `raw` the collection and the expansion read it there
// and the output's unchanged pieces still point into it, so `holder` lives
// on in the session's output; otherwise it is copied first.
[[nodiscard]] PipelineResult RunPipeline(std::string_view fileBytes,
                                         std::shared_ptr<const void> holder,
                                         const PipelineSteps& steps,
                                         const PassListener& afterPass = {});

}  // namespace makro::cli
