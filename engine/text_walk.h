// The walk of all passes at once over an IndexedText: every block is brought
// through all its passes before the next one, while it is in the cache.
//
// Contract: the same text and outcome as the passes one by one (kTooLarge
// exactly when some pass's text, or a body being built, would pass the
// bound; kNoCall when no pass had a call), on any number of threads. A pass
// changes a block only through the block itself and the blocks its calls
// take in, so a following block is first brought up to the pass before the
// one that takes it in. Most blocks go through all their passes in one sweep
// (BlockSweeper); those of the input may be swept on threads before the walk.
// Where the blocks at their different passes cannot tell the bound within the
// memory they may hold, or rewrites nest too deep, the walk starts over from
// the input, pass by pass.
//
// Block numbers and rows are those of the IndexedText; offsets are 0-based.
// How it works: docs/expansion.md (the walk, the sweep, the bound).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/block_sweep.h"
#include "engine/call_sites.h"
#include "engine/single_pass.h"
#include "engine/text_sink.h"

namespace makro::detail {

class IndexedText;

// One walk, made by IndexedText::PassAll, which it tells of the sites and
// blocks its rewrites make.
class TextWalk {
 public:
  // Rewrites that wait on one another while the walk brings following blocks
  // up to earlier passes; a deeper chain starts over pass by pass, so that
  // the stack stays small.
  static constexpr std::size_t kDeepestRewrites = 256;

  // `text` must be fresh: no pass has run on it.
  TextWalk(IndexedText& text, const PassBounds& bounds);

  TextWalk(const TextWalk&) = delete;
  TextWalk& operator=(const TextWalk&) = delete;

  // All passes, the blocks of the input swept ahead first on `aheadThreads`
  // threads unless that is 0. With a `front`, the blocks are taken a stride
  // of the input at a time: swept ahead, walked, then handed to `front`.
  [[nodiscard]] PassOutcome Run(unsigned aheadThreads, TextSink* front = nullptr);

  // Brings block `b` through every pass up to row `target`: the walk's own
  // step, and what a rewrite asks of a block it takes in.
  void Advance(std::int32_t b, std::int32_t target);
  // The last pass block `b` went through (-1 before its sites are found).
  [[nodiscard]] std::int32_t Stage(std::int32_t b) const {
    return stages_[static_cast<std::size_t>(b)];
  }
  // A rewrite put a site of `name` into `block`: its pass is due for the
  // block if the block is the one being advanced.
  void SiteMade(std::uint32_t name, std::int32_t block);
  // A new block was cut off block `from`, at the same pass.
  void BlockAdded(std::int32_t from) { stages_.push_back(Stage(from)); }
  // Ends the walk to start over from the input pass by pass.
  [[noreturn]] void StartOver() const;

 private:
  // A block that Advance is bringing through its passes.
  struct Advancing {
    std::int32_t block;
    std::int32_t row;  // the pass under way, or the last one gone through
    std::int32_t target;
    std::vector<std::int32_t> due;  // a heap of rows, the nearest on top
  };

  // Thrown within the walk to end it.
  struct Stop {
    enum class Then : std::uint8_t {
      kTooLarge,             // for good: some pass's text passes the bound
      kStartOverPassByPass,  // from the input, the passes one by one
    };
    Then then;
  };

  // Gets the blocks of the input ready to be swept ahead on `threads`
  // threads, a stretch of `stretchBlocks` at a time.
  void ReadyAhead(unsigned threads, std::size_t stretchBlocks);
  // Sweeps the blocks of the input from `from` up to `to` into ahead_.
  void SweepAhead(std::size_t from, std::size_t to);
  // Whether the `count` blocks after block `b` are still the blocks of the
  // input that followed it, untouched by any pass.
  [[nodiscard]] bool FollowedByFresh(std::int32_t b, std::size_t count) const;
  // Makes what a sweep made block `b`'s text after every pass, with the
  // blocks it takes in. `changes` are its calls, to be counted by pass;
  // none for a block swept ahead, whose calls the threads counted.
  void TakeSwept(std::int32_t b, const SweptBlock& swept, const std::vector<CallChange>* changes);
  // Called when the blocks hold much more than the text done: the blocks
  // at one pass are pieces of that pass's text, so when together they pass
  // the bound, the expansion stops there (kTooLarge). Otherwise nothing
  // tells how far each pass's text is from the bound, and the passes go one
  // by one from the input (kStartOverPassByPass). Throws Stop either way.
  [[noreturn]] void StopOnStages() const;
  // Adds the calls that the sweeps ahead counted to the passes' changes,
  // less those of the results that the walk did not take.
  void CountSweptAhead();
  // The passes one by one from the input, which tell exactly which pass
  // passes the bound: the walk's way when the blocks at their different
  // passes cannot tell it within the memory they may hold.
  [[nodiscard]] PassOutcome PassOneByOne();
  // Counts `calls` calls of pass `row` that changed the text's length by
  // `change` together.
  void Count(std::int32_t row, std::int64_t change, std::int64_t calls) {
    sizeChanges_[static_cast<std::size_t>(row)] += change;
    callCounts_[static_cast<std::size_t>(row)] += calls;
  }
  // Adds the first row after `advancing`'s pass that names `name`, if any
  // before its target, to the passes due.
  void Due(Advancing& advancing, std::uint32_t name);

  IndexedText& text_;
  const PassBounds& bounds_;
  const std::int32_t passCount_;
  const std::size_t inputSize_;
  const std::size_t inputBlocks_;
  // Told to start again when the walk starts over; null without one.
  TextSink* front_ = nullptr;

  // By block, the last pass it went through (-1 before its sites are
  // found); by row, how much the pass changed the text's length and how
  // many calls it had.
  std::vector<std::int32_t> stages_;
  std::vector<std::int64_t> sizeChanges_;
  std::vector<std::int64_t> callCounts_;
  // The blocks that the walk is done with are the front of the last pass's
  // text, so once they pass the bound (and some pass had a call) the
  // expansion stops there: the pass that stops is not told, but nobody
  // asks. Beyond them, the blocks may hold up to guardBytes_.
  std::size_t completed_ = 0;
  const std::size_t guardBytes_;
  // By row, the length of what the rewrites in that pass made: pieces of
  // the pass's text, so past the bound, the pass stops.
  std::vector<std::size_t> rowBytes_;
  // The first pass with a call met so far, or 0.
  std::int32_t firstCalledRow_ = 0;
  std::vector<CallSite> scanned_;
  // The blocks Advance is bringing through their passes, the innermost last.
  std::vector<Advancing*> advancing_;
  BlockSweeper sweeper_;
  // By block of the input, its text and what sweeping it ahead made of it;
  // a result that the walk took is reset to kNotSwept. By name, what the
  // calls of the kSwept results change, and how many they are.
  std::vector<std::string_view> aheadTexts_;
  std::optional<SweepCrew> crew_;
  std::vector<SweptBlock> ahead_;
  std::vector<std::int64_t> aheadSizeChanges_;
  std::vector<std::int64_t> aheadCalls_;
};

}  // namespace makro::detail
