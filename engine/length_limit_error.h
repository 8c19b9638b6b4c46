// The error the engine throws when a text would outgrow one of its 32-bit
// sizes. The engine speaks no language of the user: each front end words the
// limit for its own users.
#pragma once

#include <stdexcept>

namespace makro {

// What would reach 4 GiB.
enum class LengthLimit {
  kMacroTableRow,      // the cells of one macro table row together
  kExpandedTextBlock,  // one block of a text under expansion
};

// A std::length_error, like a text too long to hold at all, so a front end
// that words every length_error alike needs nothing more; what() is for
// developers.
class LengthLimitError : public std::length_error {
 public:
  explicit LengthLimitError(LengthLimit limit)
      : std::length_error(limit == LengthLimit::kMacroTableRow
                              ? "a macro table row would reach 4 GiB"
                              : "a block of the expanded text would reach 4 GiB"),
        limit_(limit) {}

  [[nodiscard]] LengthLimit Limit() const { return limit_; }

 private:
  LengthLimit limit_;
};

}  // namespace makro
