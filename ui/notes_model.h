// The notes of a collection and an expansion as a list for a view: one row
// per note, its place first ("bemenet 4:1", "3. menet 2:7", "kimenet 1:6"),
// then its Hungarian text. The rows are made only when a view asks for them,
// so a list of a hundred thousand notes costs what the rows in sight cost.
#pragma once

// engine
#include "engine/expansion_notes.h"

// Qt
#include <QAbstractListModel>

// std
#include <vector>

namespace makro {

class NotesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // Shows `notes`, in their order.
  explicit NotesModel(std::vector<Note> notes, QObject* parent = nullptr);

  [[nodiscard]] const Note& NoteAt(int row) const { return notes_[static_cast<std::size_t>(row)]; }

  // The characters of the longest row.
  [[nodiscard]] int LongestRow() const { return longestRow_; }

  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // The row's place and text (DisplayRole, ToolTipRole); the places are
  // padded to one width, so that in a fixed-pitch font the texts line up.
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<Note> notes_;
  int placeWidth_ = 0;  // the longest place's characters
  int longestRow_ = 0;
};

// Where a note stands, in words: "bemenet 4:1", "3. menet 2:7" (the text
// that pass read), "kimenet 1:6".
[[nodiscard]] QString PlaceLabel(const NotePlace& place);

}  // namespace makro
