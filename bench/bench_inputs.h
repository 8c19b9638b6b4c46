// The benchmarks' inputs, made once and kept while a benchmark runs, so that
// no timed loop pays for generating or collecting its text.
#pragma once

#include <cstddef>
#include <string>

#include "bench/generated_texts.h"
#include "engine/macro_table.h"

namespace makro::bench {

inline constexpr std::size_t kMebibyte = std::size_t{1} << 20;

// The text of `shape` of at least `mebibytes` MiB. Generated on the first
// request and kept until a request for another shape or size, which is all
// that Google Benchmark's repeated calls of one benchmark need: memory then
// holds one input at a time.
[[nodiscard]] const std::string& GeneratedText(TextShape shape, std::size_t mebibytes);

// What collection makes of a generated text: the input of expansion.
struct CollectedText {
  MacroTable table;
  std::string rest;
  // The size of the generated text it came from.
  std::size_t textBytes = 0;
};

// GeneratedText(shape, mebibytes) collected, with the same caching; the
// generated text itself is not kept.
[[nodiscard]] const CollectedText& CollectedInput(TextShape shape, std::size_t mebibytes);

// What collection makes of GenerateOneCalledText(definedMacros, mebibytes MiB),
// cached the same way.
[[nodiscard]] const CollectedText& CollectedOneCalledInput(std::size_t definedMacros,
                                                           std::size_t mebibytes);

}  // namespace makro::bench
