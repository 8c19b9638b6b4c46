#include "memo_box.h"

// ui
#include "box_text.h"

// common
#include "cp1250.h"
#include "line_rule.h"

// Qt
#include <QKeyEvent>
#include <QMimeData>

namespace makro {

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {}

std::string MemoBox::Text() const {
  return DocumentBytes(*document());
}

void MemoBox::SetText(std::string_view text) {
  // Texts of different lengths differ: no need to read a long one first.
  if (DocumentByteCount(*document()) == text.size() && Text() == text)
    return;
  LoadText(text);
}

void MemoBox::LoadText(std::string_view bytes) {
  // A shaped text holds no lone CR or LF, and Qt makes each CR LF a block.
  // The document is filled directly: the box's own setPlainText would then
  // give every character of it the cursor's format, one more pass over a
  // long text that has a single format throughout. Either way the undo
  // history goes; the cursor goes to the start, as setPlainText puts it.
  document()->setPlainText(DecodeCp1250(ShapeLines(bytes)));
  setTextCursor(QTextCursor(document()));
}

void MemoBox::keyPressEvent(QKeyEvent* event) {
  // Qt inserts a line separator for Shift+Enter; a typed line break is CR LF.
  if (event->matches(QKeySequence::InsertLineSeparator)) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                    event->isAutoRepeat(), event->count());
    QPlainTextEdit::keyPressEvent(&enter);
    event->setAccepted(enter.isAccepted());
    return;
  }
  // Alt with a letter is an accelerator, never typing: a disabled button's
  // accelerator must do nothing at all. (AltGr, which types "@" or "{" on a
  // Hungarian keyboard, does not come as Alt alone.)
  if (event->modifiers().testFlag(Qt::AltModifier) &&
      !event->modifiers().testFlag(Qt::ControlModifier) && !event->text().isEmpty()) {
    event->ignore();
    return;
  }
  const QString fitted = FittedToCp1250(event->text());
  if (fitted == event->text()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  QKeyEvent fittedEvent(event->type(), event->key(), event->modifiers(), fitted,
                        event->isAutoRepeat(), event->count());
  QPlainTextEdit::keyPressEvent(&fittedEvent);
  event->setAccepted(fittedEvent.isAccepted());
}

void MemoBox::inputMethodEvent(QInputMethodEvent* event) {
  const QString fitted = FittedToCp1250(event->commitString());
  if (fitted == event->commitString()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent fittedEvent(event->preeditString(), event->attributes());
  fittedEvent.setCommitString(fitted, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&fittedEvent);
  event->setAccepted(fittedEvent.isAccepted());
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

}  // namespace makro
