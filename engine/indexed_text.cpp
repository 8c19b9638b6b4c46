#include "engine/indexed_text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "engine/engine_check.h"
#include "engine/length_limit_error.h"
#include "engine/text_scanning.h"

namespace makro::detail {
namespace {

constexpr std::uint64_t kKeySpacing = std::uint64_t{1} << 24;
constexpr std::uint64_t kGone = UINT64_MAX;
// Rewrites that wait on one another while PassAll brings following blocks up
// to earlier passes; a deeper chain goes pass by pass instead, so that the
// stack stays small.
constexpr std::size_t kDeepestRewrites = 256;

// The end of the piece of `text` that begins at `from`: right after the first
// character that may end a block and leaves at least `least` bytes in the
// piece, or the end of the text. A line end within another `least` bytes is
// taken instead: a call's arguments seldom run on over one, and a block that
// holds its calls' arguments whole can go through its passes in one sweep.
std::size_t PieceEnd(std::string_view text, std::size_t from, std::size_t least) {
  const std::size_t first = from + least - 1;
  if (first < text.size()) {
    const std::size_t window = std::min(least, text.size() - first);
    if (const void* lineEnd = std::memchr(text.data() + first, '\n', window))
      return static_cast<std::size_t>(static_cast<const char*>(lineEnd) - text.data()) + 1;
  }
  const std::size_t cut = FindCut(text, std::min(first, text.size()), text.size());
  return cut < text.size() ? cut + 1 : cut;
}

// The room of each string that holds swept blocks: `wanted`, within bounds,
// so that the blocks make few long pieces of the result and a short text no
// large string.
std::size_t SweptRoom(std::size_t wanted) {
  constexpr std::size_t kLeastRoom = std::size_t{64} << 10;
  constexpr std::size_t kMostRoom = std::size_t{16} << 20;
  return std::clamp(wanted, kLeastRoom, kMostRoom);
}

// Whether `end` may end a block of `text`: right after a separator that no
// call pattern holds, or at the text's end.
[[maybe_unused]] bool CutsBetweenCalls(std::string_view text, std::size_t end) {
  return end == text.size() || (end > 0 && StopsEveryCall(text[end - 1]));
}

// Whether `sites` are in text order and each call pattern lies within the
// `bytes` of its block.
[[maybe_unused]] bool SitesWithin(const std::vector<CallSite>& sites, const CallNames& names,
                                  std::size_t bytes) {
  for (std::size_t k = 0; k < sites.size(); ++k) {
    if ((k > 0 && sites[k].offset <= sites[k - 1].offset) ||
        sites[k].offset + names.CallLength(sites[k].name) > bytes)
      return false;
  }
  return true;
}

std::size_t SaturatingSum(std::size_t a, std::size_t b) {
  return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

std::uint32_t Offset(std::size_t offset) {
  if (offset > UINT32_MAX)
    throw LengthLimitError(LengthLimit::kExpandedTextBlock);
  return static_cast<std::uint32_t>(offset);
}

}  // namespace

IndexedText::IndexedText(std::string text, const MacroTable& table, const CallNames& names,
                         std::size_t blockBytes)
    : table_(table),
      names_(names),
      blockBytes_(blockBytes),
      // A good part of the text at a time.
      sweptStore_(SweptRoom(text.size() / 4)),
      shapes_(table, names),
      sweeper_(names, shapes_, sweptStore_) {
  storage_.push_back(std::move(text));
  CutInput();
}

void IndexedText::CutInput() {
  const std::string_view input = storage_.front();
  storage_.resize(1);
  sweptStore_.Clear();
  aheadTexts_.clear();
  ahead_.clear();
  aheadSizeChanges_.clear();
  aheadCalls_.clear();
  blocks_.clear();
  keys_.clear();
  head_ = -1;
  size_ = input.size();
  std::int32_t last = -1;
  for (std::size_t from = 0; from < input.size();) {
    const std::size_t to = PieceEnd(input, from, blockBytes_);
    MAKRO_CHECK(to > from && CutsBetweenCalls(input, to), "an input block cut within a call");
    Offset(to - from);
    const auto id = static_cast<std::int32_t>(blocks_.size());
    blocks_.emplace_back().original = input.substr(from, to - from);
    keys_.push_back(static_cast<std::uint64_t>(id + 1) * kKeySpacing);
    if (last >= 0)
      blocks_[static_cast<std::size_t>(last)].next = id;
    else
      head_ = id;
    last = id;
    from = to;
  }
  originalBlocks_ = blocks_.size();
}

void IndexedText::IndexAll() {
  indexed_ = true;
  nameBlocks_.assign(names_.Count(), {});
  lastPushed_.assign(names_.Count(), -1);
  std::vector<CallSite> found;
  for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next) {
    Block& block = blocks_[static_cast<std::size_t>(b)];
    found.clear();
    names_.Scan(block.Bytes(), 0, 0, 0, found);
    MAKRO_CHECK(SitesWithin(found, names_, block.Bytes().size()), "a block's sites out of order");
    block.sites.assign(found.begin(), found.end());
    for (const CallSite& site : block.sites)
      Push(site.name, b);
  }
}

std::size_t IndexedText::FirstCall(std::int32_t b, std::uint32_t name) const {
  const std::vector<CallSite>& sites = blocks_[static_cast<std::size_t>(b)].sites;
  const auto call = std::find_if(sites.begin(), sites.end(),
                                 [&](const CallSite& site) { return site.name == name; });
  return call == sites.end() ? kNoCall : static_cast<std::size_t>(call - sites.begin());
}

void IndexedText::Push(std::uint32_t name, std::int32_t block) {
  if (allAtOnce_) {
    if (!advancing_.empty() && advancing_.back()->block == block)
      Due(*advancing_.back(), name);
    return;
  }
  if (!indexed_ || lastPushed_[name] == block)
    return;
  nameBlocks_[name].push_back(block);
  lastPushed_[name] = block;
}

void IndexedText::Prefetch(const std::vector<std::int32_t>& listed, std::size_t k) const {
  constexpr std::size_t kBlocksAhead = 8;
  constexpr std::size_t kDataAhead = 4;
  if (k + kBlocksAhead < listed.size())
    __builtin_prefetch(&blocks_[static_cast<std::size_t>(listed[k + kBlocksAhead])]);
  if (k + kDataAhead < listed.size()) {
    const Block& ahead = blocks_[static_cast<std::size_t>(listed[k + kDataAhead])];
    __builtin_prefetch(ahead.sites.data());
    const std::string_view bytes = ahead.Bytes();
    for (std::size_t line = 0; line < bytes.size() && line < 256; line += 64)
      __builtin_prefetch(bytes.data() + line);
  }
}

PassOutcome IndexedText::Pass(std::int32_t row, const PassBounds& bounds) {
  MAKRO_CHECK(!allAtOnce_, "a pass by itself in the walk of all passes at once");
  MAKRO_CHECK(row >= 1 && row <= table_.MacroCount(), "a pass of a row not in effect");
  if (!indexed_)
    IndexAll();
  PassState pass;
  pass.row = row;
  pass.name = names_.OfRow(row);
  pass.bounds = &bounds;
  std::vector<std::int32_t> listed;
  listed.swap(nameBlocks_[pass.name]);
  lastPushed_[pass.name] = -1;
  std::erase_if(listed,
                [&](std::int32_t b) { return keys_[static_cast<std::size_t>(b)] == kGone; });
  const auto inTextOrder = [&](std::int32_t a, std::int32_t b) {
    return keys_[static_cast<std::size_t>(a)] < keys_[static_cast<std::size_t>(b)];
  };
  if (!std::is_sorted(listed.begin(), listed.end(), inTextOrder))
    std::sort(listed.begin(), listed.end(), inTextOrder);
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());

