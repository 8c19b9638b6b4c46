#include "engine/macro_call.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace makro::detail {
namespace {

// A text handed over in pieces: the first `given` bytes at first, the next
// `step` bytes at each More(), as the blocks after a call's own come in.
struct PiecedText {
  std::string_view whole;
  std::size_t given;
  std::size_t step;
  int asked = 0;

  [[nodiscard]] std::string_view Bytes() const { return whole.substr(0, given); }
  [[nodiscard]] bool More() {
    ++asked;
    if (given == whole.size())
      return false;
    given = std::min(whole.size(), given + step);
    return true;
  }
};

struct ArgumentsCase {
  const char* name;
  std::string text;  // what follows the call pattern
  std::size_t count;
  std::vector<std::string> args;
  std::string rest;  // where the scan goes on
};

const ArgumentsCase kArgumentsCases[] = {
    {"the sample's first call", " par !!M1!! p2 ", 1, {"par"}, " !!M1!! p2 "},
    {"no parameters take nothing", " x y", 0, {}, " x y"},
    {"an argument at the very end", " par", 1, {"par"}, ""},
    {"glued to the pattern", "x y", 1, {"x"}, " y"},
    {"missing ones at the end are empty", " a\r\n", 2, {"a", ""}, ""},
    {"line ends do not end a call", " a\r\nnext line\r\n", 2, {"a", "next"}, " line\r\n"},
    {"separators of every kind", ", one,two. end)", 2, {"one", "two"}, ". end)"},
    {"TAB is a word character", " b\tc d", 1, {"b\tc"}, " d"},
    {"the pattern of a following call", " a !!M1!! b c", 2, {"a", "M1"}, "!! b c"},
    {"nothing after the pattern", "", 2, {"", ""}, ""},
    // Runs about as long as the sixteen bytes taken in at one look.
    {"a word longer than sixteen bytes",
     " " + std::string(20, 'w') + " x",
     1,
     {std::string(20, 'w')},
     " x"},
    {"separators longer than sixteen bytes", std::string(17, ' ') + "w rest", 1, {"w"}, " rest"},
    {"words of fifteen and sixteen bytes",
     " " + std::string(15, 'a') + "," + std::string(16, 'b') + "! c",
     2,
     {std::string(15, 'a'), std::string(16, 'b')},
     "! c"},
    {"a word that ends at the sixteenth byte",
     " " + std::string(14, 'a') + " b",
     1,
     {std::string(14, 'a')},
     " b"},
};

// The arguments are the same whether the text is at hand whole or comes in
// pieces of any size, and are asked for more only where a run reaches the end
// of what is at hand.
TEST(TakeArguments, TakesTheWordsAfterTheCallWhereverTheTextIsCut) {
  for (const auto& c : kArgumentsCases) {
    for (std::size_t given = 0; given <= c.text.size(); ++given) {
      for (const std::size_t step : {std::size_t{1}, std::size_t{3}, c.text.size() + 1}) {
        SCOPED_TRACE(std::string(c.name) + ", given " + std::to_string(given) + ", step " +
                     std::to_string(step));
        PiecedText text{c.text, given, step};
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        const std::size_t rest = TakeArguments(
            text, 0, c.count, [&](std::size_t at, std::size_t n) { spans.emplace_back(at, n); });
        std::vector<std::string> args;
        for (const auto& [at, n] : spans)
          args.emplace_back(text.Bytes().substr(at, n));
        EXPECT_EQ(args, c.args);
        EXPECT_EQ(c.text.substr(rest), c.rest);
        if (c.count == 0) {
          EXPECT_EQ(text.asked, 0);
        } else if (text.Bytes().size() < c.text.size()) {
          EXPECT_LT(rest, text.Bytes().size()) << "stopped at the end of a piece";
        }
      }
    }
  }
}

// A text that never goes on: the words are taken from the offset given.
TEST(TakeArguments, StartsAtTheOffsetGiven) {
  WholeText text{"!!M2!! a, b c"};
  std::vector<std::string_view> args;
  const std::size_t rest = TakeArguments(
      text, CallLength(2), 2,
      [&](std::size_t at, std::size_t n) { args.push_back(text.Bytes().substr(at, n)); });
  EXPECT_EQ(args, (std::vector<std::string_view>{"a", "b"}));
  EXPECT_EQ(text.Bytes().substr(rest), " c");
  EXPECT_EQ(CallPattern("M2"), "!!M2!!");
}

// The runs an argument is taken by end where RunEnd's byte by byte do, for
// every byte value at every place of a run long enough for the wide steps
// and for the bytes left after them.
TEST(ArgumentRunEnd, EndsWhereRunEndDoesForEveryByte) {
  constexpr std::size_t kLength = 40;
  for (const bool separators : {false, true}) {
    const std::string run(kLength, separators ? ' ' : 'a');
    for (int value = 0; value < 256; ++value) {
      for (std::size_t at = 0; at < kLength; ++at) {
        std::string text = run;
        text[at] = static_cast<char>(value);
        for (std::size_t from = 0; from <= kLength; ++from) {
          ASSERT_EQ(ArgumentRunEnd(text, from, separators), RunEnd(text, from, separators))
              << "byte " << value << " at " << at << ", from " << from
              << (separators ? ", a run of separators" : ", a word");
        }
      }
    }
  }
}

// What a call puts in its place, by the number of its arguments: the body
// as it is, joined around one argument, or replaced in turn.
TEST(AppendCallBody, PutsTheBodyWithItsArgumentsSubstituted) {
  struct Case {
    const char* name;
    std::string params, body;
    std::vector<std::string_view> args;
    std::size_t maxBytes;
    bool fits;
    std::string expected;
  };
  const Case kCases[] = {
      {"no parameters", "", "BODY", {}, SIZE_MAX, true, "out:BODY"},
      {"one, the sample", "#P ", "| aaaa #P", {"par"}, SIZE_MAX, true, "out:| aaaa par"},
      {"one, at both ends", "#P ", "#P-#P", {"x"}, SIZE_MAX, true, "out:x-x"},
      {"two, in turn", "#P #P2 ", "1=#P 2=#P2", {"x", "y"}, SIZE_MAX, true, "out:1=x 2=x2"},
      {"two, an argument replaced again",
       "#A #B ",
       "#A-#B",
       {"#B", "q"},
       SIZE_MAX,
       true,
       "out:q-q"},
      {"within the bound exactly", "#P ", "<#P>", {"ab"}, 8, true, "out:<ab>"},
      {"past the bound", "#P ", "<#P>", {"ab"}, 7, false, ""},
      {"two, past the bound", "#A #B ", "#A#B", {"aa", "bb"}, 7, false, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const MacroShape macro(c.params, c.body);
    std::string text = "out:";
    BoundedAppend out{text, c.maxBytes};
    BodySpace space;
    ASSERT_EQ(AppendCallBody(out, macro, c.args, space, c.maxBytes), c.fits);
    if (c.fits) {
      EXPECT_EQ(text, c.expected);
    }
  }
}

}  // namespace
}  // namespace makro::detail
