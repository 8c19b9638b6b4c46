// Collection speed: CollectMacros over generated texts of 1, 8 and 64 MiB,
// reported in bytes of the generated text per second.
#include <benchmark/benchmark.h>

// engine
#include "engine/macro_collection.h"
#include "engine/macro_table.h"

// bench
#include "bench/bench_inputs.h"
#include "bench/shape_registration.h"

namespace makro::bench {
namespace {

void CollectShape(benchmark::State& state, TextShape shape) {
  const std::string& text = GeneratedText(shape, static_cast<std::size_t>(state.range(0)));
  MacroTable table;
  std::string rest;
  for (auto _ : state) {
    // As the window does it: a table with no macro in effect and an empty
    // rest. Freeing the previous run's results is not timed.
    state.PauseTiming();
    table = MacroTable();
    rest = std::string();
    state.ResumeTiming();
    CollectMacros(text, table, rest);
    benchmark::DoNotOptimize(rest.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["macros"] = table.MacroCount();
}

[[maybe_unused]] const bool kRegistered = RegisterForAllShapes("CollectMacros", CollectShape);

}  // namespace
}  // namespace makro::bench
