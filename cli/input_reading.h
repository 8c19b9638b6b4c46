// Reading the file to process, whole and byte for byte.
#pragma once

#include <QString>
#include <string>

namespace makro::cli {

// Sets `bytes` to the whole content of the file `path`, or of standard input
// when `path` is empty, unchanged. Regular files, FIFOs, devices and a piped
// or redirected standard input all work: reading goes on to the end of the
// data. On failure (no such file, a folder, no permission, a read error, more
// than the expansion's bound of 256 MiB) returns false and sets `error` to
// one Hungarian line naming the file; `bytes` is then unspecified. A regular
// file past the bound is refused before it is read.
[[nodiscard]] bool ReadWholeInput(const QString& path, std::string& bytes, QString& error);

}  // namespace makro::cli
