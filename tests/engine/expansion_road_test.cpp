// Which road an expansion takes: the text's size, the table's names and
// whether anybody asks between the passes choose it. That every road gives
// the same text is the differential test's part (tests/differential).
#include "engine/expansion_road.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "engine/macro_table.h"
#include "system/processor_budget.h"

namespace makro {
namespace {

using detail::ExpansionRoad;

// A table of `count` macros named n0, n1, ..., with bodies "b"; the last
// one's name holds a blank when `separatorInName`.
MacroTable Named(int count, bool separatorInName) {
  MacroTable table;
  for (int k = 0; k < count; ++k) {
    const std::int32_t row = table.AddMacroRow();
    std::string name = "n";
    if (separatorInName && k + 1 == count)
      name += ' ';
    name += std::to_string(k);
    table.SetCell(kNameColumn, row, name);
    table.SetCell(kBodyColumn, row, "b");
  }
  return table;
}

// `bytes` of text: calls of n0 apart when `calls`, otherwise no "!!" at all.
std::string Text(std::size_t bytes, bool calls) {
  const std::string piece = calls ? "!!n0!! x " : "x ";
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() + piece.size() <= bytes)
    text += piece;
  text.resize(bytes, 'y');
  return text;
}

TEST(ExpansionRoad, IsChosenByTheTextTheNamesAndWhetherAnybodyAsks) {
  constexpr std::size_t kLong = std::size_t{4} << 20;  // long enough to sweep ahead on threads
  const bool severalProcessors = UsableProcessors() > 1;
  struct Case {
    const char* what;
    int names;
    bool separatorInName;
    std::size_t textBytes;
    bool calls;
    bool asks;
    ExpansionRoad road;
    // Where sweeping ahead would take it, on a machine of one processor.
    ExpansionRoad onOneProcessor;
  };
  const Case cases[] = {
      // No pass can change the text.
      {"no macro in effect", 0, false, 100, true, true, ExpansionRoad::kUnchanged,
       ExpansionRoad::kUnchanged},
      {"no call mark, nobody asks", 300, false, kLong, false, false, ExpansionRoad::kUnchanged,
       ExpansionRoad::kUnchanged},
      {"no call mark, but somebody asks", 1, false, 100, false, true, ExpansionRoad::kWholeText,
       ExpansionRoad::kWholeText},
      // A name whose calls the sites cannot find.
      {"a name with a blank", 30, true, kLong, true, false, ExpansionRoad::kWholeText,
       ExpansionRoad::kWholeText},
      // A few names: the text in one piece, unless it is long and nobody asks.
      {"24 names, somebody asks", 24, false, 1000, true, true, ExpansionRoad::kWholeText,
       ExpansionRoad::kWholeText},
      {"24 names, nobody asks", 24, false, 1000, true, false, ExpansionRoad::kWholeText,
       ExpansionRoad::kWholeText},
      {"one name, a byte short of sweeping ahead", 1, false, kLong - 1, true, false,
       ExpansionRoad::kWholeText, ExpansionRoad::kWholeText},
      {"one name, long, nobody asks", 1, false, kLong, true, false,
       ExpansionRoad::kSweptAheadOnThreads, ExpansionRoad::kWholeText},
      {"one name, long, somebody asks", 1, false, kLong, true, true, ExpansionRoad::kWholeText,
       ExpansionRoad::kWholeText},
      // More names: the blocks that know their calls.
      {"25 names, somebody asks", 25, false, 1000, true, true, ExpansionRoad::kIndexedPasses,
       ExpansionRoad::kIndexedPasses},
      {"25 names, nobody asks", 25, false, 1000, true, false, ExpansionRoad::kIndexedAllAtOnce,
       ExpansionRoad::kIndexedAllAtOnce},
      {"25 names, long, nobody asks", 25, false, kLong, true, false,
       ExpansionRoad::kSweptAheadOnThreads, ExpansionRoad::kIndexedAllAtOnce},
      {"25 names, long, somebody asks", 25, false, kLong, true, true, ExpansionRoad::kIndexedPasses,
       ExpansionRoad::kIndexedPasses},
      // Too many names to make every shape before sweeping ahead.
      {"65 536 names, long", 65536, false, kLong, true, false, ExpansionRoad::kSweptAheadOnThreads,
       ExpansionRoad::kIndexedAllAtOnce},
      {"65 537 names, long", 65537, false, kLong, true, false, ExpansionRoad::kIndexedAllAtOnce,
       ExpansionRoad::kIndexedAllAtOnce},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MacroTable table = Named(c.names, c.separatorInName);
    const std::string text = Text(c.textBytes, c.calls);
    std::optional<detail::CallNames> names;
    const ExpansionRoad road = detail::ChooseRoad(text, table, c.asks, names);
    const ExpansionRoad expected = severalProcessors ? c.road : c.onOneProcessor;
    EXPECT_EQ(detail::RoadName(road), detail::RoadName(expected));
    // The road chosen can take the case, and the roads over blocks are
    // handed the names they work with.
    ASSERT_EQ(names.has_value(), road != ExpansionRoad::kUnchanged);
    if (names) {
      EXPECT_TRUE(detail::RoadTakes(road, text, table, c.asks, *names));
    }
  }
}

// Which roads can take a case: the one over the text in one piece takes
// every case, the others only the cases they give the right text for.
TEST(ExpansionRoad, TakesOnlyTheCasesItExpandsRight) {
  struct Case {
    const char* what;
    int names;
    bool separatorInName;
    bool calls;
    bool asks;
    bool unchanged, indexedPasses, allAtOnce;
  };
  const Case cases[] = {
      {"calls, nobody asks", 3, false, true, false, false, true, true},
      {"calls, somebody asks", 3, false, true, true, false, true, false},
      {"no call mark, nobody asks", 3, false, false, false, true, true, true},
      {"no call mark, somebody asks", 3, false, false, true, false, true, false},
      {"no macro, somebody asks", 0, false, true, true, true, true, false},
      {"a name with a blank", 3, true, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MacroTable table = Named(c.names, c.separatorInName);
    const detail::CallNames names(table);
    const std::string text = Text(100, c.calls);
    const auto takes = [&](ExpansionRoad road) {
      return detail::RoadTakes(road, text, table, c.asks, names);
    };
    EXPECT_EQ(takes(ExpansionRoad::kUnchanged), c.unchanged);
    EXPECT_TRUE(takes(ExpansionRoad::kWholeText));
    EXPECT_EQ(takes(ExpansionRoad::kIndexedPasses), c.indexedPasses);
    EXPECT_EQ(takes(ExpansionRoad::kIndexedAllAtOnce), c.allAtOnce);
    EXPECT_EQ(takes(ExpansionRoad::kSweptAheadOnThreads), c.allAtOnce);
  }
}

}  // namespace
}  // namespace makro
