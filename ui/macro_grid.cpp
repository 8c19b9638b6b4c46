#include "ui/macro_grid.h"

// Qt
#include <QHeaderView>

namespace makro {

void ShowMacroTable(QTableView& grid, MacroTableModel& model) {
  grid.setModel(&model);

  // The heading row and the number column are cells of the table: they
  // read from the left like every other cell, and keep their sizes.
  QHeaderView& headings = *grid.horizontalHeader();
  QHeaderView& numbers = *grid.verticalHeader();
  headings.setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  numbers.setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  headings.setFixedHeight(numbers.defaultSectionSize());
  numbers.setFixedWidth(kMacroColumnWidths[kNumberColumn]);

  for (int column = kNameColumn; column < kMacroColumnCount; ++column)
    headings.resizeSection(column - 1, kMacroColumnWidths[column]);
}

}  // namespace makro
