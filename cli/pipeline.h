// The batch command's processing: the same steps, on the same bytes, as the
// window's load, "Makró&gyűjtés" and "Makró&szűrés".
#pragma once

#include <string>
#include <string_view>

#include "macro_expansion.h"
#include "macro_table.h"

namespace makro::cli {

struct PipelineSteps {
  // Stop after collection: the result is the text left over.
  bool collectOnly = false;
  // Hand the bytes to the engine and take its results as they are, without
  // the text boxes' line rule at any step.
  bool raw = false;
};

struct PipelineResult {
  // kTooLarge when the expansion stopped at the size bound: `text` is then
  // empty.
  ExpansionOutcome expansion = ExpansionOutcome::kDone;
  // The text the window would save with "Fájl&ba" (or show after collection),
  // under `raw` as the pieces the expansion left, never joined.
  ExpandedText text;
  // The table as collection left it; rows 1 to MacroCount() are in effect.
  MacroTable table;
};

// Runs the steps on `fileBytes`, the whole content of the input file:
//   shaped = ShapeLines(fileBytes); CollectMacros(shaped, fresh table, rest);
//   ShapeLines(rest); ExpandAllMacros(...); ShapeLines(result)
// with every ShapeLines left out under `raw`. Each step's input is released
// once it is done with, so a long text is held about twice at most. The
// expansion stops once its text would pass kMaxExpandedTextBytes.
// `afterPass`, when set, sees every expansion pass with the engine's own
// pass output.
//   the window's sample -> ".... | aaaa par | aaaa p2 " CR LF "...." CR LF
[[nodiscard]] PipelineResult RunPipeline(std::string fileBytes, const PipelineSteps& steps,
                                         const PassListener& afterPass = {});

}  // namespace makro::cli
