/*
 * Checks the text primitives against tables of literal cases and against std::string's own search:
 * splitting a word from the separators behind it, the shift table of a pattern, the search, and
 * the replacement with and without a length bound. The layers build on one another, so a wrong
 * separator shows first in the split tests and a wrong shift in the table tests. Positions count
 * from 1, and a search that finds nothing gives the text's length plus 1.
 */
#include "engine/text_scanning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace makro {
namespace {

TEST(IsSeparator, HoldsExactlyTheEightSeparators) {
  // NUL is not among these eight: std::string::find does not take the literal's terminator for a
  // match, so byte 0 is expected to be a word character.
  const std::string separators = "\n\r !,.;?";
  // Running over all 256 values also covers the bytes that are negative where char is signed.
  for (int b = 0; b < 256; ++b) {
    const char ch = static_cast<char>(b);
    EXPECT_EQ(IsSeparator(ch), separators.find(ch) != std::string::npos) << "byte " << b;
  }
  // The neighbours that are easy to get wrong are word characters.
  for (char ch : {'\t', '\0', '-', ':', '#', '|', '0', 'a', '\xF5', '\xA0'}) {
    // The cast through unsigned char makes a failure name byte 245 for '\xF5', not -11.
    EXPECT_FALSE(IsSeparator(ch)) << "byte " << int(static_cast<unsigned char>(ch));
  }
}

// In each row `word`, `seps` and `rest` joined give `s` back. The header rows form a chain, the
// rest of one being the input of the next.
struct SplitCase {
  const char* name;
  std::string s;
  std::string word, seps, rest;
};

const SplitCase kSplitCases[] = {
    {"empty", "", "", "", ""},
    {"header start", " M1 #P\r", "", " ", "M1 #P\r"},
    {"header name", "M1 #P\r", "M1", " ", "#P\r"},
    {"header last", "#P\r", "#P", "\r", ""},
    {"call opening", "!!M1!! par", "", "!!", "M1!! par"},
    {"call name", "M1!! par", "M1", "!! ", "par"},
    {"mixed separators", "  ,!x", "", "  ,!", "x"},
    {"line end only", "\r\n", "", "\r\n", ""},
    {"word to the end", "abc", "abc", "", ""},
    {"two words", "abc def", "abc", " ", "def"},
    {"full stop", "a.b", "a", ".", "b"},
    {"TAB is a word character", "x\t y", "x\t", " ", "y"},
    {"high bytes and NUL", std::string("\xF5\0\xFF;z", 5), std::string("\xF5\0\xFF", 3), ";", "z"},
};

TEST(SplitWord, CutsWordThenSeparatorRun) {
  for (const auto& c : kSplitCases) {
    SCOPED_TRACE(c.name);
    // The outputs start out stale, so a split that leaves an empty word or separator run unwritten
    // fails.
    std::string s = c.s, word = "stale", seps = "stale";
    SplitWord(s, word, seps);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(seps, c.seps);
    EXPECT_EQ(s, c.rest);

    // The same cases go through the string_view form, which must cut at the same places.
    std::string_view view = c.s, wordView, sepsView;
    SplitWord(view, wordView, sepsView);
    EXPECT_EQ(wordView, c.word);
    EXPECT_EQ(sepsView, c.seps);
    EXPECT_EQ(view, c.rest);
  }
}

TEST(SplitWord, WalksAWholeTextPieceByPiece) {
  // Joining every piece gives the text back; a word and a separator run
  // alternate, and only the last pieces may be empty.
  const std::string text = "!!M1!! par, \t!!x y?\r\nend";
  std::string s = text, joined, word, seps;
  int turns = 0;
  while (!s.empty()) {
    SplitWord(s, word, seps);
    for (char ch : word)
      EXPECT_FALSE(IsSeparator(ch));
    for (char ch : seps)
      EXPECT_TRUE(IsSeparator(ch));
    // An empty separator run is allowed only when the word ran to the end of the text.
    EXPECT_TRUE(!seps.empty() || s.empty());
    EXPECT_TRUE(s.empty() || !IsSeparator(s.front()));
    joined += word + seps;
    // Ends the loop if a split stops consuming text; this text takes seven turns.
    ASSERT_LT(++turns, 100);
  }
  EXPECT_EQ(joined, text);
}

// The table is indexed from 1 to Length(), so the vector's element 0 is entry 1.
std::vector<Position> Entries(const SkipTable& table) {
  std::vector<Position> entries;
  for (Position j = 1; j <= table.Length(); ++j)
    entries.push_back(table[j]);
  return entries;
}

TEST(BuildSkipTable, GivesTheShiftOfEachMismatchPosition) {
  using V = std::vector<Position>;
  // Entry j is the smallest shift under which the characters after j still agree with the shifted
  // pattern, but at most length - j + 1. Here entry 1 is 5, which lays the opening "!!" on the
  // closing one; entry 5 has only "!!" after it, shifts 1 and 2 disagree, and the cap gives 7 - 5
  // + 1 = 3.
  EXPECT_EQ(Entries(BuildSkipTable("!!DEF!!")), (V{5, 5, 5, 4, 3, 1, 1}));
  EXPECT_EQ(Entries(BuildSkipTable("!!ENDDEF!!\r\n")), (V{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(Entries(BuildSkipTable("\r\n")), (V{2, 1}));
  EXPECT_EQ(Entries(BuildSkipTable("!!M1!!")), (V{4, 4, 4, 3, 1, 1}));
  EXPECT_EQ(Entries(BuildSkipTable("aaaa")), (V{1, 1, 1, 1}));
  EXPECT_EQ(Entries(BuildSkipTable("abcabc")), (V{3, 3, 3, 3, 2, 1}));
  EXPECT_EQ(Entries(BuildSkipTable("abd")), (V{3, 2, 1}));
  EXPECT_EQ(Entries(BuildSkipTable("x")), (V{1}));
}

TEST(BuildSkipTable, EntriesOfLongPatternsPassOneByte) {
  // "b" and then 299 times "a": the mismatch at "b" moves the window past it.
  const SkipTable table = BuildSkipTable("b" + std::string(299, 'a'));
  ASSERT_EQ(table.Length(), 300);
  // 300 does not fit in eight bits, where it would turn into 44.
  EXPECT_EQ(table[1], 300);
  for (Position j = 2; j <= 300; ++j)
    ASSERT_EQ(table[j], 1) << j;
}

struct FindCase {
  const char* name;
  std::string text;
  Position start;
  std::string pattern;
  Position expected;
};

// By the skip table of "abd", {3, 2, 1}, the 'x' of "xbdabd" allows a shift of 3, straight to the
// match at 4, while the 'c' of "abcabd" allows only 1.
const FindCase kFindCases[] = {
    {"shift by one three times", "abcabd", 1, "abd", 4},
    {"shift by table", "xbdabd", 1, "abd", 4},
    {"match exactly at start", "abcabd", 4, "abd", 4},
    {"start past the last window", "abcabd", 5, "abd", 7},
    {"match ends on last character", "xxab", 1, "ab", 3},
    {"empty text", "", 1, "ab", 1},
    {"pattern longer than text", "ab", 1, "abc", 3},
    {"start past the end", "abc", 9, "b", 4},
    {"case matters", "ABC", 1, "b", 4},
    {"first call", "x !!M1!! a !!M1!! b", 1, "!!M1!!", 3},
    {"second call", "x !!M1!! a !!M1!! b", 4, "!!M1!!", 12},
    {"inside a run of !", "!!!M1!!!", 1, "!!M1!!", 2},
    {"start below 1 counts as 1", "ab", -5, "a", 1},
    {"empty pattern finds nothing", "ab", 1, "", 3},
};

TEST(FindPattern, FindsLeftmostOccurrenceAtOrAfterStart) {
  for (const auto& c : kFindCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindPattern(c.text, c.start, c.pattern), c.expected);
  }
}

TEST(FindPattern, AgreesWithPlainSearchOnEveryStart) {
  // Small alphabets make many partial matches, the case where a wrong shift
  // would skip an occurrence.
  const std::string text = "abaababaabaababaababaabaababaabab!!a!!!a!!ab";
  for (const std::string pattern : {"aba", "abaab", "baab", "!!a!!", "a", "ababaab", "bb"}) {
    // Going to the length plus 2 includes starts with no character left to search.
    for (Position start = 1; start <= static_cast<Position>(text.size()) + 2; ++start) {
      // std::string::find counts from 0, hence the 1 taken off here and added back below. "bb"
      // does not occur, so it expects the length plus 1 from every start.
      const auto plain = text.find(pattern, static_cast<std::size_t>(start - 1));
      const Position expected = plain == std::string::npos || start > Position(text.size())
                                    ? Position(text.size()) + 1
                                    : Position(plain) + 1;
      ASSERT_EQ(FindPattern(text, start, pattern), expected) << pattern << " from " << start;
    }
  }
}

TEST(FindPattern, FindsPatternsOf300Characters) {
  const std::string name(300, 'N');
  const std::string pattern = "!!" + name + "!!";
  const std::string nearMiss = "!!" + std::string(299, 'N') + "!!";
  const std::string text = "x" + nearMiss + "y" + pattern + "z";
  // The near miss is 303 characters long, one 'N' short, so the match starts at 1 + 303 + 1 + 1 =
  // 306. The next search starts at 307, one past it, and must find nothing.
  EXPECT_EQ(FindPattern(text, 1, pattern), Position(1 + nearMiss.size() + 1 + 1));
  EXPECT_EQ(FindPattern(text, 1 + Position(nearMiss.size()) + 3, pattern),
            Position(text.size()) + 1);
  EXPECT_EQ(FindPattern(pattern, 1, pattern), 1);
}

struct ReplaceCase {
  const char* name;
  std::string s, pattern, replacement, expected;
};

// "aaa" tells the direction: taking the leftmost match first gives "Xa", where a search from the
// end would give "aX".
const ReplaceCase kReplaceCases[] = {
    {"no overlap, odd", "aaa", "aa", "X", "Xa"},
    {"no overlap, even", "aaaa", "aa", "X", "XX"},
    {"inserted text is not searched", "#P#P", "#P", "#P#P", "#P#P#P#P"},
    {"no word boundaries", "#P1 #P", "#P", "x", "x1 x"},
    {"empty replacement deletes", "abab", "ab", "", ""},
    {"no occurrence", "xyz", "q", "r", "xyz"},
    {"empty text", "", "ab", "x", ""},
    {"sample body", "| aaaa #P", "#P", "par", "| aaaa par"},
    {"match at the very end", "ab#P", "#P", "[]", "ab[]"},
    {"empty pattern leaves text", "abc", "", "x", "abc"},
};

TEST(ReplaceAll, ReplacesLeftmostFirstWithoutOverlap) {
  for (const auto& c : kReplaceCases) {
    SCOPED_TRACE(c.name);
    std::string s = c.s;
    ReplaceAll(s, c.pattern, c.replacement);
    EXPECT_EQ(s, c.expected);
  }
}

// Within a bound of exactly the result's length the replacement is made; one
// byte less, and the text stays as it was.
TEST(ReplaceAllWithin, StopsOnlyPastTheBound) {
  // One scratch string serves all the cases, so what an earlier call left in it must not show in a
  // later result.
  std::string scratch;
  for (const auto& c : kReplaceCases) {
    SCOPED_TRACE(c.name);
    const PatternSearcher pattern(c.pattern);
    // The empty pattern is ruled out by hand, as std::string::find would report it at 0.
    const bool occurs = !c.pattern.empty() && c.s.find(c.pattern) != std::string::npos;
    std::string s = c.s;
    EXPECT_EQ(ReplaceAllWithin(s, pattern, c.replacement, scratch, c.expected.size()),
              occurs ? Replaced::kSome : Replaced::kNothing);
    EXPECT_EQ(s, c.expected);
    // With an empty result, size() - 1 would wrap round to the largest size_t and be no bound at
    // all.
    if (!c.expected.empty()) {
      s = c.s;
      // The bound counts even where nothing is replaced: "xyz" without an occurrence is too long
      // for 2 bytes.
      EXPECT_EQ(ReplaceAllWithin(s, pattern, c.replacement, scratch, c.expected.size() - 1),
                Replaced::kTooLong);
      EXPECT_EQ(s, c.s);
    }
  }
}

TEST(ReplaceAll, ReplacesLongPatterns) {
  const std::string param(300, 'p');
  // After the '|' stand 599 times 'p': the first 300 are replaced, and the 299 left are one short
  // of another match.
  std::string body = "<" + param + "|" + param + param.substr(1) + ">";
  ReplaceAll(body, param, "A");
  EXPECT_EQ(body, "<A|A" + param.substr(1) + ">");
}

}  // namespace
}  // namespace makro
