// Expansion speed: ExpandAllMacros over the rest that collection leaves of
// generated texts of 1, 8 and 64 MiB, reported in bytes of the generated text
// per second (the rest of a text of definitions only is empty).
#include <benchmark/benchmark.h>

// engine
#include "macro_expansion.h"

// bench
#include "bench_inputs.h"
#include "shape_registration.h"

namespace makro::bench {
namespace {

void ExpandShape(benchmark::State& state, TextShape shape) {
  const CollectedText& input = CollectedInput(shape, static_cast<std::size_t>(state.range(0)));
  std::string text;
  std::string result;
  for (auto _ : state) {
    // ExpandAllMacros works on its text, so every run starts from a fresh
    // copy of the rest and an empty result; copying and freeing are not
    // timed.
    state.PauseTiming();
    text = input.rest;
    result = std::string();
    state.ResumeTiming();
    ExpandAllMacros(text, input.table, result);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.textBytes));
  state.counters["macros"] = input.table.MacroCount();
  state.counters["rest_MiB"] = static_cast<double>(input.rest.size()) / kMebibyte;
  state.counters["output_MiB"] = static_cast<double>(result.size()) / kMebibyte;
}

[[maybe_unused]] const bool kRegistered = RegisterForAllShapes("ExpandAllMacros", ExpandShape);

}  // namespace
}  // namespace makro::bench
