// The text an expansion produced, as the pieces it was built in, so that a
// long text is joined into one string only for a caller that needs one.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace makro {

class ExpandedText {
 public:
  ExpandedText() = default;
  explicit ExpandedText(std::string text);
  // The text `pieces`, which point into the strings of `storage`: a deque,
  // whose strings never move as it grows or is handed on; or into bytes
  // that `holder` keeps (a mapped file, say) for as long as this text, or
  // any text made from it, is alive.
  ExpandedText(std::deque<std::string> storage, std::vector<std::string_view> pieces,
               std::shared_ptr<const void> holder = {});
  // The text `bytes`, which `holder` keeps, without a copy.
  ExpandedText(std::string_view bytes, std::shared_ptr<const void> holder);

  // The text's length: the pieces' lengths together.
  [[nodiscard]] std::size_t Size() const;

  // The text is these pieces, back to back, in order; none is empty.
  [[nodiscard]] const std::vector<std::string_view>& Pieces() const { return pieces_; }

  // What keeps the bytes of pieces that are not in a string of this text's
  // own; nothing when every piece is.
  [[nodiscard]] const std::shared_ptr<const void>& Holder() const { return holder_; }

  // The whole text in one string. This object is left empty.
  [[nodiscard]] std::string TakeJoined();

 private:
  std::deque<std::string> storage_;
  std::vector<std::string_view> pieces_;
  std::shared_ptr<const void> holder_;
};

}  // namespace makro
