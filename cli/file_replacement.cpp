#include "file_replacement.h"

#include "special_file.h"

// Qt
#include <QFileInfo>

// std
#include <utility>

namespace makro::cli {

FileReplacement::FileReplacement(QString path, QString role)
    : path_(std::move(path)), role_(std::move(role)), replacement_(path_), device_(path_) {}

QString FileReplacement::Failure() const {
  if (QFileInfo(path_).isDir())
    return role_ + QStringLiteral(" helyén mappa van: ") + path_;
  return role_ + QStringLiteral(" nem írható: ") + path_;
}

bool FileReplacement::Write(std::string_view bytes, QString& error) {
  const auto size = static_cast<qint64>(bytes.size());
  inPlace_ = IsSpecialFile(path_);
  // Unbuffered, so that a full device fails this write and not a later flush.
  const bool written = inPlace_ ? device_.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                                      device_.write(bytes.data(), size) == size
                                : replacement_.open(QIODevice::WriteOnly) &&
                                      replacement_.write(bytes.data(), size) == size;
  if (!written) {
    error = Failure();
    return false;
  }
  return true;
}

bool FileReplacement::Commit(QString& error) {
  if (inPlace_) {
    device_.close();
    return true;
  }
  // Flushes what is still buffered, then renames; on any failure the
  // temporary file is removed and the target left alone.
  if (!replacement_.commit()) {
    error = Failure();
    return false;
  }
  return true;
}

}  // namespace makro::cli
