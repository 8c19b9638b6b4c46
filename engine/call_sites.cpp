#include "engine/call_sites.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/text_scanning.h"

namespace makro::detail {
namespace {

constexpr bool IsBang(char ch) {
  return ch == '!';
}

// IsSeparator by the flag table, one load, for the scans that test a byte
// at every "!!".
bool Separates(char ch) {
  return detail::kSeparatorFlags[static_cast<unsigned char>(ch)];
}

}  // namespace

namespace {

// The bytes of word[at, at + 8) as one number.
std::uint64_t Load8(const char* at) {
  std::uint64_t bytes;
  std::memcpy(&bytes, at, 8);
  return bytes;
}

// The first min(length, 8) bytes of a word as one number, the bytes after
// them zero. Two words of the same length up to 8 give the same number
// exactly when they are equal.
//
// Every "!!" of a text asks for one. Where 8 bytes can be read from `at`
// (`room` of them are there), one load and a mask make it rather than a
// copy of varying length, which costs a call and a stalled load.
std::uint64_t Head(const char* at, std::size_t length, std::size_t room) {
  const std::size_t bytes = std::min<std::size_t>(length, 8);
  if (bytes == 0)
    return 0;
  if (room >= 8) {
    const std::uint64_t keep = ~std::uint64_t{0} >> (64 - 8 * bytes);
    if constexpr (std::endian::native == std::endian::little)
      return Load8(at) & keep;
    else
      return Load8(at) & (keep << (64 - 8 * bytes));
  }
  // Byte by byte near the end of a text, as the load above would place them.
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const unsigned shift = std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i;
    head |= std::uint64_t{static_cast<unsigned char>(at[i])} << shift;
  }
  return head;
}

// A quick hash of a short byte string, from its length and its head (Head)
// alone when it is no longer than 8, else from its 8-byte words (the last
// one overlapping the one before), mixed by multiplication.
std::uint64_t Hash(const char* at, std::size_t n, std::uint64_t head) {
  std::uint64_t hash = n * 0x9E3779B97F4A7C15ull;
  if (n <= 8) {
    hash = (hash ^ head) * 0x94D049BB133111EBull;
    return hash ^ (hash >> 29);
  }
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    hash = (hash ^ Load8(at + i)) * 0xBF58476D1CE4E5B9ull;
  if (i < n)
    hash = (hash ^ Load8(at + n - 8)) * 0xBF58476D1CE4E5B9ull;
  hash *= 0x94D049BB133111EBull;
  return hash ^ (hash >> 29);
}

// Whether the bytes after the first 8 of two words of the same length, past
// 8, are equal, without a call to memcmp.
bool SameTail(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 8; i + 8 <= n; i += 8) {
    if (Load8(a + i) != Load8(b + i))
      return false;
  }
  return Load8(a + n - 8) == Load8(b + n - 8);
}

// A slot's length field: a name's length, or the greatest the field holds
// for every name as long or longer, whose bytes the name itself then tells.
std::uint32_t SlotLength(std::size_t length) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(length, UINT32_MAX));
}

}  // namespace

CallNames::CallNames(const MacroTable& table)
    : rowNames_(static_cast<std::size_t>(table.MacroCount()) + 1, kNoName) {
  AddNames(table);
  emptyName_ = Find(std::string_view());
  // The rows grouped by name, each group in row order.
  rowsStart_.assign(names_.size() + 1, 0);
  for (std::int32_t row = 1; row <= table.MacroCount(); ++row)
    ++rowsStart_[rowNames_[static_cast<std::size_t>(row)] + 1];
  for (std::size_t name = 0; name < names_.size(); ++name)
    rowsStart_[name + 1] += rowsStart_[name];
  rowsByName_.resize(static_cast<std::size_t>(table.MacroCount()));
  std::vector<std::uint32_t> filled(rowsStart_.begin(), rowsStart_.end() - 1);
  for (std::int32_t row = 1; row <= table.MacroCount(); ++row)
    rowsByName_[filled[rowNames_[static_cast<std::size_t>(row)]]++] = row;
}

