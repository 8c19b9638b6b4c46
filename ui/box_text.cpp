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

constexpr char16_t kParagraphSeparator = 0x2029;

// What a separator stands for: the value of kStandsProperty on its
// character format, kCrLf where it has none.
enum Stands : int { kCrLf, kLoneCr, kLoneLf, kNothing };
constexpr int kStandsProperty = QTextFormat::UserProperty;

// The one reading of a separator's mark.
Stands StandsFor(const QTextFormat& format) {
  const int stands = format.intProperty(kStandsProperty);
  return stands >= kCrLf && stands <= kNothing ? static_cast<Stands>(stands) : kCrLf;
}

// `plain` with the mark `stands`.
QTextCharFormat Marked(const QTextCharFormat& plain, Stands stands) {
  QTextCharFormat marked = plain;
  if (stands != kCrLf)
    marked.setProperty(kStandsProperty, static_cast<int>(stands));
  return marked;
}

std::string_view LineEnd(Stands stands) {
  switch (stands) {
    case kLoneCr:
      return "\r";
    case kLoneLf:
      return "\n";
    default:
      return "\r\n";
  }
}

// How often a long fill reports its progress, in characters.
constexpr qsizetype kProgressStep = qsizetype{1} << 20;

// The marks of each of a document's formats, by the format's index: reading
// them so is much cheaper than building the format for every block and
// fragment of a long text.
class SeparatorFormats {
 public:
  explicit SeparatorFormats(const QTextDocument& document) {
    const QList<QTextFormat> formats = document.allFormats();
    marks_.reserve(static_cast<std::size_t>(formats.size()));
    for (const QTextFormat& format : formats) {
      marks_.push_back(StandsFor(format));
      anyContinuation_ = anyContinuation_ || marks_.back() == kNothing;
    }
  }
  [[nodiscard]] bool AnyContinuation() const { return anyContinuation_; }
  // For a block that is not the document's first: whether the boundary
  // before it stands for no byte.
  [[nodiscard]] bool Continues(const QTextBlock& block) const {
    return anyContinuation_ && Of(block.charFormatIndex()) == kNothing;
  }
  // What the line separators of a fragment of `formatIndex` stand for.
  [[nodiscard]] std::string_view LineEndOf(int formatIndex) const {
    return LineEnd(Of(formatIndex));
  }

 private:
  [[nodiscard]] Stands Of(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < marks_.size()
               ? marks_[static_cast<std::size_t>(index)]
               : kCrLf;
  }
  std::vector<Stands> marks_;
  bool anyContinuation_ = false;
};

// What the character at `position` stands for when it is a line separator;
// nothing otherwise.
std::optional<Stands> LineSeparatorAt(const QTextDocument& document, int position) {
  if (position < 0 || position >= document.characterCount() ||
      document.characterAt(position) != QChar(kLineSeparator))
    return std::nullopt;
  const QTextBlock block = document.findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (fragment.contains(position))
      return StandsFor(fragment.charFormat());
  }
  return std::nullopt;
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

