/*
 * Gathers small pieces in one buffer, flushed before a piece that would overfill it.
 */
#include "cli/text_chunks.h"

// std
#include <string>

namespace makro::cli {

bool WriteInChunks(ExpandedText text, const std::function<bool(std::string_view)>& write) {
  std::string chunk;
  for (const std::string_view piece : text.Pieces()) {
    if (chunk.size() + piece.size() > kChunkBytes && !chunk.empty()) {
      if (!write(chunk))
        return false;
      chunk.clear();
    }
    // The buffer is empty by now, as any bytes in it were flushed above, so writing directly keeps
    // the order.
    if (piece.size() >= kChunkBytes) {
      if (!write(piece))
        return false;
      continue;
    }
    if (chunk.empty())
      chunk.reserve(kChunkBytes);
    chunk.append(piece);
  }
  // A text without bytes succeeds with no write.
  return chunk.empty() || write(chunk);
}

}  // namespace makro::cli
