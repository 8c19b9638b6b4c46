/*
 * Turns a failed read or write of a file into a FileError whose Hungarian message can be shown as
 * it stands. The three public functions pick the opening sentence by the step that failed, and the
 * helpers above them map the fault to lines of explanation. A fault without a text of its own adds
 * no line, so the message then ends with the file's name. Nothing is kept between calls, and the
 * errors are returned, not thrown, so throwing is left to the caller.
 */
#include "ui/file_error.h"

// system
#include "system/byte_file.h"

// Qt
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace makro {
namespace {

// A relative name is completed from the program's current folder, and the file need not exist, so
// this also serves names that could not be opened or created.
QString ShownName(const QString& fileName) {
  return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

// `what` must hold one %1, which takes the name. The reasons are appended only after that, each on
// a new line, so a percent sign in the name or in a reason stays as it is. With two reasons the
// message is the text of `what` and two more lines; with none it is `what` alone.
FileError WithReasons(const QString& what, const QString& fileName, const QStringList& reasons) {
  QString message = what.arg(ShownName(fileName));
  for (const QString& reason : reasons)
    message.append(QLatin1Char('\n')).append(reason);
  return FileError(message);
}

QString NamesAFolder() {
  return QStringLiteral("Ez a név egy mappáé, nem fájlé.");
}

QStringList OpenReasons(ByteFileFault fault) {
  switch (fault) {
    case ByteFileFault::kIsFolder:
      return {NamesAFolder()};
    case ByteFileFault::kNotFound:
      return {QStringLiteral("Nincs ilyen fájl.")};
    case ByteFileFault::kNotRegular:
      return {QStringLiteral("Ez nem közönséges fájl, hanem eszköz vagy csővezeték.")};
    case ByteFileFault::kNoPermission:
      return {QStringLiteral("Nincs jog a fájl olvasására.")};
    default:
      // An empty list, not a list with an empty string, which would leave a blank last line in the
      // message.
      return {};
  }
}

// Why a write failed, when the fault says more than the step does.
QString WriteReason(ByteFileFault fault) {
  switch (fault) {
    case ByteFileFault::kNoSpace:
      return QStringLiteral("Nincs több szabad hely a lemezen vagy az eszközön.");
    case ByteFileFault::kFileSizeLimit:
      return QStringLiteral("A fájl nagyobb lett volna, mint amekkorát a rendszer megenged.");
    case ByteFileFault::kDeviceError:
      return QStringLiteral("A lemez vagy az eszköz hibát jelzett.");
    case ByteFileFault::kReaderGone:
      return QStringLiteral("A csővezeték olvasója idő előtt bezárta.");
    case ByteFileFault::kNoCopy:
      return QStringLiteral(
          "A fájlt helyben kellett volna írni, de a régi tartalmáról nem készülhetett másolat "
          "(az ideiglenes mappa megtelt vagy nem írható).");
    default:
      return {};
  }
}

QStringList CreateReasons(const QString& fileName, ByteFileFault fault) {
  switch (fault) {
    case ByteFileFault::kIsFolder:
      return {NamesAFolder()};
    case ByteFileFault::kNoFolder:
      return {QStringLiteral("Nincs ilyen mappa: %1")
                  .arg(QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()))};
    case ByteFileFault::kNoFolderPermission:
      return {QStringLiteral("Nincs jog a mappába írni.")};
    case ByteFileFault::kNoPermission:
      return {QStringLiteral("Nincs jog a fájl írására.")};
    case ByteFileFault::kReadOnly:
      return {QStringLiteral("A fájl írásvédett; a program rendszergazdaként sem írja felül.")};
    case ByteFileFault::kNotReadable:
      return {
          QStringLiteral("A fájlt helyben kellene írni, de nem olvasható, így a régi "
                         "tartalma nem őrizhető meg, amíg az új el nem készül.")};
    case ByteFileFault::kNoReader:
      return {QStringLiteral("Ez egy csővezeték (FIFO), amelyet most senki sem olvas.")};
    case ByteFileFault::kNotWritableNow:
      return {QStringLiteral(
          "Ez nem közönséges fájl, hanem eszköz vagy csővezeték, és most nem írható.")};
    // Space can run out at this step too, so the text is shared with the write step. The other
    // faults that WriteReason knows give no reason here.
    case ByteFileFault::kNoSpace:
      return {WriteReason(fault)};
    default:
      return {};
  }
}

// The cause comes first, if it is known, then what became of the file. For kNoSpace with kKept
// that makes two lines; for a fault WriteReason has no text for, only the second.
QStringList WriteReasons(const ByteFileError& error) {
  QStringList reasons;
  if (const QString reason = WriteReason(error.fault); !reason.isEmpty())
    reasons << reason;
  switch (error.left) {
    case ByteFileLeft::kKept:
      reasons << QStringLiteral("A fájl korábbi tartalma változatlan maradt.");
      break;
    case ByteFileLeft::kNotCreated:
      reasons << QStringLiteral("A fájl nem jött létre.");
      break;
    case ByteFileLeft::kPartlyWritten:
      reasons << QStringLiteral(
          "A fájl korábbi tartalmát nem sikerült visszaállítani: részben a régi, részben az új "
          "szöveg van benne.");
      break;
    case ByteFileLeft::kUnknown:
      reasons << QStringLiteral("Az eszköz vagy a csővezeték a szöveg egy részét megkaphatta.");
      break;
  }
  return reasons;
}

}  // namespace

FileError::FileError(const QString& message) : std::runtime_error(message.toStdString()) {}

FileError LoadError(const QString& fileName, const ByteFileError& error, std::size_t maxBytes) {
  // Tested before the step, so a file over the limit gets this message whichever step noticed it.
  if (error.fault == ByteFileFault::kTooLarge) {
    return FileError(QStringLiteral("A fájl túl nagy: %1 (legfeljebb %2 MiB tölthető be).")
                         .arg(ShownName(fileName))
                         .arg(maxBytes >> 20));
  }
  // The fault is not looked at here, so a read that breaks off gives the name without a reason.
  if (error.step == ByteFileStep::kRead)
    return WithReasons(QStringLiteral("A fájl olvasása nem sikerült:\n%1"), fileName, {});
  return WithReasons(QStringLiteral("A fájl nem nyitható meg olvasásra:\n%1"), fileName,
                     OpenReasons(error.fault));
}

FileError LineRuleError(const QString& fileName, std::size_t maxBytes) {
  // %2 stands in the text twice, and the one arg call for the limit fills both places.
  return FileError(QStringLiteral("A fájl túl nagy: %1 (legfeljebb %2 MiB tölthető be).\n"
                                  "A szövege túlnőtt volna %2 MiB-on, amikor minden sorvége "
                                  "CR LF lett.")
                       .arg(ShownName(fileName))
                       .arg(maxBytes >> 20));
}

FileError SaveError(const QString& fileName, const ByteFileError& error) {
  if (error.step == ByteFileStep::kCreate) {
    return WithReasons(QStringLiteral("A fájl nem hozható létre:\n%1"), fileName,
                       CreateReasons(fileName, error.fault));
  }
  // Takes the whole error, since WriteReasons needs `left` as well as the fault; the create branch
  // above passes on only the fault.
  return WithReasons(QStringLiteral("A fájl írása nem sikerült:\n%1"), fileName,
                     WriteReasons(error));
}

}  // namespace makro
