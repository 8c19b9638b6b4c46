// What a call is and what it does, for every form of the expansion: the
// whole-text pass, the sweep of a block through all its passes, and the
// rewrite of a block of the indexed text all take a call through these
// functions, so that they cannot disagree on one.
//
// A call of the macro N is its call pattern "!!" N "!!", then one argument
// for each parameter: a run of separators and the word after it. The
// separators after the last argument are not the call's: the scan goes on
// there. The call's place is taken by the body with the arguments
// substituted for the parameter names, in parameter order.
//
// Positions here are 0-based offsets into the text at hand, as everywhere
// inside the engine; PatternSearcher::FindOffset turns a 1-based search of
// the scanning primitives into one. How it works: docs/expansion.md (a call,
// and the whole-text pass).
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/text_builder.h"
#include "engine/text_scanning.h"

namespace makro::detail {

// The call pattern of the name `name`: "!!", the name, "!!".
[[nodiscard]] std::string CallPattern(std::string_view name);

// The length of the call pattern of a name of `nameLength` bytes.
[[nodiscard]] constexpr std::size_t CallLength(std::size_t nameLength) {
  return nameLength + 4;
}

// What a call needs of its macro, taken once from its first row: every call
// finds the same row.
struct MacroShape {
  // A shape of no parameters and an empty body: what a call of a name that
  // no row holds expands to.
  MacroShape() = default;
  MacroShape(std::string_view params, std::string_view body);
  MacroShape(const MacroShape&) = delete;  // bodyPieces point into body
  MacroShape& operator=(const MacroShape&) = delete;

  std::string body;
  std::vector<PatternSearcher> paramNames;
  // The body cut at the occurrences of the first parameter name: the first
  // substitution of every call is the same cut, joined with that call's
  // argument.
  std::vector<std::string_view> bodyPieces;

  // A piece of the substituted body: a piece of the body, or the argument
  // of parameter `argument`.
  struct Piece {
    static constexpr std::uint32_t kBody = UINT32_MAX;
    std::string_view text;
    std::uint32_t argument = kBody;
  };
  // The body with its parameter names replaced in turn as if each argument
  // were a mark that no name can match. A call whose arguments are none of
  // them empty, and none holds a byte of a later parameter's name, gives
  // exactly this: no later name can then match within an argument or across
  // one, so every replacement finds what it finds here.
  std::vector<Piece> plan;
  // By parameter: how often the plan puts its argument in, and the bytes of
  // the names of the parameters after it.
  std::vector<std::size_t> argumentCounts;
  std::vector<std::bitset<256>> laterNameBytes;

 private:
  void Plan();
};

// Takes the arguments of a call whose pattern ends at offset `from` of
// `text.Bytes()`: for each of `count` parameters, the run of separators and
// the word after it, handing each word's offset and length to `argument`.
// Returns the offset where the scan goes on: right after the last word, so
// that the separators after it stay.
//
// `text` is what is at hand of the text: its Bytes() may be a piece that
// the text goes on beyond. Whenever a run reaches the end of the piece,
// text.More() is asked; true means it has made the piece longer (an offset
// taken so far stays valid, a view may not), and the run goes on; false
// means the text ends there, and the missing words are empty.
#if defined(__SSE2__)
// Bit i set where at[i] is a separator, for the sixteen bytes from `at`.
[[nodiscard]] inline unsigned SeparatorsIn16(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const auto is = [&bytes](int mask, int value) {
    return _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(mask))),
                          _mm_set1_epi8(static_cast<char>(value)));
  };
  // The eight separators, in five tests: LF, CR, " !", ",." and ";?".
  const __m128i found =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(is(0xFF, '\n'), is(0xFF, '\r')), is(0xFE, ' ')),
                   _mm_or_si128(is(0xFD, ','), is(0xFB, ';')));
  return static_cast<unsigned>(_mm_movemask_epi8(found));
}
#endif

// RunEnd, sixteen bytes at a time where sixteen are left: an argument and
// the run before it are mostly a few bytes long, and a byte loop that ends
// at a length no branch can foretell costs more than the bytes.
[[nodiscard]] inline std::size_t ArgumentRunEnd(std::string_view text, std::size_t pos,
                                                bool separators) {
#if defined(__SSE2__)
  const std::size_t n = text.size();
  for (; n >= 16 && pos <= n - 16; pos += 16) {
    unsigned ends = SeparatorsIn16(text.data() + pos);
    if (separators)
      ends = ~ends & 0xFFFFu;
    if (ends != 0)
      return pos + static_cast<std::size_t>(__builtin_ctz(ends));
  }
#endif
  return RunEnd(text, pos, separators);
}

