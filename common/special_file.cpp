/*
 * Classifies a path through QFileInfo, which judges a link by its target, so a dangling link gives
 * false.
 */
#include "special_file.h"

#include <QFileInfo>

namespace makro {

bool IsSpecialFile(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !info.isFile() && !info.isDir();
}

}  // namespace makro
