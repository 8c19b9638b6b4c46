// "Megjegyzések": the notes of the collection and of the last expansion in
// one list. Choosing a note (a click, or the arrow keys) asks for its place
// to be selected where it stands: the input box, the output box, or the text
// a pass read.
#pragma once

// ui
#include "ui/notes_model.h"

// Qt
#include <QLabel>
#include <QTreeView>
#include <QWidget>

// std
#include <vector>

namespace makro {

class NotesView : public QWidget {
  Q_OBJECT

 public:
  // A window of its own over `parent`, the list in `font`, the caption
  // above it in `captionFont`.
  NotesView(QWidget* parent, const QFont& font, const QFont& captionFont, std::vector<Note> notes);

  [[nodiscard]] QTreeView* List() const { return list_; }
  [[nodiscard]] const NotesModel& Model() const { return model_; }

 signals:
  // `note` was chosen: it became the current row, or the current row was
  // clicked or activated again.
  void NoteChosen(const makro::Note& note);

 private:
  NotesModel model_;
  QLabel* caption_;
  QTreeView* list_;
};

}  // namespace makro
