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
// tells (no such file, a folder, no permission).
[[nodiscard]] FileError FileOpenError(const QString& fileName);

// Reading `fileName` failed after it was opened.
[[nodiscard]] FileError FileReadError(const QString& fileName);

// `fileName` could not be created or emptied for writing; says why when the
// file system tells (no such folder, a folder, no permission).
[[nodiscard]] FileError FileCreateError(const QString& fileName);

// Writing `fileName` failed after it was created (a full disk, say); the
// file as it was before is untouched.
[[nodiscard]] FileError FileWriteError(const QString& fileName);

}  // namespace makro
