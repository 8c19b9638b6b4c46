// What any pass over a text costs at the least, as a yardstick for the
// engine's figures: copying the common text into a fresh string, and
// searching it for a pattern it does not hold, at 1, 8 and 64 MiB.
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

// bench
#include "bench_inputs.h"

namespace makro::bench {
namespace {

void CopyText(benchmark::State& state) {
  const std::string& text =
      GeneratedText(TextShape::kCommonOneMacro, static_cast<std::size_t>(state.range(0)));
  std::string copy;
  for (auto _ : state) {
    state.PauseTiming();
    copy = std::string();  // a new string each time, as a pass's output is
    state.ResumeTiming();
    copy = text;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void SearchText(benchmark::State& state) {
  const std::string& text =
      GeneratedText(TextShape::kCommonOneMacro, static_cast<std::size_t>(state.range(0)));
  const std::string_view view = text;
  for (auto _ : state)
    benchmark::DoNotOptimize(view.find("!!M2!!"));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(CopyText)
    ->Name("Baseline/copy_to_new_string")
    ->ArgName("MiB")
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SearchText)
    ->Name("Baseline/find_absent_call")
    ->ArgName("MiB")
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace makro::bench
