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

// A block whose calls stand apart goes through all its passes in one sweep;
// in most cases one thing makes a call for a later pass, or ties two calls
// together, so that the sweep must leave the block to the passes one by one.
// Every text ends with a line after its calls, so that no argument reaches
// the end of the text. Each case says which way its blocks go, so that a
// sweep that refused them all, or took one it must not, shows.
TEST(BlockEdges, SweptBlocksGiveThePlainPasses) {
  const auto define = [](const std::string& header, const std::string& body) {
    return "!!DEF!! " + header + "\r\n" + body + "\r\n!!ENDDEF!!\r\n";
  };
  struct Case {
    const char* what;
    std::string text;
    bool swept;  // every block in one sweep; otherwise the one block pass by pass
    bool passesTheBound = false;
  };
  const Case cases[] = {
      {"a body completes a call with the text before it",
       define("A", "C!!") + define("BC", "<bc>") + "x !!B!!A!! y\r\nend\r\n", false},
      {"a body completes a call with the text after it",
       define("A", "!!B") + define("BC", "<bc>") + "x !!A!!C!! y\r\nend\r\n", false},
      {"an argument runs into a call of an earlier pass",
       define("B", "q") + define("A #P", "<#P>") + "x !!A!! p!!B!! w\r\nend\r\n", false},
      {"a call's argument names the macro its body calls",
       define("A #P", "!!#P!!") + define("B", "<b>") + "x !!A!! B y\r\nend\r\n", false},
      {"a body without parameters calls a later macro",
       define("A", "!!B!!") + define("B", "<b>") + "x !!A!! y\r\nend\r\n", false},
      // Each block's sweep stays within the bound: the passes' lengths,
      // counted from the sweeps' calls, tell that the first pass passes it.
      {"a pass passes the bound that a later pass comes back under",
       define("A", std::string(3000, 'x')) + define("B", "") +
           [] {
             std::string calls;
             for (int i = 0; i < 2000; ++i)
               calls += "!!B!! ";
             return calls;
           }() +
           "\r\n!!A!! y\r\n!!A!! z\r\nend\r\n",
       true, true},
      {"calls that stand apart",
       define("A #P", "<a #P>") + define("B", "<b>") + "x !!B!! !!A!! p, !!A!! q\r\nend\r\n", true},
      // A sweep takes the pieces of a body of one parameter from the call's
      // record when they fit there (36 bytes: a byte for each piece's
      // length, then the pieces), from the macro's shape otherwise.
      {"bodies of one parameter that just fit the call's record and just do not",
       define("A #P", "<" + std::string(32, 'a') + "#P>") +
           define("B #P", "<" + std::string(33, 'b') + "#P>") +
           "x !!A!! p, !!B!! q !!A!! rr\r\nend\r\n",
       true},
      {"bodies of one parameter that are empty, or the parameter alone, or thrice",
       define("A #P", "") + define("B #P", "#P") + define("C #P", "#P#P-#P") +
           "x !!A!! p, !!B!! q !!C!! r !!C!! ss\r\nend\r\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockWalks walks;
    const auto difference = CompareBlocks(c.text, 1024, &walks);
    EXPECT_FALSE(difference) << *difference << "\ntext: " << Escape(c.text);
    const detail::IndexedText::WalkCounts& walked = walks.inTheWalk;
    if (c.swept) {
      EXPECT_GT(walked.swept, 0u);
      EXPECT_EQ(walked.passByPass, 0u);
    } else {
      EXPECT_EQ(walked.swept, 0u);
      EXPECT_EQ(walked.passByPass, 1u);
    }
    EXPECT_EQ(walked.startsOver, 0u);
    // Swept ahead or not, a block goes the same way. Within the test's
    // bound, the sweeps ahead have no room to keep what they make, and the
    // walk sweeps the blocks itself; without one, it takes what they made.
    EXPECT_EQ(walks.sweptAhead.swept, walked.swept);
    EXPECT_EQ(walks.sweptAhead.passByPass, walked.passByPass);
    EXPECT_EQ(walks.sweptAhead.sweptAhead, 0u);
    if (!c.passesTheBound) {
      const detail::IndexedText::WalkCounts& unbounded = walks.sweptAheadWithoutBound;
      EXPECT_EQ(unbounded.swept, walked.swept);
      EXPECT_EQ(unbounded.sweptAhead, walked.swept);
      EXPECT_EQ(unbounded.passByPass, walked.passByPass);
    }
  }
}

}  // namespace
}  // namespace makro::differential
