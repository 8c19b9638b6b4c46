/*
 * Lets assistive tools read and drive a MemoBox through Qt's text interface. Requests carry
 * offsets, which PositionOf turns into document positions before a cursor or the byte reader uses
 * them; OffsetOf turns positions back into offsets for the answers. Neither result is cached: both
 * walk the blocks from the document's start, so edits to the box need no bookkeeping here.
 */
#include "ui/memo_box_accessible.h"

// ui
#include "ui/box_text.h"
#include "ui/memo_box.h"

// Qt
#include <QTextBlock>

// std
#include <algorithm>

namespace makro {
namespace {

// Qt calls this with each class name up an object's hierarchy, so an exact match is enough;
// nullptr leaves the object to other factories. Qt's accessibility cache owns the interface
// returned.
QAccessibleInterface* MemoBoxFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(MemoBox::staticMetaObject.className()))
    return nullptr;
  auto* box = qobject_cast<MemoBox*>(object);
  return box != nullptr ? new MemoBoxAccessible(box) : nullptr;
}

}  // namespace

void InstallMemoBoxAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(MemoBoxFactory);
    return true;
  }();
  (void)installed;
}

MemoBoxAccessible::MemoBoxAccessible(MemoBox* box)
    : QAccessibleWidget(box, QAccessible::EditableText) {}

MemoBox& MemoBoxAccessible::Box() const {
  return *static_cast<MemoBox*>(widget());
}

void* MemoBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The text interface is a second base with its own address, so the cast must pick that part
  // before the pointer becomes void.
  if (type == QAccessible::TextInterface)
    return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State MemoBoxAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.multiLine = true;
  state.selectableText = true;
  state.readOnly = Box().isReadOnly();
  state.editable = !Box().isReadOnly();
  return state;
}

// Each continuing block that starts at or before the position adds one separator to leave out.
// With "abcdef" held as "abc" at 0 and "def" at 4, positions 3 and 4 both give offset 3, and
// position 5 gives 4.
int MemoBoxAccessible::OffsetOf(int position) const {
  int skipped = 0;
  for (QTextBlock block = Box().document()->begin();
       block.isValid() && block.position() <= position; block = block.next())
    skipped += ContinuesLine(block) ? 1 : 0;
  return position - skipped;
}

int MemoBoxAccessible::PositionOf(int offset) const {
  // An offset where a piece ends stays before the mark.
  int skipped = 0;
  for (QTextBlock block = Box().document()->begin(); block.isValid(); block = block.next()) {
    if (!ContinuesLine(block))
      continue;
    // The left side is the offset at which the separator before this block stands. With "abc" at 0
    // and "def" at 4 it is 4 - 1 - 0 = 3: offset 3 stops here and stays 3, offset 4 goes on and
    // becomes 5.
    if (block.position() - 1 - skipped >= offset)
      break;
    ++skipped;
  }
  // An offset past the end has counted every separator, so it lands on the document's last
  // position; a negative one lands on 0.
  return std::clamp(offset, 0, characterCount()) + skipped;
}

int MemoBoxAccessible::characterCount() const {
  const QTextDocument& document = *Box().document();
  // Qt also counts a separator after the last block, so an empty document counts 1 and gives 0
  // here.
  return OffsetOf(document.characterCount() - 1);
}

QString MemoBoxAccessible::text(int startOffset, int endOffset) const {
  // The characters as held, every line break, whatever its bytes, one LF.
  class Read : public ByteReader {
   public:
    void Characters(QStringView chars, std::string_view) override { text.append(chars); }
    void BlockBoundary() override { text.append(QLatin1Char('\n')); }
    QString text;
  } read;
  ReadBytes(*Box().document(), PositionOf(startOffset), PositionOf(endOffset), read);
  return read.text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
}

QString MemoBoxAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value)
    return text(0, characterCount());
  return QAccessibleWidget::text(t);
}

void MemoBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  const QTextCursor cursor = Box().textCursor();
  *startOffset = *endOffset = 0;
  if (selectionIndex != 0 || !cursor.hasSelection())
    return;
  *startOffset = OffsetOf(cursor.selectionStart());
  *endOffset = OffsetOf(cursor.selectionEnd());
}

int MemoBoxAccessible::selectionCount() const {
  return Box().textCursor().hasSelection() ? 1 : 0;
}

void MemoBoxAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void MemoBoxAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0)
    return;
  QTextCursor cursor = Box().textCursor();
  cursor.clearSelection();
  // textCursor() returns a copy, so the change reaches the box only here.
  Box().setTextCursor(cursor);
}

void MemoBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0)
    return;
  QTextCursor cursor = Box().textCursor();
  // This moves anchor and cursor together, the next call the cursor alone; an end before the start
  // leaves the cursor before the anchor.
  cursor.setPosition(PositionOf(startOffset));
  cursor.setPosition(PositionOf(endOffset), QTextCursor::KeepAnchor);
  Box().setTextCursor(cursor);
}

int MemoBoxAccessible::cursorPosition() const {
  return OffsetOf(Box().textCursor().position());
}

void MemoBoxAccessible::setCursorPosition(int position) {
  QTextCursor cursor = Box().textCursor();
  cursor.setPosition(PositionOf(position));
  Box().setTextCursor(cursor);
}

QRect MemoBoxAccessible::characterRect(int offset) const {
  QTextCursor cursor(Box().document());
  cursor.setPosition(PositionOf(offset));
  QRect rect = Box().cursorRect(cursor);
  const QChar c = Box().document()->characterAt(cursor.position());
  rect.setWidth(Box().fontMetrics().horizontalAdvance(c));
  rect.moveTo(Box().viewport()->mapToGlobal(rect.topLeft()));
  return rect;
}

int MemoBoxAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint inside = Box().viewport()->mapFromGlobal(point);
  return OffsetOf(Box().cursorForPosition(inside).position());
}

void MemoBoxAccessible::scrollToSubstring(int startIndex, int endIndex) {
  // This replaces the user's selection and leaves the cursor at endIndex, the end that is then
  // brought into sight.
  setSelection(0, startIndex, endIndex);
  Box().ensureCursorVisible();
}

QString MemoBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // One font and colour throughout: no attributes of its own.
  *startOffset = 0;
  *endOffset = std::max(characterCount(), offset);
  return {};
}

}  // namespace makro
