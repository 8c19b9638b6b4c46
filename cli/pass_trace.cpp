/*
 * Writes each pass's heading and text through Write, which keeps the first failure in `status_`
 * and skips every later write, so a caller can check Status() once, at the end.
 */
#include "cli/pass_trace.h"

// std
#include <string>

namespace makro::cli {

void PassTrace::operator()(std::int32_t pass, std::string_view name, std::string_view text) {
  Heading(pass, name);
  Write(text);
  if (!text.empty() && text.back() != '\n')
    Write("\n");
}

void PassTrace::Heading(std::int32_t pass, std::string_view name) {
  std::string heading = "pass ";
  heading.append(std::to_string(pass));
  heading.append(": ");
  heading.append(name);
  heading.push_back('\n');
  Write(heading);
}

void PassTrace::Write(std::string_view bytes) {
  if (!status_.Failed())
    status_ = WriteToStream(fd_, bytes);
}

}  // namespace makro::cli
