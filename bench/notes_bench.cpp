// What the teaching notes cost: the working session's Explain (the noted
// collection and the noted expansion, run beside the session on a copy of
// its table, with the texts kept for stepping through the passes) against
// the plain collection and expansion of the same text, both raw, within the
// size bound. Texts of 1 and 8 MiB of the shapes of one, twenty and a
// thousand macros; the counters give the notes and the calls recorded.
#include <benchmark/benchmark.h>

// std
#include <string>

// engine
#include "engine/expansion_limit.h"
#include "engine/expansion_notes.h"

// session
#include "session/working_session.h"

// bench
#include "bench/bench_inputs.h"

namespace makro::bench {
namespace {

constexpr TextShape kShapes[] = {TextShape::kCommonOneMacro, TextShape::kCommonTwentyMacros,
                                 TextShape::kThousandMacros};

ExpansionControl Bounded() {
  ExpansionControl control;
  control.maxTextBytes = kMaxExpandedTextBytes;
  return control;
}

void Plain(benchmark::State& state, TextShape shape) {
  const std::string& text = GeneratedText(shape, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    WorkingSession session(BoxLines::kRaw);
    session.Collect(text);
    if (session.Expand(Bounded(), OnStop::kDropOutput) != ExpansionOutcome::kDone) {
      state.SkipWithError("the expansion stopped");
      break;
    }
    benchmark::DoNotOptimize(session.Output().Size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void Explained(benchmark::State& state, TextShape shape) {
  const std::string& text = GeneratedText(shape, static_cast<std::size_t>(state.range(0)));
  WorkingSession session(BoxLines::kRaw);
  session.Collect(text);
  if (session.Expand(Bounded()) != ExpansionOutcome::kDone) {
    state.SkipWithError("the expansion stopped");
    return;
  }
  std::size_t notes = 0;
  std::size_t calls = 0;
  for (auto _ : state) {
    std::optional<Explanation> explanation = session.Explain(text, Bounded());
    if (!explanation) {
      state.SkipWithError("no notes");
      break;
    }
    notes = explanation->notes.notes.size();
    calls = 0;
    for (const PassRecord& pass : explanation->notes.passes)
      calls += pass.CallsReplaced();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["notes"] = static_cast<double>(notes);
  state.counters["calls"] = static_cast<double>(calls);
}

// Stepping through the passes as the view of the passes does with the
// arrow keys: from the last pass down to the first and back up, one pass a
// step; the time per step is the time over "steps".
void Steps(benchmark::State& state, TextShape shape) {
  const std::string& text = GeneratedText(shape, static_cast<std::size_t>(state.range(0)));
  WorkingSession session(BoxLines::kRaw);
  session.Collect(text);
  if (session.Expand(Bounded()) != ExpansionOutcome::kDone) {
    state.SkipWithError("the expansion stopped");
    return;
  }
  std::optional<Explanation> explanation = session.Explain(text, Bounded());
  if (!explanation) {
    state.SkipWithError("no notes");
    return;
  }
  PassTexts& texts = explanation->passTexts;
  const std::int32_t passes = texts.PassCount();
  for (auto _ : state) {
    for (std::int32_t pass = passes; pass >= 0; --pass)
      benchmark::DoNotOptimize(texts.After(pass).size());
    for (std::int32_t pass = 0; pass <= passes; ++pass)
      benchmark::DoNotOptimize(texts.After(pass).size());
  }
  state.counters["steps"] = 2.0 * (passes + 1);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const TextShape shape : kShapes) {
    benchmark::RegisterBenchmark(
        (std::string("Notes/Steps/") + std::string(ShapeName(shape))).c_str(),
        [shape](benchmark::State& state) { Steps(state, shape); })
        ->ArgName("MiB")
        ->Arg(8)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const auto& [prefix, run] :
         {std::pair{"Plain", &Plain}, std::pair{"Explained", &Explained}}) {
      benchmark::RegisterBenchmark(
          (std::string("Notes/") + prefix + "/" + std::string(ShapeName(shape))).c_str(),
          [run = run, shape](benchmark::State& state) { run(state, shape); })
          ->ArgName("MiB")
          ->Arg(1)
          ->Arg(8)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
}  // namespace makro::bench
