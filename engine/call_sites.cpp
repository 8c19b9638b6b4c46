#include "engine/call_sites.h"

#include <algorithm>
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

// The bytes of word[at, at + 8), or of word[at, at + 4), as one number.
std::uint64_t Load8(const char* at) {
  std::uint64_t bytes;
  std::memcpy(&bytes, at, 8);
  return bytes;
}

std::uint32_t Load4(const char* at) {
  std::uint32_t bytes;
  std::memcpy(&bytes, at, 4);
  return bytes;
}

// The bytes of a word of fewer than 8 as one number, read in fixed loads
// that overlap rather than copied byte by byte: every "!!" of a text asks
// for one, and a copy of a varying length costs a call and a stalled load.
// Two words of the same length give the same number exactly when they are
// equal.
std::uint64_t ShortWord(const char* at, std::size_t length) {
  if (length >= 4)
    return Load4(at) | std::uint64_t{Load4(at + length - 4)} << 32;
  if (length == 0)
    return 0;
  const auto byte = [at](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(at[i])};
  };
  return byte(0) | byte(length / 2) << 8 | byte(length - 1) << 16;
}

// A quick hash of a short byte string: its length and its 8-byte words
// (the last one overlapping the one before), mixed by multiplication.
std::uint64_t Hash(std::string_view word) {
  const char* const at = word.data();
  const std::size_t n = word.size();
  std::uint64_t hash = n * 0x9E3779B97F4A7C15ull;
  if (n < 8) {
    hash = (hash ^ ShortWord(at, n)) * 0x94D049BB133111EBull;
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

// Whether two words are equal, for the short words that names are, without
// a call to memcmp.
bool SameWord(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size())
    return false;
  if (n < 8)
    return ShortWord(a.data(), n) == ShortWord(b.data(), n);
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    if (Load8(a.data() + i) != Load8(b.data() + i))
      return false;
  }
  return Load8(a.data() + n - 8) == Load8(b.data() + n - 8);
}

// The bits of a hash that its slot does not tell, kept in the slot so that
// most probes of other names need not read the name.
std::uint32_t Tag(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash >> 32);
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
  std::size_t slots = 16;
  while (slots < 2 * rows)
    slots *= 2;
  slots_.assign(slots, Slot{kNoName, 0});
  slotMask_ = slots - 1;
  names_.reserve(rows);
  // The names and their hashes first, read from the table's rows in one
  // sweep, so that each insert below can ask for its slot well ahead: in a
  // table of many names the slots outgrow the cache, and every first probe
  // would wait on memory.
  std::vector<std::string_view> rowNames(rows + 1);
  std::vector<std::uint64_t> hashes(rows + 1);
  for (std::size_t row = 1; row <= rows; ++row) {
    const std::string_view name = table.Cell(kNameColumn, static_cast<std::int32_t>(row));
    if (std::any_of(name.begin(), name.end(), IsSeparator))
      indexable_ = false;
    rowNames[row] = name;
    hashes[row] = Hash(name);
    longestName_ = std::max(longestName_, name.size());
  }
  constexpr std::size_t kSlotsAhead = 16;
  for (std::size_t row = 1; row <= rows; ++row) {
    if (row + kSlotsAhead <= rows)
      __builtin_prefetch(&slots_[hashes[row + kSlotsAhead] & slotMask_]);
    Slot& slot = slots_[SlotOf(rowNames[row], hashes[row])];
    const auto rowNumber = static_cast<std::int32_t>(row);
    if (slot.id == kNoName) {
      slot = {static_cast<std::uint32_t>(names_.size()), Tag(hashes[row])};
      names_.push_back({rowNames[row], rowNumber, rowNumber});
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

inline std::size_t CallNames::SlotOf(std::string_view word, std::uint64_t hash) const {
  const std::uint32_t tag = Tag(hash);
  for (std::size_t slot = hash & slotMask_;; slot = (slot + 1) & slotMask_) {
    const Slot& entry = slots_[slot];
    if (entry.id == kNoName || (entry.tag == tag && SameWord(names_[entry.id].text, word)))
      return slot;
  }
}

std::uint32_t CallNames::Find(std::string_view word) const {
  return slots_[SlotOf(word, Hash(word))].id;
}

std::uint32_t CallNames::Lookup(std::string_view word, std::int32_t row) const {
  const std::uint32_t id = Find(word);
  return id != kNoName && KeptAfter(id, row) ? id : kNoName;
}

std::uint32_t CallNames::CalledAt(std::string_view text, std::size_t q, std::int32_t row) const {
  const std::size_t n = text.size();
  if (q + 3 >= n)
    return kNoName;  // no room for a name and the closing pair
  const char first = text[q + 2];
  if (IsBang(first)) {
    if (!IsBang(text[q + 3]) || emptyName_ == kNoName || !KeptAfter(emptyName_, row))
      return kNoName;
    return emptyName_;
  }
  if (Separates(first))
    return kNoName;
  // A word longer than every name calls none, so the scan stops there.
  const std::size_t start = q + 2;
  const std::size_t limit = std::min(n, start + longestName_ + 1);
  std::size_t end = start + 1;
  while (end < limit && !Separates(text[end]))
    ++end;
  if (end - start > longestName_ || end + 1 >= n || !IsBang(text[end]) || !IsBang(text[end + 1]))
    return kNoName;
  return Lookup(text.substr(start, end - start), row);
}

void CallNames::Scan(std::string_view text, std::size_t from, std::int32_t row, std::uint32_t base,
                     std::vector<CallSite>& sites) const {
  const char* const data = text.data();
  const std::size_t n = text.size();
  const auto atPair = [&](std::size_t q) {
    const std::uint32_t name = CalledAt(text, q, row);
    if (name != kNoName)
      sites.push_back({base + static_cast<std::uint32_t>(q), name});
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
      return;
    const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    if (!IsBang(data[q + 1])) {
      p = q + 2;  // neither q nor q + 1 begins a pair
      continue;
    }
    atPair(q);
    p = q + 1;
  }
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
