#include "engine/call_sites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/macro_table.h"

namespace makro::detail {
namespace {

// Names of every length up to past two of the 8-byte words the lookup
// reads, each next to the names that differ from it in one byte: a scan
// finds each name's call as that name's, and a word that differs from every
// name in one byte as no call.
TEST(CallNames, TellsApartNamesThatDifferInOneByte) {
  constexpr std::size_t kLongest = 19;
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  MacroTable table;
  std::vector<std::string> names;
  for (std::size_t length = 1; length <= kLongest; ++length) {
    const std::string base = letters.substr(0, length);
    names.push_back(base);
    for (std::size_t at = 0; at < length; ++at) {
      std::string near = base;
      near[at] = 'Z';
      names.push_back(near);
    }
  }
  for (const std::string& name : names)
    table.SetCell(kNameColumn, table.AddMacroRow(), name);
  const CallNames callNames(table);
  ASSERT_TRUE(callNames.Indexable());
  ASSERT_EQ(callNames.Count(), names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string text = "x !!" + names[k] + "!! y";
    std::vector<CallSite> sites;
    callNames.Scan(text, 0, 0, 0, sites);
    ASSERT_EQ(sites.size(), 1u) << names[k];
    EXPECT_EQ(sites[0].offset, 2u) << names[k];
    EXPECT_EQ(sites[0].name, callNames.OfRow(static_cast<std::int32_t>(k) + 1)) << names[k];
    // The same word with one byte changed to a letter no name holds there.
    for (std::size_t at = 0; at < names[k].size(); ++at) {
      std::string other = names[k];
      other[at] = 'Y';
      sites.clear();
      callNames.Scan("!!" + other + "!!", 0, 0, 0, sites);
      EXPECT_TRUE(sites.empty()) << other;
    }
  }
}

}  // namespace
}  // namespace makro::detail
