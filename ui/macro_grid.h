// The grid `sgMakrok`: a table view that shows the macro table through a
// MacroTableModel, with the table's heading row and number column as its
// fixed header cells.
#pragma once

// ui
#include "ui/macro_table_model.h"

// Qt
#include <QTableView>

// std
#include <array>

namespace makro {

// Pixel widths of the table's columns 0 to 4; column 0 is the grid's vertical
// header.
inline constexpr std::array<int, kMacroColumnCount> kMacroColumnWidths{21, 102, 34, 215, 329};

// Makes `grid` show `model` with the widths above and the heading row as high
// as the grid's rows; the user may still drag columns and rows to other sizes,
// and those sizes stay when the table changes. The row height and the other
// settings come from the window's form.
void ShowMacroTable(QTableView& grid, MacroTableModel& model);

}  // namespace makro
