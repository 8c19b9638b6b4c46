// Every road of the expansion stops at the size bound exactly where the
// passes one by one over the text in one piece do: a bound one byte below
// the longest text a pass with calls makes stops it, that text's length
// does not. The roads that take each block through all its passes at once,
// on one thread or with the blocks swept ahead on three, hold the blocks at
// different passes, so that what they see of the bound is not any pass's
// text; these shapes put the bound in the places where that matters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/call_sites.h"
#include "engine/indexed_text.h"
#include "engine/macro_collection.h"
#include "engine/macro_expansion.h"
#include "engine/single_pass.h"
#include "tests/differential/collected_front.h"

namespace makro {
namespace {

std::string Define(const std::string& header, const std::string& body) {
  return "!!DEF!! " + header + "\r\n" + body + "\r\n!!ENDDEF!!\r\n";
}

std::string Repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += piece;
  return text;
}

// `names` one-letter macros, each body calling the next name: `fanOut`
// times apart in the first `fanning` rows, once in the others; the last
// one's body is "z". The text calls the first `calls` times.
std::string Chain(int names, int fanOut, int fanning, int calls) {
  std::string text;
  for (int row = 0; row < names; ++row) {
    const std::string name(1, static_cast<char>('A' + row));
    const std::string call = "!!" + std::string(1, static_cast<char>('A' + row + 1)) + "!! ";
    text += Define(name, row + 1 == names ? "z" : Repeated(call, row < fanning ? fanOut : 1));
  }
  return text + Repeated("!!A!! ", calls) + "\r\nend\r\n";
}

struct Shape {
  const char* what;
  std::string text;
};

const Shape kShapes[] = {
    {"one long body, its calls apart: swept",
     Define("M", std::string(300, 'b')) + Repeated("text !!M!! more\r\n", 400)},
    {"a body with a parameter, calls apart: swept",
     Define("M #P", "<#P " + std::string(80, 'p') + " #P>") + Repeated("a !!M!! word, b\r\n", 300)},
    {"a body calling a later macro: pass by pass", Define("A", "!!B!! " + std::string(40, 'a')) +
                                                       Define("B", std::string(60, 'b')) +
                                                       Repeated("x !!A!! y\r\n", 300)},
    {"the first pass grows, the second takes it back: the last text is short",
     Define("G", "!!D!! " + std::string(200, 'y')) + Define("D #P", "") +
         Repeated("x !!G!! y\r\n", 200)},
    {"swept calls grow, a later pass's swept calls shorten the text again",
     Define("A", std::string(100, 'a')) + Define("B", "") +
         Repeated("!!A!! !!B!! !!B!! !!B!! !!B!! x\r\n", 300)},
    {"an argument that an earlier pass makes long goes with its call",
     Define("A", std::string(100, 'a')) + Define("B #P", "") + Repeated("!!B!! !!A!!\r\n", 200)},
    {"few names doubling", Define("R", "!!R!!!!R!!") + Define("R", "!!R!!!!R!!") +
                               Define("R", "!!R!!!!R!!") + Repeated("!!R!! ", 200) + "\r\n"},
    {"eight chained names, each calling the next three times", Chain(8, 3, 8, 2)},
    {"thirty chained names, the first twelve calling the next twice", Chain(30, 2, 12, 1)},
    {"thirty chained names, the first seven calling the next three times", Chain(30, 3, 7, 2)},
    {"arguments that run on into the next line",
     Define("M #A #B #C", "[#A #B #C " + std::string(50, 'm') + "]") +
         Repeated("x !!M!! a\r\nb\r\nc\r\n", 300)},
};

// What the passes one by one over the text in one piece make: the longest
// text of a pass with calls, and the last text.
struct Plain {
  std::size_t longest = 0;
  std::string last;
};

Plain PlainPasses(const MacroTable& table, std::string text) {
  Plain plain;
  for (std::int32_t row = 1; row <= table.MacroCount(); ++row) {
    std::string output;
    if (detail::ExpandPass(text, table, table.Cell(kNameColumn, row), output, {}) ==
        detail::PassOutcome::kExpanded) {
      text.swap(output);
      plain.longest = std::max(plain.longest, text.size());
    }
  }
  plain.last = text;
  return plain;
}

TEST(SizeBound, EveryRoadStopsWhereThePassesDo) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.what);
    MacroTable table;
    std::string rest;
    CollectMacros(shape.text, table, rest);
    const Plain plain = PlainPasses(table, rest);
    // Far enough past the bound for every road to stop on its own, well
    // before the end.
    ASSERT_GT(plain.longest, 3 * rest.size());
    const detail::CallNames names(table);
    for (const std::size_t bound : {plain.longest / 3, plain.longest - 1, plain.longest}) {
      SCOPED_TRACE("bound " + std::to_string(bound) + " of " + std::to_string(plain.longest));
      const bool stops = bound < plain.longest;
      // Each also handing the blocks through their passes to a front.
      for (const std::size_t blockBytes : {std::size_t{64}, std::size_t{1024}}) {
        for (const unsigned aheadThreads : {0u, 3u}) {
          for (const bool handedOver : {false, true}) {
            SCOPED_TRACE(std::to_string(blockBytes) + "-byte blocks swept ahead on " +
                         std::to_string(aheadThreads) + " thread(s)" +
                         (handedOver ? ", handed over" : ""));
            detail::IndexedText indexed(rest, table, names, blockBytes);
            differential::CollectedFront front;
            const detail::PassOutcome outcome =
                indexed.PassAll({bound, {}}, aheadThreads, handedOver ? &front : nullptr);
            if (stops) {
              EXPECT_EQ(outcome, detail::PassOutcome::kTooLarge);
            } else {
              EXPECT_EQ(outcome, detail::PassOutcome::kExpanded);
              EXPECT_TRUE(front.text + indexed.Joined() == plain.last);
            }
          }
        }
      }
      // The public road, whichever it takes, and pass by pass with a
      // listener.
      for (const bool listening : {false, true}) {
        ExpansionControl control;
        control.maxTextBytes = bound;
        if (listening)
          control.afterPass = [](std::int32_t, std::string_view, std::string_view) {};
        ExpandedText result;
        EXPECT_EQ(ExpandAllMacrosWithin(rest, table, control, result),
                  stops ? ExpansionOutcome::kTooLarge : ExpansionOutcome::kDone);
        EXPECT_TRUE(result.TakeJoined() == (stops ? std::string() : plain.last));
      }
    }
  }
}

