// The --trace report: the text after every expansion pass, on a stream.
#pragma once

#include <cstdint>
#include <string_view>

#include "system/byte_file.h"

namespace makro::cli {

// A pass listener for ExpandAllMacrosWithin that writes, per pass, the line
// "pass N: NAME" (the name's bytes as they are) and then the pass's text as
// it is, with one LF added when the text is not empty and does not end with
// one, so that every "pass" line starts a line of its own.
//   pass 1 of M1 -> "pass 1: M1" LF ".... | aaaa par | aaaa p2 " CR LF "...." CR LF
// After the first failed write it writes nothing more.
class PassTrace {
 public:
  explicit PassTrace(int fd) : fd_(fd) {}

  void operator()(std::int32_t pass, std::string_view name, std::string_view text);

  // The "pass N: NAME" line alone, for a report that puts more between it
  // and the pass's text.
  void Heading(std::int32_t pass, std::string_view name);

  // `bytes` as they are.
  void Write(std::string_view bytes);

  // No fault while every write has succeeded, else how the first one failed.
  [[nodiscard]] ByteFileError Status() const { return status_; }

 private:
  int fd_;
  ByteFileError status_;
};

}  // namespace makro::cli
