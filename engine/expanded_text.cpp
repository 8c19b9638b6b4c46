#include "expanded_text.h"

#include <algorithm>

namespace makro {

ExpandedText::ExpandedText(std::string text) {
  if (!text.empty())
    pieces_.push_back(std::move(text));
}

ExpandedText::ExpandedText(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {
  std::erase_if(pieces_, [](const std::string& piece) { return piece.empty(); });
}

std::size_t ExpandedText::Size() const {
  std::size_t size = 0;
  for (const std::string& piece : pieces_)
    size += piece.size();
  return size;
}

std::string ExpandedText::TakeJoined() {
  std::string text;
  if (pieces_.size() == 1) {
    text.swap(pieces_.front());
  } else {
    text.reserve(Size());
    for (std::string& piece : pieces_) {
      text.append(piece);
      std::string().swap(piece);
    }
  }
  pieces_.clear();
  return text;
}

}  // namespace makro
