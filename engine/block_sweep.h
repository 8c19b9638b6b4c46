// All the passes of a block in one sweep, for the blocks whose calls stand
// apart, and such sweeps of many blocks on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/call_sites.h"
#include "engine/name_shapes.h"

namespace makro::detail {

// Where swept blocks' texts are kept, one after the other, in strings that
// never grow beyond the room they were made with, so that a kept text stays
// where it is.
class SweptStore {
 public:
  // Each string holds `room` bytes, or the one text that needs more.
  explicit SweptStore(std::size_t room) : room_(room) {}

  // A copy of `text`, right after the text kept before it when there is
  // room.
  [[nodiscard]] std::string_view Keep(std::string_view text);

  // Moves the strings to the end of `storage`; the kept texts stay valid.
  void MoveTo(std::deque<std::string>& storage);

  // Drops every kept text.
  void Clear() { texts_.clear(); }

 private:
  std::size_t room_;
  std::deque<std::string> texts_;
};

// What a sweep made of a block.
struct SweptBlock {
  enum class Kind : std::uint8_t {
    kNotSwept,   // the block must go pass by pass
    kRunsOn,     // as kNotSwept, for a call's arguments reach its end
    kUnchanged,  // no later pass calls into it
    kSwept,      // `text` is its text after every pass
  };
  Kind kind = Kind::kNotSwept;
  std::string_view text;
  // How many of the blocks after it the swept text takes in, for calls
  // whose arguments run on into them.
  std::size_t blocksTaken = 0;

  [[nodiscard]] bool Done() const { return kind == Kind::kUnchanged || kind == Kind::kSwept; }
  std::int64_t sizeChange = 0;
  // How much its calls that lengthen the text add together.
  std::size_t growth = 0;
};

// Sweeps blocks one at a time, with working space kept from block to block.
class BlockSweeper {
 public:
  // `names`, `shapes` and `store` must outlive this object.
  BlockSweeper(const CallNames& names, NameShapes& shapes, SweptStore& store)
      : names_(names), shapes_(shapes), store_(store) {}

  // Brings a block whose text is `text`, whose sites are `sites` and whose
  // last pass was `stage` through every later pass, expanding each call by
  // its own pass in one left-to-right sweep. That gives the passes' text
  // when a separator other than "!" stands between any two calls, so that
  // none reaches another; when no call's arguments reach the block's end;
  // and when no body, and no seam beside one, makes a call for a later pass.
  // Otherwise, or when the block would pass `maxBytes` on the way, the
  // result is kNotSwept, or kRunsOn when arguments reach the end. The result's text is kept in the
  // store. Changes nothing else: while every shape is made, sweepers on other threads may share the
  // names and shapes.
  [[nodiscard]] SweptBlock Sweep(std::string_view text, std::int32_t stage,
                                 const std::vector<CallSite>& sites, std::size_t maxBytes);

 private:
  const CallNames& names_;
  NameShapes& shapes_;
  SweptStore& store_;
  std::vector<std::string_view> args_;
  // The offsets in out_ where a body begins or ends, with its pass.
  std::vector<std::pair<std::size_t, std::int32_t>> seams_;
  std::vector<CallSite> found_;
  std::string out_;
  std::string instance_;
  std::string scratch_;
};

// Sweeps the fresh blocks `blocks` (their sites found here, before any pass)
// on up to `threads` threads, each keeping its texts in strings of `room`
// bytes that end up at the end of `storage`. One result a block, kNotSwept
// for a block that must go pass by pass or that a thread did not get to. A
// block whose arguments run on is swept together with the blocks after it,
// when they lie right after it: its result takes them in, and theirs are
// then of no use. Every shape must be made before.
[[nodiscard]] std::vector<SweptBlock> SweepOnThreads(const std::vector<std::string_view>& blocks,
                                                     const CallNames& names, NameShapes& shapes,
                                                     std::size_t maxBytes, unsigned threads,
                                                     std::size_t room,
                                                     std::deque<std::string>& storage);

}  // namespace makro::detail
