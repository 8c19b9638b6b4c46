// Telling a device or FIFO from a regular file, for the window and the batch
// command alike.
#pragma once

#include <QString>

namespace makro {

// True when `path` names a device or a FIFO, or a link to one: it exists,
// holds no directory entries and is not a regular file. Such a target is
// written in place, since renaming a temporary file over it, as for a
// regular file, would put a plain file where the device was.
[[nodiscard]] bool IsSpecialFile(const QString& path);

}  // namespace makro
