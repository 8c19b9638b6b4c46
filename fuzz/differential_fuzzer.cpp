// libFuzzer entry: an input is the texts of one case (see case_text.h); the
// engine and the reference process them side by side, and any difference
// aborts with a readable account, so that libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/differential/case_text.h"
#include "tests/differential/comparison.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace makro::differential;
  const std::vector<std::string> texts =
      SplitTexts(std::string_view(reinterpret_cast<const char*>(data), size));
  if (const auto difference = CompareCase(texts)) {
    std::fprintf(stderr, "engine and reference differ: %s\n", difference->c_str());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::fprintf(stderr, "text %zu: %s\n", i + 1, Escape(texts[i]).c_str());
    }
    std::abort();
  }
  return 0;
}