// The end of the run that begins at `pos`, the text at hand asked for more
// while the run reaches its end: TakeArguments's way where one look at
// sixteen bytes does not tell, kept out of line so that the common way
// stays small where it is used.
template <typename Text>
[[gnu::noinline]] std::size_t RunEndGoingOn(Text& text, std::size_t pos, bool separators) {
  for (;;) {
    pos = ArgumentRunEnd(text.Bytes(), pos, separators);
    if (pos < text.Bytes().size() || !text.More())
      return pos;
  }
}

// TakeArguments's common way for one argument: when the run of separators
// at `at` and the word after it both end within sixteen bytes of `bytes`,
// sets `word` to the word's offset, `at` to its end, and returns true; one
// look at those bytes gives both ends. Otherwise changes nothing and
// returns false.
[[nodiscard]] inline bool ArgumentWithin16([[maybe_unused]] std::string_view bytes,
                                           [[maybe_unused]] std::size_t& at,
                                           [[maybe_unused]] std::size_t& word) {
#if defined(__SSE2__)
  if (bytes.size() >= 16 && at <= bytes.size() - 16) {
    const unsigned separators = SeparatorsIn16(bytes.data() + at);
    const unsigned wordBytes = ~separators & 0xFFFFu;
    if (wordBytes != 0) {
      const auto skipped = static_cast<unsigned>(__builtin_ctz(wordBytes));
      if (const unsigned after = separators >> skipped; after != 0) {
        word = at + skipped;
        at = word + static_cast<std::size_t>(__builtin_ctz(after));
        return true;
      }
    }
  }
#endif
  return false;
}

template <typename Text, typename Argument>
std::size_t TakeArguments(Text& text, std::size_t from, std::size_t count, Argument argument) {
  std::size_t at = from;
  for (std::size_t k = 0; k < count; ++k) {
    // Most arguments and the runs before them end within sixteen bytes.
    if (std::size_t quick = 0; ArgumentWithin16(text.Bytes(), at, quick)) {
      argument(quick, at - quick);
      continue;
    }
    const std::size_t word = RunEndGoingOn(text, at, true);
    at = RunEndGoingOn(text, word, false);
    argument(word, at - word);
  }
  return at;
}

// A text at hand that is the whole text: it never goes on.
struct WholeText {
  std::string_view bytes;
  [[nodiscard]] std::string_view Bytes() const { return bytes; }
  [[nodiscard]] static bool More() { return false; }
};

// Sets `body` to the macro's body with `args` (one per parameter, at least
// one) substituted in parameter order, each substitution working on what the
// previous one left. Returns false when the body being built would pass
// `maxBytes`. `scratch` is working space kept from call to call.
[[nodiscard]] bool SubstituteBody(const MacroShape& macro,
                                  const std::vector<std::string_view>& args, std::string& body,
                                  std::string& scratch, std::size_t maxBytes);

// Working space of AppendCallBody, kept from call to call.
struct BodySpace {
  std::string body;
  std::string scratch;
};

// Appends `pieces` to `out`, joined by `glue`: the body cut at its first
// parameter's name, joined with the argument. False when `out` would pass
// its bound.
template <typename Out>
[[nodiscard]] bool AppendJoined(Out& out, const std::vector<std::string_view>& pieces,
                                std::string_view glue) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && !out.Append(glue))
      return false;
    if (!out.Append(pieces[i]))
      return false;
  }
  return true;
}

// Appends to `out` what a call with the arguments `args` (one per
// parameter) puts in its place: the body, its parameter names replaced.
// `out` has Append(std::string_view) -> bool, false when it would pass its
// bound; false too when the body being built would pass `maxBytes`.
template <typename Out>
[[nodiscard]] bool AppendCallBody(Out& out, const MacroShape& macro,
                                  const std::vector<std::string_view>& args, BodySpace& space,
                                  std::size_t maxBytes) {
  if (args.empty())
    return out.Append(macro.body);
  if (args.size() == 1)
    return AppendJoined(out, macro.bodyPieces, args[0]);
  return SubstituteBody(macro, args, space.body, space.scratch, maxBytes) && out.Append(space.body);
}

}  // namespace makro::detail
