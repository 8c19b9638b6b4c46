// A text under expansion, held as blocks that know their call sites, so that
// a pass visits only the places where its macro is called.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/block_sweep.h"
#include "engine/call_sites.h"
#include "engine/expanded_text.h"
#include "engine/macro_table.h"
#include "engine/name_shapes.h"
#include "engine/single_pass.h"

namespace makro::detail {

// The working text of ExpandAllMacros.
//
// The text is cut into blocks of about a kilobyte (four when they are swept
// ahead on threads), each cut right after a separator other than "!". No call
// pattern holds such a separator, so none reaches across a cut and every block
// knows its own sites. Within a pass the text after the cursor is always a tail
// of the pass's input, so the pass's calls are exactly the sites of its name
// that the cursor reaches; a block with such a site is rewritten, and the sites
// that reach across the edges of the bodies put in are found anew there. A call
// whose arguments run on past its block takes the following blocks into its
// own.
//
// The passes can run one after the other over the whole text (Pass), each
// name keeping a list of the blocks where it may be called, so that a pass
// looks at those alone. Or every block can go through all its passes before
// the next one (PassAll), while it is in the cache: a pass changes a block
// only through the block itself and the blocks its calls take in, so that
// order gives the same text, with a following block brought up to the pass
// before it is taken in. Most blocks need not even go pass by pass, but
// through all passes in one sweep (BlockSweeper); those of the input can be
// swept on several threads before the walk.
class IndexedText {
 public:
  // Blocks are cut at about this size: small enough that rewriting one for a
  // call costs little, large enough that their bookkeeping stays a small part
  // of the text's memory.
  static constexpr std::size_t kBlockBytes = 1024;
  // Blocks of a text that PassAll sweeps ahead on threads: a sweep's cost
  // goes mostly by the block, and there a block that must go pass by pass,
  // where the size tells, is the exception.
  static constexpr std::size_t kSweptBlockBytes = 4096;

  // Cuts `text` into blocks of about `blockBytes` for the names of `table`,
  // `names` being made from `table`; both must outlive this object.
  IndexedText(std::string text, const MacroTable& table, const CallNames& names,
              std::size_t blockBytes = kBlockBytes);

  IndexedText(const IndexedText&) = delete;
  IndexedText& operator=(const IndexedText&) = delete;

  // The pass of row `row`: the same text as ExpandPass gives for that row's
  // name. Rows must come in ascending order from 1, and PassAll must not have
  // run. After kTooLarge or kCancelled the text is lost. Throws
  // LengthLimitError (kExpandedTextBlock) when a block would pass 4 GiB.
  [[nodiscard]] PassOutcome Pass(std::int32_t row, const PassBounds& bounds);

  // All passes, rows 1 to MacroCount(), as the only call besides Size(),
  // Joined(), Take() and Walked(); `bounds` may bound the text but not ask
  // whether to go on. With `aheadThreads` not 0, the blocks of the input are
  // first swept through all their passes on that many threads (every name's
  // shape is made for them). kTooLarge exactly when some pass's text, or a
  // body being built, would pass the bound; otherwise kNoCall when no pass
  // had a call. The same text on any number of threads. What it holds stays
  // within about the input and three times the bound, and it stops about as
  // soon as the text it has made passes the bound.
  [[nodiscard]] PassOutcome PassAll(const PassBounds& bounds, unsigned aheadThreads = 0);

  // How PassAll took the blocks of the input that it met, each counted once:
  // for the tests that check that a block goes the way it should.
  struct WalkCounts {
    // Through all their passes in one sweep, in the walk or ahead of it.
    std::size_t swept = 0;
    // Of those, the ones swept ahead on threads.
    std::size_t sweptAhead = 0;
    // Pass by pass, the sweep having refused them.
    std::size_t passByPass = 0;
    // Walks given up to start over from the input pass by pass.
    std::size_t startsOver = 0;
  };
  [[nodiscard]] const WalkCounts& Walked() const { return walked_; }