// A walk that hands its blocks over as they are done and then meets
// rewrites nested too deep: it starts over, and the front must forget what
// it took. Each call of M<r> takes its argument from the next block, which
// must first go through the passes before r, whose call takes its argument
// from the block after it, and so on, deeper than the walk lets rewrites
// nest.
TEST(HandedOverFront, TakesTheTextAndStartsAgainWithTheWalk) {
  constexpr int kDepth = 300;
  std::string text;
  const auto name = [](int row) { return std::string("M").append(std::to_string(row)); };
  for (int row = 1; row <= kDepth; ++row)
    text += Define(name(row).append(" #P"), "<#P>");
  text += Define("A", "aaaa");
  const std::string plain = Repeated("a line !!A!! of text\r\n", 40);
  std::string chain;
  for (int row = kDepth; row >= 1; --row)
    chain.append("!!").append(name(row)).append("!!").append(130, ' ').append("x ");
  struct Case {
    const char* what;
    std::string text;
    std::size_t startsOver;
  };
  for (const Case& shape : {Case{"plain lines", text + plain, 0},
                            Case{"plain lines, then the chain", text + plain + chain, 1}}) {
    SCOPED_TRACE(shape.what);
    MacroTable table;
    std::string rest;
    CollectMacros(shape.text, table, rest);
    const std::string expected = PlainPasses(table, rest).last;
    const detail::CallNames names(table);
    for (const unsigned aheadThreads : {0u, 3u}) {
      SCOPED_TRACE(std::to_string(aheadThreads) + " thread(s) ahead");
      detail::IndexedText indexed(rest, table, names, 64);
      differential::CollectedFront front;
      ASSERT_EQ(indexed.PassAll({SIZE_MAX, {}}, aheadThreads, &front),
                detail::PassOutcome::kExpanded);
      EXPECT_EQ(indexed.Walked().startsOver, shape.startsOver);
      EXPECT_EQ(front.startsAgain, shape.startsOver);
      EXPECT_EQ(indexed.Size(), expected.size());
      const std::string kept = indexed.Joined();
      EXPECT_TRUE(front.text + kept == expected);
      // Without a start over, all but the last stretch went to the front.
      if (shape.startsOver == 0) {
        EXPECT_LT(kept.size(), 2 * std::size_t{64});
      }
    }
  }
}

}  // namespace
}  // namespace makro
