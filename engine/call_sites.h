// Where a text can call the macros of a table.
//
// A call pattern is "!!", a name and "!!", and a name never holds a
// separator, so every "!!" of a text begins the call of at most one name:
// the word right after it when "!!" follows that word, or the empty name when
// "!!" follows at once. One scan of a text therefore finds, for every name of
// the table, the places where it is called, and a change to a text can move
// only the calls that reach across the place of the change.
//
// Offsets are 0-based; a seam `s` lies between text[s - 1] and text[s]. How
// it works: docs/expansion.md (call sites, and where a change can make or
// break one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/length_limit_error.h"
#include "engine/macro_call.h"
#include "engine/macro_table.h"
#include "engine/text_scanning.h"

namespace makro::detail {

// True for a separator other than "!": no call pattern holds one, so none
// reaches across it.
[[nodiscard]] constexpr bool StopsEveryCall(char ch) {
  // The flag table rather than IsSeparator's set of bits: a sweep asks at
  // every call and either side of every body.
  return ch != '!' && detail::kSeparatorFlags[static_cast<unsigned char>(ch)];
}

// The 0-based offset of the first byte of text[from, to) that no call
// pattern reaches across (StopsEveryCall), or `to` when there is none: where
// a text can be cut so that every call stays on one side.
[[nodiscard]] inline std::size_t FindCut(std::string_view text, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (StopsEveryCall(text[i]))
      return i;
  }
  return to;
}

// `offset` as a site's offset, which a block's length must fit too: throws
// LengthLimitError (kExpandedTextBlock) past 4 GiB.
inline std::uint32_t SiteOffset(std::size_t offset) {
  if (offset > UINT32_MAX)
    throw LengthLimitError(LengthLimit::kExpandedTextBlock);
  return static_cast<std::uint32_t>(offset);
}

// A call site: the 0-based offset of the call pattern's first "!" in the
// piece of text that holds it, and the id of the name called.
struct CallSite {
  std::uint32_t offset;
  std::uint32_t name;
};

// The distinct names of a table's rows in effect, each with an id, and the
// rows that name them.
class CallNames {
 public:
  static constexpr std::uint32_t kNoName = UINT32_MAX;

  explicit CallNames(const MacroTable& table);

  // False when some name holds a separator: such a name has call patterns
  // that the rule above does not find.
  [[nodiscard]] bool Indexable() const { return indexable_; }

  [[nodiscard]] std::uint32_t Count() const { return static_cast<std::uint32_t>(names_.size()); }
  [[nodiscard]] std::uint32_t OfRow(std::int32_t row) const {
    return rowNames_[static_cast<std::size_t>(row)];
  }
  [[nodiscard]] std::int32_t FirstRow(std::uint32_t name) const { return names_[name].firstRow; }
  // A site of a name is worth keeping while a row after the current one
  // names it.
  [[nodiscard]] std::int32_t LastRow(std::uint32_t name) const { return names_[name].lastRow; }
  [[nodiscard]] bool KeptAfter(std::uint32_t name, std::int32_t row) const {
    return names_[name].lastRow > row;
  }
  // The first row after `row` that names `name`, or 0 when none does.
  [[nodiscard]] std::int32_t NextRow(std::uint32_t name, std::int32_t row) const {
    // Asked at every site a sweep meets, mostly of a block no pass has
    // reached yet: then it is the name's first row.
    const Name& entry = names_[name];
    if (entry.lastRow <= row)
      return 0;
    if (entry.firstRow > row)
      return entry.firstRow;
    return LaterRow(name, row);
  }
  // The length of the name's call pattern.
  [[nodiscard]] std::size_t CallLength(std::uint32_t name) const {
    return detail::CallLength(names_[name].text.size());
  }

  // The name whose call pattern begins at `q` (text[q] and text[q + 1] are
  // "!"), or kNoName when it is none of the table's names or when no row
  // after `row` names it.
  [[nodiscard]] std::uint32_t CalledAt(std::string_view text, std::size_t q,
                                       std::int32_t row) const;

  // Appends the sites of `text` that begin at or after `from`, kept after
  // `row`, each offset raised by `base`, in text order.
  void Scan(std::string_view text, std::size_t from, std::int32_t row, std::uint32_t base,
            std::vector<CallSite>& sites) const;

  // Appends, in no particular order, the sites kept after `row` that hold
  // characters on both sides of `seam` (between text[seam - 1] and
  // text[seam]): the only sites that a change on one side of the seam can
  // make or break.
  void ScanAcross(std::string_view text, std::size_t seam, std::int32_t row,
                  std::vector<CallSite>& sites) const;

 private:
  struct Name {
    std::string_view text;
    std::int32_t firstRow;
    std::int32_t lastRow;
  };
  // A name's slot holds what tells the name from other words: its first
  // bytes (up to 8, as one number, the rest zero) and its length, so that a
  // lookup of a short name reads nothing else.
  struct Slot {
    std::uint64_t head;
    std::uint32_t id;
    std::uint32_t length;
  };
  // A word right after a "!!" at `at` that may name a call: `length` bytes
  // (0 for the empty name's "!!!!"), their first bytes as Head gives them,
  // and their hash.
  struct Word {
    std::size_t at;
    std::size_t length;
    std::uint64_t head;
    std::uint64_t hash;
  };
  // Whether the "!!" at `q` begins a call pattern of a name as long as some
  // name of the table, followed by the closing pair; if so, `word` tells it.
  [[nodiscard]] bool WordAt(std::string_view text, std::size_t q, Word& word) const;
  // The name that `word` (WordAt) calls, or kNoName when it is none of the
  // table's or no row after `row` names it.
  [[nodiscard]] std::uint32_t NameOf(std::string_view text, const Word& word,
                                     std::int32_t row) const;
  // NextRow for a name named by rows both before and after `row`.
  [[nodiscard]] std::int32_t LaterRow(std::uint32_t name, std::int32_t row) const;
  // Gives every distinct name of the table's rows in effect an id, in the
  // order of their first rows.
  void AddNames(const MacroTable& table);
  // The id of `word`, or kNoName.
  [[nodiscard]] std::uint32_t Find(std::string_view word) const;
  // The slot that holds `word`, whose first bytes are `head` and whose hash
  // is `hash`, or the free slot where it would go.
  [[nodiscard]] std::size_t SlotOf(std::string_view word, std::uint64_t head,
                                   std::uint64_t hash) const;

  std::vector<Name> names_;
  std::vector<std::uint32_t> rowNames_;  // by row; index 0 unused
  // The rows of each name in ascending order, name after name: those of
  // name i begin at rowsStart_[i].
  std::vector<std::int32_t> rowsByName_;
  std::vector<std::uint32_t> rowsStart_;
  // Open addressing over the ids, kNoName in free slots: every "!!" of a
  // text asks it, so it is kept lean.
  std::vector<Slot> slots_;
  std::size_t slotMask_ = 0;
  // A hash's first slot is its top bits, the ones that its last
  // multiplication mixed from all the others: names that differ only in
  // their last bytes, such as "name_1" and "name_2", leave the low bits
  // alike.
  unsigned slotShift_ = 60;
  [[nodiscard]] std::size_t FirstSlot(std::uint64_t hash) const { return hash >> slotShift_; }
  std::uint32_t emptyName_ = kNoName;
  std::size_t longestName_ = 0;
  bool indexable_ = true;
};

}  // namespace makro::detail
