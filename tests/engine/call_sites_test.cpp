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

// Lookups that read a name's first bytes as one number, padded with zeros,
// and its length beside them. Each case is a table and a text; the scan must
// find exactly the calls listed, as the offsets of their "!!" and the rows
// that name them.
TEST(CallNames, FindsTheCallsOfNamesThatShareTheirFirstBytes) {
  struct Call {
    std::uint32_t offset;
    std::int32_t row;
  };
  struct Case {
    const char* what;
    std::vector<std::string> names;  // row 1, 2, ...
    std::string text;
    std::vector<Call> calls;
  };
  const std::string nul("\0", 1);
  const Case cases[] = {
      // A name and the same name with zero bytes after it have the same
      // padded first bytes: only their lengths tell them apart.
      {"zero bytes after a name",
       {"a", "a" + nul, "a" + nul + nul},
       "!!a!! !!a" + nul + "!! !!a" + nul + nul + "!! !!a" + nul + nul + nul + "!!",
       {{0, 1}, {6, 2}, {13, 3}}},
      {"a name of 8 and of 9 bytes that share 8",
       {"abcdefgh", "abcdefghi", "abcdefg"},
       "x !!abcdefghi!! !!abcdefgh!! !!abcdefg!! !!abcdefghij!!",
       {{2, 2}, {16, 1}, {29, 3}}},
      {"names of 16 and 17 bytes that differ in their last byte",
       {"0123456789abcdef", "0123456789abcdeg", "0123456789abcdefg"},
       "!!0123456789abcdeg!! !!0123456789abcdefg!!!!0123456789abcdef!!",
       {{0, 2}, {21, 3}, {42, 1}}},
      // Names that differ only in their last bytes, as numbered names do.
      {"numbered names",
       {"name_1", "name_2", "name_10", "name_100"},
       "!!name_100!!, !!name_2!! !!name_3!! !!name_10!!",
       {{0, 4}, {14, 2}, {36, 3}}},
      // Near the end of a text, where the lookup cannot read 8 or 16 bytes
      // at once.
      {"a call that ends the text", {"ab", "abc"}, "!!abc!!", {{0, 2}}},
      {"calls in the last 16 bytes",
       {"ab", "abcdefghi"},
       "....!!ab!!!!abcdefghi!!",
       {{4, 1}, {10, 2}}},
      {"high bytes",
       {"\xF5\xE1", "\xF5\xE1\xE9"},
       "!!\xF5\xE1\xE9!! !!\xF5\xE1!!",
       {{0, 2}, {8, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MacroTable table;
    for (const std::string& name : c.names)
      table.SetCell(kNameColumn, table.AddMacroRow(), name);
    const CallNames callNames(table);
    ASSERT_TRUE(callNames.Indexable());
    ASSERT_EQ(callNames.Count(), c.names.size());
    std::vector<CallSite> sites;
    callNames.Scan(c.text, 0, 0, 0, sites);
    ASSERT_EQ(sites.size(), c.calls.size());
    for (std::size_t k = 0; k < sites.size(); ++k) {
      EXPECT_EQ(sites[k].offset, c.calls[k].offset) << k;
      EXPECT_EQ(sites[k].name, callNames.OfRow(c.calls[k].row)) << k;
    }
  }
}

// Tables of many numbered names, the first slot of each lookup taken from
// its hash's top bits, a quarter of the slots taken and, past 65 536 names,
// a half: every name's call is found as that name's, and the numbers just
// past the table's as no call.
TEST(CallNames, FindsEveryNameOfALargeTable) {
  for (const int names : {5000, 70000}) {
    SCOPED_TRACE(names);
    MacroTable table;
    for (int k = 1; k <= names; ++k)
      table.SetCell(kNameColumn, table.AddMacroRow(), "name_" + std::to_string(k));
    const CallNames callNames(table);
    ASSERT_EQ(callNames.Count(), static_cast<std::uint32_t>(names));
    std::string text;
    for (int k = names + 10; k >= 1; --k)
      text += "!!name_" + std::to_string(k) + "!! ";
    std::vector<CallSite> sites;
    callNames.Scan(text, 0, 0, 0, sites);
    ASSERT_EQ(sites.size(), static_cast<std::size_t>(names));
    for (std::size_t k = 0; k < sites.size(); ++k)
      ASSERT_EQ(sites[k].name, callNames.OfRow(names - static_cast<std::int32_t>(k))) << k;
  }
}

}  // namespace
}  // namespace makro::detail
