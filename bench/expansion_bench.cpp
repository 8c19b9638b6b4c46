// Expansion speed: ExpandAllMacros over the rest that collection leaves of
// generated texts of 1, 8 and 64 MiB, reported in bytes of the generated text
// per second (the rest of a text of definitions only is empty). A second row
// holds the text and its calls fixed, the common shape's lines calling M1,
// while the table grows from 1 to 1000 macros, alike but never called.
#include <benchmark/benchmark.h>

// engine
#include "engine/macro_expansion.h"

// bench
#include "bench/bench_inputs.h"
#include "bench/shape_registration.h"

namespace makro::bench {
namespace {

void Expand(benchmark::State& state, const CollectedText& input) {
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

void ExpandShape(benchmark::State& state, TextShape shape) {
  Expand(state, CollectedInput(shape, static_cast<std::size_t>(state.range(0))));
}

void ExpandOneCalled(benchmark::State& state) {
  Expand(state, CollectedOneCalledInput(static_cast<std::size_t>(state.range(1)),
                                        static_cast<std::size_t>(state.range(0))));
}

[[maybe_unused]] const bool kRegistered = RegisterForAllShapes("ExpandAllMacros", ExpandShape);

BENCHMARK(ExpandOneCalled)
    ->Name("ExpandAllMacros/M1_called")
    ->ArgNames({"MiB", "defined"})
    ->ArgsProduct({{8, 64}, {1, 10, 100, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace makro::bench
