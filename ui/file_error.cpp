#include "file_error.h"

// Qt
#include <QDir>
#include <QFileInfo>
#include <QStringList>

// std
#include <cerrno>

namespace makro {
namespace {

QString ShownName(const QString& fileName) {
  return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

FileError WithReason(const QString& what, const QString& fileName, const QString& reason) {
  QString message = what.arg(ShownName(fileName));
  if (!reason.isEmpty())
    message.append(QLatin1Char('\n')).append(reason);
  return FileError(message);
}

}  // namespace

FileError::FileError(const QString& message) : std::runtime_error(message.toStdString()) {}

FileError FileOpenError(const QString& fileName) {
  const QFileInfo file(fileName);
  QString reason;
  if (file.isDir())
    reason = QStringLiteral("Ez a név egy mappáé, nem fájlé.");
  else if (!file.exists())
    reason = QStringLiteral("Nincs ilyen fájl.");
  else if (!file.isFile())
    reason = QStringLiteral("Ez nem közönséges fájl, hanem eszköz vagy csővezeték.");
  else if (!file.isReadable())
    reason = QStringLiteral("Nincs jog a fájl olvasására.");
  return WithReason(QStringLiteral("A fájl nem nyitható meg olvasásra:\n%1"), fileName, reason);
}

FileError FileReadError(const QString& fileName) {
  return WithReason(QStringLiteral("A fájl olvasása nem sikerült:\n%1"), fileName, {});
}

FileError FileCreateError(const QString& fileName) {
  const QFileInfo file(fileName);
  const QFileInfo folder(file.absolutePath());
  QString reason;
  if (file.isDir())
    reason = QStringLiteral("Ez a név egy mappáé, nem fájlé.");
  else if (!folder.isDir())
    reason =
        QStringLiteral("Nincs ilyen mappa: %1").arg(QDir::toNativeSeparators(folder.filePath()));
  else if (!folder.isWritable())
    reason = QStringLiteral("Nincs jog a mappába írni.");
  else if (file.exists() && !file.isWritable())
    reason = QStringLiteral("Nincs jog a fájl írására.");
  else if (file.exists() && !file.isFile())
    reason =
        QStringLiteral("Ez nem közönséges fájl, hanem eszköz vagy csővezeték, és most nem írható.");
  return WithReason(QStringLiteral("A fájl nem hozható létre:\n%1"), fileName, reason);
}

FileError FileWriteError(const QString& fileName, int systemError) {
  QStringList reasons;
  if (systemError == ENOSPC || systemError == EDQUOT)
    reasons << QStringLiteral("Nincs több szabad hely a lemezen vagy az eszközön.");
  else if (systemError == EFBIG)
    reasons << QStringLiteral("A fájl nagyobb lett volna, mint amekkorát a rendszer megenged.");
  const QFileInfo file(fileName);
  if (file.isFile())
    reasons << QStringLiteral("A fájl korábbi tartalma változatlan maradt.");
  else if (!file.exists())
    reasons << QStringLiteral("A fájl nem jött létre.");
  return WithReason(QStringLiteral("A fájl írása nem sikerült:\n%1"), fileName,
                    reasons.join(QLatin1Char('\n')));
}

}  // namespace makro
