// The bound that keeps a runaway expansion from taking all memory, shared by
// the window and the batch command.
#pragma once

#include <cstddef>

namespace makro {

// An expansion stops with an error once its text would grow past 256 MiB.
inline constexpr std::size_t kMaxExpandedTextBytes = std::size_t{256} << 20;

}  // namespace makro
