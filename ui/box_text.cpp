#include "box_text.h"

// common
#include "cp1250.h"

// Qt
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

// Set on the format of a line separator that stands for a lone CR; a line
// separator without it stands for a lone LF.
constexpr int kLoneCrProperty = QTextFormat::UserProperty;
// Set on the format of a block separator that stands for no byte: the block
// after it continues the line.
constexpr int kContinuationProperty = QTextFormat::UserProperty + 1;

// How often a long fill reports its progress, in bytes.
constexpr std::size_t kProgressStep = std::size_t{1} << 20;

// Tells continuing blocks by the index of their separator's format, which
// is much cheaper than building the format for every block of a long text.
class ContinuationFormats {
 public:
  explicit ContinuationFormats(const QTextDocument& document) {
    const QList<QTextFormat> formats = document.allFormats();
    continuing_.reserve(static_cast<std::size_t>(formats.size()));
    for (const QTextFormat& format : formats)
      continuing_.push_back(format.boolProperty(kContinuationProperty));
  }
  // For a block that is not the document's first.
  [[nodiscard]] bool Continues(const QTextBlock& block) const {
    const int index = block.charFormatIndex();
    return index >= 0 && static_cast<std::size_t>(index) < continuing_.size() &&
           continuing_[static_cast<std::size_t>(index)];
  }

 private:
  std::vector<bool> continuing_;
};

bool IsLoneCr(const QTextDocument& document, int position) {
  const QTextBlock block = document.findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (fragment.contains(position))
      return fragment.charFormat().boolProperty(kLoneCrProperty);
  }
  return false;
}

// The bytes of document positions `from` to `to`, whose raw text is `raw`.
std::string BytesBetween(const QTextDocument& document, const QString& raw, int from, int to) {
  const QStringView view = QStringView(raw).sliced(from, to - from);
  // One conversion for the whole range (a separator becomes an unmappable
  // "?"), then the lines copied between the separators: converting line by
  // line costs a string for every line.
  const std::string encoded = EncodeCp1250(view);
  const ContinuationFormats continuations(document);
  std::string bytes;
  bytes.reserve(encoded.size() + static_cast<std::size_t>(document.blockCount()));
  QTextBlock block = document.findBlock(from);  // the one the next separator ends
  const char16_t* const chars = view.utf16();
  const qsizetype size = view.size();
  std::size_t lineStart = 0;
  std::size_t at = 0;  // in `encoded`, where chars[i] went
  for (qsizetype i = 0; i < size; ++i, ++at) {
    const char16_t c = chars[i];
    if (c == kParagraphSeparator || c == kLineSeparator) {
      bytes.append(encoded, lineStart, at - lineStart);
      if (c == kParagraphSeparator) {
        block = block.next();
        if (!continuations.Continues(block))
          bytes.append("\r\n");
      } else {
        bytes.push_back(IsLoneCr(document, from + static_cast<int>(i)) ? '\r' : '\n');
      }
      lineStart = at + 1;
    } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1])) {
      ++i;  // the pair became one "?"
    }
  }
  bytes.append(encoded, lineStart);
  return bytes;
}

QTextCharFormat ContinuationFormat(const QTextCharFormat& plain) {
  QTextCharFormat continuation = plain;
  continuation.setProperty(kContinuationProperty, true);
  return continuation;
}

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

bool IsLineSeparator(const QTextDocument& document, int position) {
  return position >= 0 && position < document.characterCount() &&
         document.characterAt(position) == QChar(kLineSeparator);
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
  return IsLineSeparator(document, cr) && IsLineSeparator(document, lf) && IsLoneCr(document, cr) &&
                 !IsLoneCr(document, lf)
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

std::size_t DocumentByteCount(const QTextDocument& document) {
  // The raw text holds a separator between blocks but none after the last;
  // each of them stands for two bytes, or none where a line continues, every
  // other character for one.
  const auto characters = static_cast<std::size_t>(document.characterCount() - 1);
  std::size_t lineBreaks = 0;
  const ContinuationFormats continuations(document);
  for (QTextBlock block = document.begin().next(); block.isValid(); block = block.next())
    lineBreaks += continuations.Continues(block) ? 0 : 1;
  return characters - static_cast<std::size_t>(document.blockCount() - 1) + 2 * lineBreaks;
}

std::string DocumentBytes(const QTextDocument& document) {
  const QString raw = document.toRawText();
  return BytesBetween(document, raw, 0, static_cast<int>(raw.size()));
}

std::string SelectionBytes(const QTextCursor& cursor) {
  if (!cursor.hasSelection())
    return {};
  const QTextDocument& document = *cursor.document();
  const QString raw = document.toRawText();
  const int to = std::min(cursor.selectionEnd(), static_cast<int>(raw.size()));
  return BytesBetween(document, raw, cursor.selectionStart(), to);
}

void InsertShapedText(QTextCursor& cursor, std::string_view shaped, const FillProgress& progress) {
  const QTextCharFormat plain = PlainFormat(cursor);
  const QTextCharFormat continuation = ContinuationFormat(plain);
  const QTextBlockFormat blockFormat = cursor.blockFormat();
  // Lines of a bounded length go in runs of many, Qt making the blocks;
  // a long line is cut into pieces.
  std::size_t runStart = 0;  // what comes before is in
  std::size_t reported = 0;
  const auto insertUpTo = [&](std::size_t to) {
    if (to > runStart)
      cursor.insertText(DecodeCp1250(shaped.substr(runStart, to - runStart)), plain);
    runStart = to;
    if (progress && to - reported >= kProgressStep) {
      progress(to, shaped.size());
      reported = to;
    }
  };
  std::size_t lineStart = 0;
  while (lineStart < shaped.size()) {
    const std::size_t lf = shaped.find('\n', lineStart);
    const std::size_t next = lf == std::string_view::npos ? shaped.size() : lf + 1;
    const std::size_t lineEnd =
        lf == std::string_view::npos ? shaped.size() : (lf > lineStart ? lf - 1 : lf);
    for (std::size_t piece = lineStart + kPieceLength; piece < lineEnd; piece += kPieceLength) {
      insertUpTo(piece);
      cursor.insertBlock(blockFormat, continuation);
    }
    // Never between the CR and the LF of a pair: Qt would make two blocks.
    if (next - runStart >= kProgressStep)
      insertUpTo(next);
    lineStart = next;
  }
  insertUpTo(shaped.size());
}

void InsertBytes(QTextCursor& cursor, std::string_view bytes) {
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  const int start = cursor.position();
  const QTextCharFormat plain = PlainFormat(cursor);
  const QTextCharFormat continuation = ContinuationFormat(plain);
  QTextCharFormat loneCr = plain;
  loneCr.setProperty(kLoneCrProperty, true);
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
      cursor.insertText(lineSeparator, b == '\r' ? loneCr : plain);
      ++column;
    }
    lineStart = i + 1;
  }
  insertRun(bytes.substr(lineStart));
  // The end first: mending the start moves it.
  QTextDocument& document = *cursor.document();
  TidyAt(document, cursor.position());
  TidyAt(document, start);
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
  plain.clearProperty(kContinuationProperty);
  return plain;
}

QString FittedToCp1250(const QString& text) {
  return FitsCp1250(text) ? text : DecodeCp1250(EncodeCp1250(text));
}

}  // namespace makro
