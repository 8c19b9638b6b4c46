/*
 * Chains the common sizes, unit and clock onto a benchmark, and does so for one registration per
 * entry of kAllShapes.
 */
#include "bench/shape_registration.h"

#include <string>

namespace makro::bench {

benchmark::internal::Benchmark* AtEverySize(benchmark::internal::Benchmark* benchmark) {
  return benchmark->ArgName("MiB")
      ->Arg(1)
      ->Arg(8)
      ->Arg(64)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

bool RegisterForAllShapes(std::string_view prefix, ShapeBenchmark run) {
  for (TextShape shape : kAllShapes) {
    std::string name(prefix);
    name.append("/").append(ShapeName(shape));
    // `shape` is stored with the registration and passed to `run` at each call.
    AtEverySize(benchmark::RegisterBenchmark(name.c_str(), run, shape));
  }
  return true;
}

}  // namespace makro::bench
