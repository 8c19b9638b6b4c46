#include "ui/window_file.h"

// ui
#include "ui/file_error.h"

// engine
#include "engine/expansion_limit.h"
#include "engine/line_rule.h"

// system
#include "system/byte_file.h"

// Qt
#include <QFile>

namespace makro {
namespace {

std::string FileSystemName(const QString& fileName) {
  return QFile::encodeName(fileName).toStdString();
}

std::string ReadWithin(const QString& fileName, std::size_t maxBytes) {
  const ReadRules rules{.onlyRegular = true, .maxBytes = maxBytes};
  std::string bytes;
  const ByteFileError error = ReadWholeFile(FileSystemName(fileName), rules, bytes);
  if (error.Failed())
    throw LoadError(fileName, error, rules.maxBytes);
  return bytes;
}

}  // namespace

std::string LoadFileBytes(const QString& fileName) {
  // A longer text could not be expanded anyway, and the boxes would take it
  // only slowly, if at all.
  return ReadWithin(fileName, kMaxExpandedTextBytes);
}

std::string LoadInputBytes(const QString& fileName, std::size_t maxBytes) {
  std::string bytes = ReadWithin(fileName, maxBytes);
  // The length is counted, not made: a file of lone line breaks would
  // otherwise take twice its size before it is refused.
  if (ShapedLength(bytes) > maxBytes)
    throw LineRuleError(fileName, maxBytes);
  return bytes;
}

void SaveFileBytes(const QString& fileName, std::string_view bytes) {
  const ByteFileError error = WriteWholeFile(FileSystemName(fileName), bytes);
  if (error.Failed())
    throw SaveError(fileName, error);
}

}  // namespace makro
