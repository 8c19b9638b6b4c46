/*
 * Splits a stored case into its texts and writes bytes as a C++ literal for failure messages.
 */
#include "tests/differential/case_text.h"

#include <cctype>
#include <cstdio>

namespace makro::differential {

std::vector<std::string> SplitTexts(std::string_view stored) {
  constexpr std::string_view kDivider = "\n~~~\n";
  std::vector<std::string> texts;
  for (;;) {
    const std::size_t at = stored.find(kDivider);
    // Without a divider the whole remainder is taken, so empty input gives one empty text and a
    // divider at the end adds an empty last one.
    texts.emplace_back(stored.substr(0, at));
    if (at == std::string_view::npos) {
      return texts;
    }
    stored.remove_prefix(at + kDivider.size());
  }
}

std::string Escape(std::string_view bytes) {
  std::string out = "\"";
  bool afterHex = false;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    // A hex escape swallows every hex digit after it: byte 01 followed by A must become "\x01""A",
    // or the literal would read as \x01A.
    if (afterHex && std::isxdigit(byte)) {
      out += "\"\"";
    }
    afterHex = false;
    switch (ch) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          out += ch;
        } else {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", byte);
          out += hex;
          afterHex = true;
        }
    }
  }
  return out + "\"";
}

}  // namespace makro::differential
