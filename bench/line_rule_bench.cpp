// The text boxes' line rule on 64 MiB of the common shape: once with CR LF
// line ends, which it keeps, and once with LF alone, which it turns into
// CR LF.
#include <string>

#include <benchmark/benchmark.h>

// engine
#include "engine/line_rule.h"

// bench
#include "bench/bench_inputs.h"

namespace makro::bench {
namespace {

constexpr std::size_t kMebibytes = 64;

// The common text with every CR dropped, made once.
const std::string& LfText() {
  static const std::string text = [] {
    std::string lf = GenerateText(TextShape::kCommonOneMacro, kMebibytes * kMebibyte);
    std::erase(lf, '\r');
    return lf;
  }();
  return text;
}

void ShapeText(benchmark::State& state, const std::string& text) {
  std::string shaped;
  for (auto _ : state) {
    state.PauseTiming();
    shaped = std::string();  // the previous result is freed outside the timing
    state.ResumeTiming();
    shaped = ShapeLines(text);
    benchmark::DoNotOptimize(shaped.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void ShapeCrLfLines(benchmark::State& state) {
  ShapeText(state, GeneratedText(TextShape::kCommonOneMacro, kMebibytes));
}

void ShapeLfLines(benchmark::State& state) {
  ShapeText(state, LfText());
}

BENCHMARK(ShapeCrLfLines)
    ->Name("ShapeLines/crlf_lines/MiB:64")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ShapeLfLines)
    ->Name("ShapeLines/lf_lines/MiB:64")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace makro::bench
