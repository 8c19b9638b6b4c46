// The lines of `makro --explain`: a note as a diagnostic, and the marks
// beneath what a traced pass inserted.

#include "cli/note_lines.h"

#include <gtest/gtest.h>

// std
#include <string>
#include <vector>

namespace makro::cli {
namespace {

struct DiagnosticCase {
  const char* name;
  QString file;
  std::int32_t line;
  std::int32_t column;
  std::string text;  // code page 1250
  std::string expected;
};

TEST(NoteLines, DiagnosticLine) {
  const DiagnosticCase kCases[] = {
      {"plain", "minta.be", 1, 1,
       "az M1 makr\xF3 defin\xED"
       "ci\xF3ja",
       "minta.be:1:1: az M1 makró definíciója\n"},
      // The file's name comes as typed, the note's text from code page 1250,
      // and both go out in UTF-8.
      {"accents", QStringLiteral("házi/első.be"), 12, 40,
       "\xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p",
       "házi/első.be:12:40: árvíztűrő tükörfúrógép\n"},
      {"a pass's text", PassTextName(3), 2, 7, "x", "<3. menet>:2:7: x\n"},
      // A line break inside a note would make two lines of one.
      {"line breaks in the text", "a.be", 5, 1, "egy\r\nk\xE9t\rh\xE1rom\n",
       "a.be:5:1: egy\\r\\nkét\\rhárom\\n\n"},
  };
  for (const DiagnosticCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiagnosticLine(c.file, c.line, c.column, c.text), c.expected);
  }
}

struct MarkCase {
  const char* name;
  std::string text;
  std::vector<InsertedBytes> inserted;
  std::string expected;
};

TEST(NoteLines, MarkedPassText) {
  const MarkCase kCases[] = {
      // The window's sample after its one pass: two bodies on the first line.
      {"two calls on a line",
       ".... | aaaa par | aaaa p2 \r\n....\r\n",
       {{5, 10}, {16, 9}},
       ".... | aaaa par | aaaa p2 \r\n"
       "     ^~~~~~~~~~ ^~~~~~~~~\n"
       "....\r\n"},
      {"bodies side by side", "BB x\r\n", {{0, 1}, {1, 1}}, "BB x\r\n^^\n"},
      // A body of two lines: its marks go on over the line break, and none
      // stand beneath the CR LF.
      {"a body over two lines",
       "a first q\r\nsecond q b\r\n",
       {{2, 17}},
       "a first q\r\n  ^~~~~~~\nsecond q b\r\n~~~~~~~~\n"},
      {"a TAB before the mark", "a\tb X\r\n", {{4, 1}}, "a\tb X\r\n \t  ^\n"},
      // An empty body leaves nothing to underline but its place.
      {"an empty body", "a  c\r\n", {{2, 0}}, "a  c\r\n  ^\n"},
      {"an empty body at the very end", "x ", {{2, 0}}, "x \n  ^\n"},
      {"a body that begins with a line break", "ab\r\ncd\r\n", {{2, 4}}, "ab\r\n  ^\ncd\r\n~~\n"},
      // Lines without insertions, and texts without any, stay as they are,
      // with the trace's one LF at the end of a text without one.
      {"no insertions", "x\r\ny", {}, "x\r\ny\n"},
      {"marks only under their line", "a\r\nb X\r\nc\r\n", {{5, 1}}, "a\r\nb X\r\n  ^\nc\r\n"},
      {"empty text", "", {}, ""},
  };
  for (const MarkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarkedPassText(c.text, c.inserted), c.expected);
  }
}

}  // namespace
}  // namespace makro::cli
