// Reading and writing the window's files whole, byte for byte: no code page
// conversion, no byte-order mark, nothing added.
#pragma once

// Qt
#include <QString>

// std
#include <string>
#include <string_view>

namespace makro {

// Every byte of the regular file `fileName`, read to its end. Throws
// FileOpenError when it cannot be opened (it does not exist, is a folder, is
// not readable) or is no regular file (a device such as /dev/zero would never
// end, a FIFO would wait for a writer), FileReadError when reading fails.
[[nodiscard]] std::string ReadTextFile(const QString& fileName);

// Makes `fileName` hold exactly `bytes`, replacing an existing file without a
// question. The bytes go to a temporary file beside it that then takes its
// place, so a failure leaves the old file whole. Throws FileCreateError when
// the file cannot be created (its folder does not exist, it names a folder,
// no permission), FileWriteError when writing or replacing fails (a full
// disk); either way nothing is written.
//
// A device or FIFO that exists (/dev/null, /dev/full) is written in place
// instead, since renaming over it would replace it by a plain file; a FIFO
// without a reader is a FileCreateError at once, not a wait.
void WriteTextFile(const QString& fileName, std::string_view bytes);

}  // namespace makro
