/*
 * Formats notes as list rows with their places padded to a common width. The constructor scans the
 * notes once for that width and the longest row; the notes do not change afterwards, so neither
 * value needs updating.
 */
#include "ui/notes_model.h"

// common
#include "common/cp1250.h"

// std
#include <algorithm>
#include <utility>

namespace makro {

QString PlaceLabel(const NotePlace& place) {
  const QString at = QStringLiteral("%1:%2").arg(place.line).arg(place.column);
  switch (place.text) {
    case NotedText::kInput:
      return QStringLiteral("bemenet %1").arg(at);
    case NotedText::kPassText:
      return QStringLiteral("%1. menet %2").arg(place.pass).arg(at);
    case NotedText::kOutput:
      return QStringLiteral("kimenet %1").arg(at);
  }
  return at;
}

NotesModel::NotesModel(std::vector<Note> notes, QObject* parent)
    : QAbstractListModel(parent), notes_(std::move(notes)) {
  std::size_t longestText = 0;
  for (const Note& note : notes_) {
    placeWidth_ = std::max<int>(placeWidth_, static_cast<int>(PlaceLabel(note.place).size()));
    // One character a byte, in code page 1250.
    longestText = std::max(longestText, note.text.size());
  }
  // The 2 is the gap that data() puts between place and text: a place of 11 characters and a text
  // of 20 give 33. The cap keeps the sum within an int.
  longestRow_ = placeWidth_ + 2 + static_cast<int>(std::min<std::size_t>(longestText, 1 << 20));
}

int NotesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(notes_.size());
}

QVariant NotesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
    return {};
  const Note& note = NoteAt(index.row());
  // A negative width pads on the right. The text goes in last, so a "%1" inside it is not
  // replaced.
  return QStringLiteral("%1  %2")
      .arg(PlaceLabel(note.place), -placeWidth_)
      .arg(DecodeCp1250(note.text));
}

}  // namespace makro
