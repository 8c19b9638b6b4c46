// The engine's macro table as a Qt model for the grid `sgMakrok`.
//
// The table's heading row 0 and number column 0 are the grid's fixed cells;
// the model offers them as header data (horizontal section c is cell (c + 1,
// 0), vertical section r is cell (0, r + 1)) and rows 1 up, columns 1 to 4 as
// its items, so a view with both headers shows every cell of the table and
// nothing else. Each cell offers its whole text, line breaks included; the
// grid's rows keep their height, so of a body of several lines only the lines
// that fit show. None is editable.
#pragma once

// engine
#include "engine/macro_table.h"

// Qt
#include <QAbstractTableModel>

namespace makro {

class MacroTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Shows `table`, which must outlive the model. Every change to the table
  // must happen inside a Change.
  explicit MacroTableModel(const MacroTable& table, QObject* parent = nullptr);

  // Brackets a change of the table with a model reset, also when the change
  // ends with an exception, so that views never read a row that is gone.
  class Change {
   public:
    explicit Change(MacroTableModel& model);
    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

   private:
    MacroTableModel& model_;
  };

  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role = Qt::DisplayRole) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const MacroTable& table_;
};

}  // namespace makro
