#include "engine/expansion_road.h"

// std
#include <algorithm>

// system
#include "system/processor_budget.h"

namespace makro::detail {
namespace {

// Up to this many distinct names, the passes run over the text in one piece:
// measured side by side on 32 MiB of the common shape, 20 names take 0.54 s
// that way and 0.61 s over blocks, 40 names 0.71 s and 0.67 s.
constexpr std::uint32_t kFewNames = 24;

// From this size on, a text that nobody asks about between the passes has
// the blocks of its input swept on threads ahead of the walk.
constexpr std::size_t kLeastBytesSweptAhead = std::size_t{4} << 20;

// Sweeping ahead makes every name's shape first: for a table of many more
// names than this, that may cost more than it saves.
constexpr std::uint32_t kMostNamesAhead = std::uint32_t{1} << 16;

constexpr unsigned kMostSweepThreads = 8;

unsigned UsableSweepThreads() {
  // Read once: the processors a run may use are settled when it starts
  // (taskset, a container's quota), and short texts ask at every expansion.
  static const unsigned usable = std::min(kMostSweepThreads, UsableProcessors());
  return usable;
}

bool MayChangeText(std::string_view text, const MacroTable& table, bool asksBetweenPasses) {
  // With no pass there is nobody to ask either; otherwise a text without
  // "!!" comes through every pass unchanged, but a pass still asks and tells.
  return table.MacroCount() > 0 && (asksBetweenPasses || text.find("!!") != std::string_view::npos);
}

}  // namespace

std::string_view RoadName(ExpansionRoad road) {
  switch (road) {
    case ExpansionRoad::kUnchanged:
      return "kUnchanged";
    case ExpansionRoad::kWholeText:
      return "kWholeText";
    case ExpansionRoad::kIndexedPasses:
      return "kIndexedPasses";
    case ExpansionRoad::kIndexedAllAtOnce:
      return "kIndexedAllAtOnce";
    case ExpansionRoad::kSweptAheadOnThreads:
      return "kSweptAheadOnThreads";
    case ExpansionRoad::kNoted:
      return "kNoted";
  }
  return "an unknown road";
}

ExpansionRoad ChooseRoad(std::string_view text, const MacroTable& table, bool asksBetweenPasses,
                         std::optional<CallNames>& names, bool wantsNotes) {
  // Notes are asked for also of a text no pass changes: the calls that stay.
  if (wantsNotes)
    return ExpansionRoad::kNoted;
  // A table of any size then costs nothing: its names are not even made.
  if (!MayChangeText(text, table, asksBetweenPasses))
    return ExpansionRoad::kUnchanged;
  names.emplace(table);
  if (!names->Indexable())
    return ExpansionRoad::kWholeText;
  // Nobody asks between the passes or looks at them: each block can go
  // through all its passes at once, those of a long text on several threads.
  if (!asksBetweenPasses && text.size() >= kLeastBytesSweptAhead &&
      names->Count() <= kMostNamesAhead && UsableSweepThreads() > 1)
    return ExpansionRoad::kSweptAheadOnThreads;
  // Otherwise, with a few names the passes cost a few searches of the text
  // in one piece, no more than an index of its calls; with one, every pass
  // looks for the same calls.
  if (names->Count() <= kFewNames)
    return ExpansionRoad::kWholeText;
  return asksBetweenPasses ? ExpansionRoad::kIndexedPasses : ExpansionRoad::kIndexedAllAtOnce;
}

bool RoadTakes(ExpansionRoad road, std::string_view text, const MacroTable& table,
               bool asksBetweenPasses, const CallNames& names) {
  switch (road) {
    case ExpansionRoad::kUnchanged:
      return !MayChangeText(text, table, asksBetweenPasses);
    case ExpansionRoad::kWholeText:
    case ExpansionRoad::kNoted:
      return true;
    case ExpansionRoad::kIndexedPasses:
      return names.Indexable();
    case ExpansionRoad::kIndexedAllAtOnce:
    case ExpansionRoad::kSweptAheadOnThreads:
      return names.Indexable() && !asksBetweenPasses;
  }
  return false;
}

unsigned SweepAheadThreads() {
  return std::max(2u, UsableSweepThreads());
}

}  // namespace makro::detail
