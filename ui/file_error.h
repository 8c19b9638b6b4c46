// The error a file operation of the window raises when a file cannot be read
// or written. It leaves the handler and reaches the error report, which shows
// its Hungarian message; the message names the file by its full name.
#pragma once

// Qt
#include <QString>

// std
#include <cstddef>
#include <stdexcept>

namespace makro {

struct ByteFileError;

class FileError : public std::runtime_error {
 public:
  // what() is `message` in UTF-8.
  explicit FileError(const QString& message);
};

// `fileName` could not be read, as `error` tells. A file larger than
// `maxBytes` gets "A fájl túl nagy: <name> (legfeljebb N MiB tölthető be).";
// one that could not be opened "A fájl nem nyitható meg olvasásra:", the name
// and why when known (no such file, a folder, a device or FIFO, no
// permission); a failure after that "A fájl olvasása nem sikerült:" and the
// name.
[[nodiscard]] FileError LoadError(const QString& fileName, const ByteFileError& error,
                                  std::size_t maxBytes);

// `fileName` is within `maxBytes`, but the input box, which makes every lone
// CR and LF a CR LF, would hold more: "A fájl túl nagy: <name> (legfeljebb N
// MiB tölthető be)." and the line telling why.
[[nodiscard]] FileError LineRuleError(const QString& fileName, std::size_t maxBytes);

// `fileName` could not be written, as `error` tells. One that could not be
// created or opened gets "A fájl nem hozható létre:", the name and why when
// known (no such folder, a folder, no permission, a read-only file, a FIFO
// that nobody reads, a device that takes nothing now); a failure after that
// "A fájl írása nem sikerült:", the name, why when known (a full disk or
// device, the file size limit, a device error, no room for the copy of the
// old content) and what became of the file: kept its earlier content, not
// created, left part old and part new when even putting the old content
// back failed, or for a device or FIFO that it may have taken a part.
[[nodiscard]] FileError SaveError(const QString& fileName, const ByteFileError& error);

}  // namespace makro
