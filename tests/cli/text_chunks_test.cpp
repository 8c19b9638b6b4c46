// Gathering a text's pieces into few writes.

#include "cli/text_chunks.h"

#include <gtest/gtest.h>

// std
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace makro::cli {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A piece of the text: `size` bytes of `fill`, a new string unless it
// follows the piece before in the same one.
struct Piece {
  std::size_t size;
  char fill;
  bool sameString = false;
};

struct ChunkCase {
  const char* name;
  std::vector<Piece> pieces;
  std::vector<std::size_t> writes;  // the sizes of the writes, in order
};

ExpandedText TextOf(const std::vector<Piece>& pieces) {
  std::deque<std::string> storage;
  std::vector<std::string_view> views;
  // Each piece's string is made whole first, then viewed, so that the views
  // of one string never move.
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // string, offset
  for (const Piece& piece : pieces) {
    if (!piece.sameString || storage.empty())
      storage.emplace_back();
    spans.emplace_back(storage.size() - 1, storage.back().size());
    storage.back().append(piece.size, piece.fill);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i)
    views.push_back(
        std::string_view(storage[spans[i].first]).substr(spans[i].second, pieces[i].size));
  return ExpandedText(std::move(storage), std::move(views));
}

std::string Joined(const std::vector<Piece>& pieces) {
  std::string text;
  for (const Piece& piece : pieces)
    text.append(piece.size, piece.fill);
  return text;
}

TEST(TextChunks, PiecesComeInOrderInFewWrites) {
  const ChunkCase kCases[] = {
      {"one small piece", {{3, 'a'}}, {3}},
      {"small pieces gathered", {{2, 'a'}, {1, 'b'}, {5, 'c'}}, {8}},
      {"a chunk full", {{kMiB / 2, 'a'}, {kMiB / 2, 'b'}, {1, 'c'}}, {kMiB, 1}},
      {"a large piece alone",
       {{10, 'a'}, {3 * kMiB, 'b'}, {7, 'c'}, {kMiB, 'd'}},
       {10, 3 * kMiB, 7, kMiB}},
      // Pieces of one string side by side, as an expansion leaves them.
      {"large pieces of one string",
       {{2 * kMiB + 5, 'a'}, {3 * kMiB + 7, 'b', true}, {300 * 1024, 'c', true}, {9, 'd', true}},
       {2 * kMiB + 5, 3 * kMiB + 7, 300 * 1024 + 9}},
      {"gathered pieces of one string",
       {{700 * 1024, 'a'}, {200 * 1024, 'b', true}, {600 * 1024, 'c', true}},
       {900 * 1024, 600 * 1024}},
      {"nothing", {}, {}},
  };
  for (const ChunkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::size_t> writes;
    std::string written;
    EXPECT_TRUE(WriteInChunks(TextOf(c.pieces), [&](std::string_view chunk) {
      writes.push_back(chunk.size());
      written.append(chunk);
      return true;
    }));
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(written, Joined(c.pieces));
  }
}

TEST(TextChunks, AFailedWriteIsTheLast) {
  const std::vector<Piece> pieces = {{10, 'a'}, {2 * kMiB, 'b'}, {5, 'c'}, {2 * kMiB, 'd'}};
  for (std::size_t failing = 0; failing < 4; ++failing) {
    SCOPED_TRACE(failing);
    std::size_t calls = 0;
    const bool done =
        WriteInChunks(TextOf(pieces), [&](std::string_view) { return calls++ != failing; });
    EXPECT_FALSE(done);
    EXPECT_EQ(calls, failing + 1);
  }
}

}  // namespace
}  // namespace makro::cli
