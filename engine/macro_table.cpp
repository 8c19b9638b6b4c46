#include "macro_table.h"

namespace makro {

MacroTable::MacroTable() : rows_(10) {
  // The headings in code page 1250: "Név", "ParDb", "Parméterek", "Törzs".
  rows_[0] = {"", "N\xE9v", "ParDb", "Parm\xE9terek", "T\xF6rzs"};
  for (std::int32_t row = 1; row <= 9; ++row)
    rows_[row][kNumberColumn] = std::to_string(row);
}

void MacroTable::SetRowCount(std::int32_t n) {
  rows_.resize(static_cast<std::size_t>(n));
}

std::string_view MacroTable::Cell(int column, std::int32_t row) const {
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void MacroTable::SetCell(int column, std::int32_t row, std::string text) {
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
}

std::int32_t MacroTable::AddMacroRow() {
  ++macro_count_;
  SetRowCount(macro_count_ + 1);
  return macro_count_;
}

bool FindMacro(const MacroTable& table, std::string_view name, std::string& params,
               std::string& body) {
  for (std::int32_t row = 1; row <= table.MacroCount(); ++row) {
    if (table.Cell(kNameColumn, row) == name) {
      params.assign(table.Cell(kParamsColumn, row));
      body.assign(table.Cell(kBodyColumn, row));
      return true;
    }
  }
  return false;
}

}  // namespace makro
