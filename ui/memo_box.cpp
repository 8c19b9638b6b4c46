#include "ui/memo_box.h"

// ui
#include "ui/box_text.h"
#include "ui/memo_box_accessible.h"
#include "ui/word_steps.h"
#include "ui/work_progress.h"

// common
#include "common/cp1250.h"

// engine
#include "engine/line_rule.h"

// Qt
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextBlock>

// std
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace makro {
namespace {

// A tab reaches the next multiple of this many columns, as in text boxes.
constexpr int kTabColumns = 8;

// The colour of the continuation mark: set off from the black text.
constexpr QRgb kMarkColour = 0x2080a0;

QString FillLabel(std::int32_t doneMiB, std::int32_t totalMiB) {
  return QStringLiteral("A szöveg megjelenítése folyik.\nKész: %1 / %2 MiB")
      .arg(doneMiB)
      .arg(totalMiB);
}

std::int32_t MiB(std::size_t bytes) {
  return static_cast<std::int32_t>(bytes >> 20);
}

// A document for the box to show, set up as `shown` is: font, tabs, no wrap.
std::unique_ptr<QTextDocument> DocumentLike(const QTextDocument& shown) {
  auto document = std::make_unique<QTextDocument>();
  document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
  document->setDefaultFont(shown.defaultFont());
  document->setDefaultTextOption(shown.defaultTextOption());
  document->setDocumentMargin(shown.documentMargin());
  return document;
}

// A hooked arrow, as editors mark a line that goes on in the next row.
void DrawContinuationMark(QPainter& painter, const QRectF& cell) {
  const qreal right = cell.left() + cell.width() * 0.8;
  const qreal left = cell.left() + cell.width() * 0.15;
  const qreal bottom = cell.top() + cell.height() * 0.7;
  const qreal head = cell.width() * 0.3;
  QPainterPath path;
  path.moveTo(right, cell.top() + cell.height() * 0.25);
  path.lineTo(right, bottom);
  path.lineTo(left, bottom);
  path.moveTo(left + head, bottom - head);
  path.lineTo(left, bottom);
  path.lineTo(left + head, bottom + head);
  painter.setPen(QPen(QColor(kMarkColour), 1.2));
  painter.drawPath(path);
}

// The strip beside a box's text where the marks of rows that run past its
// right edge go.
class MarkColumn : public QWidget {
 public:
  using Paint = std::function<void(QPainter&)>;
  MarkColumn(QWidget* parent, Paint paint) : QWidget(parent), paint_(std::move(paint)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paint_(painter);
  }

 private:
  Paint paint_;
};

}  // namespace

MemoBox::MemoBox(QWidget* parent)
    : QPlainTextEdit(parent),
      markColumn_(new MarkColumn(this, [this](QPainter& painter) { PaintMarkColumn(painter); })) {
  SetTabStops();
  InstallMemoBoxAccessibility();
  markColumn_->hide();
  connect(this, &QPlainTextEdit::textChanged, this, &MemoBox::UpdateMarkColumn);
}

std::string MemoBox::Text() const {
  return DocumentBytes(*document());
}

void MemoBox::SetText(std::string_view text) {
  // Texts of different lengths differ: no need to read a long one first.
  if (DocumentByteCount(*document()) == text.size() && Text() == text)
    return;
  LoadText(text);
}

bool MemoBox::LoadText(std::string_view bytes) {
  // A new document is filled while the old one is still shown, so that the
  // progress dialog may repaint the window meanwhile; and its own edits,
  // undo steps and layout updates cost nothing while nobody shows it.
  const std::string shaped = ShapeLines(bytes);
  std::unique_ptr<QTextDocument> filled = DocumentLike(*document());
  filled->setUndoRedoEnabled(false);
  {
    WorkProgress progress(window(), FillLabel, false);
    QTextCursor cursor(filled.get());
    cursor.beginEditBlock();
    const bool whole = WriteBytes(cursor, shaped, LineBlocks::kShared,
                                  [&progress](std::size_t done, std::size_t total) {
                                    return progress.KeepGoing(MiB(done), std::max(1, MiB(total)));
                                  });
    cursor.endEditBlock();
    if (!whole)
      return false;
  }
  filled->setUndoRedoEnabled(true);
  // Qt deletes the old document when it owns it.
  const QPointer<QTextDocument> old = document();
  filled->setParent(this);
  try {
    setDocument(filled.release());
  } catch (...) {
    // Memory ran out laying the new text out: it is held, and shown as far
    // as it is laid out; the change must still be reported.
    emit textChanged();
    throw;
  }
  if (old != nullptr && old->parent() == this)
    delete old;
  setTextCursor(QTextCursor(document()));
  emit textChanged();
  return true;
}

void MemoBox::keyPressEvent(QKeyEvent* event) {
  // Alt with a letter is an accelerator, never typing: a disabled button's
  // accelerator must do nothing at all. (AltGr, which types "@" or "{" on a
  // Hungarian keyboard, does not come as Alt alone.)
  if (event->modifiers().testFlag(Qt::AltModifier) &&
      !event->modifiers().testFlag(Qt::ControlModifier) && !event->text().isEmpty()) {
    event->ignore();
    return;
  }
  // Qt inserts a line separator for Shift+Enter, and a block separator in
  // the format around the cursor; a typed line break is CR LF.
  if (!isReadOnly() && (event->matches(QKeySequence::InsertParagraphSeparator) ||
                        event->matches(QKeySequence::InsertLineSeparator))) {
    InsertLineBreak();
    event->accept();
    return;
  }
  if (StepOverContinuation(*event) || StepByWord(*event)) {
    event->accept();
    return;
  }
  if (RemoveByKey(*event)) {
    event->accept();
    return;
  }
  const QString fitted = FittedToCp1250(event->text());
  if (fitted == event->text()) {
    QPlainTextEdit::keyPressEvent(event);
  } else {
    QKeyEvent fittedEvent(event->type(), event->key(), event->modifiers(), fitted,
                          event->isAutoRepeat(), event->count());
    QPlainTextEdit::keyPressEvent(&fittedEvent);
    event->setAccepted(fittedEvent.isAccepted());
  }
}

bool MemoBox::StepOverContinuation(const QKeyEvent& event) {
  const bool selecting = event.matches(QKeySequence::SelectNextChar) ||
                         event.matches(QKeySequence::SelectPreviousChar);
  QTextCursor cursor = textCursor();
  const bool moving = !cursor.hasSelection() && (event.matches(QKeySequence::MoveToNextChar) ||
                                                 event.matches(QKeySequence::MoveToPreviousChar));
  if (!selecting && !moving)
    return false;
  const bool forward =
      event.matches(QKeySequence::SelectNextChar) || event.matches(QKeySequence::MoveToNextChar);
  // A byte that is one character away is Qt's own step.
  const int other = PositionOneByteAway(*document(), cursor.position(), forward);
  if (std::abs(other - cursor.position()) <= 1)
    return false;
  cursor.setPosition(other, selecting ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
  ShowMovedCursor(cursor, selecting);
  return true;
}

bool MemoBox::StepByWord(const QKeyEvent& event) {
  const bool selecting = event.matches(QKeySequence::SelectNextWord) ||
                         event.matches(QKeySequence::SelectPreviousWord);
  const bool moving = event.matches(QKeySequence::MoveToNextWord) ||
                      event.matches(QKeySequence::MoveToPreviousWord);
  if (!selecting && !moving)
    return false;
  const bool forward =
      event.matches(QKeySequence::SelectNextWord) || event.matches(QKeySequence::MoveToNextWord);
  QTextCursor cursor = textCursor();
  cursor.setPosition(WordStep(*document(), cursor.position(), forward),
                     selecting ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
  ShowMovedCursor(cursor, selecting);
  return true;
}

void MemoBox::ShowMovedCursor(const QTextCursor& cursor, bool selecting) {
  setTextCursor(cursor);
  ensureCursorVisible();
  // As Qt's own keyboard selection does, where the system has a selection
  // of its own (X11's primary selection, which a middle click pastes).
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (selecting && cursor.hasSelection() && clipboard->supportsSelection())
    clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

void MemoBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton)
    return;
  // Qt's word ends at the end of a piece; the word goes on in the next.
  const WordSpan word =
      WordAround(*document(), cursorForPosition(event->position().toPoint()).position());
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection() && word.start == word.end)
    return;
  cursor.setPosition(word.start);
  cursor.setPosition(word.end, QTextCursor::KeepAnchor);
  ShowMovedCursor(cursor, true);
}

bool MemoBox::RemoveByKey(const QKeyEvent& event) {
  const bool backspace = event.key() == Qt::Key_Backspace &&
                         (event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == 0;
  const bool del = event.matches(QKeySequence::Delete);
  const bool cut = event.matches(QKeySequence::Cut);
  const bool wordBack = event.matches(QKeySequence::DeleteStartOfWord);
  const bool wordOn = event.matches(QKeySequence::DeleteEndOfWord);
  QTextCursor cursor = textCursor();
  if (isReadOnly() || !(backspace || del || wordBack || wordOn || (cut && cursor.hasSelection())))
    return false;
  int from = cursor.selectionStart();
  int to = cursor.selectionEnd();
  if (!cursor.hasSelection() && (wordBack || wordOn)) {
    // What Qt removes from a line held as one block: a continuation is no
    // word's end. Always done here, so that the undo step is the same
    // wherever the word ends.
    const int other = WordStep(*document(), from, wordOn);
    from = std::min(from, other);
    to = std::max(to, other);
  } else if (!cursor.hasSelection()) {
    // One byte, which across a continuation is more than one character.
    const int other = PositionOneByteAway(*document(), from, del);
    from = std::min(from, other);
    to = std::max(to, other);
    if (to - from <= 1 && !RemovalNeedsTidying(*document(), from, to))
      return false;  // Qt's own, which joins a run of such keys into one undo step
  }
  if (cut)
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
  cursor.beginEditBlock();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  TidyAt(*document(), cursor.position());
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
  return true;
}

void MemoBox::InsertLineBreak() {
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  WriteBytes(cursor, "\r\n", LineBlocks::kEachOwn);
  TidyAt(*document(), cursor.position());
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

void MemoBox::inputMethodEvent(QInputMethodEvent* event) {
  const QString fitted = FittedToCp1250(event->commitString());
  if (fitted == event->commitString()) {
    QPlainTextEdit::inputMethodEvent(event);
  } else {
    QInputMethodEvent fittedEvent(event->preeditString(), event->attributes());
    fittedEvent.setCommitString(fitted, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&fittedEvent);
    event->setAccepted(fittedEvent.isAccepted());
  }
}

void MemoBox::dragEnterEvent(QDragEnterEvent* event) {
  if (!isReadOnly() && event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragEnterEvent(event);
}

void MemoBox::dragMoveEvent(QDragMoveEvent* event) {
  // A file goes in whole, wherever it is dropped: no caret follows it.
  if (!isReadOnly() && event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragMoveEvent(event);
}

void MemoBox::dropEvent(QDropEvent* event) {
  // A file manager offers a file as its URL in text too: never insert that.
  if (!isReadOnly() && event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    emit FilesDropped(event->mimeData()->urls());
    return;
  }
  QPlainTextEdit::dropEvent(event);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText())
    return;
  QTextCursor cursor = textCursor();
  InsertBytes(cursor, EncodeCp1250(source->text()));
  setTextCursor(cursor);
  ensureCursorVisible();
}

QMimeData* MemoBox::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  data->setText(DecodeCp1250(SelectionBytes(textCursor())));
  return data;
}

void MemoBox::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  PaintContinuationMarks();
}

qreal MemoBox::MarkWidth() const {
  return QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
}

void MemoBox::UpdateMarkColumn() {
  const bool wanted = MayContinueLines(*document());
  const int width = wanted ? static_cast<int>(std::ceil(MarkWidth())) + 1 : 0;
  if (viewportMargins().right() != width)
    setViewportMargins(0, 0, width, 0);
  PlaceMarkColumn();
  markColumn_->setVisible(wanted);
}

void MemoBox::PlaceMarkColumn() {
  const QRect beside(viewport()->geometry().topRight() + QPoint(1, 0),
                     QSize(viewportMargins().right(), viewport()->height()));
  if (markColumn_->geometry() != beside)
    markColumn_->setGeometry(beside);
}

void MemoBox::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  PlaceMarkColumn();
}

void MemoBox::PaintContinuationMarks() {
  // At the end of each continued row; a row whose end is out of sight, or
  // too near the edge for the mark, has it in the column beside the text.
  // The scroll bars come and go with the text, and the text area with them.
  PlaceMarkColumn();
  markColumn_->update();
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal markWidth = MarkWidth();
  ForEachContinuedRowInSight([&](const QRectF& line) {
    if (line.right() + 1 + markWidth > viewport()->width())
      return;  // in the column beside
    const QRectF cell(std::max(line.right() + 1, 0.0), line.top(), markWidth, line.height());
    painter.fillRect(cell, palette().base());
    DrawContinuationMark(painter, cell);
  });
}

void MemoBox::PaintMarkColumn(QPainter& painter) {
  painter.fillRect(markColumn_->rect(), palette().base());
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal markWidth = MarkWidth();
  ForEachContinuedRowInSight([&](const QRectF& line) {
    if (line.right() + 1 + markWidth > viewport()->width())
      DrawContinuationMark(painter, QRectF(0, line.top(), markWidth, line.height()));
  });
}

void MemoBox::ForEachContinuedRowInSight(const std::function<void(const QRectF&)>& visit) const {
  const QPointF offset = contentOffset();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF shape = blockBoundingGeometry(block).translated(offset);
    if (shape.top() > viewport()->height())
      break;
    const QTextLayout* layout = block.layout();
    if (!ContinuesLine(block.next()) || layout == nullptr || layout->lineCount() == 0)
      continue;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    visit(last.naturalTextRect().translated(shape.topLeft() + layout->position()));
  }
}

void MemoBox::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    SetTabStops();
}

void MemoBox::SetTabStops() {
  setTabStopDistance(kTabColumns * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
}

}  // namespace makro
