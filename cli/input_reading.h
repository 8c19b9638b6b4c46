// Reading the file to process, whole and byte for byte.
#pragma once

#include <QString>
#include <string>

namespace makro::cli {

// Sets `bytes` to the whole content of the file `path`, or of standard input
// when `path` is empty, unchanged. Regular files, FIFOs, devices and a piped
// or redirected standard input all work: reading goes on to the end of the
// data, not to a size known beforehand. On failure (no such file, a folder,
// no permission, a read error) returns false and sets `error` to one
// Hungarian line naming the file; `bytes` is then unspecified.
[[nodiscard]] bool ReadWholeInput(const QString& path, std::string& bytes, QString& error);

}  // namespace makro::cli
