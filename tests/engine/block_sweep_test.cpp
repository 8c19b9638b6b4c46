#include "engine/block_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/fresh_pages.h"

namespace makro::detail {
namespace {

// The stretches the store asked to have made present, as [from, to).
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> gAsked;

bool RecordAsked(char* from, std::size_t count) {
  const auto at = reinterpret_cast<std::uintptr_t>(from);
  gAsked.emplace_back(at, at + count);
  return true;
}

// A text of `length` bytes that tells its place `seed` in every byte.
std::string Filler(std::size_t length, std::size_t seed) {
  std::string text(length, '\0');
  for (std::size_t i = 0; i < length; ++i)
    text[i] = static_cast<char>('a' + (seed * 7 + i) % 23);
  return text;
}

// Texts kept one after the other, across the stretches whose pages the store
// makes present ahead of the copies and across its strings' ends, each stay
// as they were kept, where they were kept, also once the strings are handed
// on; and texts that lie side by side in one string come one right after the
// other. The stretches asked for lie within the strings and reach to the end
// of every kept text.
TEST(SweptStore, KeepsEveryTextWhereItWasKept) {
  SetFreshPagesAhead(&RecordAsked);
  struct Case {
    const char* what;
    std::size_t room;
    std::vector<std::size_t> lengths;
  };
  const std::vector<Case> cases = {
      {"short texts in one string", 1 << 20, std::vector<std::size_t>(300, 4093)},
      {"texts that pass a string's end", 100'000, std::vector<std::size_t>(40, 30'001)},
      {"a text longer than the room", 4096, {10, 300'000, 17, 5000, 1}},
      {"one text filling the room", 256 << 10, {256 << 10, 1, 128 << 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gAsked.clear();
    SweptStore store(c.room);
    std::vector<std::string> texts;
    std::vector<std::string_view> kept;
    std::size_t used = 0;  // by the texts in the last string
    for (std::size_t k = 0; k < c.lengths.size(); ++k) {
      texts.push_back(Filler(c.lengths[k], k));
      kept.push_back(store.Keep(texts.back()));
      ASSERT_EQ(kept.back(), texts.back()) << k;
      // A text goes to a string of its own only when the last one has no
      // room left for it.
      if (k > 0 && kept[k].data() == kept[k - 1].data() + kept[k - 1].size()) {
        used += kept[k].size();
      } else {
        if (k > 0) {
          EXPECT_GT(used + kept[k].size(), c.room) << k;
        }
        used = kept[k].size();
      }
    }
    for (const std::string_view text : kept) {
      const auto from = reinterpret_cast<std::uintptr_t>(text.data());
      const auto to = from + text.size();
      const bool covered = std::any_of(gAsked.begin(), gAsked.end(), [&](const auto& asked) {
        return asked.first <= to - 1 && to <= asked.second;
      });
      EXPECT_TRUE(covered || text.empty()) << "the end of a kept text was never asked for";
    }
    std::deque<std::string> storage;
    store.MoveTo(storage);
    for (const auto& [from, to] : gAsked) {
      const bool inside = std::any_of(storage.begin(), storage.end(), [&](const std::string& s) {
        const auto begin = reinterpret_cast<std::uintptr_t>(s.data());
        return begin <= from && to <= begin + s.capacity();
      });
      EXPECT_TRUE(inside) << "a stretch asked for lies outside the store's strings";
    }
    std::size_t bytes = 0;
    for (const std::string& text : storage)
      bytes += text.size();
    std::size_t lengths = 0;
    for (std::size_t k = 0; k < texts.size(); ++k) {
      EXPECT_EQ(kept[k], texts[k]) << k;
      lengths += texts[k].size();
    }
    EXPECT_EQ(bytes, lengths);
  }
  SetFreshPagesAhead(nullptr);
}

}  // namespace
}  // namespace makro::detail
