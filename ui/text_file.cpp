#include "text_file.h"

// ui
#include "file_error.h"

// Qt
#include <QFile>
#include <QSaveFile>

namespace makro {

std::string ReadTextFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw FileOpenError(fileName);
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw FileReadError(fileName);
  return bytes.toStdString();
}

void WriteTextFile(const QString& fileName, std::string_view bytes) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw FileCreateError(fileName);
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(bytes.data(), size) != size || !file.commit())
    throw FileWriteError(fileName);
}

}  // namespace makro
