#include "engine/macro_table.h"

#include <gtest/gtest.h>

#include "engine/macro_collection.h"
#include "tests/engine/table_rows.h"

#include <cstdint>
#include <random>

// POSIX
#include <sys/mman.h>

namespace makro {
namespace {

using testing::RowCells;
using testing::RowsFrom;

TEST(MacroTable, OpensWithHeadingsAndNineNumberedRows) {
  const MacroTable table;
  EXPECT_EQ(table.RowCount(), 10);
  EXPECT_EQ(table.MacroCount(), 0);
  EXPECT_EQ(RowsFrom(table, 0).front(),
            (RowCells{"", "N\xE9v", "ParDb", "Parm\xE9terek", "T\xF6rzs"}));
  const auto rows = RowsFrom(table, 1);
  ASSERT_EQ(rows.size(), 9u);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(rows[i], (RowCells{std::to_string(i + 1), "", "", "", ""}));
}

TEST(FindMacro, NothingIsInEffectAtStart) {
  const MacroTable table;
  std::string params = "kept", body = "kept";
  for (const char* name : {"1", "", "M1"})
    EXPECT_FALSE(FindMacro(table, name, params, body));
  EXPECT_EQ(params, "kept");
  EXPECT_EQ(body, "kept");
}

TEST(FindMacro, MatchesExactBytesAndFirstRowOfAName) {
  MacroTable table;
  std::string rest;
  CollectMacros(
      "!!DEF!! D #P\r\none\r\n!!ENDDEF!!\r\n!!DEF!! D #Q\r\ntwo\r\n!!ENDDEF!!\r\n"
      "!!DEF!!\r\n \r\n!!ENDDEF!!\r\n",
      table, rest);
  std::string params, body;
  ASSERT_TRUE(FindMacro(table, "D", params, body));
  EXPECT_EQ(params, "#P ");
  EXPECT_EQ(body, "one");
  ASSERT_TRUE(FindMacro(table, "", params, body));
  EXPECT_EQ(params, "");
  EXPECT_EQ(body, " ");
  params = body = "kept";
  EXPECT_FALSE(FindMacro(table, "d", params, body));
  EXPECT_FALSE(FindMacro(table, "D ", params, body));
  EXPECT_EQ(params + body, "keptkept");
}

TEST(MacroTable, LeftoverRowsStayVisibleButOutOfEffect) {
  MacroTable table;
  std::string rest;
  CollectMacros(
      "!!DEF!! A\r\na\r\n!!ENDDEF!!\r\n!!DEF!! B\r\nb\r\n!!ENDDEF!!\r\n!!DEF!! C\r\nc\r\n!!ENDDEF!!"
      "\r\n",
      table, rest);
  EXPECT_EQ(table.RowCount(), 4);

  table.ResetMacroCount();
  CollectMacros("!!DEF!! Z x y\r\nz\r\n!!ENDDEF!!\r\n", table, rest);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(RowsFrom(table, 1), (std::vector<RowCells>{{"1", "Z", "2", "x y ", "z"}}));

  table.ResetMacroCount();
  CollectMacros("no definitions\r\n", table, rest);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(RowsFrom(table, 1), (std::vector<RowCells>{{"1", "Z", "2", "x y ", "z"}}));
  std::string params, body;
  EXPECT_FALSE(FindMacro(table, "Z", params, body));
}

TEST(MacroTable, FirstDefinitionDiscardsTheInitialRows) {
  MacroTable table;
  std::string rest;
  std::string text;
  for (int i = 0; i < 11; ++i)
    text += "!!DEF!! M" + std::to_string(i) + "\r\n!!ENDDEF!!\r\n";
  CollectMacros(text, table, rest);
  EXPECT_EQ(table.MacroCount(), 11);
  EXPECT_EQ(table.RowCount(), 12);
  EXPECT_EQ(table.Cell(kNumberColumn, 10), "10");
  EXPECT_EQ(table.Cell(kNumberColumn, 11), "11");
  EXPECT_EQ(table.Cell(kNameColumn, 11), "M10");
}

// Writes of every kind, checked after each against plain rows: to the newest
// row, which grows in place, and to older ones, which are copied to the end;
// texts that are the table's own cells or parts of them; cells long enough
// to fill a chunk, so that rows move to the next one and the copies left
// behind soon outweigh the rows and are dropped; rows discarded and added
// again; and copies of the table written on their own.
TEST(MacroTable, EveryCellReadsBackAsWrittenInAnyOrder) {
  std::mt19937 random(20261221);
  const auto below = [&random](std::size_t bound) {
    return static_cast<std::size_t>(random() % bound);
  };
  MacroTable table;
  std::vector<RowCells> rows = RowsFrom(table, 0);
  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE(step);
    const std::size_t kind = below(100);
    if (kind < 10) {
      const auto count = static_cast<std::int32_t>(1 + below(rows.size() + 3));
      table.SetRowCount(count);
      rows.resize(static_cast<std::size_t>(count));
    } else if (kind < 13) {
      const MacroTable copy(table);
      table.SetCell(kBodyColumn, 0, "only the original");
      EXPECT_EQ(RowsFrom(copy, 0), rows);
      table = copy;
    } else {
      const auto row = static_cast<std::int32_t>(below(rows.size()));
      const int column = static_cast<int>(below(kMacroColumnCount));
      std::string own;
      std::string_view text;
      if (kind < 40) {
        // A cell of the table itself, or a part of one, as a view into it.
        const std::string_view cell = table.Cell(static_cast<int>(below(kMacroColumnCount)),
                                                 static_cast<std::int32_t>(below(rows.size())));
        const std::size_t from = below(cell.size() + 1);
        text = cell.substr(from, below(cell.size() - from + 1));
      } else if (kind < 45) {
        own.assign(200 * 1024 + below(400 * 1024), static_cast<char>('a' + below(26)));
        text = own;
      } else {
        own = "w" + std::to_string(step);
        own.resize(below(24), '.');
        text = own;
      }
      const std::string expected(text);
      table.SetCell(column, row, text);
      rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = expected;
    }
    ASSERT_EQ(table.RowCount(), static_cast<std::int32_t>(rows.size()));
    ASSERT_EQ(RowsFrom(table, 0), rows);
  }
}

// A row's cells share one string with 32-bit ends, so a text that would make
// a row reach 4 GiB is refused before anything is copied. The text is address
// space that is reserved but never touched: the test needs no 4 GiB of memory.
TEST(MacroTable, RefusesARowOf4GiB) {
  constexpr std::size_t kSize = UINT32_MAX;
  void* pages =
      ::mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pages == MAP_FAILED)
    GTEST_SKIP() << "no address space for 4 GiB";
  MacroTable table;
  std::string rest;
  CollectMacros("!!DEF!! M a\r\nbody\r\n!!ENDDEF!!\r\n", table, rest);
  try {
    table.SetCell(kBodyColumn, 1, std::string_view(static_cast<const char*>(pages), kSize));
    ADD_FAILURE() << "no error";
  } catch (const LengthLimitError& e) {
    EXPECT_EQ(e.Limit(), LengthLimit::kMacroTableRow);
  }
  EXPECT_EQ(RowsFrom(table, 1), (std::vector<RowCells>{{"1", "M", "1", "a ", "body"}}));
  ::munmap(pages, kSize);
}

}  // namespace
}  // namespace makro
