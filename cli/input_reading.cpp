#include "input_reading.h"

// Qt
#include <QByteArray>
#include <QFile>
#include <QFileInfo>

// std
#include <unistd.h>

namespace makro::cli {

namespace {

// Reads `file` to its end into `bytes`. A file of known size is read straight
// into a string of that size, so a long file is held once; a pipe, or a file
// that grows meanwhile, is read on in chunks until the end.
bool ReadToEnd(QFile& file, std::string& bytes) {
  bytes.clear();
  if (!file.isSequential()) {
    bytes.resize(static_cast<std::size_t>(file.size()));
    std::size_t size = 0;
    while (size < bytes.size()) {
      const qint64 got = file.read(bytes.data() + size, static_cast<qint64>(bytes.size() - size));
      if (got < 0)
        return false;
      if (got == 0)
        break;
      size += static_cast<std::size_t>(got);
    }
    bytes.resize(size);
  }
  std::string chunk(1 << 20, '\0');
  for (;;) {
    const qint64 got = file.read(chunk.data(), static_cast<qint64>(chunk.size()));
    if (got < 0)
      return false;
    if (got == 0 && file.atEnd())
      return true;
    bytes.append(chunk, 0, static_cast<std::size_t>(got));
  }
}

}  // namespace

bool ReadWholeInput(const QString& path, std::string& bytes, QString& error) {
  const QString shownName = path.isEmpty() ? QStringLiteral("szabványos bemenet") : path;
  QFile file;
  if (path.isEmpty()) {
    if (!file.open(STDIN_FILENO, QIODevice::ReadOnly)) {
      error = QStringLiteral("a szabványos bemenet nem olvasható");
      return false;
    }
  } else {
    const QFileInfo info(path);
    if (info.isDir()) {
      error = QStringLiteral("a bemenet mappa, nem fájl: ") + path;
      return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
      error = (info.exists() ? QStringLiteral("a bemeneti fájl nem olvasható: ")
                             : QStringLiteral("nincs ilyen bemeneti fájl: ")) +
              path;
      return false;
    }
  }
  if (!ReadToEnd(file, bytes)) {
    error = QStringLiteral("hiba a bemenet olvasása közben: ") + shownName;
    return false;
  }
  return true;
}

}  // namespace makro::cli