  [[nodiscard]] std::size_t Size() const { return size_; }

  // The whole text in one string.
  [[nodiscard]] std::string Joined() const;

  // The text as the blocks are, without a copy; this object is left empty.
  [[nodiscard]] ExpandedText Take();

 private:
  struct Block {
    // Until its first rewrite a block is a piece of the input.
    std::string_view original;
    // A swept block's text, which no pass changes any more, lies in a
    // SweptStore, block after block.
    std::string_view swept;
    std::string owned;
    std::vector<CallSite> sites;  // in text order
    std::int32_t next = -1;

    [[nodiscard]] std::string_view Bytes() const {
      return original.data() != nullptr ? original
             : swept.data() != nullptr  ? swept
                                        : std::string_view(owned);
    }
  };

  // One pass's work on one block.
  struct PassState {
    std::int32_t row = 0;
    std::uint32_t name = 0;
    const PassBounds* bounds = nullptr;
    const NameShape* shape = nullptr;
    std::int64_t callsDone = 0;
    std::int64_t sizeChange = 0;
    // Pass by pass, the length of the blocks the pass has rewritten.
    std::size_t written = 0;
    // The length of the block the last rewrite made, before it was cut.
    std::size_t made = 0;
  };

  // What a rewrite reads and works with. A rewrite may bring a following
  // block up to an earlier pass, which rewrites that one meanwhile, so there
  // is one of these for each rewrite under way.
  struct Workspace {
    // The block's text from its first call on, before the rewrite, with the
    // blocks it took in: in the input, or in sourceCopy from sourceStart on.
    std::string_view source;
    bool copied = false;
    std::string sourceCopy;
    std::size_t sourceStart = 0;
    // The sites of that text from sourcesStart on, their offsets less
    // sitesShift counted from the first call.
    std::vector<CallSite> sources;
    std::size_t sourcesStart = 0;
    std::uint32_t sitesShift = 0;
    std::vector<CallSite> found;
    std::vector<CallSite> merged;
    std::vector<std::size_t> seams;
    std::vector<std::pair<std::size_t, std::size_t>> argSpans;
    std::vector<std::string_view> args;
    BodySpace body;
  };

  // A block that Advance is bringing through its passes.
  struct Advancing {
    std::int32_t block;
    std::int32_t row;  // the pass under way, or the last one gone through
    std::int32_t target;
    std::vector<std::int32_t> due;  // a heap of rows, the nearest on top
  };

  // Thrown within PassAll to end it.
  struct Stop {
    enum class Then : std::uint8_t {
      kTooLarge,             // for good: some pass's text passes the bound
      kStartOverPassByPass,  // from the input, the passes one by one
    };
    Then then;
  };

  void CutInput();
  void IndexAll();
  // Brings block `b` through every pass up to row `target` (PassAll).
  void Advance(std::int32_t b, std::int32_t target);
  // Sweeps the blocks of the input on `threads` threads into ahead_.
  void SweepAhead(unsigned threads);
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
  // passes the bound: PassAll's way when the blocks at their different
  // passes cannot tell it within the memory they may hold.
  [[nodiscard]] PassOutcome PassOneByOne(const PassBounds& bounds);
  // Adds the first row after `advancing`'s pass that names `name`, if any
  // before its target, to the passes due.
  void Due(Advancing& advancing, std::uint32_t name);
  // A site of `name` is now in `block`: the block is listed for the name's
  // pass, or, all passes at once, that pass is due for the block.
  void Push(std::uint32_t name, std::int32_t block);
  // Asks the memory for what the pass will read of the blocks after
  // listed[k], so that visits to blocks far apart overlap their waits.
  void Prefetch(const std::vector<std::int32_t>& listed, std::size_t k) const;
  // The calls of the pass in block `b` from its site `firstCall` on.
  [[nodiscard]] PassOutcome Rewrite(std::int32_t b, std::size_t firstCall, PassState& pass);
  // Takes the block after `b` into the text being read for `b`; false at the
  // end of the text.
  [[nodiscard]] bool Absorb(std::int32_t b, Workspace& work, const PassState& pass);
  // Frees what a block holds that is no longer needed.
  void Release(Block& block);
  // The block no longer points into the input.
  void LeaveInput(Block& block);
  // The index in block `b`'s sites of the first call of `name`, or kNoCall.
  static constexpr std::size_t kNoCall = SIZE_MAX;
  [[nodiscard]] std::size_t FirstCall(std::int32_t b, std::uint32_t name) const;
  // Cuts block `b` again where it has grown too large.
  void Cut(std::int32_t b);
  // Gives back the room that `block`, through all its passes, holds beyond
  // its text.
  static void Trim(Block& block);
  void InsertAfter(std::int32_t block, std::size_t count);
  void Relabel();
  [[nodiscard]] std::size_t BytesBefore(std::int32_t block) const;

