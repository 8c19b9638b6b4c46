// Building a long text from many short pieces, within a size bound.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace makro::detail {

// Appends to a string within a bound, for texts that stay short: no room is
// made ahead. A string already past the bound takes nothing more.
struct BoundedAppend {
  std::string& text;
  std::size_t maxBytes;

  [[nodiscard]] bool Append(std::string_view piece) {
    if (text.size() > maxBytes || piece.size() > maxBytes - text.size())
      return false;
    text.append(piece);
    return true;
  }
};

// Appends pieces into a string whose length runs a little ahead of what is
// written, so an append is one bound check and one copy rather than the
// string's own bookkeeping. The length grows a step at a time within the
// room reserved up front, so the bytes it zero-fills are about to be written
// and still in the cache. The string holds exactly the written text once
// Finish() ran.
//
// The text is made from an input read front to back. When it outgrows its
// room, it is given room for the rest of the input at the rate it has grown
// so far, rather than twice its room: a text that grows to twice its input
// is then copied once, instead of passing through a buffer of twice the
// input that is filled whole only to be left behind.
class TextBuilder {
 public:
  // Starts an empty text in `target` made from `input`, room made for as
  // many bytes; the text may never hold more than `maxBytes`. `unread` is
  // the caller's view of the input still to be read, a tail of `input` that
  // shrinks as it is read; it must outlive the builder.
  TextBuilder(std::string& target, std::string_view input, const std::string_view& unread,
              std::size_t maxBytes)
      : target_(target), inputBytes_(input.size()), unread_(unread), maxBytes_(maxBytes) {
    target_.clear();
    target_.reserve(std::min(inputBytes_, maxBytes));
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
      // The length steps on within the room, never past it: a step past it
      // would make the string double its room.
      if (piece.size() > target_.capacity() - size_)
        target_.reserve(RoomFor(size_ + piece.size()));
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

  // The room for a text of `written` bytes that will grow on with the rest
  // of the input as it did with what was read: a sixteenth more than that
  // guess, and at least half again the room it has, so that guesses too low
  // cost few copies.
  [[nodiscard]] std::size_t RoomFor(std::size_t written) const {
    const std::size_t read = std::max<std::size_t>(inputBytes_ - unread_.size(), 1);
    const double rest = static_cast<double>(unread_.size()) * static_cast<double>(written) /
                        static_cast<double>(read);
    const double guess = (static_cast<double>(written) + rest) * 17 / 16 + kStep;
    const std::size_t room =
        guess < static_cast<double>(maxBytes_) ? static_cast<std::size_t>(guess) : maxBytes_;
    const std::size_t least = target_.capacity() + target_.capacity() / 2;
    return std::max(written, std::min(maxBytes_, std::max(room, least)));
  }

  std::string& target_;
  std::size_t inputBytes_;
  const std::string_view& unread_;
  std::size_t maxBytes_;
  std::size_t size_ = 0;
};

}  // namespace makro::detail
