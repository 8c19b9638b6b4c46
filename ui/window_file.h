// The window's files: what "&Fájlból" reads and what "Fájl&ba" writes, whole
// and byte for byte, with no code page conversion, no byte-order mark and
// nothing added.
#pragma once

// Qt
#include <QString>

// std
#include <cstddef>
#include <string>
#include <string_view>

namespace makro {

// Every byte of the regular file `fileName`. Throws the FileError of
// LoadError when it cannot be read: it does not exist, is a folder, a device
// (/dev/zero would never end) or a FIFO (it would wait for a writer), may not
// be read, or is larger than the expansion's bound, which is refused before
// any byte is read.
[[nodiscard]] std::string LoadFileBytes(const QString& fileName);

// The bytes of `fileName` for the input box, as LoadFileBytes reads them but
// within `maxBytes`, and refused with the FileError of LineRuleError, before
// the box takes any, when the box's text would be longer than `maxBytes`:
// the box makes every lone CR and LF a CR LF, which can double a file.
[[nodiscard]] std::string LoadInputBytes(const QString& fileName, std::size_t maxBytes);

// Makes `fileName` hold exactly `bytes`, replacing an existing file without a
// question, by the rules of FileReplacement: a temporary file beside it takes
// its place, so a failure leaves the old file whole; a file with more than
// one name, another user's file or one in a folder that may not be written is
// written in place; a link is followed; a device or FIFO is written in place,
// and one that takes nothing now (a FIFO without a reader) fails at once.
// Throws the FileError of SaveError when it fails.
void SaveFileBytes(const QString& fileName, std::string_view bytes);

}  // namespace makro
