#include "engine/block_sweep.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace makro::detail {
namespace {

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
// other.
TEST(SweptStore, KeepsEveryTextWhereItWasKept) {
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
    std::deque<std::string> storage;
    store.MoveTo(storage);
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
}

}  // namespace
}  // namespace makro::detail
