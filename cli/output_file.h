// One output file of a run, replaced all at once or not at all.
#pragma once

// system
#include "system/byte_file.h"

// Qt
#include <QString>

// std
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace makro::cli {

// The content goes first to a temporary file beside the target and only
// Commit() puts it in place, so a run that fails before then, or that a
// signal ends, leaves an existing file as it was and creates no new one.
// Where a rename would break the file's identity (a file with more than one
// name, another user's file, a file in a folder that may not be written) the
// file is written in place, its old bytes kept until the new ones are whole
// and put back on any failure; a device or FIFO takes the bytes as a stream.
// A link is followed. All by the rules of makro::FileReplacement.
class OutputFile {
 public:
  // `role` names the file in messages, as in "a kimeneti fájl".
  OutputFile(const QString& path, QString role);

  // Gets the file ready for the pieces of its content, whose length
  // `finalSize` gives when known (room for it is then reserved first). Call
  // once, first. On failure returns false and sets `error` to one Hungarian
  // line that says why and names the file; the target is untouched.
  [[nodiscard]] bool Open(QString& error, std::optional<std::uint64_t> finalSize = std::nullopt);

  // Writes `piece` after the pieces before it. On failure returns false and
  // sets `error` as Open() does, saying also what became of the file.
  [[nodiscard]] bool Append(std::string_view piece, QString& error);
  // The same for `pieces`, one after the other, in as few writes as may be.
  [[nodiscard]] bool AppendAll(std::span<const std::string_view> pieces, QString& error);

  // Puts the written content in place. Call once, after the pieces. Returns
  // false and sets `error` as Append() does when that fails.
  [[nodiscard]] bool Commit(QString& error);

  // Whether the content would go to a temporary file, which can take it
  // before its length is known and start over; call before Open().
  [[nodiscard]] bool GoesByTemporaryFile() { return file_.GoesByTemporaryFile(); }

  // Drops what was written, so that the next piece begins the content; only
  // on a temporary file. On failure returns false and sets `error` as
  // Append() does.
  [[nodiscard]] bool Restart(QString& error);

 private:
  [[nodiscard]] bool Succeeded(const ByteFileError& failure, QString& error) const;

  QString path_;
  QString role_;
  FileReplacement file_;
};

// The line that says why `role` (as in "a kimeneti fájl") at `path` could not
// be written, as `failure` tells, and what became of it:
//   a full disk -> "a kimeneti fájl nem írható, mert betelt a lemez (a régi
//   tartalma megmaradt): out.ki"
[[nodiscard]] QString WriteFailureLine(const QString& role, const QString& path,
                                       const ByteFileError& failure);

}  // namespace makro::cli