  for (std::size_t k = 0; k < listed.size(); ++k) {
    Prefetch(listed, k);
    const std::int32_t b = listed[k];
    // A block may have been taken into an earlier one of this pass, or have
    // lost its calls to another pass since it was listed.
    if (keys_[static_cast<std::size_t>(b)] == kGone)
      continue;
    const std::size_t firstCall = FirstCall(b, pass.name);
    if (firstCall == kNoCall)
      continue;
    pass.shape = &shapes_.Of(pass.name);
    if (const PassOutcome outcome = Rewrite(b, firstCall, pass); outcome != PassOutcome::kExpanded)
      return outcome;
  }
  if (pass.callsDone == 0)
    return PassOutcome::kNoCall;
  return size_ > bounds.maxBytes ? PassOutcome::kTooLarge : PassOutcome::kExpanded;
}

PassOutcome IndexedText::PassAll(const PassBounds& bounds, unsigned aheadThreads) {
  MAKRO_CHECK(!indexed_, "all passes at once after a pass by itself");
  const std::int32_t passCount = table_.MacroCount();
  const std::size_t inputSize = size_;
  allAtOnce_ = true;
  stages_.assign(blocks_.size(), -1);
  sizeChanges_.assign(static_cast<std::size_t>(passCount) + 1, 0);
  callCounts_.assign(static_cast<std::size_t>(passCount) + 1, 0);
  rowBytes_.assign(static_cast<std::size_t>(passCount) + 1, 0);
  allBounds_ = &bounds;
  completed_ = 0;
  firstCalledRow_ = 0;
  guardBytes_ = SaturatingSum(inputSize, SaturatingSum(bounds.maxBytes, bounds.maxBytes));
  walked_ = {};
  try {
    if (aheadThreads > 0)
      SweepAhead(aheadThreads);
    for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next) {
      Advance(b, passCount);
      Trim(blocks_[static_cast<std::size_t>(b)]);
      completed_ += blocks_[static_cast<std::size_t>(b)].Bytes().size();
      if (completed_ > bounds.maxBytes && firstCalledRow_ != 0)
        return PassOutcome::kTooLarge;
    }
  } catch (const Stop& stop) {
    if (stop.then == Stop::Then::kTooLarge)
      return PassOutcome::kTooLarge;
    ++walked_.startsOver;
    return PassOneByOne(bounds);
  }
  CountSweptAhead();
  // The passes' texts, one after the other: the input, changed by each pass.
  std::int64_t size = static_cast<std::int64_t>(inputSize);
  bool called = false;
  for (std::int32_t row = 1; row <= passCount; ++row) {
    size += sizeChanges_[static_cast<std::size_t>(row)];
    if (callCounts_[static_cast<std::size_t>(row)] > 0) {
      called = true;
      if (static_cast<std::size_t>(size) > bounds.maxBytes)
        return PassOutcome::kTooLarge;
    }
  }
  MAKRO_CHECK(size == static_cast<std::int64_t>(size_),
              "the passes' changes do not add up to the text's length");
  if (originalBlocks_ == 0)
    std::string().swap(storage_.front());
  return called ? PassOutcome::kExpanded : PassOutcome::kNoCall;
}

