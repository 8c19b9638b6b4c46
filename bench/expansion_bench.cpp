// Expansion speed on the road `makro --raw` takes once collection is done:
// the working session expands the rest within the size bound and gives up
// its output, the heap gives back the work's own memory, and the output's
// pieces are written out in chunks as the command writes them, their pages
// given back behind the writes. The writes go to /dev/null, so that a run
// times the engine and the command rather than a disk. Texts of 1, 8 and 64
// MiB, reported in bytes of the generated text per second (the rest of a text
// of definitions only is empty). A second row holds the text and its calls
// fixed, the common shape's lines calling M1, while the table grows from 1 to
// 1000 macros, alike but never called.
#include <benchmark/benchmark.h>

// cli
#include "cli/text_chunks.h"

// engine
#include "engine/expansion_limit.h"

// session
#include "session/working_session.h"

// system
#include "system/byte_file.h"
#include "system/heap_policy.h"

// bench
#include "bench/bench_inputs.h"
#include "bench/shape_registration.h"

// POSIX
#include <fcntl.h>
#include <unistd.h>

namespace makro::bench {
namespace {

void Expand(benchmark::State& state, const CollectedText& input) {
  const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink < 0) {
    state.SkipWithError("/dev/null cannot be opened");
    return;
  }
  WorkingSession session(BoxLines::kRaw);
  ExpansionControl control;
  control.maxTextBytes = kMaxExpandedTextBytes;
  std::size_t outputBytes = 0;
  for (auto _ : state) {
    // The session spends its output, so every run starts from a fresh copy
    // of the table and the rest, as collection leaves them; copying and
    // freeing the last run's are not timed.
    state.PauseTiming();
    session.Restore(input.table, input.rest, true, false);
    state.ResumeTiming();
    if (session.Expand(control, OnStop::kDropOutput) != ExpansionOutcome::kDone) {
      state.SkipWithError("the expansion stopped");
      break;
    }
    GiveFreedHeapBack();
    ExpandedText output = session.TakeOutput();
    outputBytes = output.Size();
    ByteFileError failure;
    if (!cli::WriteInChunks(std::move(output), [&](std::string_view chunk) {
          failure = WriteToStream(sink, chunk);
          return !failure.Failed();
        })) {
      state.SkipWithError("a write failed");
      break;
    }
  }
  ::close(sink);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.textBytes));
  state.counters["macros"] = input.table.MacroCount();
  state.counters["rest_MiB"] = static_cast<double>(input.rest.size()) / kMebibyte;
  state.counters["output_MiB"] = static_cast<double>(outputBytes) / kMebibyte;
}

void ExpandShape(benchmark::State& state, TextShape shape) {
  Expand(state, CollectedInput(shape, static_cast<std::size_t>(state.range(0))));
}

void ExpandOneCalled(benchmark::State& state) {
  Expand(state, CollectedOneCalledInput(static_cast<std::size_t>(state.range(1)),
                                        static_cast<std::size_t>(state.range(0))));
}

[[maybe_unused]] const bool kRegistered = RegisterForAllShapes("RawExpansion", ExpandShape);

BENCHMARK(ExpandOneCalled)
    ->Name("RawExpansion/M1_called")
    ->ArgNames({"MiB", "defined"})
    ->ArgsProduct({{8, 64}, {1, 10, 100, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace makro::bench
