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
#include "engine/text_sink.h"

namespace makro::detail {

class TextWalk;

// The working text of ExpandAllMacros, held as a list of blocks.
//
// Contract: every block is cut right after a separator other than "!", so
// that no call pattern reaches across a cut and each block knows its own
// call sites (0-based offsets from the block's start, in text order). Pass
// gives exactly the text of the whole-text pass of its row; PassAll (the
// walk, text_walk.h) gives that of all the passes. The input is held once,
// and a block points into it until its first rewrite.
//
// How it works: docs/expansion.md (block cuts, the index pass by pass, the
// walk).
class IndexedText {
 public:
  friend class TextWalk;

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
  // The same for a text whose bytes `holder` keeps (a mapped file): they are
  // only read, never copied as a whole, and the text Take() gives keeps
  // `holder`.
  IndexedText(std::string_view text, std::shared_ptr<const void> holder, const MacroTable& table,
              const CallNames& names, std::size_t blockBytes = kBlockBytes);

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
  // soon as the text it has made passes the bound. With a `front`, the blocks
  // through all their passes are handed to it a stride of the input at a
  // time, and what it holds beyond the input is then about a stride: Take()
  // gives what comes after what `front` took (Size() still counts it all).
  [[nodiscard]] PassOutcome PassAll(const PassBounds& bounds, unsigned aheadThreads = 0,
                                    TextSink* front = nullptr);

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

  // The whole text in one string (after what PassAll handed over).
  [[nodiscard]] std::string Joined() const;

  // The text as the blocks are, without a copy (after what PassAll handed
  // over); this object is left empty.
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
    // The length of the source that the block itself held: beyond it, the
    // text was taken in from following blocks.
    std::size_t ownBytes = 0;
    std::vector<CallSite> found;
    std::vector<CallSite> merged;
    std::vector<std::size_t> seams;
    std::vector<std::pair<std::size_t, std::size_t>> argSpans;
    std::vector<std::string_view> args;
    BodySpace body;
  };

  void CutInput();
  void IndexAll();
  // A site of `name` is now in `block`: the block is listed for the name's
  // pass, or, in the walk, that pass may be due for the block.
  void Push(std::uint32_t name, std::int32_t block);
  // Asks the memory for what the pass will read of the blocks after
  // listed[k], so that visits to blocks far apart overlap their waits.
  void Prefetch(const std::vector<std::int32_t>& listed, std::size_t k) const;
  // The calls of the pass in block `b` from its site `firstCall` on, in the
  // steps below: begun once, then for each call the text up to it copied,
  // its arguments taken, its body put in and the call counted; then
  // finished, the seams scanned and the block cut again where it grew.
  [[nodiscard]] PassOutcome Rewrite(std::int32_t b, std::size_t firstCall, PassState& pass);
  // Makes room for the rewritten block and sets `work` to read the block
  // from its first call on, the text and sites before it kept. Returns the
  // offset of that call.
  std::size_t BeginRewrite(std::int32_t b, std::size_t firstCall, const PassState& pass,
                           Workspace& work);
  // Copies the source from `cursor` up to the pass's next call, with the
  // sites on the way that a later pass needs, from work.sources[next] on.
  // Returns the call's offset in the source, or npos when the source held no
  // more calls and is copied to its end.
  [[nodiscard]] std::size_t CopyToNextCall(std::int32_t b, const PassState& pass, Workspace& work,
                                           std::size_t cursor, std::size_t& next);
  // Takes the arguments of the call whose pattern ends at `from` into
  // work.args, taking in following blocks as they run on; returns where the
  // source goes on.
  [[nodiscard]] std::size_t TakeCallArguments(std::int32_t b, const PassState& pass,
                                              Workspace& work, std::size_t from);
  // Puts the call's body, begun at `bodyStart` of the block, and the sites it
  // holds in place; false past the bound.
  [[nodiscard]] bool PutBody(std::int32_t b, const PassState& pass, Workspace& work,
                             std::size_t bodyStart);
  // Counts a call done; past the bound, or cancelled when asked, the pass
  // stops (kTooLarge, kCancelled), else kExpanded.
  [[nodiscard]] PassOutcome CountCall(std::int32_t b, PassState& pass) const;
  // Once the block's last call is done: what the rewrite changed, counted,
  // and working space given back.
  void FinishRewrite(std::int32_t b, PassState& pass, Workspace& work, std::size_t start);
  // Finds the sites that reach across the seams beside the bodies put in and
  // merges them into the block's, in text order.
  void FindSeamSites(std::int32_t b, const PassState& pass, Workspace& work);
  // Takes the block after `b` into the text being read for `b`; false at the
  // end of the text.
  [[nodiscard]] bool Absorb(std::int32_t b, Workspace& work, const PassState& pass);
  // The text's length changed by `change`.
  void Resize(std::int64_t change) {
    size_ = static_cast<std::size_t>(static_cast<std::int64_t>(size_) + change);
  }
  // Frees what a block holds that is no longer needed.
  void Release(Block& block);
  // Takes the block after block `b` out of the text: its text has been
  // taken into b's.
  void RemoveNext(std::int32_t b);
  // The block no longer points into the input.
  void LeaveInput(Block& block);
  // Hands the blocks before block `upTo`, which are through all their
  // passes, to `front` and drops them. The stores of swept texts are then
  // reused: no block left points into them.
  void HandOver(std::int32_t upTo, TextSink& front);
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
  // The room of each string that holds swept blocks: `wanted`, within
  // bounds, so that the blocks make few long pieces of the result and a
  // short text no large string.
  [[nodiscard]] static std::size_t SweptRoom(std::size_t wanted);

  const MacroTable& table_;
  const CallNames& names_;
  const std::size_t blockBytes_;
  // Lets the input go once nothing may read it any more.
  void ReleaseInput();

  // The input, where the blocks not yet rewritten point: the string in front
  // of storage_, or bytes that holder_ keeps.
  std::string_view input_;
  std::shared_ptr<const void> holder_;
  // The input's string in front (empty when the input is held), then the
  // texts of blocks swept ahead, and those that Take() moves in.
  std::deque<std::string> storage_;
  // The texts of the blocks swept in the walk, and of those swept ahead of
  // it, a store for each thread.
  SweptStore sweptStore_;
  std::vector<SweptStore> aheadStores_;
  // The length of the front of the text that PassAll handed over, and the
  // pieces of the last hand-over.
  std::size_t handedOver_ = 0;
  std::vector<std::string_view> handedPieces_;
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

  // All passes at once: the walk under way, told of what the rewrites make;
  // null pass by pass.
  TextWalk* walk_ = nullptr;
  WalkCounts walked_;

  std::vector<std::unique_ptr<Workspace>> workspaces_;
  std::size_t rewritesUnderWay_ = 0;
};

}  // namespace makro::detail
