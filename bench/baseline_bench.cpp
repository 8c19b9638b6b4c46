// What any pass over a text costs at the least, as a yardstick for the
// engine's figures: copying the common text into a fresh string, and
// searching it for a pattern it does not hold, at 1, 8 and 64 MiB.
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

// bench
#include "bench/bench_inputs.h"
#include "bench/shape_registration.h"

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

[[maybe_unused]] benchmark::internal::Benchmark* const kCopyTextRegistered =
    AtEverySize(benchmark::RegisterBenchmark("Baseline/copy_to_new_string", CopyText));
[[maybe_unused]] benchmark::internal::Benchmark* const kSearchTextRegistered =
    AtEverySize(benchmark::RegisterBenchmark("Baseline/find_absent_call", SearchText));

}  // namespace
}  // namespace makro::bench
