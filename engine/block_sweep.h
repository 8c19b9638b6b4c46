// All the passes of a block in one sweep, for the blocks whose calls stand
// apart, and such sweeps of many blocks on several threads at once.
//
// Contract: a sweep gives a block's text after every later pass, or refuses
// the block, which then goes pass by pass; never another text. Offsets are
// 0-based. How it works, and when a sweep refuses: docs/expansion.md (the
// sweep, sweeping ahead on threads).
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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

  // Drops every kept text, and the room.
  void Clear() {
    texts_.clear();
    spare_.clear();
  }

  // Drops every kept text but keeps the strings, for the texts kept next:
  // their pages are present already, where fresh ones would each cost the
  // system a page to clear.
  void Reuse();

 private:
  // A string whose texts were dropped, and how much of it has its pages.
  struct Spare {
    std::string text;
    std::size_t present;
  };

  // Makes the pages of `last` up to `end` present, and some beyond.
  void MakePresent(const std::string& last, std::size_t end);
  // Starts a string with room for `bytes` at least: a spare one if it has
  // the room.
  void StartString(std::size_t bytes);

  std::size_t room_;
  std::deque<std::string> texts_;
  std::deque<Spare> spare_;
  // The address up to which the pages of the last string are present
  // (0 before the first ask), and whether the system takes the ask.
  std::uintptr_t presentTo_ = 0;
  bool makePresent_ = true;
};

// The bytes that sweeps on several threads may hold together: what they
// keep, and what a sweep under way has written beyond a small allowance. A
// sweep charges bytes before it holds them; once a charge would pass the
// limit, it fails, and so does every charge after it, so that all the sweeps
// stop soon after the first one finds the budget spent.
class SweepBudget {
 public:
  explicit SweepBudget(std::size_t limit) : limit_(limit) {}

  SweepBudget(const SweepBudget&) = delete;
  SweepBudget& operator=(const SweepBudget&) = delete;

  // Charges `bytes`, or charges nothing and returns false when the total
  // would pass the limit or the budget is spent already.
  [[nodiscard]] bool Charge(std::size_t bytes);
  // Gives back bytes charged before.
  void Refund(std::size_t bytes) { held_.fetch_sub(bytes, std::memory_order_relaxed); }

  // Whether a charge has failed.
  [[nodiscard]] bool Spent() const { return spent_.load(std::memory_order_relaxed); }
  [[nodiscard]] std::size_t Held() const { return held_.load(std::memory_order_relaxed); }
  [[nodiscard]] std::size_t Limit() const { return limit_; }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> held_{0};
  std::atomic<bool> spent_{false};
};

// The text a sweep writes, within a bound: its appends are a bound check
// and a copy, inlined where a sweep makes them, rather than the calls a
// string's appends are.
class SweepText {
 public:
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::size_t capacity() const { return room_; }
  [[nodiscard]] char operator[](std::size_t at) const { return bytes_[at]; }
  [[nodiscard]] char back() const { return bytes_[size_ - 1]; }
  [[nodiscard]] std::string_view View() const { return {bytes_.get(), size_}; }
  void clear() { size_ = 0; }
  // Drops the room, too.
  void Release() {
    bytes_.reset();
    size_ = 0;
    room_ = 0;
  }
  void reserve(std::size_t room) {
    if (room > room_)
      Grow(room);
  }

