#include "engine/line_rule.h"

#include <cstring>

namespace makro {
namespace {

const char* Find(const char* from, const char* to, char byte) {
  return from < to ? static_cast<const char*>(std::memchr(from, byte, to - from)) : nullptr;
}

}  // namespace

std::string ShapeLines(std::string_view text) {
  std::string shaped;
  shaped.reserve(text.size() + 2);
  const char* const end = text.data() + text.size();
  // Lines that already end with CR LF stay as they are, so the text is
  // copied in runs, cut only at a lone CR or a lone LF.
  const char* run = text.data();
  const char* lineStart = run;
  while (lineStart < end) {
    const char* const lf = Find(lineStart, end, '\n');
    // A CR right before the LF is the pair's; every other CR is a lone one.
    const bool pair = lf != nullptr && lf > lineStart && lf[-1] == '\r';
    const char* const crLimit = pair ? lf - 1 : (lf != nullptr ? lf : end);
    for (const char* cr = Find(lineStart, crLimit, '\r'); cr != nullptr;
         cr = Find(cr + 1, crLimit, '\r')) {
      shaped.append(run, cr).append("\r\n");
      run = cr + 1;
    }
    if (lf == nullptr)
      break;
    if (!pair) {
      shaped.append(run, lf).append("\r\n");
      run = lf + 1;
    }
    lineStart = lf + 1;
  }
  shaped.append(run, end);
  if (!text.empty() && text.back() != '\r' && text.back() != '\n')
    shaped.append("\r\n");
  return shaped;
}

}  // namespace makro
