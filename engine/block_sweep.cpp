#include "engine/block_sweep.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "engine/engine_check.h"
#include "engine/fresh_pages.h"
#include "engine/text_scanning.h"

namespace makro::detail {
namespace {

// A block's text, which a call's arguments may not reach the end of: what
// follows the block, the next block or the end of the text, the passes one
// by one know.
struct BlockText {
  std::string_view bytes;
  bool reachedEnd = false;
  [[nodiscard]] std::string_view Bytes() const { return bytes; }
  [[nodiscard]] bool More() {
    reachedEnd = true;
    return false;
  }
};

// The blocks after its own that a sweep takes in, at most, for arguments
// that run on.
constexpr std::size_t kMostBlocksTaken = 8;

// What a sweep may write before it charges its budget: a block's text
// after its passes is seldom longer.
constexpr std::size_t kWorkingAllowance = std::size_t{1} << 20;

// The blocks a thread takes at once, at most: a run of them, whose texts
// lie side by side in the thread's store, makes one piece of the result.
constexpr std::size_t kMostBlocksClaimed = 512;

}  // namespace

std::string_view TakeInNext(const CallNames& names, std::string_view text, std::string_view next,
                            std::vector<CallSite>& sites) {
  // No call reaches across a block's end, so the sites of the text taken in
  // are those of the block alone.
  names.Scan(next, 0, 0, SiteOffset(text.size()), sites);
  return std::string_view(text.data(), text.size() + next.size());
}

namespace {

SweptBlock NotReached() {
  SweptBlock left;
  left.kind = SweptBlock::Kind::kNotReached;
  return left;
}

}  // namespace

void SweepText::Grow(std::size_t room) {
  // Left uninitialised, as make_unique_for_overwrite would leave it; the
  // page's standard library (emscripten's) lacks that one.
  std::unique_ptr<char[]> bytes(new char[room]);
  if (size_ > 0)
    std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  room_ = room;
}

std::string_view SweptStore::Keep(std::string_view text) {
  if (texts_.empty() || texts_.back().capacity() - texts_.back().size() < text.size())
    StartString(text.size());
  std::string& last = texts_.back();
  const std::size_t at = last.size();
  if (makePresent_)
    MakePresent(last, at + text.size());
  [[maybe_unused]] const char* const before = last.data();
  last.append(text);
  MAKRO_CHECK(last.data() == before, "a kept text moved");
  return std::string_view(last).substr(at);
}

void SweptStore::StartString(std::size_t bytes) {
  presentTo_ = 0;
  if (!spare_.empty() && spare_.front().text.capacity() >= bytes) {
    Spare& spare = spare_.front();
    std::string& reused = texts_.emplace_back(std::move(spare.text));
    presentTo_ = reinterpret_cast<std::uintptr_t>(reused.data()) + spare.present;
    spare_.pop_front();
    return;
  }
  texts_.emplace_back().reserve(std::max(room_, bytes));
}

void SweptStore::Reuse() {
  for (std::size_t k = 0; k < texts_.size(); ++k) {
    std::string& text = texts_[k];
    std::size_t present = text.size();
    if (k + 1 == texts_.size() && presentTo_ != 0)
      present = std::max(present, presentTo_ - reinterpret_cast<std::uintptr_t>(text.data()));
    text.clear();
    spare_.push_back({std::move(text), present});
  }
  texts_.clear();
  presentTo_ = 0;
}

void SweptStore::MakePresent(const std::string& last, std::size_t end) {
  const MakePagesPresentFn make = FreshPagesAhead();
  if (make == nullptr) {
    makePresent_ = false;
    return;
  }
  // The pages of a fresh string are faulted in one by one as a copy first
  // writes them, each fault an entry into the system. Asked for ahead, a
  // stretch of them comes in one call; a short stretch, so that the pages,
  // cleared on the way in, are still in the cache when the copies fill them.
  constexpr std::uintptr_t kAhead = std::uintptr_t{128} << 10;
  const auto begin = reinterpret_cast<std::uintptr_t>(last.data());
  if (presentTo_ == 0)
    presentTo_ = begin;
  const std::uintptr_t want = begin + end;
  if (want <= presentTo_)
    return;
  const std::uintptr_t upto =
      std::min(begin + last.capacity(), (want + kAhead - 1) / kAhead * kAhead);
  if (upto <= presentTo_)
    return;
  // Only a hint: a system that refuses it is not asked again, and the
  // copies fault the pages in.
  if (!make(reinterpret_cast<char*>(presentTo_), upto - presentTo_))
    makePresent_ = false;
  presentTo_ = upto;
}

void SweptStore::MoveTo(std::deque<std::string>& storage) {
  for (std::string& text : texts_)
    storage.push_back(std::move(text));
  texts_.clear();
}

bool SweepBudget::Charge(std::size_t bytes) {
  if (Spent())
    return false;
  const std::size_t before = held_.fetch_add(bytes, std::memory_order_relaxed);
  if (before <= limit_ && bytes <= limit_ - before)
    return true;
  held_.fetch_sub(bytes, std::memory_order_relaxed);
  spent_.store(true, std::memory_order_relaxed);
  return false;
}

SweptBlock BlockSweeper::Sweep(std::string_view text, std::int32_t stage,
                               const std::vector<CallSite>& sites, std::size_t maxBytes,
                               SweepBudget* budget) {
  SweptBlock swept;
  // Room grown for one long block is not held on to for the short ones.
  if (out_.capacity() > kWorkingAllowance)
    out_.Release();
  out_.clear();
  seams_.clear();
  found_.clear();
  changes_.clear();
  // What out_ has been charged for beyond the allowance, given back however
  // the sweep ends.
  std::size_t charged = 0;
  struct Working {
    SweepBudget* budget;
    std::size_t& charged;
    ~Working() {
      if (budget != nullptr && charged > 0)
        budget->Refund(charged);
    }
  } working{budget, charged};
  // How much the calls that lengthen the text add together: the most the
  // block holds at any pass is its text with all of them expanded.
  std::size_t growth = 0;
  // The text before this offset is in out_, its calls expanded.
  std::size_t copied = 0;
  // The records of the calls a few sites ahead are asked for now: in a
  // table of many names, each call's record would otherwise wait on memory.
  constexpr std::size_t kRecordsAhead = 4;
  for (std::size_t k = 0; k < sites.size(); ++k) {
    if (k + kRecordsAhead < sites.size())
      __builtin_prefetch(shapes_.CallAt(sites[k + kRecordsAhead].name));
    const CallSite& site = sites[k];
    const CallShape& call = shapes_.CallOf(site.name);
    // NextRow, from the record.
    if (call.lastRow <= stage)
      continue;  // no pass after the block's own calls it
    const std::int32_t row =
        call.firstRow > stage ? call.firstRow : names_.NextRow(site.name, stage);
    const std::size_t start = site.offset;
    if (changes_.empty())
      out_.reserve(text.size() + text.size() / 8);
    else if (FindCut(text, copied, start) == start)
      return {};
    const NameShape& shape = *call.shape;
    const MacroShape& macro = shape.macro;
    std::size_t end = start + call.callLength;
    // The one argument of a call whose record packs the body's pieces: the
    // shape is then not read at all.
    std::string_view argument;
    args_.clear();
    if (std::size_t word = 0; call.packedPieces != 0 && ArgumentWithin16(text, end, word)) {
      argument = text.substr(word, end - word);
    } else if (call.packedPieces != 0) {
      BlockText block{text};
      end = TakeArguments(block, end, 1, [&](std::size_t at, std::size_t length) {
        argument = text.substr(at, length);
      });
      if (block.reachedEnd) {
        swept.kind = SweptBlock::Kind::kRunsOn;
        return swept;
      }
    } else if (!macro.paramNames.empty()) {
      BlockText block{text};
      end = TakeArguments(
          block, end, macro.paramNames.size(),
          [&](std::size_t at, std::size_t length) { args_.push_back(text.substr(at, length)); });
      if (block.reachedEnd) {
        swept.kind = SweptBlock::Kind::kRunsOn;
        return swept;
      }
    }

    if (!out_.Append(text.substr(copied, start - copied), SIZE_MAX))
      return {};
    const std::size_t bodyStart = out_.size();
    const bool openBefore = bodyStart > 0 && !StopsEveryCall(out_[bodyStart - 1]);
    if (call.packedPieces != 0) {
      // As AppendCallBody, checked against the bound once for the whole body.
      const std::size_t bytes = JoinedLength(call.packedPieces, call.packedBytes, argument.size());
      if (bytes == SIZE_MAX ||
          !out_.AppendPacked(call.packed, call.packedPieces, argument, bytes, maxBytes))
        return {};
    } else if (args_.size() == 1) {
      if (!out_.AppendJoined(macro.bodyPieces, args_[0], shape.JoinedBytes(args_[0].size()),
                             maxBytes))
        return {};
    } else {
      BoundedSweepAppend body{out_, maxBytes};
      if (!AppendCallBody(body, macro, args_, body_, maxBytes))
        return {};
    }
    if (call.bodyMayHoldSites) {
      shape.AddBodySites(names_, out_.View().substr(bodyStart), row, 0, found_);
      if (!found_.empty())
        return {};
    }
    const std::int64_t change =
        static_cast<std::int64_t>(out_.size() - bodyStart) - static_cast<std::int64_t>(end - start);
    if (change > 0)
      growth += static_cast<std::size_t>(change);
    // Past the bound, the passes one by one tell which pass stops, and how.
    if (growth > maxBytes || text.size() > maxBytes - growth)
      return {};
    if (budget != nullptr && out_.size() > charged + kWorkingAllowance) {
      const std::size_t more = out_.size() - kWorkingAllowance - charged;
      if (!budget->Charge(more))
        return NotReached();
      charged += more;
    }
    swept.sizeChange += change;
    if (swept.firstRow == 0 || row < swept.firstRow)
      swept.firstRow = row;
    if (!changes_.empty() && changes_.back().row == row) {
      changes_.back().change += change;
      ++changes_.back().calls;
    } else {
      changes_.push_back({row, site.name, change, 1});
    }
    // A call reaches across a seam only where neither byte beside it is a
    // separator other than "!" (ScanAcross's first test, taken here since
    // nearly every seam has one). The text after the body is the text after
    // the call: a call right there would have no cut before it, and the
    // sweep would refuse.
    const bool openAfter = end < text.size() && !StopsEveryCall(text[end]);
    const bool bodyEmpty = out_.size() == bodyStart;
    if (openBefore && (bodyEmpty ? openAfter : !StopsEveryCall(out_[bodyStart])))
      seams_.emplace_back(bodyStart, row);
    if (openAfter && (bodyEmpty ? openBefore : !StopsEveryCall(out_.back())))
      seams_.emplace_back(out_.size(), row);
    copied = end;
  }
  if (changes_.empty()) {
    swept.kind = SweptBlock::Kind::kUnchanged;
    return swept;
  }
  if (!out_.Append(text.substr(copied), SIZE_MAX))
    return {};
  for (const auto& [seam, row] : seams_) {
    names_.ScanAcross(out_.View(), seam, row, found_);
    if (!found_.empty())
      return {};
  }
  if (budget != nullptr) {
    if (charged > 0)
      budget->Refund(charged);
    charged = 0;
    // What is kept is charged ahead a megabyte at a time, so that the
    // threads seldom meet at the budget.
    if (out_.size() > prepaid_) {
      const std::size_t more = std::max(out_.size() - prepaid_, kWorkingAllowance);
      if (!budget->Charge(more))
        return NotReached();
      prepaid_ += more;
    }
    prepaid_ -= out_.size();
  }
  MAKRO_CHECK(static_cast<std::int64_t>(out_.size()) ==
                  static_cast<std::int64_t>(text.size()) + swept.sizeChange,
              "a sweep's calls do not add up to its change");
  swept.kind = SweptBlock::Kind::kSwept;
  swept.text = store_.Keep(out_.View());
  return swept;
}

namespace {

// The blocks a thread takes next: few enough that the budget left has room
// for several such runs on every thread, going by what the blocks swept so
// far kept each, so that the sweeps stop near a common front.
// No claim is more than a share of all the blocks either, so that every
// thread gets several.
std::size_t BlocksToClaim(const SweepBudget& budget, std::size_t blocksDone, std::size_t blocks,
                          unsigned threads) {
  constexpr std::size_t kFirstClaim = 8;
  constexpr std::size_t kRunsAhead = 4;
  if (blocksDone == 0)
    return kFirstClaim;
  const std::size_t held = std::min(budget.Held(), budget.Limit());
  const std::size_t perBlock = std::max<std::size_t>(held / blocksDone, 1);
  const std::size_t left = budget.Limit() - held;
  const std::size_t most =
      std::clamp<std::size_t>(blocks / (kRunsAhead * threads), 1, kMostBlocksClaimed);
  return std::clamp<std::size_t>(left / perBlock / (kRunsAhead * threads), 1, most);
}

}  // namespace

SweepCrew::SweepCrew(const CallNames& names, NameShapes& shapes, std::size_t maxBytes,
                     std::vector<SweptStore>& stores)
    : names_(names),
      shapes_(shapes),
      maxBytes_(maxBytes),
      stores_(stores),
      sweepers_(stores.size()),
      changes_(stores.size()) {
  MAKRO_CHECK(!stores.empty(), "a crew of sweepers without a store");
  // Room for every thread first, so that only starting one can fail.
  threads_.reserve(stores.size() - 1);
  try {
    for (unsigned t = 1; t < stores.size(); ++t)
      threads_.emplace_back(&SweepCrew::Serve, this, t);
  } catch (const std::system_error&) {
    // No more threads to be had: those started do the work.
  }
}

SweepCrew::~SweepCrew() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void SweepCrew::Serve(unsigned thread) {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return ending_ || round_ != seen; });
      if (ending_)
        return;
      seen = round_;
    }
    SweepShare(thread);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0)
      done_.notify_one();
  }
}

