#include "engine/line_rule.h"

#include <cstring>

namespace makro {
namespace {

const char* Find(const char* from, const char* to, char byte) {
  return from < to ? static_cast<const char*>(std::memchr(from, byte, to - from)) : nullptr;
}

}  // namespace

std::size_t ShapedLength(std::string_view text) {
  std::size_t length = text.size();
  const char* const end = text.data() + text.size();
  // Every lone CR and lone LF becomes a pair: one byte more each.
  for (const char* cr = Find(text.data(), end, '\r'); cr != nullptr; cr = Find(cr + 1, end, '\r')) {
    if (cr + 1 == end || cr[1] != '\n')
      ++length;
  }
  for (const char* lf = Find(text.data(), end, '\n'); lf != nullptr; lf = Find(lf + 1, end, '\n')) {
    if (lf == text.data() || lf[-1] != '\r')
      ++length;
  }
  if (!text.empty() && text.back() != '\r' && text.back() != '\n')
    length += 2;
  return length;
}

std::string ShapeLines(std::string_view text) {
  std::string shaped;
  shaped.reserve(ShapedLength(text));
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
