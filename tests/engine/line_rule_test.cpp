#include "engine/line_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace makro {
namespace {

struct LineCase {
  const char* name;
  std::string text, expected;
};

// CR LF is taken as a pair before either byte counts alone: "\r\r\n\n\r" holds CR, CR LF, LF and
// CR, so four CR LF come out.
const LineCase kLineCases[] = {
    {"empty text has no lines", "", ""},
    {"final line break starts no line", "a\r\n", "a\r\n"},
    {"missing final line break added", "....", "....\r\n"},
    {"lone LF", "a\nb", "a\r\nb\r\n"},
    {"lone CR", "x\ry\r\n", "x\r\ny\r\n"},
    {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb\r\n"},
    {"empty lines kept", "\r\n\r\n", "\r\n\r\n"},
    {"single lone CR", "\r", "\r\n"},
    {"only lone breaks double", "\r\r\n\n\r", "\r\n\r\n\r\n\r\n"},
    {"a lone LF first", "\nx", "\r\nx\r\n"},
    {"other bytes untouched", std::string("\0\t\xA0\xFF", 4), std::string("\0\t\xA0\xFF\r\n", 6)},
};

TEST(ShapeLines, EndsEveryLineWithCrLf) {
  for (const auto& c : kLineCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShapeLines(c.text), c.expected);
    EXPECT_EQ(ShapedLength(c.text), c.expected.size());
  }
}

// Every byte of a text is found where the shaped text holds it: a byte that
// is no line break as itself, after the text before it shaped; a lone CR or
// LF as its CR LF. The end comes before the CR LF added to a last line.
TEST(ShapedOffsets, FollowTheLineRule) {
  for (const auto& c : kLineCases) {
    SCOPED_TRACE(c.name);
    const std::string& text = c.text;
    const ShapedOffsets shape(text);
    for (std::size_t offset = 0; offset < text.size(); ++offset) {
      SCOPED_TRACE(offset);
      const std::size_t at = shape(offset);
      ASSERT_LT(at, c.expected.size());
      const bool insideCrLf = offset > 0 && text[offset - 1] == '\r' && text[offset] == '\n';
      if (text[offset] != '\n' && text[offset] != '\r') {
        EXPECT_EQ(c.expected[at], text[offset]);
        EXPECT_EQ(c.expected.substr(0, at), ShapeLines(text.substr(0, offset)).substr(0, at));
      } else if (!insideCrLf) {
        EXPECT_EQ(c.expected.substr(at, 2), "\r\n");
      }
    }
    const bool added = !text.empty() && text.back() != '\n' && text.back() != '\r';
    EXPECT_EQ(shape(text.size()), c.expected.size() - (added ? 2 : 0));
  }
}

// The length is counted many bytes at a time: pairs, lone breaks and the
// last byte meet every place within and across those runs.
TEST(ShapeLines, LengthIsThatOfTheShapedText) {
  for (const std::string pattern : {"a\r\nb\rc\n\n\r", "\r\r\n", "xy\n", "\r", "word \r\n"}) {
    std::string text;
    while (text.size() < 80)
      text += pattern;
    // The text repeats the pattern, so starts within its first copy already cover each phase.
    for (std::size_t from = 0; from < pattern.size(); ++from) {
      for (std::size_t length = 0; from + length <= text.size(); ++length) {
        const std::string piece = text.substr(from, length);
        SCOPED_TRACE(testing::PrintToString(piece));
        EXPECT_EQ(ShapedLength(piece), ShapeLines(piece).size());
      }
    }
  }
}

TEST(ShapeLines, ShapedTextIsAFixedPoint) {
  const std::string shaped = ShapeLines("a\rb\n\nc\r\n\rd");
  EXPECT_EQ(ShapeLines(shaped), shaped);
}

}  // namespace
}  // namespace makro