void IndexedText::CountSweptAhead() {
  for (std::uint32_t name = 0; name < aheadSizeChanges_.size(); ++name) {
    const auto row = static_cast<std::size_t>(names_.FirstRow(name));
    sizeChanges_[row] += aheadSizeChanges_[name];
    callCounts_[row] += aheadCalls_[name];
  }
  // A result the walk did not take is swept again, to take back what its
  // calls were counted for: few are, those whose blocks a call before them
  // reached into, and those swept twice where two threads' runs meet.
  SweptStore scratch(0);
  BlockSweeper again(names_, shapes_, scratch);
  std::vector<CallSite> sites;
  for (std::size_t k = 0; k < ahead_.size(); ++k) {
    const SweptBlock& left = ahead_[k];
    if (left.kind != SweptBlock::Kind::kSwept)
      continue;
    sites.clear();
    std::string_view text = aheadTexts_[k];
    names_.Scan(text, 0, 0, 0, sites);
    for (std::size_t taken = 1; taken <= left.blocksTaken; ++taken) {
      const std::string_view next = aheadTexts_[k + taken];
      names_.Scan(next, 0, 0, Offset(text.size()), sites);
      text = std::string_view(text.data(), text.size() + next.size());
    }
    if (again.Sweep(text, 0, sites, allBounds_->maxBytes).kind != SweptBlock::Kind::kSwept)
      continue;  // cannot be: the same sweep of the same text
    for (const CallChange& call : again.Changes()) {
      sizeChanges_[static_cast<std::size_t>(call.row)] -= call.change;
      --callCounts_[static_cast<std::size_t>(call.row)];
    }
    scratch.Clear();
  }
}

void IndexedText::StopOnStages() const {
  std::vector<std::size_t> bytes(static_cast<std::size_t>(table_.MacroCount()) + 1, 0);
  for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next) {
    const std::int32_t stage = stages_[static_cast<std::size_t>(b)];
    if (stage >= 1)
      bytes[static_cast<std::size_t>(stage)] += blocks_[static_cast<std::size_t>(b)].Bytes().size();
  }
  // A pass with no call leaves the text of the pass before: the bound
  // counts from the first pass with one.
  for (std::size_t row = firstCalledRow_ == 0 ? bytes.size() : firstCalledRow_; row < bytes.size();
       ++row) {
    if (bytes[row] > allBounds_->maxBytes)
      throw Stop{Stop::Then::kTooLarge};
  }
  throw Stop{Stop::Then::kStartOverPassByPass};
}

PassOutcome IndexedText::PassOneByOne(const PassBounds& bounds) {
  allAtOnce_ = false;
  rewritesUnderWay_ = 0;
  advancing_.clear();
  CutInput();
  PassOutcome all = PassOutcome::kNoCall;
  for (std::int32_t row = 1; row <= table_.MacroCount(); ++row) {
    const PassOutcome outcome = Pass(row, bounds);
    if (outcome == PassOutcome::kTooLarge)
      return outcome;
    if (outcome == PassOutcome::kExpanded)
      all = outcome;
  }
  return all;
}