SweptAhead SweepCrew::Sweep(std::span<const std::string_view> blocks, SweepBudget& budget) {
  SweptAhead ahead;
  ahead.blocks.assign(blocks.size(), NotReached());
  ahead.sizeChanges.assign(names_.Count(), 0);
  ahead.calls.assign(names_.Count(), 0);
  if (blocks.empty())
    return ahead;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    blocks_ = blocks;
    budget_ = &budget;
    results_ = &ahead.blocks;
    nextBlock_.store(0, std::memory_order_relaxed);
    blocksDone_.store(0, std::memory_order_relaxed);
    for (SweptAhead& own : changes_) {
      own.sizeChanges.assign(names_.Count(), 0);
      own.calls.assign(names_.Count(), 0);
    }
    busy_ = threads_.size();
    ++round_;
  }
  wake_.notify_all();
  SweepShare(0);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
  }
  for (const SweptAhead& own : changes_) {
    for (std::size_t name = 0; name < own.sizeChanges.size(); ++name) {
      ahead.sizeChanges[name] += own.sizeChanges[name];
      ahead.calls[name] += own.calls[name];
    }
  }
  return ahead;
}

void SweepCrew::SweepShare(unsigned thread) {
  const std::span<const std::string_view> blocks = blocks_;
  SweepBudget& budget = *budget_;
  std::vector<SweptBlock>& results = *results_;
  const auto threads = static_cast<unsigned>(threads_.size() + 1);
  SweptAhead& own = changes_[thread];
  std::vector<CallSite> sites;
  try {
    if (!sweepers_[thread])
      sweepers_[thread] = std::make_unique<BlockSweeper>(names_, shapes_, stores_[thread]);
    BlockSweeper& sweeper = *sweepers_[thread];
    while (!budget.Spent()) {
      const std::size_t claimed = BlocksToClaim(budget, blocksDone_.load(std::memory_order_relaxed),
                                                blocks.size(), threads);
      std::size_t k = nextBlock_.fetch_add(claimed, std::memory_order_relaxed);
      if (k >= blocks.size())
        break;
      const std::size_t end = std::min(blocks.size(), k + claimed);
      while (k < end && !budget.Spent()) {
        std::string_view text = blocks[k];
        std::size_t taken = 0;
        sites.clear();
        names_.Scan(text, 0, 0, 0, sites);
        SweptBlock swept;
        for (;;) {
          swept = sweeper.Sweep(text, 0, sites, maxBytes_, &budget);
          const std::size_t next = k + taken + 1;
          if (swept.kind != SweptBlock::Kind::kRunsOn || taken == kMostBlocksTaken ||
              next == blocks.size() || text.data() + text.size() != blocks[next].data())
            break;
          text = TakeInNext(names_, text, blocks[next], sites);
          ++taken;
        }
        if (swept.kind == SweptBlock::Kind::kNotReached)
          break;  // the budget is spent: this block and the rest are left
        // A sweep that fails even so leaves each block to its own.
        if (taken > 0 && swept.kind != SweptBlock::Kind::kSwept) {
          swept = {};
          taken = 0;
        }
        if (swept.kind == SweptBlock::Kind::kSwept) {
          for (const CallChange& call : sweeper.Changes()) {
            own.sizeChanges[call.name] += call.change;
            own.calls[call.name] += call.calls;
          }
        }
        swept.blocksTaken = taken;
        results[k] = swept;
        k += taken + 1;
      }
      blocksDone_.fetch_add(claimed, std::memory_order_relaxed);
    }
  } catch (...) {
    // Out of memory, or a block past what one may hold: the blocks left
    // go as if no thread had got to them, which meets the same limit and
    // tells it.
  }
}

}  // namespace makro::detail
