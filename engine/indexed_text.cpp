#include "indexed_text.h"

#include <algorithm>
#include <stdexcept>

#include "text_scanning.h"

namespace makro::detail {
namespace {

constexpr std::uint64_t kKeySpacing = std::uint64_t{1} << 24;
constexpr std::uint64_t kGone = UINT64_MAX;

// No call pattern holds a separator other than "!", so none reaches across a
// block that ends with one.
bool MayEndBlock(char ch) {
  return ch != '!' && IsSeparator(ch);
}

// The end of the piece of `text` that begins at `from`: right after the first
// character that may end a block and leaves at least `least` bytes in the
// piece, or the end of the text.
std::size_t PieceEnd(std::string_view text, std::size_t from, std::size_t least) {
  for (std::size_t i = from + least - 1; i < text.size(); ++i) {
    if (MayEndBlock(text[i]))
      return i + 1;
  }
  return text.size();
}

std::uint32_t Offset(std::size_t offset) {
  if (offset > UINT32_MAX)
    throw std::length_error("A kifejtett szöveg egy darabja elérné a 4 GiB-ot.");
  return static_cast<std::uint32_t>(offset);
}

}  // namespace

IndexedText::IndexedText(std::string text, const CallNames& names, std::size_t blockBytes)
    : names_(names),
      blockBytes_(blockBytes),
      size_(text.size()),
      nameBlocks_(names.Count()),
      lastPushed_(names.Count(), -1) {
  const std::string_view input = storage_.emplace_back(std::move(text));
  std::int32_t last = -1;
  for (std::size_t from = 0; from < input.size();) {
    const std::size_t to = PieceEnd(input, from, blockBytes_);
    const auto id = static_cast<std::int32_t>(blocks_.size());
    Block& block = blocks_.emplace_back();
    block.original = input.substr(from, to - from);
    foundSites_.clear();
    names_.Scan(block.original, 0, 0, 0, foundSites_);
    block.sites.assign(foundSites_.begin(), foundSites_.end());
    Offset(block.original.size());
    for (const CallSite& site : block.sites)
      Push(site.name, id);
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

void IndexedText::Push(std::uint32_t name, std::int32_t block) {
  if (lastPushed_[name] == block)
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

PassOutcome IndexedText::Pass(const MacroTable& table, std::int32_t row, const PassBounds& bounds) {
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
    const Block& block = blocks_[static_cast<std::size_t>(b)];
    // A block may have been taken into an earlier one of this pass, or have
    // lost its calls to another pass since it was listed.
    if (keys_[static_cast<std::size_t>(b)] == kGone)
      continue;
    const auto call = std::find_if(block.sites.begin(), block.sites.end(),
                                   [&](const CallSite& s) { return s.name == pass.name; });
    if (call == block.sites.end())
      continue;
    if (!pass.macro) {
      const std::int32_t first = names_.FirstRow(pass.name);
      pass.macro.emplace(table.Cell(kParamsColumn, first), table.Cell(kBodyColumn, first));
      if (pass.macro->paramNames.empty())
        names_.Scan(pass.macro->body, 0, row, 0, pass.bodySites);
    }
    const auto firstCall = static_cast<std::size_t>(call - block.sites.begin());
    if (const PassOutcome outcome = Rewrite(b, firstCall, pass); outcome != PassOutcome::kExpanded)
      return outcome;
  }
  if (pass.callsDone == 0)
    return PassOutcome::kNoCall;
  return size_ > bounds.maxBytes ? PassOutcome::kTooLarge : PassOutcome::kExpanded;
}

bool IndexedText::Absorb(std::int32_t b) {
  const std::int32_t next = blocks_[static_cast<std::size_t>(b)].next;
  if (next < 0)
    return false;
  Block& taken = blocks_[static_cast<std::size_t>(next)];
  const std::string_view bytes = taken.Bytes();
  const std::uint32_t base = Offset(source_.size());
  Offset(source_.size() + bytes.size());
  if (source_.data() != sourceCopy_.data())
    sourceCopy_.assign(source_);
  sourceCopy_.append(bytes);
  source_ = sourceCopy_;
  for (const CallSite& site : taken.sites)
    sources_.push_back({base + site.offset, site.name});
  blocks_[static_cast<std::size_t>(b)].next = taken.next;
  keys_[static_cast<std::size_t>(next)] = kGone;
  Release(taken);
  return true;
}

void IndexedText::Release(Block& block) {
  if (block.original.data() != nullptr) {
    block.original = {};
    --originalBlocks_;
  }
  std::string().swap(block.owned);
  std::vector<CallSite>().swap(block.sites);
}

std::size_t IndexedText::SkipRun(std::int32_t b, std::size_t pos, bool separators) {
  for (;;) {
    while (pos < source_.size() && IsSeparator(source_[pos]) == separators)
      ++pos;
    if (pos < source_.size() || !Absorb(b))
      return pos;
  }
}

PassOutcome IndexedText::Rewrite(std::int32_t b, std::size_t firstCall, PassState& pass) {
  const MacroShape& macro = *pass.macro;
  const std::size_t maxBytes = pass.bounds->maxBytes;
  const std::size_t callLength = names_.CallLength(pass.name);
  // Taking in a following block only marks that one dead, so the references
  // hold until the block is cut again at the end.
  Block& block = blocks_[static_cast<std::size_t>(b)];
  std::string& out = block.owned;
  std::vector<CallSite>& sites = block.sites;

  // The block up to its first call stays as it is; the rest is read from the
  // text before the rewrite (`source_`, offsets counted from the first call)
  // and written behind it.
  const std::size_t start = sites[firstCall].offset;
  if (block.original.data() != nullptr) {
    out.reserve(block.original.size() + block.original.size() / 8);
    out.assign(block.original.substr(0, start));
    source_ = block.original.substr(start);
    block.original = {};
    --originalBlocks_;
  } else {
    sourceCopy_.assign(out, start);
    source_ = sourceCopy_;
    out.resize(start);
  }
  sources_.clear();
  for (std::size_t k = firstCall; k < sites.size(); ++k)
    sources_.push_back({sites[k].offset - static_cast<std::uint32_t>(start), sites[k].name});
  sites.resize(firstCall);
  const std::size_t ownBytes = source_.size();  // beyond: taken from following blocks
  seams_.clear();

  std::size_t cursor = 0;
  std::size_t i = 0;
  for (;;) {
    // The sites up to the next call stay, moved to their place in `out`.
    std::size_t call = std::string::npos;
    for (; i < sources_.size(); ++i) {
      const CallSite site = sources_[i];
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
      out.append(source_, cursor);
      break;
    }
    out.append(source_, cursor, call - cursor);
    const std::size_t bodyStart = out.size();
    // Sites that ran into the call pattern are broken; the seam finds what
    // takes their place.
    while (!sites.empty() && sites.back().offset + names_.CallLength(sites.back().name) > bodyStart)
      sites.pop_back();
    seams_.push_back(bodyStart);
    cursor = call + callLength;

    args_.clear();
    if (!macro.paramNames.empty()) {
      argSpans_.clear();
      cursor = SkipRun(b, cursor, true);
      for (std::size_t k = 0; k < macro.paramNames.size(); ++k) {
        const std::size_t argument = cursor;
        cursor = SkipRun(b, cursor, false);
        argSpans_.emplace_back(argument, cursor - argument);
        if (k + 1 < macro.paramNames.size())
          cursor = SkipRun(b, cursor, true);
      }
      // Views only now: taking in a following block may move `source_`.
      for (const auto& [argument, length] : argSpans_)
        args_.push_back(std::string_view(source_).substr(argument, length));
    }
    if (args_.empty()) {
      out.append(macro.body);
      for (const CallSite& site : pass.bodySites) {
        sites.push_back({Offset(bodyStart + site.offset), site.name});
        Push(site.name, b);
      }
    } else {
      if (!SubstituteBody(macro, args_, instance_, scratch_, maxBytes))
        return PassOutcome::kTooLarge;
      out.append(instance_);
      const std::size_t found = sites.size();
      names_.Scan(instance_, 0, pass.row, Offset(bodyStart), sites);
      for (std::size_t k = found; k < sites.size(); ++k)
        Push(sites[k].name, b);
    }
    seams_.push_back(out.size());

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
  size_ = size_ - start - source_.size() + out.size();
  // Once no block points into the input, it can go.
  if (originalBlocks_ == 0 && storage_.front().capacity() > 0)
    std::string().swap(storage_.front());

  // The sites that reach across a seam, in text order with the others.
  foundSites_.clear();
  for (std::size_t k = 0; k < seams_.size(); ++k) {
    if (k == 0 || seams_[k] != seams_[k - 1])
      names_.ScanAcross(out, seams_[k], pass.row, foundSites_);
  }
  if (!foundSites_.empty()) {
    const auto byOffset = [](const CallSite& x, const CallSite& y) { return x.offset < y.offset; };
    std::sort(foundSites_.begin(), foundSites_.end(), byOffset);
    merged_.clear();
    std::merge(sites.begin(), sites.end(), foundSites_.begin(), foundSites_.end(),
               std::back_inserter(merged_), byOffset);
    // A site that reaches across two seams is found at both.
    merged_.erase(
        std::unique(merged_.begin(), merged_.end(),
                    [](const CallSite& x, const CallSite& y) { return x.offset == y.offset; }),
        merged_.end());
    sites.swap(merged_);
    for (const CallSite& site : foundSites_)
      Push(site.name, b);
  }
  Cut(b);
  return PassOutcome::kExpanded;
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
    for (; s < first.sites.size() && first.sites[s].offset < ends[k]; ++s) {
      target.sites.push_back(
          {first.sites[s].offset - static_cast<std::uint32_t>(from), first.sites[s].name});
      Push(first.sites[s].name, piece);
    }
    piece = target.next;
  }
  first.owned.resize(ends.front());
  first.owned.shrink_to_fit();
  first.sites.resize(firstSites);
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
  std::int32_t at = block;
  for (std::size_t k = 1; k <= count; ++k) {
    const auto id = static_cast<std::int32_t>(blocks_.size());
    Block& added = blocks_.emplace_back();
    keys_.push_back(keys_[static_cast<std::size_t>(block)] + step * k);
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
  return text;
}

ExpandedText IndexedText::Take() {
  std::vector<std::string_view> pieces;
  for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next) {
    Block& block = blocks_[static_cast<std::size_t>(b)];
    if (block.original.data() != nullptr) {
      // Blocks of the input that lie side by side make one piece.
      if (!pieces.empty() && pieces.back().data() + pieces.back().size() == block.original.data())
        pieces.back() =
            std::string_view(pieces.back().data(), pieces.back().size() + block.original.size());
      else
        pieces.push_back(block.original);
    } else if (!block.owned.empty()) {
      pieces.push_back(storage_.emplace_back(std::move(block.owned)));
    }
  }
  blocks_.clear();
  head_ = -1;
  size_ = 0;
  return ExpandedText(std::move(storage_), std::move(pieces));
}

}  // namespace makro::detail