  // Appends `pieces` joined by `glue`, `bytes` long together, unless the
  // text would pass `maxBytes`: then returns false and appends nothing. One
  // check for the whole body a call of one parameter puts in.
  [[nodiscard]] bool AppendJoined(const std::vector<std::string_view>& pieces,
                                  std::string_view glue, std::size_t bytes, std::size_t maxBytes) {
    if (size_ > maxBytes || bytes > maxBytes - size_)
      return false;
    if (bytes > room_ - size_)
      Grow(std::max(size_ + bytes, room_ * 2));
    char* at = bytes_.get() + size_;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) {
        std::memcpy(at, glue.data(), glue.size());
        at += glue.size();
      }
      if (!pieces[i].empty()) {
        std::memcpy(at, pieces[i].data(), pieces[i].size());
        at += pieces[i].size();
      }
    }
    size_ += bytes;
    return true;
  }

  // AppendJoined for the pieces a call's record packs (CallShape): `count`
  // pieces whose lengths, one byte each, lie at `packed`, their bytes back to
  // back after them.
  [[nodiscard]] bool AppendPacked(const char* packed, std::size_t count, std::string_view glue,
                                  std::size_t bytes, std::size_t maxBytes) {
    if (size_ > maxBytes || bytes > maxBytes - size_)
      return false;
    if (bytes > room_ - size_)
      Grow(std::max(size_ + bytes, room_ * 2));
    char* at = bytes_.get() + size_;
    const char* piece = packed + count;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) {
        std::memcpy(at, glue.data(), glue.size());
        at += glue.size();
      }
      const auto length = static_cast<unsigned char>(packed[i]);
      std::memcpy(at, piece, length);
      at += length;
      piece += length;
    }
    size_ += bytes;
    return true;
  }

  // Appends `piece`, unless the text would pass `maxBytes`: then returns
  // false and appends nothing.
  [[nodiscard]] bool Append(std::string_view piece, std::size_t maxBytes) {
    if (size_ > maxBytes || piece.size() > maxBytes - size_)
      return false;
    if (piece.size() > room_ - size_)
      Grow(std::max(size_ + piece.size(), room_ * 2));
    if (!piece.empty())  // an empty view may have no data at all, and memcpy needs some
      std::memcpy(bytes_.get() + size_, piece.data(), piece.size());
    size_ += piece.size();
    return true;
  }

 private:
  void Grow(std::size_t room);

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t room_ = 0;
};

// SweepText's appends as AppendCallBody makes them.
struct BoundedSweepAppend {
  SweepText& text;
  std::size_t maxBytes;
  [[nodiscard]] bool Append(std::string_view piece) { return text.Append(piece, maxBytes); }
};

// What a sweep made of a block.
struct SweptBlock {
  enum class Kind : std::uint8_t {
    kNotReached,  // not swept: the sweeps stopped, or it was swept with the block before it
    kNotSwept,    // the block must go pass by pass
    kRunsOn,      // as kNotSwept, for a call's arguments reach its end
    kUnchanged,   // no later pass calls into it
    kSwept,       // `text` is its text after every pass
  };
  Kind kind = Kind::kNotSwept;
  std::string_view text;
  // How many of the blocks after it the swept text takes in, for calls
  // whose arguments run on into them.
  std::size_t blocksTaken = 0;

  [[nodiscard]] bool Done() const { return kind == Kind::kUnchanged || kind == Kind::kSwept; }
  std::int64_t sizeChange = 0;
  // The first pass that expanded one of its calls (kSwept).
  std::int32_t firstRow = 0;
};

// How much calls that a sweep expanded one after the other, all of one
// name in one pass, changed the length of the text together, and how many
// they were.
struct CallChange {
  std::int32_t row;
  std::uint32_t name;
  std::int64_t change;
  std::int64_t calls;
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
  // store. With a `budget`, the bytes it writes beyond a small allowance and the bytes it keeps are
  // charged to it first, the kept ones a megabyte ahead at a time; when a charge fails the result
  // is kNotReached and nothing is held. Changes
  // nothing else: while every shape is made, sweepers on other threads may share the names and
  // shapes.
  [[nodiscard]] SweptBlock Sweep(std::string_view text, std::int32_t stage,
                                 const std::vector<CallSite>& sites, std::size_t maxBytes,
                                 SweepBudget* budget = nullptr);

  // The calls that the last sweep expanded, in text order, when it gave a
  // text (kSwept), each run of calls of one name in one pass as one entry;
  // their changes add up to its sizeChange.
  [[nodiscard]] const std::vector<CallChange>& Changes() const { return changes_; }

