#include "engine/indexed_text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "engine/engine_check.h"
#include "engine/length_limit_error.h"
#include "engine/text_scanning.h"
#include "engine/text_walk.h"

namespace makro::detail {
namespace {

constexpr std::uint64_t kKeySpacing = std::uint64_t{1} << 24;
constexpr std::uint64_t kGone = UINT64_MAX;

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

}  // namespace

std::size_t IndexedText::SweptRoom(std::size_t wanted) {
  constexpr std::size_t kLeastRoom = std::size_t{64} << 10;
  constexpr std::size_t kMostRoom = std::size_t{16} << 20;
  return std::clamp(wanted, kLeastRoom, kMostRoom);
}

PassOutcome IndexedText::PassAll(const PassBounds& bounds, unsigned aheadThreads, TextSink* front) {
  MAKRO_CHECK(!indexed_ && walk_ == nullptr, "all passes at once after a pass by itself");
  TextWalk walk(*this, bounds);
  struct Walking {
    TextWalk*& walk;
    ~Walking() { walk = nullptr; }
  } walking{walk_};
  walk_ = &walk;
  return walk.Run(aheadThreads, front);
}

IndexedText::IndexedText(std::string text, const MacroTable& table, const CallNames& names,
                         std::size_t blockBytes)
    : table_(table),
      names_(names),
      blockBytes_(blockBytes),
      // A good part of the text at a time.
      sweptStore_(SweptRoom(text.size() / 4)),
      shapes_(table, names) {
  storage_.push_back(std::move(text));
  input_ = storage_.front();
  CutInput();
}

IndexedText::IndexedText(std::string_view text, std::shared_ptr<const void> holder,
                         const MacroTable& table, const CallNames& names, std::size_t blockBytes)
    : table_(table),
      names_(names),
      blockBytes_(blockBytes),
      holder_(std::move(holder)),
      sweptStore_(SweptRoom(text.size() / 4)),
      shapes_(table, names) {
  storage_.emplace_back();
  input_ = text;
  CutInput();
}

void IndexedText::ReleaseInput() {
  std::string().swap(storage_.front());
  holder_.reset();
  input_ = {};
}

void IndexedText::CutInput() {
  const std::string_view input = input_;
  storage_.resize(1);
  sweptStore_.Clear();
  aheadStores_.clear();
  handedOver_ = 0;
  blocks_.clear();
  keys_.clear();
  head_ = -1;
  size_ = input.size();
  std::int32_t last = -1;
  for (std::size_t from = 0; from < input.size();) {
    const std::size_t to = PieceEnd(input, from, blockBytes_);
    MAKRO_CHECK(to > from && CutsBetweenCalls(input, to), "an input block cut within a call");
    SiteOffset(to - from);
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
  if (walk_ != nullptr) {
    walk_->SiteMade(name, block);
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
  MAKRO_CHECK(walk_ == nullptr, "a pass by itself in the walk of all passes at once");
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

bool IndexedText::Absorb(std::int32_t b, Workspace& work, const PassState& pass) {
  const std::int32_t next = blocks_[static_cast<std::size_t>(b)].next;
  if (next < 0)
    return false;
  if (walk_ != nullptr) {
    walk_->Advance(next, pass.row - 1);
    MAKRO_CHECK(walk_->Stage(next) == pass.row - 1,
                "a block taken in at another pass than the one before");
  }
  Block& taken = blocks_[static_cast<std::size_t>(next)];
  const std::string_view bytes = taken.Bytes();
  MAKRO_CHECK(SitesWithin(taken.sites, names_, bytes.size()),
              "a block taken in with sites outside it");
  const std::uint32_t base = SiteOffset(work.sitesShift + work.source.size());
  SiteOffset(base + bytes.size());
  if (!work.copied) {
    work.sourceCopy.assign(work.source);
    work.sourceStart = 0;
    work.copied = true;
  }
  work.sourceCopy.append(bytes);
  work.source = std::string_view(work.sourceCopy).substr(work.sourceStart);
  for (const CallSite& site : taken.sites)
    work.sources.push_back({base + site.offset, site.name});
  RemoveNext(b);
  return true;
}

void IndexedText::RemoveNext(std::int32_t b) {
  Block& block = blocks_[static_cast<std::size_t>(b)];
  const std::int32_t next = block.next;
  Block& taken = blocks_[static_cast<std::size_t>(next)];
  block.next = taken.next;
  keys_[static_cast<std::size_t>(next)] = kGone;
  Release(taken);
}

void IndexedText::LeaveInput(Block& block) {
  if (block.original.data() != nullptr) {
    block.original = {};
    --originalBlocks_;
  }
}

void IndexedText::HandOver(std::int32_t upTo, TextSink& front) {
  // Blocks whose texts lie side by side go as one piece, and all of them in
  // one hand-over.
  std::vector<std::string_view>& pieces = handedPieces_;
  pieces.clear();
  for (std::int32_t b = head_; b != upTo; b = blocks_[static_cast<std::size_t>(b)].next) {
    const std::string_view bytes = blocks_[static_cast<std::size_t>(b)].Bytes();
    handedOver_ += bytes.size();
    if (!pieces.empty() && pieces.back().data() + pieces.back().size() == bytes.data())
      pieces.back() = std::string_view(pieces.back().data(), pieces.back().size() + bytes.size());
    else if (!bytes.empty())
      pieces.push_back(bytes);
  }
  if (!pieces.empty())
    front.Take(pieces);
  while (head_ != upTo) {
    Block& block = blocks_[static_cast<std::size_t>(head_)];
    Release(block);
    block.swept = {};
    keys_[static_cast<std::size_t>(head_)] = kGone;
    head_ = block.next;
  }
  sweptStore_.Reuse();
  for (SweptStore& store : aheadStores_)
    store.Reuse();
}

void IndexedText::Release(Block& block) {
  LeaveInput(block);
  std::string().swap(block.owned);
  std::vector<CallSite>().swap(block.sites);
}

PassOutcome IndexedText::Rewrite(std::int32_t b, std::size_t firstCall, PassState& pass) {
  if (walk_ != nullptr && rewritesUnderWay_ >= TextWalk::kDeepestRewrites)
    walk_->StartOver();
  if (workspaces_.size() <= rewritesUnderWay_)
    workspaces_.push_back(std::make_unique<Workspace>());
  Workspace& work = *workspaces_[rewritesUnderWay_];
  struct UnderWay {
    std::size_t& count;
    explicit UnderWay(std::size_t& c) : count(c) { ++count; }
    ~UnderWay() { --count; }
  } underWay(rewritesUnderWay_);

  const std::size_t start = BeginRewrite(b, firstCall, pass, work);
  const std::size_t callLength = names_.CallLength(pass.name);
  std::string& out = blocks_[static_cast<std::size_t>(b)].owned;
  std::size_t cursor = 0;
  std::size_t next = work.sourcesStart;
  for (;;) {
    const std::size_t call = CopyToNextCall(b, pass, work, cursor, next);
    if (call == std::string::npos)
      break;
    const std::size_t bodyStart = out.size();
    work.seams.push_back(bodyStart);
    cursor = TakeCallArguments(b, pass, work, call + callLength);
    if (!PutBody(b, pass, work, bodyStart))
      return PassOutcome::kTooLarge;
    work.seams.push_back(out.size());
    if (const PassOutcome outcome = CountCall(b, pass); outcome != PassOutcome::kExpanded)
      return outcome;
  }
  FinishRewrite(b, pass, work, start);
  FindSeamSites(b, pass, work);
  Cut(b);
  return PassOutcome::kExpanded;
}

std::size_t IndexedText::BeginRewrite(std::int32_t b, std::size_t firstCall, const PassState& pass,
                                      Workspace& work) {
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
  work.ownBytes = work.source.size();
  work.seams.clear();
  return start;
}

std::size_t IndexedText::CopyToNextCall(std::int32_t b, const PassState& pass, Workspace& work,
                                        std::size_t cursor, std::size_t& next) {
  Block& block = blocks_[static_cast<std::size_t>(b)];
  std::string& out = block.owned;
  std::vector<CallSite>& sites = block.sites;
  std::size_t call = std::string::npos;
  for (; next < work.sources.size(); ++next) {
    const CallSite site{work.sources[next].offset - work.sitesShift, work.sources[next].name};
    if (site.offset < cursor)
      continue;  // cut out with the arguments of an earlier call
    if (site.name == pass.name) {
      call = site.offset;
      ++next;
      break;
    }
    if (names_.KeptAfter(site.name, pass.row)) {
      sites.push_back({SiteOffset(out.size() + (site.offset - cursor)), site.name});
      if (site.offset >= work.ownBytes)
        Push(site.name, b);
    }
  }
  if (call == std::string::npos) {
    out.append(work.source, cursor);
    return call;
  }
  out.append(work.source, cursor, call - cursor);
  // Sites that ran into the call pattern are broken; the seam finds what
  // takes their place.
  while (!sites.empty() && sites.back().offset + names_.CallLength(sites.back().name) > out.size())
    sites.pop_back();
  return call;
}

std::size_t IndexedText::TakeCallArguments(std::int32_t b, const PassState& pass, Workspace& work,
                                           std::size_t from) {
  work.args.clear();
  const std::size_t count = pass.shape->macro.paramNames.size();
  if (count == 0)
    return from;
  work.argSpans.clear();
  // The text being read for `b`, which takes in the blocks after it as a
  // call's arguments run on.
  struct ReadText {
    IndexedText& text;
    std::int32_t b;
    Workspace& work;
    const PassState& pass;
    [[nodiscard]] std::string_view Bytes() const { return work.source; }
    [[nodiscard]] bool More() { return text.Absorb(b, work, pass); }
  } read{*this, b, work, pass};
  const std::size_t end = TakeArguments(read, from, count, [&](std::size_t at, std::size_t length) {
    work.argSpans.emplace_back(at, length);
  });
  // Views only now: taking in a following block may move the source.
  for (const auto& [at, length] : work.argSpans)
    work.args.push_back(work.source.substr(at, length));
  return end;
}

bool IndexedText::PutBody(std::int32_t b, const PassState& pass, Workspace& work,
                          std::size_t bodyStart) {
  Block& block = blocks_[static_cast<std::size_t>(b)];
  std::vector<CallSite>& sites = block.sites;
  BoundedAppend out{block.owned, pass.bounds->maxBytes};
  if (!AppendCallBody(out, pass.shape->macro, work.args, work.body, pass.bounds->maxBytes))
    return false;
  const std::size_t found = sites.size();
  pass.shape->AddBodySites(names_, std::string_view(block.owned).substr(bodyStart), pass.row,
                           bodyStart, sites);
  for (std::size_t k = found; k < sites.size(); ++k)
    Push(sites[k].name, b);
  return true;
}

PassOutcome IndexedText::CountCall(std::int32_t b, PassState& pass) const {
  const std::size_t written = blocks_[static_cast<std::size_t>(b)].owned.size();
  const std::size_t maxBytes = pass.bounds->maxBytes;
  // The blocks this pass has rewritten are part of its text: past the
  // bound, the pass would stop here.
  if (pass.written + written > maxBytes)
    return PassOutcome::kTooLarge;
  ++pass.callsDone;
  if (pass.callsDone % kCallsPerQuestion == 0 && pass.bounds->keepGoing) {
    // The pass has written this much of its text so far: past the bound,
    // it would have stopped before the question.
    if (BytesBefore(b) + written > maxBytes)
      return PassOutcome::kTooLarge;
    if (!pass.bounds->keepGoing())
      return PassOutcome::kCancelled;
  }
  return PassOutcome::kExpanded;
}

void IndexedText::FinishRewrite(std::int32_t b, PassState& pass, Workspace& work,
                                std::size_t start) {
  const std::size_t made = blocks_[static_cast<std::size_t>(b)].owned.size();
  if (walk_ == nullptr)
    pass.written += made;
  pass.made = made;
  pass.sizeChange =
      static_cast<std::int64_t>(made) - static_cast<std::int64_t>(start + work.source.size());
  Resize(pass.sizeChange);
  // Working space grown for a long block is not kept for the short ones.
  constexpr std::size_t kKeptScratch = std::size_t{1} << 20;
  if (work.sourceCopy.capacity() > kKeptScratch)
    std::string().swap(work.sourceCopy);
  if (work.sources.capacity() * sizeof(CallSite) > kKeptScratch)
    std::vector<CallSite>().swap(work.sources);
  // Once no block points into the input, it can go, unless a start over may
  // need it.
  if (originalBlocks_ == 0 && walk_ == nullptr && input_.data() != nullptr)
    ReleaseInput();
}

void IndexedText::FindSeamSites(std::int32_t b, const PassState& pass, Workspace& work) {
  Block& block = blocks_[static_cast<std::size_t>(b)];
  std::vector<CallSite>& sites = block.sites;
  work.found.clear();
  for (std::size_t k = 0; k < work.seams.size(); ++k) {
    if (k == 0 || work.seams[k] != work.seams[k - 1])
      names_.ScanAcross(block.owned, work.seams[k], pass.row, work.found);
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
  MAKRO_CHECK(SitesWithin(sites, names_, block.owned.size()),
              "a rewritten block's sites out of order");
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
  SiteOffset(bytes.size());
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
    if (walk_ != nullptr)
      walk_->BlockAdded(block);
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
  text.reserve(size_ - handedOver_);
  for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next)
    text.append(blocks_[static_cast<std::size_t>(b)].Bytes());
  MAKRO_CHECK(text.size() + handedOver_ == size_, "the blocks together are not the text's length");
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
  MAKRO_CHECK(taken + handedOver_ == size_, "the blocks together are not the text's length");
#endif
  blocks_.clear();
  head_ = -1;
  size_ = 0;
  handedOver_ = 0;
  sweptStore_.MoveTo(storage_);
  for (SweptStore& store : aheadStores_)
    store.MoveTo(storage_);
  aheadStores_.clear();
  return ExpandedText(std::move(storage_), std::move(pieces), std::move(holder_));
}

}  // namespace makro::detail
