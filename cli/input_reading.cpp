/*
 * Reads the input with the stream reader for an empty path and the file reader otherwise, both
 * under the same size bound, and turns a failure's fault and step into one message.
 */
#include "cli/input_reading.h"

// engine
#include "engine/expansion_limit.h"

// system
#include "system/byte_file.h"

// Qt
#include <QFile>

// std
#include <unistd.h>

namespace makro::cli {

namespace {

QString Failure(const QString& path, const ByteFileError& failure) {
  const QString shownName = path.isEmpty() ? QStringLiteral("szabványos bemenet") : path;
  // Tested before the step, so an oversize input gets this message whichever step found it.
  if (failure.fault == ByteFileFault::kTooLarge) {
    // The name goes in last, so a "%1" inside a file name stays as it is; 268435456 >> 20 shows as
    // 256.
    return QStringLiteral("a bemenet nagyobb %1 MiB-nál: %2")
        .arg(kMaxExpandedTextBytes >> 20)
        .arg(shownName);
  }
  if (failure.step == ByteFileStep::kRead)
    return QStringLiteral("hiba a bemenet olvasása közben: ") + shownName;
  // The messages below end in `path`, which would be blank for standard input.
  if (path.isEmpty())
    return QStringLiteral("a szabványos bemenet nem olvasható");
  switch (failure.fault) {
    case ByteFileFault::kIsFolder:
      return QStringLiteral("a bemenet mappa, nem fájl: ") + path;
    case ByteFileFault::kNotFound:
      return QStringLiteral("nincs ilyen bemeneti fájl: ") + path;
    // Any other fault, a kind added later included, still gets a message.
    default:
      return QStringLiteral("a bemeneti fájl nem olvasható: ") + path;
  }
}

}  // namespace

bool ReadWholeInput(const QString& path, std::string& bytes, QString& error) {
  // A longer text could not be expanded anyway.
  const ByteFileError failure =
      path.isEmpty()
          ? ReadWholeStream(STDIN_FILENO, kMaxExpandedTextBytes, bytes)
          : ReadWholeFile(QFile::encodeName(path).toStdString(),
                          ReadRules{.onlyRegular = false, .maxBytes = kMaxExpandedTextBytes},
                          bytes);
  if (!failure.Failed())
    return true;
  error = Failure(path, failure);
  return false;
}

}  // namespace makro::cli