void IndexedText::SweepAhead(unsigned threads) {
  shapes_.MakeAll();
  aheadTexts_.clear();
  aheadTexts_.reserve(blocks_.size());
  for (const Block& block : blocks_) {
    // A sweep takes in the blocks after its own where their texts lie right
    // after it: the blocks of the input lie side by side.
    MAKRO_CHECK(aheadTexts_.empty() ||
                    aheadTexts_.back().data() + aheadTexts_.back().size() == block.Bytes().data(),
                "the blocks of the input not side by side");
    aheadTexts_.push_back(block.Bytes());
  }
  // A thread's share of the blocks fits one string of its store unless the
  // calls lengthen it by more than an eighth.
  const std::size_t run = size_ / threads;
  // What the sweeps keep ahead of the walk: once they hold half again the
  // bound, the walk meets the bound in the front part they made, unless its
  // calls took up much of what they made.
  const std::size_t maxBytes = allBounds_->maxBytes;
  SweepBudget budget(SaturatingSum(maxBytes, maxBytes / 2));
  SweptAhead swept = SweepOnThreads(aheadTexts_, names_, shapes_, maxBytes, threads,
                                    SweptRoom(run + run / 8), storage_, budget);
  ahead_ = std::move(swept.blocks);
  aheadSizeChanges_ = std::move(swept.sizeChanges);
  aheadCalls_ = std::move(swept.calls);
}

bool IndexedText::FollowedByFresh(std::int32_t b, std::size_t count) const {
  std::int32_t at = b;
  for (std::size_t k = 1; k <= count; ++k) {
    at = blocks_[static_cast<std::size_t>(at)].next;
    if (at != b + static_cast<std::int32_t>(k) || stages_[static_cast<std::size_t>(at)] >= 0)
      return false;
  }
  return true;
}

void IndexedText::TakeSwept(std::int32_t b, const SweptBlock& swept,
                            const std::vector<CallChange>* changes) {
  for (std::size_t k = 0; k < swept.blocksTaken; ++k) {
    const std::int32_t next = blocks_[static_cast<std::size_t>(b)].next;
    Block& taken = blocks_[static_cast<std::size_t>(next)];
    blocks_[static_cast<std::size_t>(b)].next = taken.next;
    keys_[static_cast<std::size_t>(next)] = kGone;
    Release(taken);
  }
  Block& block = blocks_[static_cast<std::size_t>(b)];
  stages_[static_cast<std::size_t>(b)] = table_.MacroCount();
  std::vector<CallSite>().swap(block.sites);
  if (swept.kind == SweptBlock::Kind::kUnchanged)
    return;
  LeaveInput(block);
  block.swept = swept.text;
  std::string().swap(block.owned);
  size_ = static_cast<std::size_t>(static_cast<std::int64_t>(size_) + swept.sizeChange);
  if (firstCalledRow_ == 0 || swept.firstRow < firstCalledRow_)
    firstCalledRow_ = swept.firstRow;
  if (changes != nullptr) {
    for (const CallChange& call : *changes) {
      sizeChanges_[static_cast<std::size_t>(call.row)] += call.change;
      ++callCounts_[static_cast<std::size_t>(call.row)];
    }
  }
}

