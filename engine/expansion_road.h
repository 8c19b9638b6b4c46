// The roads an expansion can take through its passes, and the one place that
// chooses among them.
//
// Every road gives the same text, stops at the same bound and, where it may
// be asked between the passes, asks and tells the same; they differ only in
// what they cost. The differential test and the fuzzer run every road that
// can take a case against the literal reference (tests/differential).
#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// engine
#include "engine/call_sites.h"
#include "engine/macro_table.h"

namespace makro::detail {

enum class ExpansionRoad : std::uint8_t {
  // The text as it is: no row is in effect, or the text holds no "!!", which
  // every call pattern holds, and nobody asks or looks between the passes.
  kUnchanged,
  // Each pass in turn over the text in one piece (ExpandPass).
  kWholeText,
  // Each pass in turn over blocks that know their call sites, visiting only
  // the blocks that call its name (IndexedText::Pass).
  kIndexedPasses,
  // Each block through all its passes before the next, nobody asking
  // between the passes (IndexedText::PassAll).
  kIndexedAllAtOnce,
  // As kIndexedAllAtOnce, in larger blocks, those of the input swept through
  // all their passes on several threads before the walk.
  kSweptAheadOnThreads,
  // Each pass in turn over the text in one piece, each call recorded, for
  // the teaching notes (expansion_notes.h); taken only when they are asked
  // for, since the records cost about as much as the passes.
  kNoted,
};

// Every road, in the order above.
inline constexpr ExpansionRoad kExpansionRoads[] = {
    ExpansionRoad::kUnchanged,           ExpansionRoad::kWholeText,
    ExpansionRoad::kIndexedPasses,       ExpansionRoad::kIndexedAllAtOnce,
    ExpansionRoad::kSweptAheadOnThreads, ExpansionRoad::kNoted,
};

// The road's name as the enumerator spells it, "kWholeText".
[[nodiscard]] std::string_view RoadName(ExpansionRoad road);

// The road for `text` and the rows in effect of `table`, when somebody asks
// or looks between the passes (`asksBetweenPasses`) or not. When the choice
// needs the table's call names, they are made into `names`, for the road to
// use; the roads that work over blocks need them.
[[nodiscard]] ExpansionRoad ChooseRoad(std::string_view text, const MacroTable& table,
                                       bool asksBetweenPasses, std::optional<CallNames>& names,
                                       bool wantsNotes = false);

// Whether `road` gives the expansion's result for `text` and `table`, made
// into `names`: kUnchanged only where no pass can change the text; the
// roads over blocks only when every name's calls are found by their sites;
// the roads that take all passes at once only when nobody asks between
// them. kWholeText takes every case.
[[nodiscard]] bool RoadTakes(ExpansionRoad road, std::string_view text, const MacroTable& table,
                             bool asksBetweenPasses, const CallNames& names);

// The threads that kSweptAheadOnThreads sweeps on: as many as the process
// may keep busy at once, up to 8, but at least 2, so that a road forced by a
// test on a machine of one processor is still the road it names.
[[nodiscard]] unsigned SweepAheadThreads();

}  // namespace makro::detail