class BytesOut : public ByteReader {
 public:
  explicit BytesOut(std::size_t expected) { bytes_.reserve(expected); }
  void Characters(QStringView chars, std::string_view lineEnd) override {
    AppendBytes(bytes_, chars, lineEnd);
  }
  void BlockBoundary() override { bytes_.append("\r\n"); }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

std::string BytesBetween(const QTextDocument& document, int from, int to) {
  BytesOut out(static_cast<std::size_t>(to - from) + 2);
  ReadBytes(document, from, to, out);
  return out.Take();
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
  return LineSeparatorAt(document, cr) == kLoneCr && LineSeparatorAt(document, lf) == kLoneLf ? cr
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

// The one writer of separators and marks: bytes go in at a cursor, cut
// into lines and pieces by the rule of box_text.h.
class PieceWriter {
 public:
  PieceWriter(QTextCursor& cursor, LineBlocks blocks, const FillProgress& progress,
              std::size_t total)
      : cursor_(cursor),
        shared_(blocks == LineBlocks::kShared),
        progress_(progress),
        total_(total),
        plain_(PlainFormat(cursor)),
        blockFormat_(cursor.blockFormat()) {
    pending_.reserve(static_cast<qsizetype>(
        std::min(total, static_cast<std::size_t>(kProgressStep + kPieceLength))));
  }

  // The characters of a line, which holds no CR or LF, in pieces.
  [[nodiscard]] bool Run(std::string_view run) {
    while (!run.empty()) {
      if (!MakeRoom())
        return false;
      const std::size_t length =
          std::min(run.size(), static_cast<std::size_t>(kPieceLength - column_));
      pending_.append(DecodeCp1250(run.substr(0, length)));
      column_ += static_cast<int>(length);
      done_ += length;
      run.remove_prefix(length);
    }
    return true;
  }

  // A CR LF, before a line of `nextLength` characters or none at all.
  [[nodiscard]] bool CrLf(std::optional<std::size_t> nextLength) {
    done_ += 2;
    const std::size_t room = static_cast<std::size_t>(kPieceLength - column_);
    if (shared_ && nextLength && std::min(*nextLength, std::size_t{kPieceLength}) < room) {
      pending_.append(QChar(kLineSeparator));
      ++column_;
    } else {
      pending_.append(QChar(kParagraphSeparator));
      column_ = 0;
    }
    return pending_.size() < kProgressStep || Flush();
  }

  // A lone CR (`cr`) or lone LF.
  [[nodiscard]] bool Lone(bool cr) {
    if (!MakeRoom() || !Flush())
      return false;
    cursor_.insertText(QString(QChar(kLineSeparator)), Marked(plain_, cr ? kLoneCr : kLoneLf));
    ++column_;
    ++done_;
    return true;
  }

  [[nodiscard]] bool Flush() {
    if (!pending_.isEmpty()) {
      cursor_.insertText(pending_, plain_);
      pending_.clear();
    }
    if (progress_ && done_ - reported_ >= static_cast<std::size_t>(kProgressStep)) {
      going_ = progress_(done_, total_);
      reported_ = done_;
    }
    return going_;
  }

 private:
  // A piece that is full gets a continuing block after it.
  [[nodiscard]] bool MakeRoom() {
    if (column_ < kPieceLength)
      return true;
    if (!Flush())
      return false;
    cursor_.insertBlock(blockFormat_, Marked(plain_, kNothing));
    column_ = 0;
    return true;
  }

  QTextCursor& cursor_;
  const bool shared_;
  const FillProgress& progress_;
  const std::size_t total_;
  const QTextCharFormat plain_;
  const QTextBlockFormat blockFormat_;
  QString pending_;  // plain characters not inserted yet
  int column_ = 0;   // characters written into the current block
  std::size_t done_ = 0;
  std::size_t reported_ = 0;
  bool going_ = true;
};

// Where the line starting at `start` ends: the first CR or LF after it, or
// the end of `bytes`. Each search goes over the bytes once, however many
// lines there are.
class LineEnds {
 public:
  explicit LineEnds(std::string_view bytes)
      : bytes_(bytes), cr_(Find('\r', 0)), lf_(Find('\n', 0)) {}
  [[nodiscard]] std::size_t From(std::size_t start) {
    if (cr_ < start)
      cr_ = Find('\r', start);
    if (lf_ < start)
      lf_ = Find('\n', start);
    return std::min(cr_, lf_);
  }

 private:
  [[nodiscard]] std::size_t Find(char c, std::size_t start) const {
    const std::size_t at = bytes_.find(c, start);
    return at == std::string_view::npos ? bytes_.size() : at;
  }
  std::string_view bytes_;
  std::size_t cr_;  // the first CR at or after the last start, or the end
  std::size_t lf_;  // likewise
};

}  // namespace

bool ContinuesLine(const QTextBlock& block) {
  return block.isValid() && block.previous().isValid() && StandsFor(block.charFormat()) == kNothing;
}

bool MayContinueLines(const QTextDocument& document) {
  return SeparatorFormats(document).AnyContinuation();
}

void ReadBytes(const QTextDocument& document, int from, int to, ByteReader& reader) {
  const SeparatorFormats formats(document);
  // The whole document is read without a position, which Qt looks up anew
  // for every block and fragment.
  const bool whole = from <= 0 && to >= document.characterCount() - 1;
  bool first = true;
  for (QTextBlock block = whole ? document.begin() : document.findBlock(from);
       block.isValid() && (whole || block.position() <= to); block = block.next()) {
    if (!first && !formats.Continues(block))
      reader.BlockBoundary();  // the boundary before the block
    first = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QString text = fragment.text();
      QStringView chars(text);
      if (!whole) {
        const int start = std::max(fragment.position(), from);
        const int end = std::min(fragment.position() + fragment.length(), to);
        if (start >= end)
          continue;
        chars = chars.sliced(start - fragment.position(), end - start);
      }
      reader.Characters(chars, formats.LineEndOf(fragment.charFormatIndex()));
    }
  }
}

std::size_t ByteCountBetween(const QTextDocument& document, int from, int to) {
  // Every character stands for one byte, but for separators: a block's for
  // two or none, a line separator for CR LF, CR or LF.
  class Count : public ByteReader {
   public:
    void Characters(QStringView chars, std::string_view lineEnd) override {
      const auto separators = static_cast<std::size_t>(chars.count(QChar(kLineSeparator)));
      count += static_cast<std::size_t>(chars.size()) + separators * (lineEnd.size() - 1);
    }
    void BlockBoundary() override { count += 2; }
    std::size_t count = 0;
  } count;
  ReadBytes(document, from, to, count);
  return count.count;
}

std::size_t DocumentByteCount(const QTextDocument& document) {
  return ByteCountBetween(document, 0, document.characterCount() - 1);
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

bool WriteBytes(QTextCursor& cursor, std::string_view bytes, LineBlocks blocks,
                const FillProgress& progress) {
  PieceWriter writer(cursor, blocks, progress, bytes.size());
  LineEnds lineEnds(bytes);
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = lineEnds.From(start);
    if (!writer.Run(bytes.substr(start, end - start)))
      return false;
    if (end == bytes.size())
      break;
    if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
      start = end + 2;
      const std::optional<std::size_t> next =
          start < bytes.size() ? std::optional(lineEnds.From(start) - start) : std::nullopt;
      if (!writer.CrLf(next))
        return false;
    } else {
      start = end + 1;
      if (!writer.Lone(bytes[end] == '\r'))
        return false;
    }
  }
  return writer.Flush();
}

void InsertBytes(QTextCursor& cursor, std::string_view bytes) {
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  const int start = cursor.position();
  WriteBytes(cursor, bytes, LineBlocks::kEachOwn);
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
    cursor.removeSelectedText();
    if (mend->lineBreak)
      WriteBytes(cursor, "\r\n", LineBlocks::kEachOwn);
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
  plain.clearProperty(kStandsProperty);
  return plain;
}

QString FittedToCp1250(const QString& text) {
  return FitsCp1250(text) ? text : DecodeCp1250(EncodeCp1250(text));
}

}  // namespace makro
