// What a screen reader gets from a MemoBox: its name and role as Qt gives
// them, and its text as the user reads it, in which the separator between
// the pieces of a long line (box_text.h) is no character at all: offsets
// count the characters of the text, each line break one.
#pragma once

// Qt
#include <QAccessibleWidget>

namespace makro {

class MemoBox;

// Makes Qt's accessibility ask for this interface for every MemoBox. Call
// once the application exists; calling it again does nothing.
void InstallMemoBoxAccessibility();

class MemoBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit MemoBoxAccessible(MemoBox* box);

  void* interface_cast(QAccessible::InterfaceType type) override;
  [[nodiscard]] QAccessible::State state() const override;

  // QAccessibleTextInterface, in offsets of the text as read.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  [[nodiscard]] int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  [[nodiscard]] int cursorPosition() const override;
  void setCursorPosition(int position) override;
  [[nodiscard]] QString text(QAccessible::Text t) const override;
  [[nodiscard]] QString text(int startOffset, int endOffset) const override;
  [[nodiscard]] int characterCount() const override;
  [[nodiscard]] QRect characterRect(int offset) const override;
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override;

 private:
  [[nodiscard]] MemoBox& Box() const;
  // The offset in the text as read of a document position, and back.
  [[nodiscard]] int OffsetOf(int position) const;
  [[nodiscard]] int PositionOf(int offset) const;
};

}  // namespace makro
