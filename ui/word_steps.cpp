#include "ui/word_steps.h"

// ui
#include "ui/box_text.h"

// Qt
#include <QTextBlock>

namespace makro {
namespace {

// Qt's word separators: each run of them is a word of its own.
bool IsWordSeparator(QChar c) {
  switch (c.unicode()) {
    case '.':
    case ',':
    case '?':
    case '!':
    case '@':
    case '#':
    case '$':
    case ':':
    case ';':
    case '-':
    case '<':
    case '>':
    case '[':
    case ']':
    case '(':
    case ')':
    case '{':
    case '}':
    case '=':
    case '/':
    case '+':
    case '%':
    case '&':
    case '^':
    case '*':
    case '\'':
    case '"':
    case '`':
    case '~':
    case '|':
    case '\\':
      return true;
    default:
      return false;
  }
}

bool IsSpace(QChar c) {
  return c.isSpace();
}

bool IsWordCharacter(QChar c) {
  return !IsSpace(c) && !IsWordSeparator(c);
}

// A place in one line of the document, the blocks that continue it read as
// one: it moves by characters and steps over the separators of continued
// lines as if they were not there.
class LinePlace {
 public:
  LinePlace(const QTextDocument& document, int position)
      : block_(document.findBlock(position)),
        text_(block_.text()),
        offset_(position - block_.position()) {}

  [[nodiscard]] bool AtLineEnd() {
    Forward();
    return offset_ == text_.size();
  }
  [[nodiscard]] bool AtLineStart() {
    Back();
    return offset_ == 0;
  }
  // Call only when not AtLineEnd().
  [[nodiscard]] QChar After() {
    Forward();
    return text_.at(offset_);
  }
  // Call only when not AtLineStart().
  [[nodiscard]] QChar Before() {
    Back();
    return text_.at(offset_ - 1);
  }
  void StepForward() {
    Forward();
    ++offset_;
  }
  void StepBack() {
    Back();
    --offset_;
  }
  // Forward while `keep` holds for the character after the place.
  template <typename Keep>
  void SkipForward(Keep keep) {
    while (!AtLineEnd() && keep(After()))
      StepForward();
  }
  template <typename Keep>
  void SkipBack(Keep keep) {
    while (!AtLineStart() && keep(Before()))
      StepBack();
  }
  // The document position, after any continuations it stands before.
  [[nodiscard]] int Position() {
    Forward();
    return block_.position() + static_cast<int>(offset_);
  }

 private:
  // Past the end of a piece into the piece that continues it.
  void Forward() {
    while (offset_ == text_.size() && ContinuesLine(block_.next()))
      Enter(block_.next(), false);
  }
  // Before the start of a continuing piece into the piece it continues.
  void Back() {
    while (offset_ == 0 && ContinuesLine(block_))
      Enter(block_.previous(), true);
  }
  void Enter(const QTextBlock& block, bool atEnd) {
    block_ = block;
    text_ = block_.text();
    offset_ = atEnd ? text_.size() : 0;
  }

  QTextBlock block_;
  QString text_;
  qsizetype offset_;
};

// From inside a line: Qt's step forward within a block.
int NextWord(LinePlace& place) {
  if (IsWordSeparator(place.After()))
    place.SkipForward(IsWordSeparator);
  else
    place.SkipForward(IsWordCharacter);
  place.SkipForward(IsSpace);
  return place.Position();
}

// From inside a line: Qt's step back within a block.
int PreviousWord(LinePlace& place) {
  place.SkipBack(IsSpace);
  if (!place.AtLineStart() && IsWordSeparator(place.Before()))
    place.SkipBack(IsWordSeparator);
  else
    place.SkipBack(IsWordCharacter);
  return place.Position();
}

}  // namespace

int WordStep(const QTextDocument& document, int position, bool forward) {
  const int last = document.characterCount() - 1;
  LinePlace place(document, position);
  if (forward) {
    if (!place.AtLineEnd())
      return NextWord(place);
    // Over the line break, unless there is none.
    const int end = place.Position();
    return end < last ? end + 1 : position;
  }
  if (!place.AtLineStart())
    return PreviousWord(place);
  const int start = place.Position();
  return start > 0 ? start - 1 : position;
}

WordSpan WordAround(const QTextDocument& document, int position) {
  LinePlace start(document, position);
  // The start of the word: Qt steps one character on and then back a word,
  // so a caret right before a word selects that word; at the very start of
  // a line it stays, and so it does at a line's end after a space or a
  // separator.
  int from = start.Position();
  if (start.AtLineEnd()) {
    if (!start.AtLineStart() && IsWordCharacter(start.Before()))
      from = PreviousWord(start);
  } else if (!start.AtLineStart()) {
    start.StepForward();
    from = PreviousWord(start);
  }
  // Its end, from there: a run of separators or of word characters.
  LinePlace end(document, from);
  if (!end.AtLineEnd()) {
    if (IsWordSeparator(end.After())) {
      end.StepForward();
      end.SkipForward(IsWordSeparator);
    } else {
      end.SkipForward(IsWordCharacter);
    }
  }
  return {from, end.Position()};
}

}  // namespace makro
