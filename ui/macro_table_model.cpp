/*
 * Offers the engine's table to views without keeping a copy: each request reads the cell afresh
 * and decodes it from CP1250. Model indexes leave out the heading row and the number column, so
 * both data() and headerData() add one to reach the table's own.
 */
#include "ui/macro_table_model.h"

// common
#include "common/cp1250.h"

namespace makro {

MacroTableModel::MacroTableModel(const MacroTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

MacroTableModel::Change::Change(MacroTableModel& model) : model_(model) {
  model_.beginResetModel();
}

MacroTableModel::Change::~Change() {
  model_.endResetModel();
}

// A valid parent is a cell, and cells have no children. The heading row isn't counted: a table of
// 5 rows gives 4.
int MacroTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_.RowCount() - 1;
}

int MacroTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kMacroColumnCount - 1;
}

QVariant MacroTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid())
    return {};
  switch (role) {
    case Qt::DisplayRole:
      // Cell takes the column first: the item at row 0, column 2 is Cell(3, 1).
      return DecodeCp1250(table_.Cell(index.column() + 1, index.row() + 1));
    case Qt::TextAlignmentRole:
      // A body of several lines starts at the top of its cell, like one line.
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
    default:
      return {};
  }
}

QVariant MacroTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  // A section out of range gets an empty value and never reaches the table.
  if (orientation == Qt::Horizontal)
    return section >= 0 && section < columnCount() ? DecodeCp1250(table_.Cell(section + 1, 0))
                                                   : QVariant();
  return section >= 0 && section < rowCount()
             ? DecodeCp1250(table_.Cell(kNumberColumn, section + 1))
             : QVariant();
}

Qt::ItemFlags MacroTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace makro
