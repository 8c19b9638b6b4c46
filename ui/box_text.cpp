#include "ui/box_text.h"

// common
#include "common/cp1250.h"

// Qt
#include <QAbstractUndoItem>
#include <QTextCharFormat>
#include <QTextFragment>

// std
#include <algorithm>
#include <optional>
#include <vector>

namespace makro {
namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

// Set on the format of a line separator that stands for a lone CR, or a lone
// LF; a line separator with neither stands for CR LF.
constexpr int kLoneCrProperty = QTextFormat::UserProperty;
constexpr int kLoneLfProperty = QTextFormat::UserProperty + 2;
// Set on the format of a block separator that stands for no byte: the block
// after it continues the line.
constexpr int kContinuationProperty = QTextFormat::UserProperty + 1;

// How often a long fill reports its progress, in characters.
constexpr qsizetype kProgressStep = qsizetype{1} << 20;

// What the separators of each of a document's formats stand for, by the
// format's index: reading them so is much cheaper than building the format
// for every block and fragment of a long text.
class SeparatorFormats {
 public:
  explicit SeparatorFormats(const QTextDocument& document) {
    const QList<QTextFormat> formats = document.allFormats();
    kinds_.reserve(static_cast<std::size_t>(formats.size()));
    for (const QTextFormat& format : formats) {
      kinds_.push_back(format.boolProperty(kContinuationProperty) ? kContinues
                       : format.boolProperty(kLoneCrProperty)     ? kLoneCr
                       : format.boolProperty(kLoneLfProperty)     ? kLoneLf
                                                                  : kCrLf);
      anyContinuation_ = anyContinuation_ || kinds_.back() == kContinues;
    }
  }
  [[nodiscard]] bool AnyContinuation() const { return anyContinuation_; }
  // For a block that is not the document's first: whether the separator
  // before it stands for no byte.
  [[nodiscard]] bool Continues(const QTextBlock& block) const {
    return anyContinuation_ && KindOf(block.charFormatIndex()) == kContinues;
  }
  // What the line separators of a fragment of `formatIndex` stand for.
  [[nodiscard]] std::string_view LineEnd(int formatIndex) const {
    switch (KindOf(formatIndex)) {
      case kLoneCr:
        return "\r";
      case kLoneLf:
        return "\n";
      default:
        return "\r\n";
    }
  }

 private:
  enum Kind : unsigned char { kCrLf, kLoneCr, kLoneLf, kContinues };
  [[nodiscard]] Kind KindOf(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < kinds_.size()
               ? kinds_[static_cast<std::size_t>(index)]
               : kCrLf;
  }
  std::vector<Kind> kinds_;
  bool anyContinuation_ = false;
};

bool HasLineSeparatorFormat(const QTextDocument& document, int position, int property) {
  if (position < 0 || position >= document.characterCount() ||
      document.characterAt(position) != QChar(kLineSeparator))
    return false;
  const QTextBlock block = document.findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (fragment.contains(position))
      return fragment.charFormat().boolProperty(property);
  }
  return false;
}

// Appends the bytes of `chars`, all of one fragment whose line separators
// stand for `lineEnd`.
void AppendBytes(std::string& bytes, QStringView chars, std::string_view lineEnd) {
  // One conversion for the whole run (a separator becomes an unmappable
  // "?"), then the lines copied between the separators.
  const std::string encoded = EncodeCp1250(chars);
  const char16_t* const data = chars.utf16();
  const qsizetype size = chars.size();
  std::size_t lineStart = 0;
  std::size_t at = 0;  // in `encoded`, where data[i] went
  for (qsizetype i = 0; i < size; ++i, ++at) {
    const char16_t c = data[i];
    if (c == kLineSeparator) {
      bytes.append(encoded, lineStart, at - lineStart).append(lineEnd);
      lineStart = at + 1;
    } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(data[i + 1])) {
      ++i;  // the pair became one "?"
    }
  }
  bytes.append(encoded, lineStart);
}

// The bytes of document positions `from` to `to`, read block by block and
// fragment by fragment, each with the format that says what its separators
// stand for.
std::string BytesBetween(const QTextDocument& document, int from, int to) {
  const SeparatorFormats formats(document);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(to - from) + 2);
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
       block = block.next()) {
    if (block.position() > from && !formats.Continues(block))
      bytes.append("\r\n");  // the separator before the block
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = std::max(fragment.position(), from);
      const int end = std::min(fragment.position() + fragment.length(), to);
      if (start >= end)
        continue;
      const QString text = fragment.text();
      AppendBytes(bytes, QStringView(text).sliced(start - fragment.position(), end - start),
                  formats.LineEnd(fragment.charFormatIndex()));
    }
  }
  return bytes;
}

QTextCharFormat ContinuationFormat(const QTextCharFormat& plain) {
  QTextCharFormat continuation = plain;
  continuation.setProperty(kContinuationProperty, true);
  return continuation;
}

// An undo step's last item that changes nothing.
class StepEnd : public QAbstractUndoItem {
 public:
  void undo() override {}
  void redo() override {}
};

