// A front that keeps what an expansion hands it, as makro's output file
// takes it, handed over a stretch as short as the expansion's roads allow.
#pragma once

// engine
#include "engine/text_sink.h"

// std
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace makro::differential {

class CollectedFront final : public TextSink {
 public:
  // The shortest stride: a block at a time.
  CollectedFront() : TextSink(1) {}

  void Take(std::span<const std::string_view> pieces) override {
    for (const std::string_view piece : pieces)
      text.append(piece);
  }
  void StartAgain() override {
    text.clear();
    ++startsAgain;
  }

  std::string text;
  std::size_t startsAgain = 0;
};

}  // namespace makro::differential
