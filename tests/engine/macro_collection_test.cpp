/*
 * Checks how definitions are cut out of a text into macro rows while the text around them is
 * joined into the rest. One table of cases drives both the copying CollectMacros and
 * CollectMacrosInPlace, which leaves the rest in the text itself; on long texts the copying form
 * then serves as the expected result for the in-place one. Further tests cover a second collection
 * into the same table, long names, all byte values, and the single CR LF that StoreMacroBody takes
 * off a body.
 */
#include "engine/macro_collection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/table_rows.h"

namespace makro {
namespace {

using testing::RowCells;
using testing::RowsFrom;

const std::string kSample =
    "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\n.... !!M1!! par !!M1!! p2 \r\n....\r\n";
// A definition with no name whose body is one blank; it still takes up a row, so a macro collected
// after it lands in row 2.
const std::string kSkeleton = "!!DEF!!\r\n \r\n!!ENDDEF!!\r\n";

struct CollectCase {
  const char* name;
  std::string text;
  std::vector<RowCells> rows;  // rows 1 and up afterwards; empty: no row written
  std::string rest;
};

// A header runs to the first CR LF and a body to the first "!!ENDDEF!!" directly followed by CR
// LF; without one, the body takes all that is left. In the one-line definition the first CR LF is
// the one after ENDDEF, so the header is " M !!ENDDEF!!": '!' separates words, which makes ENDDEF
// a parameter, and "rest" becomes the body. In "a!!!DEF!!" the keyword first matches at the second
// '!', so one '!' stays in the rest.
const CollectCase kCollectCases[] = {
    // Well-formed texts.
    {"sample",
     kSample,
     {{"1", "M1", "1", "#P ", "| aaaa #P"}},
     ".... !!M1!! par !!M1!! p2 \r\n....\r\n"},
    {"sample without final line end",
     kSample.substr(0, kSample.size() - 2),
     {{"1", "M1", "1", "#P ", "| aaaa #P"}},
     ".... !!M1!! par !!M1!! p2 \r\n...."},
    {"skeleton before sample",
     kSkeleton + kSample,
     {{"1", "", "0", "", " "}, {"2", "M1", "1", "#P ", "| aaaa #P"}},
     ".... !!M1!! par !!M1!! p2 \r\n....\r\n"},
    {"two definitions between text",
     "A\r\n!!DEF!! ADD x y\r\nx+y\r\n!!ENDDEF!!\r\nB\r\n!!DEF!!  NEG,z\r\n-z\r\n\r\n!!ENDDEF!!\r\n"
     "C\r\n",
     {{"1", "ADD", "2", "x y ", "x+y"}, {"2", "NEG", "1", "z ", "-z\r\n"}},
     "A\r\nB\r\nC\r\n"},
    {"back to back",
     "!!DEF!! A\r\na\r\n!!ENDDEF!!\r\n!!DEF!! B\r\nb\r\n!!ENDDEF!!\r\nx",
     {{"1", "A", "0", "", "a"}, {"2", "B", "0", "", "b"}},
     "x"},
    {"keyword mid-line",
     "Text !!DEF!! M a\r\nbody\r\n!!ENDDEF!!\r\nmore",
     {{"1", "M", "1", "a ", "body"}},
     "Text more"},
    {"a keyword the cut brings together stays text",
     "!!DE!!DEF!! X\r\n!!ENDDEF!!\r\nF!! Y\r\nz\r\n",
     {{"1", "X", "0", "", ""}},
     "!!DEF!! Y\r\nz\r\n"},
    {"keyword inside a run of !",
     "a!!!DEF!! M\r\nx\r\n!!ENDDEF!!\r\nb",
     {{"1", "M", "0", "", "x"}},
     "a!b"},

    // Texts without definitions.
    {"empty text", "", {}, ""},
    {"no keyword", "abc\r\ndef", {}, "abc\r\ndef"},
    {"lower-case keyword and stray closing line",
     "!!def!! x\r\n!!ENDDEF!!\r\n",
     {},
     "!!def!! x\r\n!!ENDDEF!!\r\n"},

    // Header forms.
    {"name glued to keyword",
     "!!DEF!!M2 a, b. \r\n!!ENDDEF!!\r\n",
     {{"1", "M2", "2", "a b ", ""}},
     ""},
    {"every separator divides",
     "!!DEF!! M a,b;c?d.e!f\r\n!!ENDDEF!!\r\n",
     {{"1", "M", "6", "a b c d e f ", ""}},
     ""},
    {"lone CR divides", "!!DEF!! A\rb\r\n!!ENDDEF!!\r\n", {{"1", "A", "1", "b ", ""}}, ""},
    {"TAB does not divide", "!!DEF!! M1\t#P\r\n!!ENDDEF!!\r\n", {{"1", "M1\t#P", "0", "", ""}}, ""},
    {"empty header and body", "!!DEF!!\r\n!!ENDDEF!!\r\n", {{"1", "", "0", "", ""}}, ""},

    // Bodies.
    {"closing keyword glued to body",
     "!!DEF!! E\r\nabc!!ENDDEF!!\r\nrest",
     {{"1", "E", "0", "", "abc"}},
     "rest"},
    {"empty last body line keeps one CR LF",
     "!!DEF!! A\r\nx\r\n\r\n!!ENDDEF!!\r\n",
     {{"1", "A", "0", "", "x\r\n"}},
     ""},
    {"keyword in body is body text",
     "!!DEF!! A\r\n!!DEF!! B\r\nb\r\n!!ENDDEF!!\r\nafter\r\n!!ENDDEF!!\r\ntail",
     {{"1", "A", "0", "", "!!DEF!! B\r\nb"}},
     "after\r\n!!ENDDEF!!\r\ntail"},

    // Malformed definitions.
    {"keyword ends the text", "abc!!DEF!!", {{"1", "", "0", "", ""}}, "abc"},
    {"no CR LF after keyword", "abc !!DEF!! M1 #P", {{"1", "M1", "1", "#P ", ""}}, "abc "},
    {"no CR LF, trailing blank", "abc !!DEF!! M1 #P ", {{"1", "M1", "1", "#P ", ""}}, "abc "},
    {"header line ends the text", "pre!!DEF!! M1\r\n", {{"1", "M1", "0", "", ""}}, "pre"},
    {"no closing line",
     "x !!DEF!! M1\r\nbody1\r\nbody2\r\n",
     {{"1", "M1", "0", "", "body1\r\nbody2"}},
     "x "},
    {"closing keyword without CR LF",
     "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!",
     {{"1", "M1", "1", "#P ", "| aaaa #P\r\n!!ENDDEF!!"}},
     ""},
    {"blank after closing keyword",
     "!!DEF!! M\r\nx\r\n!!ENDDEF!! \r\ny\r\n!!ENDDEF!!\r\nz",
     {{"1", "M", "0", "", "x\r\n!!ENDDEF!! \r\ny"}},
     "z"},
    {"one-line definition",
     "!!DEF!! M !!ENDDEF!!\r\nrest",
     {{"1", "M", "1", "ENDDEF ", "rest"}},
     ""},
    {"lone CR and LF stay at the body's end",
     "!!DEF!! A\r\nx\n!!ENDDEF!!\r\n",
     {{"1", "A", "0", "", "x\n"}},
     ""},
};

TEST(CollectMacros, CutsDefinitionsIntoRows) {
  for (const auto& c : kCollectCases) {
    SCOPED_TRACE(c.name);
    MacroTable table;
    // The old content shows that the rest is replaced, not appended to, even when it ends up
    // empty.
    std::string rest = "stale";
    CollectMacros(c.text, table, rest);
    EXPECT_EQ(rest, c.rest);
    EXPECT_EQ(table.MacroCount(), static_cast<std::int32_t>(c.rows.size()));
    if (c.rows.empty()) {
      EXPECT_EQ(table.RowCount(), 10);  // the initial rows are untouched
    } else {
      // Compares all rows from 1 on, so it also fails if any of the nine initial rows outlives the
      // first definition.
      EXPECT_EQ(RowsFrom(table, 1), c.rows);
    }
  }
}

TEST(CollectMacrosInPlace, CutsTheSameRowsAndLeavesTheRestInTheText) {
  for (const auto& c : kCollectCases) {
    SCOPED_TRACE(c.name);
    MacroTable table;
    std::string text = c.text;
    CollectMacrosInPlace(text, table);
    EXPECT_EQ(text, c.rest);
    EXPECT_EQ(table.MacroCount(), static_cast<std::int32_t>(c.rows.size()));
    if (!c.rows.empty()) {
      EXPECT_EQ(RowsFrom(table, 1), c.rows);
    }
  }
}

TEST(CollectMacrosInPlace, AgreesWithCollectMacrosOnLongInterleavedTexts) {
  // Definitions of every length between runs of every length, so that runs
  // move by all sorts of distances over the text they came from.
  std::string text;
  // 7 and 61 share no factor, nor do 13 and 97, so 200 rounds reach every run length from 0 to 60
  // and every body length from 0 to 96. Round 0 has both empty, so the text starts with a
  // definition. The filler is letters only and cannot form a keyword.
  for (int i = 0; i < 200; ++i) {
    text.append(static_cast<std::size_t>(i * 7 % 61), static_cast<char>('a' + i % 26));
    text += "!!DEF!! M" + std::to_string(i) + " #P\r\n";
    text.append(static_cast<std::size_t>(i * 13 % 97), static_cast<char>('A' + i % 26));
    text += "\r\n!!ENDDEF!!\r\n";
  }
  text += "tail";
  MacroTable copied;
  std::string rest;
  CollectMacros(text, copied, rest);
  MacroTable inPlace;
  CollectMacrosInPlace(text, inPlace);
  EXPECT_EQ(text, rest);
  ASSERT_EQ(inPlace.MacroCount(), 200);
  EXPECT_EQ(RowsFrom(inPlace, 1), RowsFrom(copied, 1));
}

// Long stretches of definitions between runs of text, and definitions glued
// to both ends, so that the collection leaves several megabytes behind at a
// time, and runs of the rest move over them.
std::string LongTextOfDefinitions() {
  // A definition is about 63 bytes, so a stretch of 30000 comes to roughly 1.9 MB, less than the 2
  // MiB that the test below demands of a told part. A told part therefore has to reach beyond the
  // definitions of a single stretch.
  std::string text;
  for (int stretch = 0; stretch < 4; ++stretch) {
    for (int i = 0; i < 30000; ++i) {
      text += "!!DEF!! D" + std::to_string(i) + " #A #B\r\nbody of #A and #B, number ";
      text += std::to_string(stretch) + "\r\n!!ENDDEF!!\r\n";
    }
    text.append(std::size_t{1} << 20, static_cast<char>('a' + stretch));
  }
  return text;
}

TEST(CollectMacrosInPlace, ToldPartsAreNeverReadAgain) {
  std::string text = LongTextOfDefinitions();
  MacroTable copied;
  std::string rest;
  CollectMacros(text, copied, rest);

  // Told parts arrive as pointers, so their offsets are counted from the buffer's start. Start and
  // size are taken before the call because the call shortens the text.
  const char* const start = text.data();
  const std::size_t size = text.size();
  std::size_t toldEnd = 0;
  std::size_t toldBytes = 0;
  MacroTable inPlace;
  // Spoiling every part told as spent shows any later read of it.
  CollectMacrosInPlace(text, inPlace, [&](char* from, std::size_t count) {
    const auto offset = static_cast<std::size_t>(from - start);
    EXPECT_GE(offset, toldEnd);  // in order, never twice
    EXPECT_LE(offset + count, size);
    EXPECT_GE(count, std::size_t{2} << 20);
    // The rest may still be moved onto these bytes later. Reading them instead would carry '!'
    // into the rest or a row and fail the comparisons after the call.
    std::memset(from, '!', count);
    toldEnd = offset + count;
    toldBytes += count;
  });
  EXPECT_EQ(text, rest);
  EXPECT_EQ(RowsFrom(inPlace, 1), RowsFrom(copied, 1));
  // Most of the definitions' bytes were told.
  EXPECT_GT(toldBytes, (size - rest.size()) / 2);
}

TEST(CollectMacros, AddsAfterTheMacrosAlreadyInEffect) {
  MacroTable table;
  std::string rest;
  CollectMacros("!!DEF!! A\r\na\r\n!!ENDDEF!!\r\n", table, rest);
  // The macro count is not reset between the calls, so this definition goes to row 2 and row 1
  // stays as it was.
  CollectMacros("!!DEF!! B\r\nb\r\n!!ENDDEF!!\r\n", table, rest);
  EXPECT_EQ(RowsFrom(table, 1),
            (std::vector<RowCells>{{"1", "A", "0", "", "a"}, {"2", "B", "0", "", "b"}}));
}

TEST(CollectMacros, KeepsLongNamesAndEveryByteValue) {
  const std::string name(300, '\xF5');
  std::string body;
  // In ascending order LF (10) comes before CR (13) and the two are not adjacent, so the body
  // holds no CR LF of its own and only the one added after it is removed.
  for (int b = 0; b < 256; ++b)
    body.push_back(static_cast<char>(b));
  MacroTable table;
  std::string rest;
  CollectMacros("!!DEF!! " + name + " " + name + "x\r\n" + body + "\r\n!!ENDDEF!!\r\n", table,
                rest);
  EXPECT_EQ(rest, "");
  EXPECT_EQ(RowsFrom(table, 1), (std::vector<RowCells>{{"1", name, "1", name + "x ", body}}));
}

TEST(StoreMacroBody, RemovesExactlyOneFinalCrLf) {
  const struct {
    std::string body, stored;
  } cases[] = {{"", ""},     {"\r", "\r"},           {"\n", "\n"},
               {"\r\n", ""}, {"a\r\n\r\n", "a\r\n"}, {"a\n\r", "a\n\r"}};
  for (const auto& c : cases) {
    MacroTable table;
    // StoreMacroBody writes to a row that must already exist, so each case defines a macro first,
    // in a fresh table where it becomes row 1.
    DefineMacro(table, " M\r");
    StoreMacroBody(table, c.body);
    EXPECT_EQ(table.Cell(kBodyColumn, 1), c.stored);
  }
}

}  // namespace
}  // namespace makro
