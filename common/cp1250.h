// The one conversion between code page 1250 byte strings and Qt's strings.
//
// Every one of the 256 byte values decodes to one character and encodes back
// to the same byte, so bytes survive a trip through a Qt string unchanged.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace makro {

// `bytes` read as code page 1250, one character per byte.
[[nodiscard]] QString DecodeCp1250(std::string_view bytes);

// `text` in code page 1250. A character the code page cannot hold becomes "?"
// (one "?" for a character outside the basic plane).
[[nodiscard]] std::string EncodeCp1250(QStringView text);

// True when every character of `text` has a byte in code page 1250.
[[nodiscard]] bool FitsCp1250(QStringView text);

}  // namespace makro
