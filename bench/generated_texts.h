// Generated input texts for the benchmarks: the ordinary shape a user's text
// has, and shapes that aim at the costly corners of collection and expansion.
//
// Every text is plain ASCII prose of lower-case words with the odd comma or
// full stop, in lines of about 80 bytes ending with CR LF, plus the
// definitions and calls its shape describes. The same shape and size always
// give the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace makro::bench {

enum class TextShape {
  // "!!DEF!! M1 #P" / "| aaaa #P" / "!!ENDDEF!!", then lines with two calls
  // "!!M1!! word" each.
  kCommonOneMacro,
  // The same with M1 to M20, defined alike and called in turn.
  kCommonTwentyMacros,
  // M1 as above; every line holds near-misses ("!!M1" without its closing
  // pair, "!M1!!", "!!M11!!", "!!DEF!" and the like) and one real call, and
  // every eighth line a run of a few hundred "!", sometimes ending in a call.
  kNearMisses,
  // One macro whose name and parameter name are 300 characters long; every
  // line calls it once and holds two calls that miss it by one character.
  kLongNames,
  // One macro of 50 parameters, called every few lines with its 50 words
  // running over several lines.
  kFiftyParameters,
  // M1 to M1000, defined alike; one call every fourth line, in turn, so a
  // 1 MiB text calls each macro about three times.
  kThousandMacros,
  // One macro of two parameters whose body is 100 KiB of prose naming both
  // in every line; about one call per 100 KiB of text.
  kLongBody,
  // Nothing but definitions of distinct macros of two parameters, each with
  // a one-line body: the rest is empty.
  kDefinitionsOnly,
  // The common shape with M1 to M1000, called in turn: a library of macros
  // in front of a long text.
  kCommonThousandMacros,
  // The common shape with M1 to M1000 defined, of which the lines call 20,
  // spread evenly over the table (M1, M51, ..., M951), in turn.
  kThousandDefinedTwentyCalled,
};

inline constexpr TextShape kAllShapes[] = {
    TextShape::kCommonOneMacro,
    TextShape::kCommonTwentyMacros,
    TextShape::kNearMisses,
    TextShape::kLongNames,
    TextShape::kFiftyParameters,
    TextShape::kThousandMacros,
    TextShape::kLongBody,
    TextShape::kDefinitionsOnly,
    TextShape::kCommonThousandMacros,
    TextShape::kThousandDefinedTwentyCalled,
};

// A short identifier of `shape`, usable in a benchmark's name.
[[nodiscard]] std::string_view ShapeName(TextShape shape);

// The text of `shape`: its definitions, then whole lines until it holds at
// least `minBytes` bytes (for kDefinitionsOnly, whole definitions). It ends
// with CR LF and passes `minBytes` by less than one line or definition (one
// call's lines for kFiftyParameters).
[[nodiscard]] std::string GenerateText(TextShape shape, std::size_t minBytes);

// The lines of kCommonOneMacro, calling M1 only, at least `minBytes` bytes of
// them whatever comes before: after the definitions of M1 to M`definedMacros`
// (>= 1), all alike. The lines are the same bytes for every number of macros,
// so only the table grows.
[[nodiscard]] std::string GenerateOneCalledText(std::size_t definedMacros, std::size_t minBytes);

}  // namespace makro::bench
