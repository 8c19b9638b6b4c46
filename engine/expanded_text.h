// The text an expansion produced, as the pieces it was built in, so that a
// long text is joined into one string only for a caller that needs one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace makro {

class ExpandedText {
 public:
  ExpandedText() = default;
  explicit ExpandedText(std::string text);
  explicit ExpandedText(std::vector<std::string> pieces);

  // The text's length: the pieces' lengths together.
  [[nodiscard]] std::size_t Size() const;

  // The text is these pieces, back to back, in order; none is empty.
  [[nodiscard]] const std::vector<std::string>& Pieces() const { return pieces_; }

  // The whole text in one string. The pieces are released as they are
  // joined, so the text is held about once; this object is left empty.
  [[nodiscard]] std::string TakeJoined();

 private:
  std::vector<std::string> pieces_;
};

}  // namespace makro