void CallNames::AddNames(const MacroTable& table) {
  const auto rows = static_cast<std::size_t>(table.MacroCount());
  // A quarter of the slots taken, or fewer: nine lookups in ten then find
  // their name in the first slot they read, and the lookup's branches
  // mostly go the way they went before. A table of very many names, whose
  // slots would pass 4 MiB so, fills up to a half of them instead.
  constexpr std::size_t kMostSpreadBytes = std::size_t{4} << 20;
  const std::size_t wanted = 4 * rows * sizeof(Slot) <= kMostSpreadBytes ? 4 * rows : 2 * rows;
  std::size_t slots = 16;
  slotShift_ = 60;
  while (slots < wanted) {
    slots *= 2;
    --slotShift_;
  }
  slots_.assign(slots, Slot{0, kNoName, 0});
  slotMask_ = slots - 1;
  names_.reserve(rows);
  // The names and their hashes first, read from the table's rows in one
  // sweep, so that each insert below can ask for its slot well ahead: in a
  // table of many names the slots outgrow the cache, and every first probe
  // would wait on memory.
  std::vector<std::string_view> rowNames(rows + 1);
  std::vector<std::uint64_t> heads(rows + 1);
  std::vector<std::uint64_t> hashes(rows + 1);
  for (std::size_t row = 1; row <= rows; ++row) {
    const std::string_view name = table.Cell(kNameColumn, static_cast<std::int32_t>(row));
    if (std::any_of(name.begin(), name.end(), IsSeparator))
      indexable_ = false;
    rowNames[row] = name;
    heads[row] = Head(name.data(), name.size(), name.size());
    hashes[row] = Hash(name.data(), name.size(), heads[row]);
    longestName_ = std::max(longestName_, name.size());
  }
  constexpr std::size_t kSlotsAhead = 16;
  for (std::size_t row = 1; row <= rows; ++row) {
    if (row + kSlotsAhead <= rows)
      __builtin_prefetch(&slots_[FirstSlot(hashes[row + kSlotsAhead])]);
    const std::string_view name = rowNames[row];
    Slot& slot = slots_[SlotOf(name, heads[row], hashes[row])];
    const auto rowNumber = static_cast<std::int32_t>(row);
    if (slot.id == kNoName) {
      slot = {heads[row], static_cast<std::uint32_t>(names_.size()), SlotLength(name.size())};
      names_.push_back({name, rowNumber, rowNumber});
    } else {
      names_[slot.id].lastRow = rowNumber;
    }
    rowNames_[row] = slot.id;
  }
}

std::int32_t CallNames::LaterRow(std::uint32_t name, std::int32_t row) const {
  const auto first = rowsByName_.begin() + rowsStart_[name];
  const auto last = rowsByName_.begin() + rowsStart_[name + 1];
  return *std::upper_bound(first, last, row);
}

inline std::size_t CallNames::SlotOf(std::string_view word, std::uint64_t head,
                                     std::uint64_t hash) const {
  const std::size_t n = word.size();
  const std::uint32_t length = SlotLength(n);
  for (std::size_t slot = FirstSlot(hash);; slot = (slot + 1) & slotMask_) {
    const Slot& entry = slots_[slot];
    if (entry.id == kNoName)
      return slot;
    // A name of up to 8 bytes is told by its slot alone; a longer one by its
    // own bytes too, which only a word of the same head and length reads.
    if (entry.head == head && entry.length == length &&
        (n <= 8 || (names_[entry.id].text.size() == n &&
                    SameTail(names_[entry.id].text.data(), word.data(), n))))
      return slot;
  }
}

std::uint32_t CallNames::Find(std::string_view word) const {
  const std::uint64_t head = Head(word.data(), word.size(), word.size());
  return slots_[SlotOf(word, head, Hash(word.data(), word.size(), head))].id;
}

// Inlined into Scan, which asks at every "!!" of a text.
[[gnu::always_inline]] inline bool CallNames::WordAt(std::string_view text, std::size_t q,
                                                     Word& word) const {
  const std::size_t n = text.size();
  if (q + 3 >= n)
    return false;  // no room for a name and the closing pair
  const char first = text[q + 2];
  word.at = q;
  if (IsBang(first)) {
    word.length = 0;
    return IsBang(text[q + 3]) && emptyName_ != kNoName;
  }
  if (Separates(first))
    return false;  // mostly the closing pair of a call
  // A word longer than every name calls none, so the scan stops there.
  const std::size_t start = q + 2;
  std::size_t end = start + 1;
#if defined(__SSE2__)
  // Names are mostly short: one look at sixteen bytes finds the word's end
  // without a branch for each of its bytes.
  const unsigned separators = n - start >= 16 ? SeparatorsIn16(text.data() + start) : 0;
  if (separators != 0) {
    end = start + static_cast<std::size_t>(__builtin_ctz(separators));
  } else
#endif
  {
    const std::size_t limit = std::min(n, start + longestName_ + 1);
    while (end < limit && !Separates(text[end]))
      ++end;
  }
  if (end - start > longestName_ || end + 1 >= n || !IsBang(text[end]) || !IsBang(text[end + 1]))
    return false;
  word.length = end - start;
  word.head = Head(text.data() + start, word.length, n - start);
  word.hash = Hash(text.data() + start, word.length, word.head);
  return true;
}

