#include "engine/macro_table.h"

namespace makro {

MacroTable::Row MacroTable::MakeRow(const std::array<std::string_view, kMacroColumnCount>& cells) {
  Row row;
  for (std::size_t column = 0; column < cells.size(); ++column) {
    row.cells.append(cells[column]);
    if (column < row.ends.size())
      row.ends[column] = static_cast<std::uint32_t>(row.cells.size());
  }
  return row;
}

MacroTable::MacroTable() : rows_(10) {
  // The headings in code page 1250: "Név", "ParDb", "Parméterek", "Törzs".
  rows_[0] = MakeRow({"", "N\xE9v", "ParDb", "Parm\xE9terek", "T\xF6rzs"});
  for (std::size_t row = 1; row <= 9; ++row) {
    const std::string number = std::to_string(row);
    rows_[row] = MakeRow({number, "", "", "", ""});
  }
}

void MacroTable::SetRowCount(std::int32_t n) {
  rows_.resize(static_cast<std::size_t>(n));
}

std::string_view MacroTable::Cell(int column, std::int32_t row) const {
  const Row& cells = rows_[static_cast<std::size_t>(row)];
  const std::size_t begin = column == 0 ? 0 : cells.ends[static_cast<std::size_t>(column - 1)];
  const std::size_t end = column == kMacroColumnCount - 1
                              ? cells.cells.size()
                              : cells.ends[static_cast<std::size_t>(column)];
  return std::string_view(cells.cells).substr(begin, end - begin);
}

void MacroTable::SetCell(int column, std::int32_t row, std::string_view text) {
  Row& cells = rows_[static_cast<std::size_t>(row)];
  const std::string_view old = Cell(column, row);
  const std::size_t begin = static_cast<std::size_t>(old.data() - cells.cells.data());
  if (cells.cells.size() - old.size() + text.size() > UINT32_MAX)
    throw LengthLimitError(LengthLimit::kMacroTableRow);
  cells.cells.replace(begin, old.size(), text);
  for (std::size_t i = static_cast<std::size_t>(column); i < cells.ends.size(); ++i)
    cells.ends[i] = static_cast<std::uint32_t>(cells.ends[i] - old.size() + text.size());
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