void IndexedText::Advance(std::int32_t b, std::int32_t target) {
  // A block met for the first time is scanned; its sites are kept only if
  // it must go pass by pass. One swept ahead is still as it was then, and
  // one whose sweep ahead failed would fail here again.
  const bool fresh = stages_[static_cast<std::size_t>(b)] < 0;
  MAKRO_CHECK(stages_[static_cast<std::size_t>(b)] <= target,
              "a block brought back to an earlier pass");
  const bool last = target == table_.MacroCount();
  const bool sweptAhead = fresh && static_cast<std::size_t>(b) < ahead_.size() &&
                          ahead_[static_cast<std::size_t>(b)].kind != SweptBlock::Kind::kNotReached;
  if (sweptAhead && last && ahead_[static_cast<std::size_t>(b)].Done() &&
      FollowedByFresh(b, ahead_[static_cast<std::size_t>(b)].blocksTaken)) {
    TakeSwept(b, ahead_[static_cast<std::size_t>(b)], nullptr);
    ahead_[static_cast<std::size_t>(b)] = {};  // taken: its calls are counted
    ++walked_.swept;
    ++walked_.sweptAhead;
    return;
  }
  if (fresh) {
    scanned_.clear();
    names_.Scan(blocks_[static_cast<std::size_t>(b)].Bytes(), 0, 0, 0, scanned_);
    stages_[static_cast<std::size_t>(b)] = 0;
  }
  if (last && !sweptAhead) {
    const SweptBlock swept = sweeper_.Sweep(
        blocks_[static_cast<std::size_t>(b)].Bytes(), stages_[static_cast<std::size_t>(b)],
        fresh ? scanned_ : blocks_[static_cast<std::size_t>(b)].sites, allBounds_->maxBytes);
    if (swept.Done()) {
      TakeSwept(b, swept, &sweeper_.Changes());
      ++walked_.swept;
      return;
    }
  }
  if (fresh) {
    blocks_[static_cast<std::size_t>(b)].sites.assign(scanned_.begin(), scanned_.end());
    ++walked_.passByPass;
  }
  // The passes still due for the block, nearest first: for each name of its
  // sites the first row after the block's pass; a rewrite adds the rows of
  // the sites it makes (Push). A row whose sites are gone meanwhile is
  // passed over.
  Advancing advancing{b, stages_[static_cast<std::size_t>(b)], target, {}};
  std::uint32_t lastName = CallNames::kNoName;
  for (const CallSite& site : blocks_[static_cast<std::size_t>(b)].sites) {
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
    PassState pass;
    pass.row = row;
    pass.name = names_.OfRow(row);
    const std::size_t firstCall = FirstCall(b, pass.name);
    if (firstCall == kNoCall)
      continue;
    pass.bounds = allBounds_;
    pass.shape = &shapes_.Of(pass.name);
    stages_[static_cast<std::size_t>(b)] = row;
    advancing.row = row;
    if (Rewrite(b, firstCall, pass) == PassOutcome::kTooLarge)
      throw Stop{Stop::Then::kTooLarge};
    sizeChanges_[static_cast<std::size_t>(row)] += pass.sizeChange;
    callCounts_[static_cast<std::size_t>(row)] += pass.callsDone;
    if (pass.callsDone > 0 && (firstCalledRow_ == 0 || row < firstCalledRow_))
      firstCalledRow_ = row;
    // What the rewrites of one pass make are pieces of its text, none
    // within another.
    rowBytes_[static_cast<std::size_t>(row)] += pass.made;
    if (rowBytes_[static_cast<std::size_t>(row)] > allBounds_->maxBytes)
      throw Stop{Stop::Then::kTooLarge};
    // The blocks stand at different passes, so their length together is the
    // text of no pass.
    if (size_ - std::min(size_, completed_) > guardBytes_)
      StopOnStages();
  }
  stages_[static_cast<std::size_t>(b)] = target;
}

void IndexedText::Due(Advancing& advancing, std::uint32_t name) {
  const std::int32_t row = names_.NextRow(name, advancing.row);
  if (row == 0 || row > advancing.target)
    return;
  advancing.due.push_back(row);
  std::push_heap(advancing.due.begin(), advancing.due.end(), std::greater<>());
}

bool IndexedText::Absorb(std::int32_t b, Workspace& work, const PassState& pass) {
  const std::int32_t next = blocks_[static_cast<std::size_t>(b)].next;
  if (next < 0)
    return false;
  if (allAtOnce_) {
    Advance(next, pass.row - 1);
    MAKRO_CHECK(stages_[static_cast<std::size_t>(next)] == pass.row - 1,
                "a block taken in at another pass than the one before");
  }
  Block& taken = blocks_[static_cast<std::size_t>(next)];
  const std::string_view bytes = taken.Bytes();
  const std::uint32_t base = Offset(work.sitesShift + work.source.size());
  Offset(base + bytes.size());
  if (!work.copied) {
    work.sourceCopy.assign(work.source);
    work.sourceStart = 0;
    work.copied = true;
  }
  work.sourceCopy.append(bytes);
  work.source = std::string_view(work.sourceCopy).substr(work.sourceStart);
  for (const CallSite& site : taken.sites)
    work.sources.push_back({base + site.offset, site.name});
  blocks_[static_cast<std::size_t>(b)].next = taken.next;
  keys_[static_cast<std::size_t>(next)] = kGone;
  Release(taken);
  return true;
}

void IndexedText::LeaveInput(Block& block) {
  if (block.original.data() != nullptr) {
    block.original = {};
    --originalBlocks_;
  }
}

void IndexedText::Release(Block& block) {
  LeaveInput(block);
  std::string().swap(block.owned);
  std::vector<CallSite>().swap(block.sites);
}

