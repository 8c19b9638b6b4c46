// The error a file operation of the window raises when a file cannot be read
// or written. It leaves the handler and reaches the error report, which shows
// its Hungarian message; the message names the file by its full name.
#pragma once

// Qt
#include <QString>

// std
#include <stdexcept>

namespace makro {

class FileError : public std::runtime_error {
 public:
  // what() is `message` in UTF-8.
  explicit FileError(const QString& message);
};

// `fileName` could not be opened for reading; says why when the file system
// tells (no such file, a folder, a device or FIFO, no permission).
[[nodiscard]] FileError FileOpenError(const QString& fileName);

// Reading `fileName` failed after it was opened.
[[nodiscard]] FileError FileReadError(const QString& fileName);

// `fileName` could not be created or emptied for writing; says why when the
// file system tells (no such folder, a folder, no permission, a device or
// FIFO that takes nothing now).
[[nodiscard]] FileError FileCreateError(const QString& fileName);

// Writing `fileName` failed after it was created or opened. `systemError` is
// the errno of the failure, or 0: a full disk or device (ENOSPC, EDQUOT) and
// a file size limit (EFBIG) are named. Then says what became of the file: a
// regular file kept its earlier content, a file that did not exist was not
// created; of a device or FIFO nothing is said.
[[nodiscard]] FileError FileWriteError(const QString& fileName, int systemError);

}  // namespace makro
