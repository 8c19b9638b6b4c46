#include "input_reading.h"

// Qt
#include <QByteArray>
#include <QFile>
#include <QFileInfo>

// std
#include <unistd.h>

namespace makro::cli {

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
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    error = QStringLiteral("hiba a bemenet olvasása közben: ") + shownName;
    return false;
  }
  bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
  return true;
}

}  // namespace makro::cli
