// The macro table: the one store of macro definitions, and what the window's
// grid shows, row by row and cell by cell.
//
// Row 0 is the heading row; row i (1 <= i <= MacroCount()) holds macro i.
// Rows above MacroCount() may be left over from an earlier collection or from
// the initial content: they stay visible but no lookup ever reads them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/length_limit_error.h"

namespace makro {

// The columns of a row: its number, the name, the parameter count, the
// parameter list (each name followed by one space) and the body.
enum MacroColumn : int {
  kNumberColumn = 0,
  kNameColumn = 1,
  kParamCountColumn = 2,
  kParamsColumn = 3,
  kBodyColumn = 4,
};
inline constexpr int kMacroColumnCount = 5;

class MacroTable {
 public:
  // The content the window opens with: the heading row "", "Név", "ParDb",
  // "Parméterek", "Törzs" (in code page 1250) and rows 1 to 9 numbered "1" to
  // "9", every other cell empty; MacroCount() is 0.
  MacroTable();

  // Rows including the heading row.
  [[nodiscard]] std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }

  // Keeps rows 0 to n - 1 with their cells, discards the others, and adds empty
  // rows at the end as needed.
  void SetRowCount(std::int32_t n);

  // The text of a cell; a cell never written reads as empty. Valid until the
  // table is next changed: a write may move the other rows too.
  [[nodiscard]] std::string_view Cell(int column, std::int32_t row) const;

  // Writes `text` into a cell. A row's cells may hold up to 4 GiB - 1 bytes
  // together; a longer text throws LengthLimitError (kMacroTableRow) and
  // changes nothing.
  void SetCell(int column, std::int32_t row, std::string_view text);

  // The number of macros in effect: rows 1 to MacroCount().
  [[nodiscard]] std::int32_t MacroCount() const { return macro_count_; }

  // Puts every macro out of effect; the rows stay as they are.
  void ResetMacroCount() { macro_count_ = 0; }

  // Brings one more macro into effect: increments MacroCount() and sets the
  // row count to MacroCount() + 1, so the first macro of a collection
  // discards every row from 2 up. Returns the new macro's row.
  std::int32_t AddMacroRow();

 private:
  // A row's five cells lie back to back in one of the table's chunks, with
  // where each ends: a table of half a million short macros then takes
  // little more memory than their bytes. Collection writes the newest row,
  // which grows in place at the end of the last chunk; a row written again
  // after others is copied to the end, and the copies left behind are
  // dropped once they outweigh the rows.
  struct Row {
    std::uint32_t chunk = 0;
    std::uint32_t offset = 0;
    std::array<std::uint32_t, kMacroColumnCount> ends{};  // the last is the row's length
  };
  // Where `bytes` more bytes can go at the end of the last chunk, a new
  // chunk added when they do not fit; the chunk's length is not changed.
  [[nodiscard]] Row Room(std::size_t bytes);
  // Copies every row into a fresh chunk once the bytes no row holds
  // outweigh those the rows hold.
  void DropCopiesLeftBehind();

  std::deque<Row> rows_;
  // A chunk never grows past the room it was made with, so its bytes never
  // move; a deque, so a chunk stays where it is as others are added.
  std::deque<std::string> chunks_;
  std::size_t rowBytes_ = 0;    // the rows' lengths together
  std::size_t chunkBytes_ = 0;  // the chunks' lengths together
  std::int32_t macro_count_ = 0;
};

// Looks `name` up among the macros in effect, in row order, comparing bytes
// exactly. On a match, `params` and `body` receive the first matching row's
// parameter list and body and the result is true; otherwise both keep what
// they held. An empty name matches a row with an empty name.
[[nodiscard]] bool FindMacro(const MacroTable& table, std::string_view name, std::string& params,
                             std::string& body);

}  // namespace makro
