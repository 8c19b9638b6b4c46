// Text scanning primitives of the macro engine: the separator set, word
// splitting, exact pattern search with a shift table, and replacement.
//
// Texts are byte strings in code page 1250. Every byte is compared exactly:
// no case folding and no knowledge of the code page. The routines' positions
// are 1-based, and a search that finds nothing returns the text's length
// plus 1; the engine's own modules count 0-based offsets instead, which
// RunEnd and PatternSearcher::FindOffset give.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace makro {

// A 1-based character position, a length or a search result. Wider than the
// 32 bits a hand-typed text needs, so that no text a machine can hold
// overflows it.
using Position = std::int64_t;

// A set of byte values, one bit per value.
class ByteSet {
 public:
  constexpr ByteSet(std::initializer_list<unsigned char> members) {
    for (unsigned char b : members)
      bits_[b / 8] |= static_cast<unsigned char>(1u << (b % 8));
  }
  [[nodiscard]] constexpr bool Contains(unsigned char b) const {
    return (bits_[b / 8] >> (b % 8)) & 1u;
  }

 private:
  std::array<unsigned char, 32> bits_{};
};

// The eight separators: LF, CR, space, '!', ',', '.', ';' and '?'. Every other
// byte (TAB, NUL, digits, letters, 128..255) is a word character.
inline constexpr ByteSet Separators{10, 13, ' ', '!', ',', '.', ';', '?'};

// True exactly when `ch` is one of the eight separators.
[[nodiscard]] constexpr bool IsSeparator(char ch) {
  return Separators.Contains(static_cast<unsigned char>(ch));
}

namespace detail {
// Separators as one flag per byte value: the word scans test every byte, and
// a byte load is cheaper there than picking the bit out of the set.
inline constexpr std::array<bool, 256> kSeparatorFlags = [] {
  std::array<bool, 256> flags{};
  for (int b = 0; b < 256; ++b)
    flags[static_cast<std::size_t>(b)] = IsSeparator(static_cast<char>(b));
  return flags;
}();
}  // namespace detail

// The end of the run of separators (`separators`), or of word characters,
// that begins at the 0-based offset `pos` of `text`: the offset of the first
// byte of the other kind after it, or text.size().
//   RunEnd("ab, cd", 0, false) == 2    RunEnd("ab, cd", 2, true) == 4
[[nodiscard]] inline std::size_t RunEnd(std::string_view text, std::size_t pos, bool separators) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  while (pos < text.size() && detail::kSeparatorFlags[bytes[pos]] == separators)
    ++pos;
  return pos;
}

// Splits the leading word, then the whole run of separators after it, off the
// front of `s`. On return the old `s` is exactly word + seps + new `s`; `word`
// holds no separator and is empty exactly when the old `s` was empty or began
// with a separator; `seps` holds only separators and is empty only when the new
// `s` is; the new `s` is empty or begins with a word character.
//   "!!M1!! par" -> word "", seps "!!", s "M1!! par"
//   "M1!! par"   -> word "M1", seps "!! ", s "par"
void SplitWord(std::string& s, std::string& word, std::string& seps);

// The same split over views: `s` is narrowed from the front and nothing is
// copied, so a scan can walk a long text word by word in one pass.
void SplitWord(std::string_view& s, std::string_view& word, std::string_view& seps);

// The shift table of one pattern. Entry j (1 <= j <= m, the pattern's length)
// is how far a search window moves right when the right-to-left comparison
// first fails at pattern position j: the smallest d not below entry j + 1 with
// j + d past the pattern's end or P[j] == P[j + d]. Entries never grow from 1
// towards m, entry m is 1, and each lies between 1 and m - j + 1.
//   "!!DEF!!" -> 5 5 5 4 3 1 1     "abcabc" -> 3 3 3 3 2 1
class SkipTable {
 public:
  [[nodiscard]] Position Length() const { return static_cast<Position>(shifts_.size()); }
  // Entry j, 1 <= j <= Length().
  [[nodiscard]] Position operator[](Position j) const { return shifts_[j - 1]; }

 private:
  friend SkipTable BuildSkipTable(std::string_view pattern);
  std::vector<Position> shifts_;
};

// The shift table of `pattern`, of any length; empty for an empty pattern.
[[nodiscard]] SkipTable BuildSkipTable(std::string_view pattern);

// A search for one pattern, with its shift table built once, for callers that
// search the same pattern many times.
//
// Windows are compared right to left and moved by the shift table; windows
// that cannot match because the pattern's rarest byte (judged by how often a
// byte occurs in ordinary text) is missing at its place are passed over with
// memchr. Both moves are safe, so the result is always the leftmost
// occurrence.
class PatternSearcher {
 public:
  explicit PatternSearcher(std::string_view pattern);

  // Same result as FindPattern(text, start, pattern).
  [[nodiscard]] Position Find(std::string_view text, Position start) const;

  // The same search in 0-based offsets: the offset of the leftmost
  // occurrence that begins at or after offset `from`, or text.size() when
  // there is none.
  [[nodiscard]] std::size_t FindOffset(std::string_view text, std::size_t from) const {
    return static_cast<std::size_t>(Find(text, static_cast<Position>(from) + 1) - 1);
  }

  [[nodiscard]] std::string_view Pattern() const { return pattern_; }

 private:
  std::string pattern_;
  SkipTable skips_;
  std::size_t anchor_ = 0;  // 0-based index of the rarest byte of the pattern
};

// The position of the leftmost occurrence of `pattern` in `text` that begins at
// or after `start`, or Length(text) + 1 when there is none. A match always lies
// wholly inside the text, so a start past Length(text) - Length(pattern) + 1
// finds nothing. A start below 1 counts as 1; an empty pattern finds nothing.
//   FindPattern("abcabd", 1, "abd") == 4    FindPattern("abcabd", 5, "abd") == 7
[[nodiscard]] Position FindPattern(std::string_view text, Position start, std::string_view pattern);

// Replaces every occurrence of `pattern` in `s` by `replacement`, leftmost
// first and without overlap; inserted text is never searched again, and there
// are no word boundaries. An empty pattern leaves `s` unchanged.
//   "aaaa", "aa" -> "X" gives "XX";  "#P#P", "#P" -> "#P#P" gives "#P#P#P#P"
void ReplaceAll(std::string& s, std::string_view pattern, std::string_view replacement);

// ReplaceAll with a prepared search, for a pattern replaced in many texts.
// Returns whether anything was replaced. `scratch` is working space whose
// capacity is reused from call to call.
bool ReplaceAll(std::string& s, const PatternSearcher& pattern, std::string_view replacement,
                std::string& scratch);

// What ReplaceAllWithin did.
enum class Replaced { kNothing, kSome, kTooLong };

// The prepared ReplaceAll, unless `s` would then be longer than `maxBytes`:
// then kTooLong, with `s` left as it was and no more than `maxBytes` bytes
// built on the way.
[[nodiscard]] Replaced ReplaceAllWithin(std::string& s, const PatternSearcher& pattern,
                                        std::string_view replacement, std::string& scratch,
                                        std::size_t maxBytes);

}  // namespace makro
