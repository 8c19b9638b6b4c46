// Times the working session on a generated text the way the window and the
// page use it: collect, then expand under the window's control (the size
// bound and a progress callback). The same source is built natively (the
// bench preset) and in WebAssembly (the web preset, run by node), so that
// session_speed.py can run the two side by side.
//   session_speed [MIB [ROUNDS]]   (64 MiB of common text with 1 macro, 5 rounds)
// Prints one line a round: "collect_ms expand_ms output_bytes".
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/generated_texts.h"
#include "engine/expansion_limit.h"
#include "session/working_session.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string text =
      makro::bench::GenerateText(makro::bench::TextShape::kCommonOneMacro, mib << 20);
  for (int round = 0; round < rounds; ++round) {
    makro::WorkingSession session;
    auto start = std::chrono::steady_clock::now();
    session.Collect(text);
    const double collectMs = MillisecondsSince(start);

    makro::ExpansionControl control;
    control.maxTextBytes = makro::kMaxExpandedTextBytes;
    std::int64_t asked = 0;
    control.keepGoing = [&asked](std::int32_t, std::int32_t) {
      ++asked;
      return true;
    };
    start = std::chrono::steady_clock::now();
    if (session.Expand(control) != makro::ExpansionOutcome::kDone) {
      std::fprintf(stderr, "the expansion stopped\n");
      return 1;
    }
    const double expandMs = MillisecondsSince(start);
    std::printf("%.1f %.1f %zu\n", collectMs, expandMs, session.OutputText().size());
    std::fflush(stdout);
  }
  return 0;
}
