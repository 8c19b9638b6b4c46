#include "shape_registration.h"

#include <string>

namespace makro::bench {

bool RegisterForAllShapes(std::string_view prefix, ShapeBenchmark run) {
  for (TextShape shape : kAllShapes) {
    std::string name(prefix);
    name.append("/").append(ShapeName(shape));
    benchmark::RegisterBenchmark(name.c_str(), run, shape)
        ->ArgName("MiB")
        ->Arg(1)
        ->Arg(8)
        ->Arg(64)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}

}  // namespace makro::bench
