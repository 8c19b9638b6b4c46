/*
 * Expands the rest of a collected text along two routes and compares them: ExpandPass over one
 * flat string gives the expected text, IndexedText the text under test. The first loop runs both
 * pass by pass and leaves behind the last text and whether any pass expanded or passed the bound.
 * The second loop depends on those results, as it holds each PassAll, run on a fresh IndexedText,
 * against them. The first difference ends the comparison.
 */
#include "tests/differential/block_comparison.h"

// engine
#include "engine/call_sites.h"
#include "engine/expansion_road.h"
#include "engine/indexed_text.h"
#include "engine/macro_collection.h"
#include "engine/single_pass.h"

// test
#include "tests/differential/case_text.h"
#include "tests/differential/collected_front.h"
#include "tests/differential/comparison.h"

// std
#include <cstdint>

namespace makro::differential {

std::optional<std::string> CompareBlocks(const std::string& text, std::size_t blockBytes,
                                         BlockWalks* walks) {
  MacroTable table;
  std::string rest;
  CollectMacros(text, table, rest);
  const detail::CallNames names(table);
  // Nothing is compared for such a table and `walks` stays untouched, so a caller sees the same
  // result as for agreement.
  if (!names.Indexable())
    return std::nullopt;
  const detail::PassBounds bounds{kMaxExpandedBytes, {}};
  detail::IndexedText indexed(rest, table, names, blockBytes);
  std::string flat = rest;
  std::string output;
  bool called = false;
  bool tooLarge = false;
  for (std::int32_t row = 1; row <= table.MacroCount() && !tooLarge; ++row) {
    const std::string pass = "kIndexedPasses, pass " + std::to_string(row) + ": ";
    const detail::PassOutcome expected =
        detail::ExpandPass(flat, table, table.Cell(kNameColumn, row), output, bounds);
    const detail::PassOutcome outcome = indexed.Pass(row, bounds);
    if (outcome != expected)
      return pass + "outcome " + std::to_string(static_cast<int>(outcome)) + ", expected " +
             std::to_string(static_cast<int>(expected));
    // The loop ends here with `flat` still holding the text before this pass, which is why no text
    // is compared after a stop.
    tooLarge = expected == detail::PassOutcome::kTooLarge;
    if (expected == detail::PassOutcome::kExpanded) {
      called = true;
      // The expanded text becomes the next pass's input; after a pass without a call `flat` must
      // stay as it is.
      flat.swap(output);
    }
    if (!tooLarge && (indexed.Size() != flat.size() || indexed.Joined() != flat))
      return pass + "text\n  blocks: " + Escape(indexed.Joined()) + "\n  flat:   " + Escape(flat);
  }

  // A stop outweighs earlier expansions. With three macros of which only the second is called, the
  // passes give kNoCall, kExpanded, kNoCall, and the whole must give kExpanded.
  const detail::PassOutcome expected = tooLarge ? detail::PassOutcome::kTooLarge
                                       : called ? detail::PassOutcome::kExpanded
                                                : detail::PassOutcome::kNoCall;
  // On the walk's thread alone, and with the blocks of the input swept ahead
  // on three however short the text; within the bound, whose budget leaves
  // the sweeps ahead no room to keep what they make, and, when no pass
  // passes it, without one.
  // Each also with the blocks handed over to a front a block at a time.
  struct Walk {
    unsigned aheadThreads;
    bool bounded;
    // Null for the walks that hand over, whose counts are not reported.
    detail::IndexedText::WalkCounts BlockWalks::*counts;
    bool handedOver = false;
  };
  for (const Walk& walk :
       {Walk{0, true, &BlockWalks::inTheWalk}, Walk{3, true, &BlockWalks::sweptAhead},
        Walk{3, false, &BlockWalks::sweptAheadWithoutBound}, Walk{0, true, nullptr, true},
        Walk{3, true, nullptr, true}}) {
    // The flat passes broke off at the bound, so there is no final text to hold an unbounded walk
    // against.
    if (!walk.bounded && tooLarge)
      continue;
    const std::string how =
        std::string(detail::RoadName(walk.aheadThreads == 0
                                         ? detail::ExpansionRoad::kIndexedAllAtOnce
                                         : detail::ExpansionRoad::kSweptAheadOnThreads)) +
        (walk.bounded ? "" : " without a bound") + (walk.handedOver ? ", handed over: " : ": ");
    detail::IndexedText allAtOnce(rest, table, names, blockBytes);
    CollectedFront front;
    const detail::PassOutcome outcome =
        allAtOnce.PassAll(walk.bounded ? bounds : detail::PassBounds{}, walk.aheadThreads,
                          walk.handedOver ? &front : nullptr);
    if (outcome != expected)
      return how + "outcome " + std::to_string(static_cast<int>(outcome)) + ", expected " +
             std::to_string(static_cast<int>(expected));
    // What was handed over comes before what the blocks still hold; without a handover
    // `front.text` is empty.
    if (!tooLarge && front.text + allAtOnce.Joined() != flat)
      return how + "text\n  blocks: " + Escape(front.text + allAtOnce.Joined()) +
             "\n  flat:   " + Escape(flat);
    // Size() must count the whole result, the part already handed over included.
    if (!tooLarge && allAtOnce.Size() != flat.size())
      return how + "size " + std::to_string(allAtOnce.Size()) + ", expected " +
             std::to_string(flat.size());
    if (walks != nullptr && walk.counts != nullptr)
      walks->*walk.counts = allAtOnce.Walked();
  }
  return std::nullopt;
}

}  // namespace makro::differential
