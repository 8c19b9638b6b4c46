#include "ui/byte_places.h"

// ui
#include "ui/box_text.h"

// Qt
#include <QTextBlock>
#include <QTextCursor>

// std
#include <algorithm>
#include <string>
#include <utility>

namespace makro {
namespace {

// How many bytes each line separator of `block` stands for, in order: 2
// for CR LF, 1 for a lone CR or LF. Empty when the block holds none.
std::vector<unsigned char> LineSeparatorBytes(const QTextBlock& block) {
  class Sizes : public ByteReader {
   public:
    void Characters(QStringView chars, std::string_view lineEnd) override {
      for (const QChar c : chars) {
        if (c == QChar(kLineSeparator))
          sizes.push_back(static_cast<unsigned char>(lineEnd.size()));
      }
    }
    void BlockBoundary() override {}
    std::vector<unsigned char> sizes;
  };
  Sizes reader;
  if (block.text().contains(QChar(kLineSeparator)))
    ReadBytes(*block.document(), block.position(), block.position() + block.length() - 1, reader);
  return std::move(reader.sizes);
}

}  // namespace

BytePlaces::BytePlaces(const QTextDocument& document)
    : document_(document), revision_(document.revision()) {
  blockStarts_.reserve(static_cast<std::size_t>(document.blockCount()));
  // Each block starts where the one before it, with its boundary's bytes,
  // ends.
  std::size_t at = 0;
  QTextBlock before;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (before.isValid())
      at += ByteCountBetween(document, before.position(), block.position());
    blockStarts_.push_back(at);
    before = block;
  }
  if (before.isValid())
    at += ByteCountBetween(document, before.position(), before.position() + before.length() - 1);
  byteCount_ = at;
}

int BytePlaces::PositionOf(std::size_t offset) const {
  if (offset >= byteCount_ || blockStarts_.empty())
    return document_.characterCount() - 1;
  // The last block that starts at or before the byte; a byte of the CR LF
  // before a block belongs to the block before it.
  const auto after = std::upper_bound(blockStarts_.begin(), blockStarts_.end(), offset);
  const int number = static_cast<int>(after - blockStarts_.begin()) - 1;
  const QTextBlock block = document_.findBlockByNumber(number);
  std::size_t at = blockStarts_[static_cast<std::size_t>(number)];
  const std::vector<unsigned char> separators = LineSeparatorBytes(block);
  if (separators.empty())
    return block.position() +
           static_cast<int>(std::min(offset - at, static_cast<std::size_t>(block.length() - 1)));
  const QString text = block.text();
  std::size_t separator = 0;
  for (int i = 0; i < text.size(); ++i) {
    const std::size_t size = text[i] == QChar(kLineSeparator) ? separators[separator++] : 1;
    if (offset < at + size)
      return block.position() + i;
    at += size;
  }
  return block.position() + block.length() - 1;  // its boundary's CR LF
}

std::size_t BytePlaces::OffsetOf(int position) const {
  const QTextBlock block = document_.findBlock(position);
  if (!block.isValid())
    return byteCount_;
  std::size_t at = blockStarts_[static_cast<std::size_t>(block.blockNumber())];
  const int within = std::min(position - block.position(), block.length() - 1);
  const std::vector<unsigned char> separators = LineSeparatorBytes(block);
  if (separators.empty())
    return at + static_cast<std::size_t>(within);
  const QString text = block.text();
  std::size_t separator = 0;
  for (int i = 0; i < within; ++i)
    at += text[i] == QChar(kLineSeparator) ? separators[separator++] : 1;
  return at;
}

}  // namespace makro
