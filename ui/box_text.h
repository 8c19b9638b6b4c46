// How a text box's document holds a text of code page 1250 bytes, so that the
// box always shows, and gives back, exactly the bytes the engine gets.
//
// The rule. The box's bytes are its document's characters read in order,
// each standing for:
//   a character that is no separator   its code page 1250 byte, the box
//                                      holding no other (U+00A0 is 0xA0);
//   a block boundary (U+2029)          CR LF, or, marked "continues", no
//                                      byte at all: the block after it goes
//                                      on with the same line (the first
//                                      block never continues);
//   a line separator (U+2028)          CR LF, or, marked "lone CR" or "lone
//                                      LF", that one byte.
// Code page 1250 has no byte for U+2028 or U+2029, so neither ever stands
// for a character of the text. The mark is one property of the separator's
// own character format, so it goes wherever the separator goes: cutting,
// joining and undoing blocks keep every byte.
//
// One writer, one reader. WriteBytes makes every separator and mark: a
// fill (a load, a text set from the session), a paste or drop, a typed line
// break and TidyAt's mend all go through it; only characters typed, which
// are never separators, go in by Qt's own typing. ReadBytes reads every
// stretch that leaves a box: its bytes for the session, a copy or drag, what
// a screen reader gets. Marks are read in box_text.cpp alone.
//
// How the writer lays the bytes out, which the rule leaves open. Qt lays out
// and shapes a block as a whole, at a cost that grows far faster than its
// length (and crashes beyond some 100 MB), so a line longer than
// kPieceLength goes in pieces of kPieceLength characters, each but the
// first after a continuing boundary. A lone CR or LF is always a marked line
// separator (only a paste brings one in). A CR LF is a block boundary, as a
// typed line break is, except where a document is filled: there, most of
// what Qt spends goes on each block, so short lines share a block, up to
// kPieceLength characters, with an unmarked line separator between them,
// and the text's last CR LF is a boundary, as where the user types on.
//   filled "a" CR LF "b" CR LF  -> blocks "a" U+2028 "b", ""
//   pasted "a" CR LF "b" LF     -> blocks "a", "b" U+2028 (lone LF)
// Edits keep two things tidy (TidyAt): no lone CR right before a lone LF,
// whose bytes are one CR LF, and no empty piece.
#pragma once

// Qt
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// std
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace makro {

// The most characters a piece of a long line gets when a text is filled in
// or pasted. Typing and joins by deleting may make a piece somewhat longer.
inline constexpr int kPieceLength = 1024;

// True when `block` continues the line of the block before it: no byte
// stands between the two. Never true for the first block.
[[nodiscard]] bool ContinuesLine(const QTextBlock& block);

// False when no block of `document` continues a line, nor ever did: a
// cheap test that may say true after the last continued line is gone.
[[nodiscard]] bool MayContinueLines(const QTextDocument& document);

// The line separator of a document, as a ByteReader meets it among the
// characters it is handed.
inline constexpr char16_t kLineSeparator = 0x2028;

// What ReadBytes hands on, in the order of the document.
class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Characters that stand for themselves, but for each line separator
  // among them, which stands for `lineEnd` (CR LF, CR or LF).
  virtual void Characters(QStringView chars, std::string_view lineEnd) = 0;
  // A block boundary that stands for CR LF; one that continues a line
  // stands for nothing and is not handed on.
  virtual void BlockBoundary() = 0;
};

// Reads document positions `from` to `to` (the end not included) by the
// rule above into `reader`.
void ReadBytes(const QTextDocument& document, int from, int to, ByteReader& reader);

// The bytes `document` holds (ReadBytes).
//   blocks "a", "b", "" -> "a" CR LF "b" CR LF
//   blocks "ab", "c" (continuing), "" -> "abc" CR LF
[[nodiscard]] std::string DocumentBytes(const QTextDocument& document);

// DocumentBytes(document).size(), without building it.
[[nodiscard]] std::size_t DocumentByteCount(const QTextDocument& document);

// How many bytes document positions `from` to `to` (the end not included)
// stand for, as ReadBytes reads them, without building them.
[[nodiscard]] std::size_t ByteCountBetween(const QTextDocument& document, int from, int to);

// The bytes of the selection of `cursor`; empty without a selection.
[[nodiscard]] std::string SelectionBytes(const QTextCursor& cursor);

// Called now and then while a long text goes in: `done` of `total` bytes.
// False stops the writing.
using FillProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Whether short lines share a block (the rule's layout, above).
enum class LineBlocks : unsigned char {
  kShared,   // filling a document nobody shows yet
  kEachOwn,  // an edit
};

// Inserts `bytes` at `cursor` by the rule above, in the format around it
// without marks (PlainFormat); every block it starts gets at most
// kPieceLength characters. Makes no edit block or undo step of its own.
// False when `progress` stopped it, with only part of the bytes inserted.
bool WriteBytes(QTextCursor& cursor, std::string_view bytes, LineBlocks blocks,
                const FillProgress& progress = {});

// Replaces the selection of `cursor` by `bytes` (WriteBytes, each CR LF a
// block) as one undo step, which text typed after it never joins. Where a
// lone CR then meets a lone LF at either end of the inserted text, the two
// become one line break, as their bytes are CR LF.
void InsertBytes(QTextCursor& cursor, std::string_view bytes);

// Mends what an edit can leave at `position` without changing a byte: a lone
// CR right before a lone LF (maybe with continuations between) becomes one
// line break, and an empty piece of a long line joins its neighbour. The
// caller makes the edit block these changes belong to.
void TidyAt(QTextDocument& document, int position);

// Whether removing the characters `from` to `to` leaves something for TidyAt
// to mend; when false, the removal needs no undo step of its own.
[[nodiscard]] bool RemovalNeedsTidying(const QTextDocument& document, int from, int to);

// The position in the document one byte after (`forward`) or before
// `position`, stepping over the separators of continued lines that stand for
// no byte; `position` itself at either end of the document.
[[nodiscard]] int PositionOneByteAway(const QTextDocument& document, int position, bool forward);

// A character format fit for text typed or inserted at `cursor`: its own,
// without the mark of a separator.
[[nodiscard]] QTextCharFormat PlainFormat(const QTextCursor& cursor);

// `text` with each character that code page 1250 cannot hold replaced by "?",
// as it enters a box.
[[nodiscard]] QString FittedToCp1250(const QString& text);

}  // namespace makro