inline std::uint32_t CallNames::NameOf(std::string_view text, const Word& word,
                                       std::int32_t row) const {
  if (word.length == 0)
    return KeptAfter(emptyName_, row) ? emptyName_ : kNoName;
  const std::uint32_t id =
      slots_[SlotOf(text.substr(word.at + 2, word.length), word.head, word.hash)].id;
  // Every name is named by a row from 1 on, so that the first scan of a
  // text, after no row, need not read the name's record.
  if (id == kNoName || (row > 0 && !KeptAfter(id, row)))
    return kNoName;
  return id;
}

std::uint32_t CallNames::CalledAt(std::string_view text, std::size_t q, std::int32_t row) const {
  Word word;
  return WordAt(text, q, word) ? NameOf(text, word, row) : kNoName;
}

void CallNames::Scan(std::string_view text, std::size_t from, std::int32_t row, std::uint32_t base,
                     std::vector<CallSite>& sites) const {
  const char* const data = text.data();
  const std::size_t n = text.size();
  // The words that may call, their slots asked for as they are met and
  // looked up a few words later, in text order: in a table of many names
  // the slots outgrow the nearest cache, and each lookup would wait for its
  // slot.
  constexpr std::size_t kAhead = 8;
  Word pending[kAhead];
  std::size_t taken = 0;
  std::size_t met = 0;
  const auto lookUp = [&](const Word& word) {
    const std::uint32_t name = NameOf(text, word, row);
    if (name != kNoName)
      sites.push_back({base + static_cast<std::uint32_t>(word.at), name});
  };
  const auto atPair = [&](std::size_t q) {
    Word& word = pending[met % kAhead];
    if (met - taken == kAhead)
      lookUp(pending[taken++ % kAhead]);
    if (!WordAt(text, q, word))
      return;
    if (word.length != 0)
      __builtin_prefetch(&slots_[FirstSlot(word.hash)]);
    ++met;
  };
  std::size_t p = from;
#if defined(__SSE2__)
  // Sixteen places at a time: bit i of `pairs` tells whether "!!" begins at
  // p + i, from the marks at p + i and at p + i + 1.
  const __m128i bang = _mm_set1_epi8('!');
  for (; p + 17 <= n; p += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + 1));
    auto pairs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, bang)) &
                                       _mm_movemask_epi8(_mm_cmpeq_epi8(next, bang)));
    for (; pairs != 0; pairs &= pairs - 1)
      atPair(p + static_cast<std::size_t>(__builtin_ctz(pairs)));
  }
#endif
  while (p + 1 < n) {
    const void* hit = std::memchr(data + p, '!', n - p - 1);
    if (hit == nullptr)
      break;
    const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    if (!IsBang(data[q + 1])) {
      p = q + 2;  // neither q nor q + 1 begins a pair
      continue;
    }
    atPair(q);
    p = q + 1;
  }
  while (taken < met)
    lookUp(pending[taken++ % kAhead]);
}

void CallNames::ScanAcross(std::string_view text, std::size_t seam, std::int32_t row,
                           std::vector<CallSite>& sites) const {
  const std::size_t n = text.size();
  // A call pattern holds only "!" and word characters: none holds both
  // neighbours of the seam when either is another separator.
  if (seam == 0 || seam >= n || StopsEveryCall(text[seam - 1]) || StopsEveryCall(text[seam]))
    return;
  // The empty name's pattern "!!!!" reaches across from up to 3 places back.
  for (std::size_t q = seam >= 3 ? seam - 3 : 0; q < seam && q + 3 < n; ++q) {
    if (IsBang(text[q]) && IsBang(text[q + 1]) && IsBang(text[q + 2])) {
      if (const std::uint32_t name = CalledAt(text, q, row); name != kNoName)
        sites.push_back({static_cast<std::uint32_t>(q), name});
    }
  }
  // "!!" W "!!" holds characters on both sides exactly when the word W holds
  // one of the two characters either side of the seam; whether it is a call
  // CalledAt tells.
  std::size_t p = seam >= 2 ? seam - 2 : 0;
  const std::size_t end = std::min(seam + 2, n);
  while (p < end) {
    if (Separates(text[p])) {
      ++p;
      continue;
    }
    std::size_t start = p;
    while (start > 0 && !Separates(text[start - 1]) && p - start <= longestName_)
      --start;
    std::size_t stop = p + 1;
    while (stop < n && !Separates(text[stop]) && stop - start <= longestName_)
      ++stop;
    if (start >= 2 && IsBang(text[start - 1]) && IsBang(text[start - 2]) && start - 2 < seam) {
      const std::size_t q = start - 2;
      const std::uint32_t name = CalledAt(text, q, row);
      if (name != kNoName && q + CallLength(name) > seam)
        sites.push_back({static_cast<std::uint32_t>(q), name});
    }
    p = stop;
    while (p < end && !Separates(text[p]))
      ++p;  // the rest of a word too long to be a name
  }
}

}  // namespace makro::detail
