// The indexed expansion cuts its text into blocks of about a kilobyte, more
// than most generated cases hold. Cut into blocks of a few bytes, nearly every
// call, argument and inserted body meets a block edge; every pass must still
// give the text of the plain pass over the text in one piece, and all passes
// at once the text of the last, or the stop at the bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// test
#include "tests/differential/block_comparison.h"
#include "tests/differential/case_text.h"
#include "tests/differential/generator.h"

namespace makro::differential {
namespace {

TEST(BlockEdges, TinyBlocksGiveThePlainPasses) {
  for (std::uint64_t seed = 0; seed < 1500; ++seed) {
    for (const std::string& text : GenerateCase(seed)) {
      for (const std::size_t blockBytes : {1, 2, 3, 7}) {
        const auto difference = CompareBlocks(text, blockBytes);
        ASSERT_FALSE(difference) << "seed " << seed << ", blocks of " << blockBytes << ": "
                                 << *difference << "\ntext: " << Escape(text);
      }
    }
  }
}

}  // namespace
}  // namespace makro::differential
