// One output file of a run, replaced all at once or not at all.
#pragma once

// common
#include "system/byte_file.h"

// Qt
#include <QString>

// std
#include <string_view>

namespace makro::cli {

// The content goes first to a temporary file beside the target and only
// Commit() puts it in place, so a run that fails before then leaves an
// existing file as it was and creates no new one. Where a rename would break
// the file's identity (a device or FIFO, a file with more than one name,
// another user's file, a file in a folder that may not be written), the file
// is written in place at once; a link is followed. All by the rules of
// makro::FileReplacement.
class OutputFile {
 public:
  // `role` names the file in messages, as in "a kimeneti fájl".
  OutputFile(const QString& path, QString role);

  // Gets the file ready for the pieces of its content. Call once, first. On
  // failure returns false and sets `error` to one Hungarian line naming the
  // file; the target is untouched.
  [[nodiscard]] bool Open(QString& error);

  // Writes `piece` after the pieces before it. On failure returns false and
  // sets `error` as Open() does; the target is untouched unless it is written
  // in place.
  [[nodiscard]] bool Append(std::string_view piece, QString& error);

  // Puts the written content in place. Call once, after the pieces. Returns
  // false and sets `error` as Open() does when that fails.
  [[nodiscard]] bool Commit(QString& error);

 private:
  [[nodiscard]] bool Succeeded(const ByteFileError& failure, QString& error) const;

  QString path_;
  QString role_;
  FileReplacement file_;
};

}  // namespace makro::cli
