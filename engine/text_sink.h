// Where an expansion may hand over the front of its result as soon as that
// front is final, so that a long result is never held whole: a caller that
// only writes the result to a file gives one, and the expansion's memory
// then stays about one stretch of the text, whatever the text's length.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace makro {

class TextSink {
 public:
  // The expansion hands over what it made of about `stride` bytes of its
  // input at a time.
  explicit TextSink(std::size_t stride = kDefaultStride) : stride_(stride) {}

  // 8 MiB: writes that long cost the system little each, and what the
  // expansion holds meanwhile stays a few times that.
  static constexpr std::size_t kDefaultStride = std::size_t{8} << 20;

  [[nodiscard]] std::size_t Stride() const { return stride_; }

  // Takes `pieces`, one after the other, which follow right after the
  // pieces taken before; none is empty. They are valid only during the
  // call: a writer writes them together.
  virtual void Take(std::span<const std::string_view> pieces) = 0;

  // Forgets every piece taken so far: the expansion starts over, and the
  // next piece begins the text again.
  virtual void StartAgain() = 0;

 protected:
  ~TextSink() = default;

 private:
  std::size_t stride_;
};

}  // namespace makro