PassOutcome IndexedText::Rewrite(std::int32_t b, std::size_t firstCall, PassState& pass) {
  if (allAtOnce_ && rewritesUnderWay_ >= kDeepestRewrites)
    throw Stop{Stop::Then::kStartOverPassByPass};
  if (workspaces_.size() <= rewritesUnderWay_)
    workspaces_.push_back(std::make_unique<Workspace>());
  Workspace& work = *workspaces_[rewritesUnderWay_];
  struct UnderWay {
    std::size_t& count;
    explicit UnderWay(std::size_t& c) : count(c) { ++count; }
    ~UnderWay() { --count; }
  } underWay(rewritesUnderWay_);

  const MacroShape& macro = pass.shape->macro;
  const std::size_t maxBytes = pass.bounds->maxBytes;
  const std::size_t callLength = names_.CallLength(pass.name);
  Block& block = blocks_[static_cast<std::size_t>(b)];
  std::string& out = block.owned;
  std::vector<CallSite>& sites = block.sites;

  // The block up to its first call stays as it is; the rest is read from the
  // text before the rewrite and written behind it.
  MAKRO_CHECK(firstCall < sites.size() && sites[firstCall].name == pass.name,
              "a rewrite that does not begin at a call of its pass");
  const std::size_t start = sites[firstCall].offset;
  const std::size_t length = block.Bytes().size();
  // Room for the rewritten block, so that a long one is not copied again as
  // it grows, and a short one holds little room to spare: exact for a macro
  // without parameters.
  std::size_t expected = length + length / 8;
  std::size_t expectedSites = sites.size();
  if (macro.paramNames.empty()) {
    const auto calls = static_cast<std::size_t>(
        std::count_if(sites.begin() + static_cast<std::ptrdiff_t>(firstCall), sites.end(),
                      [&](const CallSite& s) { return s.name == pass.name; }));
    // Sites of one name may overlap, "!!a!!a!!", and then fewer are calls:
    // the room is then more than needed, or less by a few bytes.
    if (macro.body.size() > callLength)
      expected = length + calls * (macro.body.size() - callLength);
    else
      expected = length - std::min(length, calls * (callLength - macro.body.size()));
    expectedSites += calls * pass.shape->bodySites.size() - calls;
  }
  // A rewrite stops once the block passes the bound: no room beyond it.
  if (maxBytes < SIZE_MAX - length)
    expected = std::min(expected, maxBytes + length);
  work.copied = block.original.data() == nullptr;
  if (!work.copied) {
    out.reserve(expected);
    out.assign(block.original.substr(0, start));
    work.source = block.original.substr(start);
    LeaveInput(block);
  } else if (start < length / 2) {
    // Most of the block is rewritten: it is read where it is and written
    // anew.
    work.sourceCopy.swap(out);
    work.sourceStart = start;
    out.clear();
    out.reserve(expected);
    out.append(work.sourceCopy, 0, start);
  } else {
    work.sourceCopy.assign(out, start);
    work.sourceStart = 0;
    out.resize(start);
  }
  if (work.copied)
    work.source = std::string_view(work.sourceCopy).substr(work.sourceStart);
  // The block's sites are read from where they were; those before the first
  // call stay.
  work.sources.swap(sites);
  sites.clear();
  sites.reserve(std::min(expectedSites, expected / 4));
  sites.assign(work.sources.begin(), work.sources.begin() + static_cast<std::ptrdiff_t>(firstCall));
  work.sourcesStart = firstCall;
  work.sitesShift = static_cast<std::uint32_t>(start);
  const std::size_t ownBytes = work.source.size();  // beyond: taken from following blocks
  work.seams.clear();

  std::size_t cursor = 0;
  std::size_t i = work.sourcesStart;
  for (;;) {
    // The sites up to the next call stay, moved to their place in `out`.
    std::size_t call = std::string::npos;
    for (; i < work.sources.size(); ++i) {
      const CallSite site{work.sources[i].offset - work.sitesShift, work.sources[i].name};
      if (site.offset < cursor)
        continue;  // cut out with the arguments of an earlier call
      if (site.name == pass.name) {
        call = site.offset;
        ++i;
        break;
      }
      if (names_.LastRow(site.name) > pass.row) {
        sites.push_back({Offset(out.size() + (site.offset - cursor)), site.name});
        if (site.offset >= ownBytes)
          Push(site.name, b);
      }
    }
    if (call == std::string::npos) {
      out.append(work.source, cursor);
      break;
    }
    out.append(work.source, cursor, call - cursor);
    const std::size_t bodyStart = out.size();
    // Sites that ran into the call pattern are broken; the seam finds what
    // takes their place.
    while (!sites.empty() && sites.back().offset + names_.CallLength(sites.back().name) > bodyStart)
      sites.pop_back();
    work.seams.push_back(bodyStart);
    cursor = call + callLength;

    work.args.clear();
    if (!macro.paramNames.empty()) {
      work.argSpans.clear();
      // The text being read for `b`, which takes in the blocks after it as
      // a call's arguments run on.
      struct ReadText {
        IndexedText& text;
        std::int32_t b;
        Workspace& work;
        const PassState& pass;
        [[nodiscard]] std::string_view Bytes() const { return work.source; }
        [[nodiscard]] bool More() { return text.Absorb(b, work, pass); }
      } read{*this, b, work, pass};
      cursor = TakeArguments(
          read, cursor, macro.paramNames.size(),
          [&](std::size_t at, std::size_t length) { work.argSpans.emplace_back(at, length); });
      // Views only now: taking in a following block may move the source.
      for (const auto& [argument, length] : work.argSpans)
        work.args.push_back(work.source.substr(argument, length));
    }
    BoundedAppend body{out, maxBytes};
    if (!AppendCallBody(body, macro, work.args, work.body, maxBytes))
      return PassOutcome::kTooLarge;
    if (work.args.empty()) {
      for (const CallSite& site : pass.shape->bodySites) {
        if (names_.LastRow(site.name) > pass.row) {
          sites.push_back({Offset(bodyStart + site.offset), site.name});
          Push(site.name, b);
        }
      }
    } else {
      const std::size_t found = sites.size();
      names_.Scan(std::string_view(out).substr(bodyStart), 0, pass.row, Offset(bodyStart), sites);
      for (std::size_t k = found; k < sites.size(); ++k)
        Push(sites[k].name, b);
    }
    work.seams.push_back(out.size());
    // The blocks this pass has rewritten are part of its text: past the
    // bound, the pass would stop here.
    if (pass.written + out.size() > maxBytes)
      return PassOutcome::kTooLarge;

    ++pass.callsDone;
    if (pass.callsDone % kCallsPerQuestion == 0 && pass.bounds->keepGoing) {
      // The pass has written this much of its text so far: past the bound,
      // it would have stopped before the question.
      if (BytesBefore(b) + out.size() > maxBytes)
        return PassOutcome::kTooLarge;
      if (!pass.bounds->keepGoing())
        return PassOutcome::kCancelled;
    }
  }
  if (!allAtOnce_)
    pass.written += out.size();
  pass.made = out.size();
  pass.sizeChange =
      static_cast<std::int64_t>(out.size()) - static_cast<std::int64_t>(start + work.source.size());
  size_ = static_cast<std::size_t>(static_cast<std::int64_t>(size_) + pass.sizeChange);
  // Working space grown for a long block is not kept for the short ones.
  constexpr std::size_t kKeptScratch = std::size_t{1} << 20;
  if (work.sourceCopy.capacity() > kKeptScratch)
    std::string().swap(work.sourceCopy);
  if (work.sources.capacity() * sizeof(CallSite) > kKeptScratch)
    std::vector<CallSite>().swap(work.sources);
  // Once no block points into the input, it can go, unless a start over may
  // need it.
  if (originalBlocks_ == 0 && !allAtOnce_ && storage_.front().capacity() > 0)
    std::string().swap(storage_.front());

  // The sites that reach across a seam, in text order with the others.
  work.found.clear();
  for (std::size_t k = 0; k < work.seams.size(); ++k) {
    if (k == 0 || work.seams[k] != work.seams[k - 1])
      names_.ScanAcross(out, work.seams[k], pass.row, work.found);
  }
  if (!work.found.empty()) {
    const auto byOffset = [](const CallSite& x, const CallSite& y) { return x.offset < y.offset; };
    std::sort(work.found.begin(), work.found.end(), byOffset);
    work.merged.clear();
    std::merge(sites.begin(), sites.end(), work.found.begin(), work.found.end(),
               std::back_inserter(work.merged), byOffset);
    // A site that reaches across two seams is found at both.
    work.merged.erase(
        std::unique(work.merged.begin(), work.merged.end(),
                    [](const CallSite& x, const CallSite& y) { return x.offset == y.offset; }),
        work.merged.end());
    sites.swap(work.merged);
    for (const CallSite& site : work.found)
      Push(site.name, b);
  }
  MAKRO_CHECK(SitesWithin(sites, names_, out.size()), "a rewritten block's sites out of order");
  Cut(b);
  return PassOutcome::kExpanded;
}

