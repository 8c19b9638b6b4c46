// How a text box's document holds a text of code page 1250 bytes, so that the
// box always shows, and gives back, exactly the bytes the engine gets.
//
// Every CR LF ends a block of the document. A lone LF or a lone CR (only a
// paste brings one in) is a U+2028 LINE SEPARATOR inside a block, which Qt
// lays out as a line break; a property of its character format tells the two
// apart. Code page 1250 has no byte for U+2028 or U+2029, so neither ever
// stands for a character of the text itself.
#pragma once

// Qt
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

// std
#include <cstddef>
#include <string>
#include <string_view>

namespace makro {

// The bytes `document` holds: its blocks joined by CR LF, each line separator
// as the lone CR or LF it stands for, every other character as its code page
// 1250 byte. A no-break space stays byte 0xA0.
//   blocks "a", "b", "" -> "a" CR LF "b" CR LF
[[nodiscard]] std::string DocumentBytes(const QTextDocument& document);

// DocumentBytes(document).size(), at once, for a document whose every
// character has a code page 1250 byte or is a separator, as a box's has.
[[nodiscard]] std::size_t DocumentByteCount(const QTextDocument& document);

// The bytes of the selection of `cursor`, read the same way; empty without a
// selection.
[[nodiscard]] std::string SelectionBytes(const QTextCursor& cursor);

// Replaces the selection of `cursor` by `bytes` as one undo step: each CR LF
// starts a new block, each lone CR and lone LF becomes a line separator that
// DocumentBytes reads back as that same byte.
void InsertBytes(QTextCursor& cursor, std::string_view bytes);

// `text` with each character that code page 1250 cannot hold replaced by "?",
// as it enters a box.
[[nodiscard]] QString FittedToCp1250(const QString& text);

}  // namespace makro
