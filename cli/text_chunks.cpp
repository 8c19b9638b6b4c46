#include "cli/text_chunks.h"

// system
#include "system/page_release.h"

// std
#include <string>
#include <vector>

namespace makro::cli {

namespace {

// Smaller pieces are not worth a system call each: they hold a page or so.
constexpr std::size_t kLeastGivenBack = std::size_t{64} << 10;

// The bytes of a piece that has been written, given back. The text is this
// caller's own and is read no more where it has been written, so its bytes
// may change (to zeros) under the view the text hands out.
void GiveBack(std::string_view written) {
  if (written.size() >= kLeastGivenBack)
    GiveBackPages(const_cast<char*>(written.data()), written.size());
}

}  // namespace

bool WriteInChunks(ExpandedText text, const std::function<bool(std::string_view)>& write) {
  std::string chunk;
  // The pieces gathered into `chunk`, given back once it is written.
  std::vector<std::string_view> gathered;
  const auto writeChunk = [&] {
    if (!write(chunk))
      return false;
    for (const std::string_view piece : gathered)
      GiveBack(piece);
    gathered.clear();
    chunk.clear();
    return true;
  };
  for (const std::string_view piece : text.Pieces()) {
    if (chunk.size() + piece.size() > kChunkBytes && !chunk.empty() && !writeChunk())
      return false;
    if (piece.size() >= kChunkBytes) {
      if (!write(piece))
        return false;
      GiveBack(piece);
      continue;
    }
    if (chunk.empty())
      chunk.reserve(kChunkBytes);
    chunk.append(piece);
    gathered.push_back(piece);
  }
  return chunk.empty() || writeChunk();
}

}  // namespace makro::cli
