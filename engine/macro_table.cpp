/*
 * Keeps the rows' bytes packed in chunks, each row knowing its chunk, its offset and where its
 * cells end. A cell write edits the row in place when it ends the last chunk and fits there;
 * otherwise the row is copied to the end and its old bytes stay behind. Two running totals, the
 * bytes in the chunks and the bytes the rows still use, decide when all rows are packed afresh,
 * which a cell write or a new row count can set off.
 */
#include "engine/macro_table.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace makro {
namespace {

// The first chunk suits the window's table of a few rows; later chunks
// double up to a size whose waste at the end is small beside a long table.
constexpr std::size_t kFirstChunkBytes = 4 * 1024;
constexpr std::size_t kLargestChunkBytes = 1024 * 1024;

// Whether `text` lies within the `size` bytes at `base`.
bool Within(std::string_view text, const char* base, std::size_t size) {
  // The built-in <= gives no dependable order for pointers into different objects; std::less_equal
  // does.
  const std::less_equal<const char*> notAfter;
  return !text.empty() && notAfter(base, text.data()) && !notAfter(base + size, text.data());
}

}  // namespace

MacroTable::MacroTable() : rows_(10) {
  // The headings in code page 1250: "Név", "ParDb", "Parméterek", "Törzs".
  const std::array<std::string_view, kMacroColumnCount> headings = {"", "N\xE9v", "ParDb",
                                                                    "Parm\xE9terek", "T\xF6rzs"};
  // Written left to right, the heading row grows in place to 23 bytes, its cells ending at 0, 3,
  // 8, 18 and 23.
  for (int column = 0; column < kMacroColumnCount; ++column)
    SetCell(column, 0, headings[static_cast<std::size_t>(column)]);
  for (std::int32_t row = 1; row <= 9; ++row)
    SetCell(kNumberColumn, row, std::to_string(row));
}

void MacroTable::SetRowCount(std::int32_t n) {
  // Only rows about to go are subtracted; their bytes stay in the chunks and so count as left
  // behind.
  for (std::size_t row = static_cast<std::size_t>(n); row < rows_.size(); ++row)
    rowBytes_ -= rows_[row].ends.back();
  rows_.resize(static_cast<std::size_t>(n));
  DropCopiesLeftBehind();
}

std::string_view MacroTable::Cell(int column, std::int32_t row) const {
  const Row& cells = rows_[static_cast<std::size_t>(row)];
  if (cells.ends.back() == 0)
    return std::string_view("", 0);  // a row never written has no place in a chunk
  const std::size_t begin = column == 0 ? 0 : cells.ends[static_cast<std::size_t>(column - 1)];
  const std::size_t end = cells.ends[static_cast<std::size_t>(column)];
  return std::string_view(chunks_[cells.chunk].data() + cells.offset + begin, end - begin);
}

