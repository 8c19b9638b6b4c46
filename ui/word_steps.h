// Word-wise positions in a text box's document (box_text.h), where a long
// line is held in pieces: the separator of a continued line is no boundary
// at all, so every word-wise move, selection and deletion reaches the bytes
// it reaches on the same line held as one block.
//
// The rules are Qt's own for a block: a run of punctuation (Qt's word
// separators) or a run of other non-space characters is a word, and a step
// forward skips the spaces after it. A line break ends every run; a step
// from a line's end reaches the next line's start, and back.
//
// Where a position falls on a continuation, the one after the mark is given:
// that is where the word it starts shows.
#pragma once

// Qt
#include <QTextDocument>

namespace makro {

// Where Ctrl+Right (forward) or Ctrl+Left takes the caret from `position`,
// as QTextCursor::NextWord and PreviousWord do in a block; `position` itself
// at either end of the document.
//   "ab cd" from 0 -> 3 (the start of "cd")     from 3 back -> 0
//   "a.,b" from 1 -> 3 (the run ".," and no space after it)
[[nodiscard]] int WordStep(const QTextDocument& document, int position, bool forward);

// The start and end of the word a double-click at `position` selects, as
// QTextCursor::select(WordUnderCursor) gives them in a block.
struct WordSpan {
  int start = 0;
  int end = 0;
};
[[nodiscard]] WordSpan WordAround(const QTextDocument& document, int position);

}  // namespace makro
