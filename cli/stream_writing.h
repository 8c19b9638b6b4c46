// Writing to the standard streams with every failure seen.
#pragma once

#include <string_view>

namespace makro::cli {

enum class StreamWrite {
  kWritten,  // every byte was accepted
  kClosed,   // the reader went away (EPIPE)
  kFailed,   // any other failure: a full device, a bad descriptor
};

// Writes all of `bytes` to the descriptor `fd`, going on after short writes
// and interruptions. Needs SIGPIPE ignored, so that a closed pipe comes back
// as EPIPE instead of ending the process.
[[nodiscard]] StreamWrite WriteToStream(int fd, std::string_view bytes);

}  // namespace makro::cli