void MacroTable::SetCell(int column, std::int32_t row, std::string_view text) {
  Row& cells = rows_[static_cast<std::size_t>(row)];
  const std::size_t size = cells.ends.back();
  const std::size_t begin = column == 0 ? 0 : cells.ends[static_cast<std::size_t>(column - 1)];
  const std::size_t end = cells.ends[static_cast<std::size_t>(column)];
  const std::size_t newSize = size - (end - begin) + text.size();
  if (newSize > UINT32_MAX)
    throw LengthLimitError(LengthLimit::kMacroTableRow);

  const bool atEnd = size == 0 || (cells.chunk + 1 == chunks_.size() &&
                                   cells.offset + size == chunks_.back().size());
  // Staying within the capacity keeps the chunk from reallocating; a row that does not fit takes
  // the copying branch.
  if (atEnd && size > 0 && cells.offset + newSize <= chunks_.back().capacity()) {
    // The row grows or shrinks where it is, its later cells moved over.
    std::string& chunk = chunks_.back();
    // Moving the later cells could overwrite `text` when it is a view of this same row.
    std::string kept;
    if (Within(text, chunk.data() + cells.offset, size)) {
      kept.assign(text);
      text = kept;
    }
    // Growing comes before the move and shrinking after it, so the later cells lie within the
    // string throughout.
    if (newSize > size)
      chunk.resize(cells.offset + newSize);
    char* const bytes = chunk.data() + cells.offset;
    std::memmove(bytes + begin + text.size(), bytes + end, size - end);
    if (!text.empty())
      std::memcpy(bytes + begin, text.data(), text.size());
    if (newSize < size)
      chunk.resize(cells.offset + newSize);
  } else {
    // The row is copied to the end; its old bytes, which `text` may lie in,
    // stay where they are.
    const Row place = Room(newSize);
    std::string& chunk = chunks_[place.chunk];
    chunk.resize(place.offset + newSize);
    char* const bytes = chunk.data() + place.offset;
    if (size > 0) {
      const char* const old = chunks_[cells.chunk].data() + cells.offset;
      std::memcpy(bytes, old, begin);
      std::memcpy(bytes + begin + text.size(), old + end, size - end);
    }
    if (!text.empty())
      std::memcpy(bytes + begin, text.data(), text.size());
    cells.chunk = place.chunk;
    cells.offset = place.offset;
    chunkBytes_ += size;  // the old copy stays in its chunk until dropped
  }
  for (std::size_t i = static_cast<std::size_t>(column); i < cells.ends.size(); ++i)
    cells.ends[i] = static_cast<std::uint32_t>(cells.ends[i] - (end - begin) + text.size());
  // A shrinking row makes the difference wrap, and the unsigned sum still comes out right. For a
  // row of 10 bytes copied as 12, the chunks gain 10 above and 2 here, the rows only 2, leaving 10
  // counted as left behind.
  chunkBytes_ += newSize - size;
  rowBytes_ += newSize - size;
  DropCopiesLeftBehind();
}

MacroTable::Row MacroTable::Room(std::size_t bytes) {
  // Only the last chunk is tried. A row longer than the next chunk size gets a chunk reserved for
  // its own length.
  if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < bytes) {
    const std::size_t next = chunks_.empty()
                                 ? kFirstChunkBytes
                                 : std::min(kLargestChunkBytes, 2 * chunks_.back().capacity());
    chunks_.emplace_back().reserve(std::max(bytes, next));
  }
  Row place;
  place.chunk = static_cast<std::uint32_t>(chunks_.size() - 1);
  place.offset = static_cast<std::uint32_t>(chunks_.back().size());
  return place;
}

void MacroTable::DropCopiesLeftBehind() {
  // Rows of 3 MiB are repacked once more than 3 MiB is left behind, but rows of 10 KiB only past 1
  // MiB, so small tables are not copied again and again.
  if (chunkBytes_ - rowBytes_ <= std::max(rowBytes_, kLargestChunkBytes))
    return;
  std::deque<std::string> old;
  old.swap(chunks_);
  chunkBytes_ = 0;
  for (Row& cells : rows_) {
    const std::size_t size = cells.ends.back();
    // An empty row keeps an outdated chunk number, which is not read while its length is 0.
    if (size == 0)
      continue;
    const Row place = Room(size);
    chunks_[place.chunk].append(old[cells.chunk], cells.offset, size);
    cells.chunk = place.chunk;
    cells.offset = place.offset;
    chunkBytes_ += size;
  }
}

std::int32_t MacroTable::AddMacroRow() {
  ++macro_count_;
  // From the initial ten rows, the first macro leaves rows 0 and 1, and row 1 keeps its old cells
  // until they are written.
  SetRowCount(macro_count_ + 1);
  return macro_count_;
}

bool FindMacro(const MacroTable& table, std::string_view name, std::string& params,
               std::string& body) {
  // Starting at 1 keeps a macro name from matching the heading row.
  for (std::int32_t row = 1; row <= table.MacroCount(); ++row) {
    if (table.Cell(kNameColumn, row) == name) {
      params.assign(table.Cell(kParamsColumn, row));
      body.assign(table.Cell(kBodyColumn, row));
      return true;
    }
  }
  return false;
}

}  // namespace makro