void IndexedText::Trim(Block& block) {
  // Room to spare in a block is given back once it is more than a quarter of
  // what the block holds: the many short blocks of a text that the last
  // passes shorten would otherwise hold several times the text.
  constexpr std::size_t kLeastSpare = 256;
  if (block.owned.capacity() - block.owned.size() > std::max(block.owned.size() / 4, kLeastSpare))
    block.owned.shrink_to_fit();
  std::vector<CallSite>().swap(block.sites);
}

void IndexedText::Cut(std::int32_t b) {
  const std::string& bytes = blocks_[static_cast<std::size_t>(b)].owned;
  Offset(bytes.size());
  // Pieces of at least blockBytes_, none but the last larger than four times
  // that unless it has no place to end.
  std::vector<std::size_t> ends;
  for (std::size_t from = 0; bytes.size() - from > 4 * blockBytes_;) {
    const std::size_t to = PieceEnd(bytes, from, blockBytes_);
    if (to == bytes.size())
      break;
    MAKRO_CHECK(CutsBetweenCalls(bytes, to), "a grown block cut within a call");
    ends.push_back(to);
    from = to;
  }
  if (ends.empty())
    return;
  InsertAfter(b, ends.size());
  Block& first = blocks_[static_cast<std::size_t>(b)];
  ends.push_back(first.owned.size());
  std::size_t s = static_cast<std::size_t>(
      std::lower_bound(first.sites.begin(), first.sites.end(), ends.front(),
                       [](const CallSite& site, std::size_t end) { return site.offset < end; }) -
      first.sites.begin());
  const std::size_t firstSites = s;
  std::int32_t piece = first.next;
  for (std::size_t k = 1; k < ends.size(); ++k) {
    Block& target = blocks_[static_cast<std::size_t>(piece)];
    const std::size_t from = ends[k - 1];
    target.owned.assign(first.owned, from, ends[k] - from);
    std::size_t last = s;
    while (last < first.sites.size() && first.sites[last].offset < ends[k])
      ++last;
    target.sites.reserve(last - s);
    for (; s < last; ++s) {
      target.sites.push_back(
          {first.sites[s].offset - static_cast<std::uint32_t>(from), first.sites[s].name});
      Push(first.sites[s].name, piece);
    }
    MAKRO_CHECK(SitesWithin(target.sites, names_, target.owned.size()),
                "a cut block's sites out of its piece");
    piece = target.next;
  }
  first.owned.resize(ends.front());
  first.owned.shrink_to_fit();
  first.sites.resize(firstSites);
  first.sites.shrink_to_fit();
}