 private:
  const CallNames& names_;
  NameShapes& shapes_;
  SweptStore& store_;
  std::vector<std::string_view> args_;
  // The offsets in out_ where a body begins or ends, with its pass.
  std::vector<std::pair<std::size_t, std::int32_t>> seams_;
  std::vector<CallSite> found_;
  std::vector<CallChange> changes_;
  // Bytes charged to the budget for texts not kept yet.
  std::size_t prepaid_ = 0;
  SweepText out_;
  BodySpace body_;
};

// The text `text` with `next`, which lies right after it, taken in, as a
// block takes in the blocks after it for arguments that run on: the sites of
// `next` are appended to `sites`, their offsets counted from the start of
// `text`. Throws LengthLimitError when an offset would pass 4 GiB.
[[nodiscard]] std::string_view TakeInNext(const CallNames& names, std::string_view text,
                                          std::string_view next, std::vector<CallSite>& sites);

// What a SweepCrew made of a stretch of blocks.
struct SweptAhead {
  // One result a block.
  std::vector<SweptBlock> blocks;
  // By name id: how much the calls of the name that the kSwept results
  // expanded change the text's length together, and how many they are.
  std::vector<std::int64_t> sizeChanges;
  std::vector<std::int64_t> calls;
};

// Threads that sweep fresh blocks (their sites found here, before any pass),
// a stretch of them at a time: started once for all the stretches, so that
// a stretch costs no thread's start, and each keeping its working space and
// its store from stretch to stretch.
class SweepCrew {
 public:
  // Up to one thread for each of `stores` (the calling one among them),
  // each keeping its texts in its own store, where they stay. Every shape
  // must be made before. `names`, `shapes` and `stores` must outlive the
  // crew, and `stores` must not change size meanwhile.
  SweepCrew(const CallNames& names, NameShapes& shapes, std::size_t maxBytes,
            std::vector<SweptStore>& stores);
  // Waits for the threads to end; none is sweeping then.
  ~SweepCrew();
  SweepCrew(const SweepCrew&) = delete;
  SweepCrew& operator=(const SweepCrew&) = delete;

  // Sweeps `blocks` on every thread, this one among them, and returns once
  // all are done. The threads take the blocks in runs in text order, so that
  // what is swept when they stop is about a front part of the stretch, and
  // they stop once `budget` is spent: the blocks that none got to are
  // kNotReached. A block that must go pass by pass is kNotSwept (or
  // kRunsOn). A block whose arguments run on is swept together with the
  // blocks after it, when they lie right after it within the stretch: its
  // result takes them in, and theirs are then of no use.
  [[nodiscard]] SweptAhead Sweep(std::span<const std::string_view> blocks, SweepBudget& budget);

 private:
  // A thread's life: its share of each stretch, until the crew ends.
  void Serve(unsigned thread);
  // Sweeps runs of the stretch's blocks on `thread` until none is left or
  // the budget is spent. Throws nothing.
  void SweepShare(unsigned thread);

  const CallNames& names_;
  NameShapes& shapes_;
  const std::size_t maxBytes_;
  std::vector<SweptStore>& stores_;
  // By thread: its sweeper, made on its first stretch, and what the calls
  // of the blocks it swept in this stretch change, by name.
  std::vector<std::unique_ptr<BlockSweeper>> sweepers_;
  std::vector<SweptAhead> changes_;
  std::vector<std::thread> threads_;

  // The stretch under way, set while every thread but the calling one
  // waits; `round_` tells the threads that a new one is there.
  std::span<const std::string_view> blocks_;
  SweepBudget* budget_ = nullptr;
  std::vector<SweptBlock>* results_ = nullptr;
  std::atomic<std::size_t> nextBlock_{0};
  std::atomic<std::size_t> blocksDone_{0};

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::uint64_t round_ = 0;
  std::size_t busy_ = 0;  // threads still sweeping the stretch
  bool ending_ = false;
};

}  // namespace makro::detail
