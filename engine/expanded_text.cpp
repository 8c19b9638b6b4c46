/*
 * Builds a text as non-empty views over its own strings or over bytes a shared holder keeps alive,
 * and joins them on demand, after which all three members are emptied together.
 */
#include "engine/expanded_text.h"

#include <algorithm>

namespace makro {

ExpandedText::ExpandedText(std::string text) {
  if (text.empty())
    return;
  storage_.push_back(std::move(text));
  // The view is taken from the stored string, since moving a short string can change where its
  // bytes lie.
  pieces_.push_back(storage_.back());
}

ExpandedText::ExpandedText(std::deque<std::string> storage, std::vector<std::string_view> pieces,
                           std::shared_ptr<const void> holder)
    : storage_(std::move(storage)), pieces_(std::move(pieces)), holder_(std::move(holder)) {
  std::erase_if(pieces_, [](std::string_view piece) { return piece.empty(); });
}

ExpandedText::ExpandedText(std::string_view bytes, std::shared_ptr<const void> holder)
    : holder_(std::move(holder)) {
  if (!bytes.empty())
    pieces_.push_back(bytes);
}

std::size_t ExpandedText::Size() const {
  std::size_t size = 0;
  for (const std::string_view piece : pieces_)
    size += piece.size();
  return size;
}

std::string ExpandedText::TakeJoined() {
  std::string text;
  // Both counts are tested first because front() and [0] need an element; a piece "ab" of a stored
  // "abc" fails on size and is copied.
  if (pieces_.size() == 1 && storage_.size() == 1 && pieces_.front().data() == storage_[0].data() &&
      pieces_.front().size() == storage_[0].size()) {
    text.swap(storage_.front());  // the one piece is the whole of its string: no copy
  } else {
    text.reserve(Size());
    for (const std::string_view piece : pieces_)
      text.append(piece);
  }
  storage_.clear();
  pieces_.clear();
  // Released only after the join, as the pieces may point into its bytes.
  holder_.reset();
  return text;
}

}  // namespace makro
