/*
 * Passes the steps of writing an output file on to FileReplacement and words their failures in
 * Hungarian. Every step's ByteFileError goes through Succeeded, which turns it into a bool and, on
 * failure, a line naming the role and path. WriteFailureLine builds that line from Cause, why it
 * failed, and Left, what became of the file; it needs no OutputFile, so other writers can use it.
 */
#include "cli/output_file.h"

// Qt
#include <QFile>

// std
#include <cstring>
#include <utility>

namespace makro::cli {

namespace {

// Each text continues "... nem írható, mert ", so it starts in lower case and has no full stop.
// WriteFailureLine handles kIsFolder before calling this.
QString Cause(const ByteFileError& failure) {
  switch (failure.fault) {
    case ByteFileFault::kNoFolder:
      return QStringLiteral("nincs ilyen mappa");
    case ByteFileFault::kNoReader:
      return QStringLiteral("a FIFO-t senki sem olvassa");
    case ByteFileFault::kNotWritableNow:
      return QStringLiteral("az eszköz most nem fogad adatot");
    case ByteFileFault::kNoPermission:
      return QStringLiteral("nincs jog a fájl írására");
    case ByteFileFault::kReadOnly:
      return QStringLiteral("a fájl írásvédett, és a makro ezt rendszergazdaként sem írja felül");
    case ByteFileFault::kNotReadable:
      return QStringLiteral(
          "helyben kellene írni, de nem olvasható, így a régi tartalma "
          "nem őrizhető meg");
    case ByteFileFault::kNoCopy:
      return QStringLiteral(
          "nem készíthető másolat a régi tartalmáról (megtelt vagy nem írható "
          "az ideiglenes mappa, TMPDIR)");
    case ByteFileFault::kNoFolderPermission:
      return QStringLiteral("nincs jog a mappába írni");
    case ByteFileFault::kNoSpace:
      // A target in an unknown state is called a device, any other a disk.
      return failure.left == ByteFileLeft::kUnknown ? QStringLiteral("megtelt az eszköz")
                                                    : QStringLiteral("betelt a lemez");
    case ByteFileFault::kFileSizeLimit:
      return QStringLiteral("túllépné a rendszer fájlméret-korlátját");
    case ByteFileFault::kReaderGone:
      return QStringLiteral("az olvasója idő előtt bezárta");
    case ByteFileFault::kDeviceError:
      return QStringLiteral("lemez- vagy eszközhiba történt");
    default: {
      // strerrorname_np is a GNU extension that gives the symbolic name, as "EIO", or null for a
      // number it does not know; the message then goes without brackets.
      const char* const name =
          failure.systemError != 0 ? ::strerrorname_np(failure.systemError) : nullptr;
      return name != nullptr ? QStringLiteral("rendszerhiba (%1)").arg(QString::fromLatin1(name))
                             : QStringLiteral("rendszerhiba");
    }
  }
}

// What a failure after the opening left of the file.
QString Left(const ByteFileError& failure) {
  // Failures of other steps add nothing, and the empty string makes WriteFailureLine leave out the
  // brackets.
  if (failure.step != ByteFileStep::kWrite)
    return {};
  switch (failure.left) {
    case ByteFileLeft::kKept:
      return QStringLiteral("a régi tartalma megmaradt");
    case ByteFileLeft::kNotCreated:
      return QStringLiteral("a fájl nem jött létre");
    case ByteFileLeft::kPartlyWritten:
      return QStringLiteral("a régi tartalma sem volt visszaállítható: a fájl sérült");
    case ByteFileLeft::kUnknown:
      return QStringLiteral("a szöveg egy részét már megkaphatta");
  }
  // The switch has no default, so a compiler can warn about an enumerator without a text; this
  // return covers a value outside the cases.
  return {};
}

}  // namespace

QString WriteFailureLine(const QString& role, const QString& path, const ByteFileError& failure) {
  if (failure.fault == ByteFileFault::kIsFolder)
    return role + QStringLiteral(" helyén mappa van: ") + path;
  QString line = role + QStringLiteral(" nem írható, mert ") + Cause(failure);
  if (const QString left = Left(failure); !left.isEmpty())
    line += QStringLiteral(" (") + left + u')';
  return line + QStringLiteral(": ") + path;
}

// The file is opened by the name in the file system's encoding, while `path_` keeps the QString
// for messages.
OutputFile::OutputFile(const QString& path, QString role)
    : path_(path), role_(std::move(role)), file_(QFile::encodeName(path).toStdString()) {}

// `error` is set only on failure and otherwise keeps what it held, so callers must go by the
// return value.
bool OutputFile::Succeeded(const ByteFileError& failure, QString& error) const {
  if (!failure.Failed())
    return true;
  error = WriteFailureLine(role_, path_, failure);
  return false;
}

bool OutputFile::Open(QString& error, std::optional<std::uint64_t> finalSize) {
  return Succeeded(file_.Open(finalSize), error);
}

bool OutputFile::Append(std::string_view piece, QString& error) {
  return Succeeded(file_.Append(piece), error);
}

bool OutputFile::AppendAll(std::span<const std::string_view> pieces, QString& error) {
  return Succeeded(file_.AppendAll(pieces), error);
}

bool OutputFile::Commit(QString& error) {
  return Succeeded(file_.Commit(), error);
}

bool OutputFile::Restart(QString& error) {
  return Succeeded(file_.Restart(), error);
}

}  // namespace makro::cli
