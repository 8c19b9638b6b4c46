// Registers one benchmark routine for every text shape and size.
#pragma once

#include <string_view>

#include <benchmark/benchmark.h>

#include "bench/generated_texts.h"

namespace makro::bench {

// A benchmark of one shape; state.range(0) is the text's size in MiB.
using ShapeBenchmark = void (*)(benchmark::State& state, TextShape shape);

// Gives `benchmark` the sizes every text is timed at (1, 8 and 64 MiB, as
// its argument "MiB") and wall-clock timing in milliseconds.
benchmark::internal::Benchmark* AtEverySize(benchmark::internal::Benchmark* benchmark);

// Registers `run` as "<prefix>/<shape name>/MiB:<size>" for every shape of
// kAllShapes and the sizes 1, 8 and 64 MiB, timed by the wall clock in
// milliseconds. Returns true, for use in a static initializer.
bool RegisterForAllShapes(std::string_view prefix, ShapeBenchmark run);

}  // namespace makro::bench
