// Test helper: a table's rows as plain values, to compare with expectations.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/macro_table.h"

namespace makro::testing {

using RowCells = std::array<std::string, kMacroColumnCount>;

// Rows `first` to the last row of `table`.
inline std::vector<RowCells> RowsFrom(const MacroTable& table, std::int32_t first) {
  std::vector<RowCells> rows;
  for (std::int32_t row = first; row < table.RowCount(); ++row) {
    RowCells cells;
    for (int column = 0; column < kMacroColumnCount; ++column) {
      cells[column] = std::string(table.Cell(column, row));
    }
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace makro::testing