bool AtBlockEnd(const QTextBlock& block, int position) {
  return position == block.position() + block.length() - 1;
}

// From `position`, back over the separators of continued lines right before
// it: where the byte before `position` ends.
int BackOverContinuations(const QTextDocument& document, int position) {
  for (QTextBlock block = document.findBlock(position);
       position == block.position() && ContinuesLine(block); block = block.previous())
    position = block.position() - 1;
  return position;
}

// From `position`, forward over the separators of continued lines right
// after it: where the byte after `position` starts.
int ForwardOverContinuations(const QTextDocument& document, int position) {
  for (QTextBlock block = document.findBlock(position);
       AtBlockEnd(block, position) && ContinuesLine(block.next()); block = block.next())
    position = block.next().position();
  return position;
}

// What TidyAt changes: the characters `from` to `to` go, replaced by a line
// break when `lineBreak`.
struct Mend {
  int from = 0;
  int to = 0;
  bool lineBreak = false;
};

// The position of a lone CR that ends right before `from` (maybe with
// continuations between) when a lone LF starts right after `to` (likewise),
// so that removing what lies between makes the two a CR LF; -1 otherwise.
int LoneCrMeetingLoneLf(const QTextDocument& document, int from, int to) {
  const int cr = BackOverContinuations(document, from) - 1;
  const int lf = ForwardOverContinuations(document, to);
  return HasLineSeparatorFormat(document, cr, kLoneCrProperty) &&
                 HasLineSeparatorFormat(document, lf, kLoneLfProperty)
             ? cr
             : -1;
}

std::optional<Mend> FindMend(const QTextDocument& document, int position) {
  if (const int cr = LoneCrMeetingLoneLf(document, position, position); cr >= 0)
    return Mend{cr, ForwardOverContinuations(document, position) + 1, true};

  const QTextBlock at = document.findBlock(position);
  for (const QTextBlock& block : {at.previous(), at, at.next()}) {
    if (!block.isValid() || block.length() != 1)
      continue;
    if (ContinuesLine(block))
      return Mend{block.position() - 1, block.position(), false};
    if (ContinuesLine(block.next()))
      return Mend{block.position(), block.position() + 1, false};
  }
  return std::nullopt;
}

}  // namespace

bool ContinuesLine(const QTextBlock& block) {
  return block.isValid() && block.previous().isValid() &&
         block.charFormat().boolProperty(kContinuationProperty);
}

bool MayContinueLines(const QTextDocument& document) {
  return SeparatorFormats(document).AnyContinuation();
}

std::size_t DocumentByteCount(const QTextDocument& document) {
  // Every character stands for one byte, but for separators: a block's for
  // two or none, a line separator for CR LF, CR or LF.
  const SeparatorFormats formats(document);
  std::size_t count = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.previous().isValid() && !formats.Continues(block))
      count += 2;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QString text = fragment.text();
      const auto separators = static_cast<std::size_t>(text.count(QChar(kLineSeparator)));
      count += static_cast<std::size_t>(text.size()) +
               separators * (formats.LineEnd(fragment.charFormatIndex()).size() - 1);
    }
  }
  return count;
}

std::string DocumentBytes(const QTextDocument& document) {
  return BytesBetween(document, 0, document.characterCount() - 1);
}

std::string SelectionBytes(const QTextCursor& cursor) {
  if (!cursor.hasSelection())
    return {};
  const QTextDocument& document = *cursor.document();
  const int to = std::min(cursor.selectionEnd(), document.characterCount() - 1);
  return BytesBetween(document, cursor.selectionStart(), to);
}

bool InsertShapedText(QTextCursor& cursor, std::string_view shaped, const FillProgress& progress) {
  const QTextCharFormat plain = PlainFormat(cursor);
  const QTextCharFormat continuation = ContinuationFormat(plain);
  const QTextBlockFormat blockFormat = cursor.blockFormat();
  // Short lines share a block, a line separator standing for each CR LF
  // between them: most of what Qt spends goes on each block. A line longer
  // than a piece is cut into pieces.
  QString pending;  // not inserted yet
  pending.reserve(kProgressStep + kPieceLength);
  std::size_t done = 0;  // bytes taken into `pending`
  std::size_t reported = 0;
  bool going = true;
  const auto flush = [&] {
    cursor.insertText(pending, plain);
    pending.clear();
    if (progress && done - reported >= static_cast<std::size_t>(kProgressStep)) {
      going = progress(done, shaped.size());
      reported = done;
    }
    return going;
  };
  struct Line {
    std::size_t start, end, next;  // next: after its CR LF, npos without one
  };
  const auto lineAt = [shaped](std::size_t start) {
    const std::size_t lf = shaped.find('\n', start);
    if (lf == std::string_view::npos)
      return Line{start, shaped.size(), std::string_view::npos};
    return Line{start, lf > start && shaped[lf - 1] == '\r' ? lf - 1 : lf, lf + 1};
  };

  int column = 0;  // characters in the current block
  for (Line line = lineAt(0); line.start < shaped.size();) {
    for (std::size_t at = line.start; at < line.end;) {
      if (column == kPieceLength) {
        if (!flush())
          return false;
        cursor.insertBlock(blockFormat, continuation);
        column = 0;
      }
      const std::size_t length =
          std::min(line.end - at, static_cast<std::size_t>(kPieceLength - column));
      pending.append(DecodeCp1250(shaped.substr(at, length)));
      column += static_cast<int>(length);
      at += length;
      done = at;
    }
    if (line.next == std::string_view::npos)
      break;
    done = line.next;
    const Line following = lineAt(line.next);
    // The text's last line end is a block's, as where the user types on.
    const std::size_t room = static_cast<std::size_t>(kPieceLength - column);
    if (following.start < shaped.size() &&
        std::min(following.end - following.start, std::size_t{kPieceLength}) < room) {
      pending.append(QChar(kLineSeparator));
      ++column;
    } else {
      pending.append(QChar(kParagraphSeparator));
      column = 0;
    }
    if (pending.size() >= kProgressStep && !flush())
      return false;
    line = following;
  }
  return flush();
}

