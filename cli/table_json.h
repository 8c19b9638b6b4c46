// The macro table as JSON Lines, for checking collections by program.
#pragma once

#include <string>

#include "engine/macro_table.h"

namespace makro::cli {

// The rows in effect, 1 to table.MacroCount(), in order: per row one line
// holding a compact JSON array of its five cells as strings, each decoded
// from code page 1250 (so every byte 0..255 has its character; 0xF5 is "ő",
// 0x81 is U+0081), in UTF-8, each line ended by LF. No rows, no lines.
//   row "1", "M1", "1", "#P ", "| aaaa #P" -> ["1","M1","1","#P ","| aaaa #P"] LF
[[nodiscard]] std::string TableAsJsonLines(const MacroTable& table);

}  // namespace makro::cli
