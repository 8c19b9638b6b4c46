#include "engine/text_walk.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string>

#include "engine/engine_check.h"
#include "engine/indexed_text.h"

namespace makro::detail {
namespace {

std::size_t SaturatingSum(std::size_t a, std::size_t b) {
  return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

}  // namespace

TextWalk::TextWalk(IndexedText& text, const PassBounds& bounds)
    : text_(text),
      bounds_(bounds),
      passCount_(text.table_.MacroCount()),
      inputSize_(text.size_),
      inputBlocks_(text.blocks_.size()),
      stages_(text.blocks_.size(), -1),
      sizeChanges_(static_cast<std::size_t>(passCount_) + 1, 0),
      callCounts_(static_cast<std::size_t>(passCount_) + 1, 0),
      guardBytes_(SaturatingSum(inputSize_, SaturatingSum(bounds.maxBytes, bounds.maxBytes))),
      rowBytes_(static_cast<std::size_t>(passCount_) + 1, 0),
      sweeper_(text.names_, text.shapes_, text.sweptStore_) {}

PassOutcome TextWalk::Run(unsigned aheadThreads, TextSink* front) {
  text_.walked_ = {};
  front_ = front;
  // The blocks of the input in stretches: without a front, one of them all.
  const std::size_t stretchBlocks =
      front == nullptr ? inputBlocks_
                       : std::max<std::size_t>(front->Stride() / IndexedText::kSweptBlockBytes, 1);
  try {
    if (aheadThreads > 0)
      ReadyAhead(aheadThreads, stretchBlocks);
    // The blocks of the input before this one have had their stretch begun.
    std::size_t stretchEnd = 0;
    for (std::int32_t b = text_.head_; b >= 0;
         b = text_.blocks_[static_cast<std::size_t>(b)].next) {
      // A block of the input met past its stretch begins the next one. Every
      // block before it is through its passes: no rewrite reaches back.
      if (static_cast<std::size_t>(b) < inputBlocks_ && static_cast<std::size_t>(b) >= stretchEnd) {
        if (front != nullptr)
          text_.HandOver(b, *front);
        stretchEnd = std::min(inputBlocks_, static_cast<std::size_t>(b) + stretchBlocks);
        if (aheadThreads > 0)
          SweepAhead(static_cast<std::size_t>(b), stretchEnd);
      }
      Advance(b, passCount_);
      IndexedText::Trim(text_.blocks_[static_cast<std::size_t>(b)]);
      completed_ += text_.blocks_[static_cast<std::size_t>(b)].Bytes().size();
      if (completed_ > bounds_.maxBytes && firstCalledRow_ != 0)
        return PassOutcome::kTooLarge;
    }
  } catch (const Stop& stop) {
    if (stop.then == Stop::Then::kTooLarge)
      return PassOutcome::kTooLarge;
    ++text_.walked_.startsOver;
    return PassOneByOne();
  }
  CountSweptAhead();
  // The passes' texts, one after the other: the input, changed by each pass.
  std::int64_t size = static_cast<std::int64_t>(inputSize_);
  bool called = false;
  for (std::int32_t row = 1; row <= passCount_; ++row) {
    size += sizeChanges_[static_cast<std::size_t>(row)];
    if (callCounts_[static_cast<std::size_t>(row)] > 0) {
      called = true;
      if (static_cast<std::size_t>(size) > bounds_.maxBytes)
        return PassOutcome::kTooLarge;
    }
  }
  MAKRO_CHECK(size == static_cast<std::int64_t>(text_.size_),
              "the passes' changes do not add up to the text's length");
  if (text_.originalBlocks_ == 0)
    text_.ReleaseInput();
  return called ? PassOutcome::kExpanded : PassOutcome::kNoCall;
}

void TextWalk::CountSweptAhead() {
  for (std::uint32_t name = 0; name < aheadSizeChanges_.size(); ++name)
    Count(text_.names_.FirstRow(name), aheadSizeChanges_[name], aheadCalls_[name]);
  // A result the walk did not take is swept again, to take back what its
  // calls were counted for: few are, those whose blocks a call before them
  // reached into, and those swept twice where two threads' runs meet.
  SweptStore scratch(0);
  BlockSweeper again(text_.names_, text_.shapes_, scratch);
  std::vector<CallSite> sites;
  for (std::size_t k = 0; k < ahead_.size(); ++k) {
    const SweptBlock& left = ahead_[k];
    if (left.kind != SweptBlock::Kind::kSwept)
      continue;
    sites.clear();
    std::string_view text = aheadTexts_[k];
    text_.names_.Scan(text, 0, 0, 0, sites);
    for (std::size_t taken = 1; taken <= left.blocksTaken; ++taken)
      text = TakeInNext(text_.names_, text, aheadTexts_[k + taken], sites);
    if (again.Sweep(text, 0, sites, bounds_.maxBytes).kind != SweptBlock::Kind::kSwept)
      continue;  // cannot be: the same sweep of the same text
    for (const CallChange& call : again.Changes())
      Count(call.row, -call.change, -call.calls);
    scratch.Clear();
  }
}

void TextWalk::StopOnStages() const {
  std::vector<std::size_t> bytes(static_cast<std::size_t>(passCount_) + 1, 0);
  // What was handed over went through every pass.
  bytes[static_cast<std::size_t>(passCount_)] += text_.handedOver_;
  for (std::int32_t b = text_.head_; b >= 0; b = text_.blocks_[static_cast<std::size_t>(b)].next) {
    const std::int32_t stage = stages_[static_cast<std::size_t>(b)];
    if (stage >= 1)
      bytes[static_cast<std::size_t>(stage)] +=
          text_.blocks_[static_cast<std::size_t>(b)].Bytes().size();
  }
  // A pass with no call leaves the text of the pass before: the bound
  // counts from the first pass with one.
  for (std::size_t row = firstCalledRow_ == 0 ? bytes.size() : firstCalledRow_; row < bytes.size();
       ++row) {
    if (bytes[row] > bounds_.maxBytes)
      throw Stop{Stop::Then::kTooLarge};
  }
  throw Stop{Stop::Then::kStartOverPassByPass};
}

PassOutcome TextWalk::PassOneByOne() {
  // The text no longer tells the walk of what its rewrites make.
  text_.walk_ = nullptr;
  text_.rewritesUnderWay_ = 0;
  advancing_.clear();
  // The crew's stores go with the blocks.
  crew_.reset();
  text_.CutInput();
  if (front_ != nullptr)
    front_->StartAgain();
  PassOutcome all = PassOutcome::kNoCall;
  for (std::int32_t row = 1; row <= passCount_; ++row) {
    const PassOutcome outcome = text_.Pass(row, bounds_);
    if (outcome == PassOutcome::kTooLarge)
      return outcome;
    if (outcome == PassOutcome::kExpanded)
      all = outcome;
  }
  return all;
}

void TextWalk::ReadyAhead(unsigned threads, std::size_t stretchBlocks) {
  text_.shapes_.MakeAll();
  aheadTexts_.clear();
  aheadTexts_.reserve(text_.blocks_.size());
  for (const IndexedText::Block& block : text_.blocks_) {
    // A sweep takes in the blocks after its own where their texts lie right
    // after it: the blocks of the input lie side by side.
    MAKRO_CHECK(aheadTexts_.empty() ||
                    aheadTexts_.back().data() + aheadTexts_.back().size() == block.Bytes().data(),
                "the blocks of the input not side by side");
    aheadTexts_.push_back(block.Bytes());
  }
  SweptBlock notReached;
  notReached.kind = SweptBlock::Kind::kNotReached;
  ahead_.assign(aheadTexts_.size(), notReached);
  aheadSizeChanges_.assign(text_.names_.Count(), 0);
  aheadCalls_.assign(text_.names_.Count(), 0);
  // A thread's share of a stretch fits one string of its store unless the
  // calls lengthen it by more than an eighth.
  const std::size_t stretchBytes =
      stretchBlocks >= inputBlocks_
          ? text_.size_
          : std::min(text_.size_, stretchBlocks * IndexedText::kSweptBlockBytes);
  const std::size_t run = stretchBytes / threads;
  text_.aheadStores_.assign(threads, SweptStore(text_.SweptRoom(run + run / 8)));
  crew_.emplace(text_.names_, text_.shapes_, bounds_.maxBytes, text_.aheadStores_);
}

void TextWalk::SweepAhead(std::size_t from, std::size_t to) {
  // What the sweeps keep ahead of the walk: once they hold half again the
  // bound, the walk meets the bound in the front part they made, unless its
  // calls took up much of what they made.
  const std::size_t maxBytes = bounds_.maxBytes;
  SweepBudget budget(SaturatingSum(maxBytes, maxBytes / 2));
  SweptAhead swept =
      crew_->Sweep(std::span<const std::string_view>(aheadTexts_).subspan(from, to - from), budget);
  std::copy(swept.blocks.begin(), swept.blocks.end(),
            ahead_.begin() + static_cast<std::ptrdiff_t>(from));
  for (std::size_t name = 0; name < swept.sizeChanges.size(); ++name) {
    aheadSizeChanges_[name] += swept.sizeChanges[name];
    aheadCalls_[name] += swept.calls[name];
  }
}

bool TextWalk::FollowedByFresh(std::int32_t b, std::size_t count) const {
  std::int32_t at = b;
  for (std::size_t k = 1; k <= count; ++k) {
    at = text_.blocks_[static_cast<std::size_t>(at)].next;
    if (at != b + static_cast<std::int32_t>(k) || stages_[static_cast<std::size_t>(at)] >= 0)
      return false;
  }
  return true;
}

void TextWalk::TakeSwept(std::int32_t b, const SweptBlock& swept,
                         const std::vector<CallChange>* changes) {
  for (std::size_t k = 0; k < swept.blocksTaken; ++k)
    text_.RemoveNext(b);
  IndexedText::Block& block = text_.blocks_[static_cast<std::size_t>(b)];
  stages_[static_cast<std::size_t>(b)] = passCount_;
  std::vector<CallSite>().swap(block.sites);
  if (swept.kind == SweptBlock::Kind::kUnchanged)
    return;
  text_.LeaveInput(block);
  block.swept = swept.text;
  std::string().swap(block.owned);
  text_.Resize(swept.sizeChange);
  if (firstCalledRow_ == 0 || swept.firstRow < firstCalledRow_)
    firstCalledRow_ = swept.firstRow;
  if (changes != nullptr) {
    for (const CallChange& call : *changes)
      Count(call.row, call.change, call.calls);
  }
}

void TextWalk::Advance(std::int32_t b, std::int32_t target) {
  // A block met for the first time is scanned; its sites are kept only if
  // it must go pass by pass. One swept ahead is still as it was then, and
  // one whose sweep ahead failed would fail here again.
  const bool fresh = stages_[static_cast<std::size_t>(b)] < 0;
  MAKRO_CHECK(stages_[static_cast<std::size_t>(b)] <= target,
              "a block brought back to an earlier pass");
  const bool last = target == passCount_;
  const bool sweptAhead = fresh && static_cast<std::size_t>(b) < ahead_.size() &&
                          ahead_[static_cast<std::size_t>(b)].kind != SweptBlock::Kind::kNotReached;
  if (sweptAhead && last && ahead_[static_cast<std::size_t>(b)].Done() &&
      FollowedByFresh(b, ahead_[static_cast<std::size_t>(b)].blocksTaken)) {
    TakeSwept(b, ahead_[static_cast<std::size_t>(b)], nullptr);
    ahead_[static_cast<std::size_t>(b)] = {};  // taken: its calls are counted
    ++text_.walked_.swept;
    ++text_.walked_.sweptAhead;
    return;
  }
  if (fresh) {
    scanned_.clear();
    text_.names_.Scan(text_.blocks_[static_cast<std::size_t>(b)].Bytes(), 0, 0, 0, scanned_);
    stages_[static_cast<std::size_t>(b)] = 0;
  }
  if (last && !sweptAhead) {
    const SweptBlock swept = sweeper_.Sweep(
        text_.blocks_[static_cast<std::size_t>(b)].Bytes(), stages_[static_cast<std::size_t>(b)],
        fresh ? scanned_ : text_.blocks_[static_cast<std::size_t>(b)].sites, bounds_.maxBytes);
    if (swept.Done()) {
      TakeSwept(b, swept, &sweeper_.Changes());
      ++text_.walked_.swept;
      return;
    }
  }
  if (fresh) {
    text_.blocks_[static_cast<std::size_t>(b)].sites.assign(scanned_.begin(), scanned_.end());
    ++text_.walked_.passByPass;
  }
  // The passes still due for the block, nearest first: for each name of its
  // sites the first row after the block's pass; a rewrite adds the rows of
  // the sites it makes (Push). A row whose sites are gone meanwhile is
  // passed over.
  Advancing advancing{b, stages_[static_cast<std::size_t>(b)], target, {}};
  std::uint32_t lastName = CallNames::kNoName;
  for (const CallSite& site : text_.blocks_[static_cast<std::size_t>(b)].sites) {
    if (site.name != lastName)  // names come in runs: a long block often calls one alone
      Due(advancing, site.name);
    lastName = site.name;
  }
  advancing_.push_back(&advancing);
  struct Done {
    std::vector<Advancing*>& stack;
    ~Done() { stack.pop_back(); }
  } done{advancing_};
  while (!advancing.due.empty()) {
    std::pop_heap(advancing.due.begin(), advancing.due.end(), std::greater<>());
    const std::int32_t row = advancing.due.back();
    advancing.due.pop_back();
    if (row <= stages_[static_cast<std::size_t>(b)])
      continue;  // due twice
    IndexedText::PassState pass;
    pass.row = row;
    pass.name = text_.names_.OfRow(row);
    const std::size_t firstCall = text_.FirstCall(b, pass.name);
    if (firstCall == IndexedText::kNoCall)
      continue;
    pass.bounds = &bounds_;
    pass.shape = &text_.shapes_.Of(pass.name);
    stages_[static_cast<std::size_t>(b)] = row;
    advancing.row = row;
    if (text_.Rewrite(b, firstCall, pass) == PassOutcome::kTooLarge)
      throw Stop{Stop::Then::kTooLarge};
    Count(row, pass.sizeChange, pass.callsDone);
    if (pass.callsDone > 0 && (firstCalledRow_ == 0 || row < firstCalledRow_))
      firstCalledRow_ = row;
    // What the rewrites of one pass make are pieces of its text, none
    // within another.
    rowBytes_[static_cast<std::size_t>(row)] += pass.made;
    if (rowBytes_[static_cast<std::size_t>(row)] > bounds_.maxBytes)
      throw Stop{Stop::Then::kTooLarge};
    // The blocks stand at different passes, so their length together is the
    // text of no pass.
    if (text_.size_ - std::min(text_.size_, completed_) > guardBytes_)
      StopOnStages();
  }
  stages_[static_cast<std::size_t>(b)] = target;
}

void TextWalk::Due(Advancing& advancing, std::uint32_t name) {
  const std::int32_t row = text_.names_.NextRow(name, advancing.row);
  if (row == 0 || row > advancing.target)
    return;
  advancing.due.push_back(row);
  std::push_heap(advancing.due.begin(), advancing.due.end(), std::greater<>());
}

void TextWalk::SiteMade(std::uint32_t name, std::int32_t block) {
  if (!advancing_.empty() && advancing_.back()->block == block)
    Due(*advancing_.back(), name);
}

void TextWalk::StartOver() const {
  throw Stop{Stop::Then::kStartOverPassByPass};
}

}  // namespace makro::detail
