// The window's multi-line text box: a plain text editor that holds a text of
// code page 1250 bytes and gives it back byte for byte.
//
// Qt's own reading (toPlainText) turns a no-break space into a space and every
// line break into LF, and its replacing always resets the box; the engine's
// results depend on both, so the box reads and writes its document itself
// (box_text.h). Whatever enters by typing, input method, paste or drop is
// fitted to code page 1250 first, so the box never shows a character the
// engine would not get; dropped files are not inserted but reported
// (FilesDropped). Alt with a letter never types: it is left to the
// window's accelerators.
//
// A line longer than kPieceLength shows as several rows, each but the last
// ending with a continuation mark; moving, selecting, typing and deleting
// across a mark, by characters and by words, work on the bytes as in one
// line. Tabs are eight columns.
#pragma once

// Qt
#include <QList>
#include <QPlainTextEdit>
#include <QUrl>

// std
#include <functional>
#include <string>
#include <string_view>

namespace makro {

class MemoBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MemoBox(QWidget* parent = nullptr);

  // The whole text exactly as held: lines joined by CR LF, with a final CR LF
  // when the last line has one, a pasted lone CR or LF as that byte. Nothing is
  // trimmed, added or converted.
  [[nodiscard]] std::string Text() const;

  // Does nothing at all when `text` equals Text(). Otherwise the box holds
  // `text` cut into lines by ShapeLines, each followed by CR LF, and reports a
  // change.
  //   "a" LF "b" -> "a" CR LF "b" CR LF     "" -> ""
  void SetText(std::string_view text);

  // Always refills the box with `bytes` cut into lines by ShapeLines, even when
  // that is the text it already holds, and reports a change. The undo history
  // goes and the cursor is at the start. When that takes longer than
  // kProgressDelay, a progress dialog shows over the window meanwhile
  // (WorkProgress); when the window is asked to close then, the filling
  // stops, the box keeps the text it had, and the result is false.
  bool LoadText(std::string_view bytes);

 signals:
  // Files were dropped on the box (their URLs, which are not inserted).
  void FilesDropped(const QList<QUrl>& urls);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Moves or selects one byte where that crosses a continuation, which Qt
  // would take for a character; false when the key is not such a step.
  bool StepOverContinuation(const QKeyEvent& event);
  // Moves or selects a word, as Qt does on the line held as one block
  // (word_steps.h); false when the key is no such step.
  bool StepByWord(const QKeyEvent& event);
  // Makes `cursor` the box's, in sight; a selection made by the keyboard
  // or a double-click becomes the system's selection too, where it has one.
  void ShowMovedCursor(const QTextCursor& cursor, bool selecting);
  // Backspace, Delete, deleting a word and cutting, where removing by bytes
  // differs from Qt's removing by characters or leaves something to tidy:
  // done here as one undo step. False when Qt's own handling does the same.
  bool RemoveByKey(const QKeyEvent& event);
  // A typed line break: always CR LF, whatever the format around it.
  void InsertLineBreak();
  void SetTabStops();
  void PaintContinuationMarks();
  // The marks of the rows whose end lies at or past the right edge, in the
  // column beside the text, where they cover no character.
  void PaintMarkColumn(QPainter& painter);
  // Calls `visit` with the last row of each block in sight that a
  // continuation follows, in the viewport's coordinates: where its mark goes.
  void ForEachContinuedRowInSight(const std::function<void(const QRectF&)>& visit) const;
  // Keeps the mark column beside the text while the box may hold continued
  // lines, and takes it away otherwise.
  void UpdateMarkColumn();
  void PlaceMarkColumn();
  [[nodiscard]] qreal MarkWidth() const;

  QWidget* markColumn_;
};

}  // namespace makro
