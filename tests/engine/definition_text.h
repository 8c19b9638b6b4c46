// Test helper: a definition as a raw text holds it.
#pragma once

#include <string>

namespace makro::testing {

// "!!DEF!! " `header` CR LF `body` CR LF "!!ENDDEF!!" CR LF.
inline std::string Def(const std::string& header, const std::string& body) {
  return std::string("!!DEF!! ")
      .append(header)
      .append("\r\n")
      .append(body)
      .append("\r\n!!ENDDEF!!\r\n");
}

}  // namespace makro::testing
