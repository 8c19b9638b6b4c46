// How a text box's document holds a text of code page 1250 bytes, so that the
// box always shows, and gives back, exactly the bytes the engine gets.
//
// Every CR LF ends a block of the document. A lone LF or a lone CR (only a
// paste brings one in) is a U+2028 LINE SEPARATOR inside a block, which Qt
// lays out as a line break; a property of its character format tells the two
// apart. Code page 1250 has no byte for U+2028 or U+2029, so neither ever
// stands for a character of the text itself.
//
// Qt lays out and shapes a block as a whole, at a cost that grows far faster
// than its length (and crashes beyond some 100 MB), so a line longer than
// kPieceLength is held as several blocks, pieces, of which each but the
// first continues the line of the one before: the separator between them
// stands for no byte at all. The separator's own character format says so;
// it goes wherever that separator goes, so cutting, joining and undoing
// blocks keep every byte.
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

// The bytes `document` holds: its blocks joined by CR LF, or by nothing
// where a block continues a line, each line separator as the lone CR or LF
// it stands for, every other character as its code page 1250 byte. A
// no-break space stays byte 0xA0.
//   blocks "a", "b", "" -> "a" CR LF "b" CR LF
//   blocks "ab", "c" (continuing), "" -> "abc" CR LF
[[nodiscard]] std::string DocumentBytes(const QTextDocument& document);

// DocumentBytes(document).size(), without building it, for a document whose
// every character has a code page 1250 byte or is a separator, as a box's
// has.
[[nodiscard]] std::size_t DocumentByteCount(const QTextDocument& document);

// The bytes of the selection of `cursor`, read the same way; empty without a
// selection.
[[nodiscard]] std::string SelectionBytes(const QTextCursor& cursor);

// Called now and then while a long text goes in: `done` of `total` bytes.
// False stops the filling.
using FillProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Inserts at `cursor` the text `shaped`, in which every line ends with CR LF
// (as ShapeLines gives it), each CR LF starting a new block and each line
// longer than kPieceLength in pieces. Every block the text gets has at most
// kPieceLength characters. For filling a document that nobody shows yet:
// it makes no undo step of its own. False when `progress` stopped it, with
// only part of the text inserted.
bool InsertShapedText(QTextCursor& cursor, std::string_view shaped,
                      const FillProgress& progress = {});

// Replaces the selection of `cursor` by `bytes` as one undo step, which
// text typed after it never joins: each CR LF
// starts a new block, each lone CR and lone LF becomes a line separator that
// DocumentBytes reads back as that same byte, and a long line goes in
// pieces. Where a lone CR then meets a lone LF at either end of the
// inserted text, the two become one line break, as their bytes are CR LF.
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
// without the properties that mark separators.
[[nodiscard]] QTextCharFormat PlainFormat(const QTextCursor& cursor);

// `text` with each character that code page 1250 cannot hold replaced by "?",
// as it enters a box.
[[nodiscard]] QString FittedToCp1250(const QString& text);

}  // namespace makro