  const MacroTable& table_;
  const CallNames& names_;
  const std::size_t blockBytes_;
  // The input in front, where the blocks not yet rewritten point, then the
  // texts of blocks swept ahead, and those that Take() moves in.
  std::deque<std::string> storage_;
  // The texts of the blocks swept in the walk.
  SweptStore sweptStore_;
  std::size_t originalBlocks_ = 0;
  // A deque, so that a block stays where it is while a rewrite adds others.
  std::deque<Block> blocks_;
  std::int32_t head_ = -1;
  std::size_t size_ = 0;
  // By block: blocks in text order have ascending keys; a block taken into
  // another has kGone. Apart from the blocks, so that sorting a pass's list
  // reads little memory.
  std::vector<std::uint64_t> keys_;
  NameShapes shapes_;

  // Pass by pass: by name, blocks that may hold its sites, in no order,
  // with repeats and blocks that no longer do; sorted out when the name's
  // pass begins.
  bool indexed_ = false;
  std::vector<std::vector<std::int32_t>> nameBlocks_;
  std::vector<std::int32_t> lastPushed_;

  // All passes at once: by block, the last pass it went through (-1 before
  // its sites are found); by row, how much the pass changed the text's
  // length and how many calls it had.
  //
  // The blocks that the walk is done with are the front of the last pass's
  // text, so once they pass the bound (and some pass had a call) the
  // expansion stops there: the pass that stops is not told, but nobody
  // asks. Beyond them, the blocks may hold up to guardBytes_.
  bool allAtOnce_ = false;
  std::size_t completed_ = 0;
  std::size_t guardBytes_ = SIZE_MAX;
  // By row, the length of what the rewrites in that pass made: pieces of
  // the pass's text, so past the bound, the pass stops.
  std::vector<std::size_t> rowBytes_;
  // The first pass with a call met so far, or 0.
  std::int32_t firstCalledRow_ = 0;
  const PassBounds* allBounds_ = nullptr;
  std::vector<std::int32_t> stages_;
  std::vector<std::int64_t> sizeChanges_;
  std::vector<std::int64_t> callCounts_;
  std::vector<CallSite> scanned_;
  // The blocks Advance is bringing through their passes, the innermost last.
  std::vector<Advancing*> advancing_;
  BlockSweeper sweeper_;
  // By block of the input, its text and what sweeping it ahead made of it;
  // a result that the walk took is reset to kNotSwept. By name, what the
  // calls of the kSwept results change, and how many they are.
  std::vector<std::string_view> aheadTexts_;
  std::vector<SweptBlock> ahead_;
  std::vector<std::int64_t> aheadSizeChanges_;
  std::vector<std::int64_t> aheadCalls_;
  WalkCounts walked_;

  std::vector<std::unique_ptr<Workspace>> workspaces_;
  std::size_t rewritesUnderWay_ = 0;
};

}  // namespace makro::detail