void InsertBytes(QTextCursor& cursor, std::string_view bytes) {
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  const int start = cursor.position();
  const QTextCharFormat plain = PlainFormat(cursor);
  const QTextCharFormat continuation = ContinuationFormat(plain);
  QTextCharFormat loneCr = plain;
  loneCr.setProperty(kLoneCrProperty, true);
  QTextCharFormat loneLf = plain;
  loneLf.setProperty(kLoneLfProperty, true);
  const QTextBlockFormat blockFormat = cursor.blockFormat();
  const QString lineSeparator(QChar{kLineSeparator});

  int column = 0;  // the characters inserted into the current block
  const auto makeRoom = [&] {
    if (column == kPieceLength) {
      cursor.insertBlock(blockFormat, continuation);
      column = 0;
    }
  };
  const auto insertRun = [&](std::string_view run) {
    while (!run.empty()) {
      makeRoom();
      const std::size_t length =
          std::min(run.size(), static_cast<std::size_t>(kPieceLength - column));
      cursor.insertText(DecodeCp1250(run.substr(0, length)), plain);
      column += static_cast<int>(length);
      run.remove_prefix(length);
    }
  };
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    if (b != '\r' && b != '\n')
      continue;
    insertRun(bytes.substr(lineStart, i - lineStart));
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      cursor.insertBlock(blockFormat, plain);
      column = 0;
      ++i;
    } else {
      makeRoom();
      cursor.insertText(lineSeparator, b == '\r' ? loneCr : loneLf);
      ++column;
    }
    lineStart = i + 1;
  }
  insertRun(bytes.substr(lineStart));
  // The end first: mending the start moves it.
  QTextDocument& document = *cursor.document();
  TidyAt(document, cursor.position());
  TidyAt(document, start);
  // Qt joins text typed right after an edit block into the block's last
  // insertion, so one undo would take back the typing and the paste alike;
  // an insertion is never the block's last.
  document.appendUndoItem(new StepEnd);
  cursor.endEditBlock();
}

void TidyAt(QTextDocument& document, int position) {
  // Each mend leaves at most one more next to it.
  for (int round = 0; round < 4; ++round) {
    const std::optional<Mend> mend = FindMend(document, position);
    if (!mend)
      return;
    QTextCursor cursor(&document);
    cursor.setPosition(mend->from);
    cursor.setPosition(mend->to, QTextCursor::KeepAnchor);
    const QTextCharFormat plain = PlainFormat(cursor);
    cursor.removeSelectedText();
    if (mend->lineBreak)
      cursor.insertBlock(cursor.blockFormat(), plain);
    position = cursor.position();
  }
}

bool RemovalNeedsTidying(const QTextDocument& document, int from, int to) {
  if (LoneCrMeetingLoneLf(document, from, to) >= 0)
    return true;
  const QTextBlock block = document.findBlock(from);
  if (!block.contains(to))
    return true;  // it joins blocks: let TidyAt look
  return to - from == block.length() - 1 && (ContinuesLine(block) || ContinuesLine(block.next()));
}

int PositionOneByteAway(const QTextDocument& document, int position, bool forward) {
  const int last = document.characterCount() - 1;
  if (forward) {
    const int from = ForwardOverContinuations(document, position);
    return from < last ? from + 1 : position;
  }
  const int from = BackOverContinuations(document, position);
  return from > 0 ? from - 1 : position;
}

QTextCharFormat PlainFormat(const QTextCursor& cursor) {
  QTextCharFormat plain = cursor.charFormat();
  plain.clearProperty(kLoneCrProperty);
  plain.clearProperty(kLoneLfProperty);
  plain.clearProperty(kContinuationProperty);
  return plain;
}

QString FittedToCp1250(const QString& text) {
  return FitsCp1250(text) ? text : DecodeCp1250(EncodeCp1250(text));
}

}  // namespace makro
