/*
 * Repeats write() until the whole view is accepted or an error other than an interruption ends it.
 */
#include "stream_writing.h"

// std
#include <unistd.h>
#include <cerrno>

namespace makro::cli {

StreamWrite WriteToStream(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return errno == EPIPE ? StreamWrite::kClosed : StreamWrite::kFailed;
    }
    // After a short write the loop goes on with the rest: 4 of 10 bytes taken leave 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return StreamWrite::kWritten;
}

}  // namespace makro::cli
