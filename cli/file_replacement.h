// Replacing a file's content all at once or not at all.
#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <string_view>

namespace makro::cli {

// One output file of a run. The bytes are first written to a temporary file
// beside the target and only Commit() renames it over the target, so a run
// that fails before then leaves an existing file as it was and creates no new
// one (an uncommitted temporary file is removed with the object).
//
// A target that exists but is no regular file or folder (/dev/null,
// /dev/full, a FIFO, /dev/stdout) cannot be replaced by renaming: renaming
// over it would put a plain file where the device was. It is written in place
// by Write(), and Commit() has nothing left to do.
class FileReplacement {
 public:
  // `role` names the file in messages, as in "a kimeneti fájl".
  FileReplacement(QString path, QString role);

  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Writes `bytes` as the file's new content, not yet in place. Call once.
  // On failure returns false and sets `error` to one Hungarian line naming
  // the file; the target is untouched unless it is a device or FIFO.
  [[nodiscard]] bool Write(std::string_view bytes, QString& error);

  // Puts the written content in place. Call once, after a successful Write().
  // Returns false and sets `error` as Write() does when the rename fails.
  [[nodiscard]] bool Commit(QString& error);

 private:
  [[nodiscard]] QString Failure() const;

  QString path_;
  QString role_;
  bool inPlace_ = false;
  QSaveFile replacement_;
  QFile device_;
};

}  // namespace makro::cli
