// Building a long text from many short pieces, within a size bound.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace makro::detail {

// Appends pieces into a string whose length runs a little ahead of what is
// written, so an append is one bound check and one copy rather than the
// string's own bookkeeping. The length grows a step at a time within the
// room reserved up front, so the bytes it zero-fills are about to be written
// and still in the cache. The string holds exactly the written text once
// Finish() ran.
class TextBuilder {
 public:
  // Starts an empty text in `target`, room made for `expected` bytes; the
  // text may never hold more than `maxBytes`.
  TextBuilder(std::string& target, std::size_t expected, std::size_t maxBytes)
      : target_(target), maxBytes_(maxBytes) {
    target_.clear();
    target_.reserve(std::min(expected, maxBytes));
  }

  TextBuilder(const TextBuilder&) = delete;
  TextBuilder& operator=(const TextBuilder&) = delete;

  [[nodiscard]] std::size_t Size() const { return size_; }

  // Appends `piece`, unless the text would pass the bound: then returns false
  // and appends nothing.
  [[nodiscard]] bool Append(std::string_view piece) {
    if (piece.empty())  // an empty view may have no data at all, and memcpy needs some
      return true;
    if (piece.size() > maxBytes_ - size_)
      return false;
    if (piece.size() > target_.size() - size_) {
      // A step past the room reserved would make the string double it.
      const std::size_t step = std::min(target_.capacity(), target_.size() + kStep);
      target_.resize(std::min(maxBytes_, std::max(size_ + piece.size(), step)));
    }
    std::memcpy(target_.data() + size_, piece.data(), piece.size());
    size_ += piece.size();
    return true;
  }

  // Cuts the string to the written text.
  void Finish() { target_.resize(size_); }

 private:
  static constexpr std::size_t kStep = 256 * 1024;

  std::string& target_;
  std::size_t maxBytes_;
  std::size_t size_ = 0;
};

}  // namespace makro::detail
