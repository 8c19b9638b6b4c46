// The macro table: the one store of macro definitions, and what the window's
// grid shows, row by row and cell by cell.
//
// Row 0 is the heading row; row i (1 <= i <= MacroCount()) holds macro i.
// Rows above MacroCount() may be left over from an earlier collection or from
// the initial content: they stay visible but no lookup ever reads them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/length_limit_error.h"

namespace makro {

// The columns of a row: its number, the name, the parameter count, the
// parameter list (each name followed by one space) and the body.
enum MacroColumn : int {
  kNumberColumn = 0,
  kNameColumn = 1,
  kParamCountColumn = 2,
  kParamsColumn = 3,
  kBodyColumn = 4,
};
inline constexpr int kMacroColumnCount = 5;

class MacroTable {
 public:
  // The content the window opens with: the heading row "", "Név", "ParDb",
  // "Parméterek", "Törzs" (in code page 1250) and rows 1 to 9 numbered "1" to
  // "9", every other cell empty; MacroCount() is 0.
  MacroTable();

  // Rows including the heading row.
  [[nodiscard]] std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }

  // Keeps rows 0 to n - 1 with their cells, discards the others, and adds empty
  // rows at the end as needed.
  void SetRowCount(std::int32_t n);

  // The text of a cell; a cell never written reads as empty. Valid until the
  // cell is written or its row discarded.
  [[nodiscard]] std::string_view Cell(int column, std::int32_t row) const;

  // Writes `text` into a cell. A row's cells may hold up to 4 GiB - 1 bytes
  // together; a longer text throws LengthLimitError (kMacroTableRow) and
  // changes nothing.
  void SetCell(int column, std::int32_t row, std::string_view text);

  // The number of macros in effect: rows 1 to MacroCount().
  [[nodiscard]] std::int32_t MacroCount() const { return macro_count_; }

  // Puts every macro out of effect; the rows stay as they are.
  void ResetMacroCount() { macro_count_ = 0; }

  // Brings one more macro into effect: increments MacroCount() and sets the
  // row count to MacroCount() + 1, so the first macro of a collection
  // discards every row from 2 up. Returns the new macro's row.
  std::int32_t AddMacroRow();

 private:
  // A row's five cells back to back in one string, with where each of the
  // first four ends: a table of a million short macros then takes a third of
  // the memory of five strings a row. A deque grows without moving rows, so
  // it never holds the table twice.
  struct Row {
    std::string cells;
    std::array<std::uint32_t, kMacroColumnCount - 1> ends{};
  };
  static Row MakeRow(const std::array<std::string_view, kMacroColumnCount>& cells);
  std::deque<Row> rows_;
  std::int32_t macro_count_ = 0;
};

// Looks `name` up among the macros in effect, in row order, comparing bytes
// exactly. On a match, `params` and `body` receive the first matching row's
// parameter list and body and the result is true; otherwise both keep what
// they held. An empty name matches a row with an empty name.
[[nodiscard]] bool FindMacro(const MacroTable& table, std::string_view name, std::string& params,
                             std::string& body);

}  // namespace makro
