#include "cli/output_file.h"

// Qt
#include <QFile>

// std
#include <utility>

namespace makro::cli {

OutputFile::OutputFile(const QString& path, QString role)
    : path_(path), role_(std::move(role)), file_(QFile::encodeName(path).toStdString()) {}

bool OutputFile::Succeeded(const ByteFileError& failure, QString& error) const {
  if (!failure.Failed())
    return true;
  error = role_ +
          (failure.fault == ByteFileFault::kIsFolder ? QStringLiteral(" helyén mappa van: ")
                                                     : QStringLiteral(" nem írható: ")) +
          path_;
  return false;
}

bool OutputFile::Open(QString& error) {
  return Succeeded(file_.Open(), error);
}

bool OutputFile::Append(std::string_view piece, QString& error) {
  return Succeeded(file_.Append(piece), error);
}

bool OutputFile::Commit(QString& error) {
  return Succeeded(file_.Commit(), error);
}

}  // namespace makro::cli
