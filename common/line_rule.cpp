#include "line_rule.h"

#include <cstring>

namespace makro {

std::string ShapeLines(std::string_view text) {
  std::string shaped;
  shaped.reserve(text.size() + 2);
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // Copy up to the next CR or LF in one go; most of a text is line content.
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
      ++lineEnd;
    shaped.append(p, lineEnd);
    shaped.append("\r\n");
    if (lineEnd == end)
      break;
    p = lineEnd + 1;
    if (*lineEnd == '\r' && p < end && *p == '\n')
      ++p;
  }
  return shaped;
}

}  // namespace makro