void IndexedText::InsertAfter(std::int32_t block, std::size_t count) {
  auto gap = [&] {
    const std::int32_t next = blocks_[static_cast<std::size_t>(block)].next;
    const std::uint64_t low = keys_[static_cast<std::size_t>(block)];
    const std::uint64_t high =
        next < 0 ? low + (count + 1) * kKeySpacing : keys_[static_cast<std::size_t>(next)];
    return high - low;
  };
  if (gap() <= count)
    Relabel();
  const std::uint64_t step = gap() / (count + 1);
  MAKRO_CHECK(step > 0, "blocks in text order without ascending keys");
  std::int32_t at = block;
  for (std::size_t k = 1; k <= count; ++k) {
    const auto id = static_cast<std::int32_t>(blocks_.size());
    Block& added = blocks_.emplace_back();
    keys_.push_back(keys_[static_cast<std::size_t>(block)] + step * k);
    if (allAtOnce_)
      stages_.push_back(stages_[static_cast<std::size_t>(block)]);
    Block& before = blocks_[static_cast<std::size_t>(at)];
    added.next = before.next;
    before.next = id;
    at = id;
  }
}

void IndexedText::Relabel() {
  std::uint64_t key = 0;
  for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next)
    keys_[static_cast<std::size_t>(b)] = key += kKeySpacing;
}

std::size_t IndexedText::BytesBefore(std::int32_t block) const {
  std::size_t bytes = 0;
  for (std::int32_t b = head_; b != block; b = blocks_[static_cast<std::size_t>(b)].next)
    bytes += blocks_[static_cast<std::size_t>(b)].Bytes().size();
  return bytes;
}

std::string IndexedText::Joined() const {
  std::string text;
  text.reserve(size_);
  for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next)
    text.append(blocks_[static_cast<std::size_t>(b)].Bytes());
  MAKRO_CHECK(text.size() == size_, "the blocks together are not the text's length");
  return text;
}

ExpandedText IndexedText::Take() {
  std::vector<std::string_view> pieces;
  for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next) {
    Block& block = blocks_[static_cast<std::size_t>(b)];
    if (block.original.data() != nullptr || block.swept.data() != nullptr) {
      // Blocks of the input, or swept ones, that lie side by side make one
      // piece.
      const std::string_view bytes = block.Bytes();
      if (!pieces.empty() && pieces.back().data() + pieces.back().size() == bytes.data())
        pieces.back() = std::string_view(pieces.back().data(), pieces.back().size() + bytes.size());
      else if (!bytes.empty())
        pieces.push_back(bytes);
    } else if (!block.owned.empty()) {
      pieces.push_back(storage_.emplace_back(std::move(block.owned)));
    }
  }
#ifdef MAKRO_ENGINE_CHECKS
  std::size_t taken = 0;
  for (const std::string_view piece : pieces)
    taken += piece.size();
  MAKRO_CHECK(taken == size_, "the blocks together are not the text's length");
#endif
  blocks_.clear();
  head_ = -1;
  size_ = 0;
  sweptStore_.MoveTo(storage_);
  return ExpandedText(std::move(storage_), std::move(pieces));
}

}  // namespace makro::detail
