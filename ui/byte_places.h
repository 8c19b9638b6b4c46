// Where a byte of a box's text stands in the box's document, and where a
// byte of an engine's text stands in the box that shows it: the notes and
// the passes give places as byte offsets, the boxes select and highlight by
// document positions.
//
// A box's bytes and its document's characters differ where a separator
// stands (box_text.h): a block boundary is CR LF or no byte, a line
// separator CR LF, CR or LF. A box shows an engine's text cut into lines by
// ShapeLines, whose offsets ShapedOffsets (engine/line_rule.h) gives.
#pragma once

// Qt
#include <QTextDocument>

// std
#include <cstddef>
#include <string_view>
#include <vector>

namespace makro {

// The byte offset each block of a document starts at, taken once, so that
// finding a byte's position costs a search and a walk over one block. Valid
// while the document is not changed.
class BytePlaces {
 public:
  // Reads `document`, which must outlive this object, once.
  explicit BytePlaces(const QTextDocument& document);

  // The document position of the character byte `offset` belongs to; the
  // end of the text for an offset at or past the last byte. A byte of a CR
  // LF gives the position of its separator.
  //   blocks "ab", "c": 0 -> 0, 2 (CR) -> 2, 4 ("c") -> 3
  [[nodiscard]] int PositionOf(std::size_t offset) const;

  // The byte offset at which the character at `position` starts.
  [[nodiscard]] std::size_t OffsetOf(int position) const;

  // The bytes the document holds (DocumentByteCount).
  [[nodiscard]] std::size_t ByteCount() const { return byteCount_; }

  // Whether these places are still those of `document`: the one they were
  // taken from, unchanged since.
  [[nodiscard]] bool Describe(const QTextDocument& document) const {
    return &document == &document_ && document.revision() == revision_;
  }

 private:
  const QTextDocument& document_;
  std::vector<std::size_t> blockStarts_;  // by block number: its first character's byte
  std::size_t byteCount_ = 0;
  int revision_ = 0;
};

}  // namespace makro
