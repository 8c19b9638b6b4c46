#include "indexed_text.h"

#include <algorithm>
#include <stdexcept>

#include "text_builder.h"
#include "text_scanning.h"

namespace makro::detail {
namespace {

// Pieces handed out at the end: few enough to write without much ado.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
constexpr std::uint64_t kKeySpacing = std::uint64_t{1} << 24;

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
  std::int32_t last = -1;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t to = PieceEnd(text, from, blockBytes_);
    const auto id = static_cast<std::int32_t>(blocks_.size());
    Block& block = blocks_.emplace_back();
    block.bytes.assign(text, from, to - from);
    Offset(block.bytes.size());
    names_.Scan(block.bytes, 0, 0, 0, block.sites);
    for (const CallSite& site : block.sites)
      Push(site.name, id);
    block.key = static_cast<std::uint64_t>(id + 1) * kKeySpacing;
    block.prev = last;
    if (last >= 0)
      blocks_[static_cast<std::size_t>(last)].next = id;
    else
      head_ = id;
    last = id;
    from = to;
  }
}

void IndexedText::Push(std::uint32_t name, std::int32_t block) {
  if (lastPushed_[name] == block)
    return;
  nameBlocks_[name].push_back(block);
  lastPushed_[name] = block;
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
                [&](std::int32_t b) { return !blocks_[static_cast<std::size_t>(b)].alive; });
  std::sort(listed.begin(), listed.end(), [&](std::int32_t a, std::int32_t b) {
    return blocks_[static_cast<std::size_t>(a)].key < blocks_[static_cast<std::size_t>(b)].key;
  });
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());

  for (const std::int32_t b : listed) {
    const Block& block = blocks_[static_cast<std::size_t>(b)];
    // A block may have been taken into an earlier one of this pass, or have
    // lost its calls to another pass since it was listed.
    if (!block.alive || std::none_of(block.sites.begin(), block.sites.end(),
                                     [&](const CallSite& s) { return s.name == pass.name; }))
      continue;
    if (!pass.macro) {
      const std::int32_t first = names_.FirstRow(pass.name);
      pass.macro.emplace(table.Cell(kParamsColumn, first), table.Cell(kBodyColumn, first));
      if (pass.macro->paramNames.empty())
        names_.Scan(pass.macro->body, 0, row, 0, pass.bodySites);
    }
    if (const PassOutcome outcome = Rewrite(b, pass); outcome != PassOutcome::kExpanded)
      return outcome;
  }
  if (pass.callsDone == 0)
    return PassOutcome::kNoCall;
  return size_ > bounds.maxBytes ? PassOutcome::kTooLarge : PassOutcome::kExpanded;
}

bool IndexedText::Absorb(std::int32_t block, std::string& source, std::vector<CallSite>& sources) {
  const std::int32_t next = blocks_[static_cast<std::size_t>(block)].next;
  if (next < 0)
    return false;
  Block& taken = blocks_[static_cast<std::size_t>(next)];
  const std::uint32_t base = Offset(source.size());
  Offset(source.size() + taken.bytes.size());
  source.append(taken.bytes);
  for (const CallSite& site : taken.sites)
    sources.push_back({base + site.offset, site.name});
  blocks_[static_cast<std::size_t>(block)].next = taken.next;
  if (taken.next >= 0)
    blocks_[static_cast<std::size_t>(taken.next)].prev = block;
  taken.alive = false;
  std::string().swap(taken.bytes);
  std::vector<CallSite>().swap(taken.sites);
  return true;
}

std::size_t IndexedText::SkipRun(std::int32_t block, std::string& source,
                                 std::vector<CallSite>& sources, std::size_t pos, bool separators) {
  for (;;) {
    while (pos < source.size() && IsSeparator(source[pos]) == separators)
      ++pos;
    if (pos < source.size() || !Absorb(block, source, sources))
      return pos;
  }
}

PassOutcome IndexedText::Rewrite(std::int32_t block, PassState& pass) {
  const MacroShape& macro = *pass.macro;
  const std::size_t maxBytes = pass.bounds->maxBytes;
  const std::size_t callLength = names_.CallLength(pass.name);
  Block& own = blocks_[static_cast<std::size_t>(block)];
  std::string source = std::move(own.bytes);
  std::vector<CallSite> sources = std::move(own.sites);
  const std::size_t ownBytes = source.size();
  std::string out;
  out.reserve(source.size() + source.size() / 4);
  newSites_.clear();
  seams_.clear();

  std::size_t cursor = 0;
  std::size_t i = 0;
  for (;;) {
    // The sites up to the next call stay, moved to their place in `out`.
    std::size_t call = std::string::npos;
    for (; i < sources.size(); ++i) {
      const CallSite site = sources[i];
      if (site.offset < cursor)
        continue;  // cut out with the arguments of an earlier call
      if (site.name == pass.name) {
        call = site.offset;
        ++i;
        break;
      }
      if (names_.LastRow(site.name) > pass.row)
        newSites_.push_back(
            {{Offset(out.size() + (site.offset - cursor)), site.name}, site.offset < ownBytes});
    }
    if (call == std::string::npos) {
      out.append(source, cursor);
      break;
    }
    out.append(source, cursor, call - cursor);
    const std::size_t bodyStart = out.size();
    // Sites that ran into the call pattern are broken; the seam finds what
    // takes their place.
    while (!newSites_.empty() &&
           newSites_.back().site.offset + names_.CallLength(newSites_.back().site.name) > bodyStart)
      newSites_.pop_back();
    seams_.push_back(bodyStart);
    cursor = call + callLength;

    args_.clear();
    if (!macro.paramNames.empty()) {
      argSpans_.clear();
      cursor = SkipRun(block, source, sources, cursor, true);
      for (std::size_t k = 0; k < macro.paramNames.size(); ++k) {
        const std::size_t start = cursor;
        cursor = SkipRun(block, source, sources, cursor, false);
        argSpans_.emplace_back(start, cursor - start);
        if (k + 1 < macro.paramNames.size())
          cursor = SkipRun(block, source, sources, cursor, true);
      }
      // Views only now: taking a following block may move `source`.
      for (const auto& [start, length] : argSpans_)
        args_.push_back(std::string_view(source).substr(start, length));
    }
    if (args_.empty()) {
      out.append(macro.body);
      for (const CallSite& site : pass.bodySites)
        newSites_.push_back({{Offset(bodyStart + site.offset), site.name}, false});
    } else {
      TextBuilder instance(instance_, macro.body.size(), maxBytes);
      if (!AppendBody(macro, args_, instance, body_, scratch_, maxBytes))
        return PassOutcome::kTooLarge;
      instance.Finish();
      out.append(instance_);
      foundSites_.clear();
      names_.Scan(instance_, 0, pass.row, Offset(bodyStart), foundSites_);
      for (const CallSite& site : foundSites_)
        newSites_.push_back({site, false});
    }
    seams_.push_back(out.size());

    ++pass.callsDone;
    if (pass.callsDone % kCallsPerQuestion == 0 && pass.bounds->keepGoing) {
      // The pass has written this much of its text so far: past the bound,
      // it would have stopped before the question.
      if (BytesBefore(block) + out.size() > maxBytes)
        return PassOutcome::kTooLarge;
      if (!pass.bounds->keepGoing())
        return PassOutcome::kCancelled;
    }
  }

  // The sites that reach across a seam, in text order with the others.
  foundSites_.clear();
  for (std::size_t k = 0; k < seams_.size(); ++k) {
    if (k == 0 || seams_[k] != seams_[k - 1])
      names_.ScanAcross(out, seams_[k], pass.row, foundSites_);
  }
  if (!foundSites_.empty()) {
    const auto byOffset = [](const CallSite& a, const CallSite& b) { return a.offset < b.offset; };
    std::sort(foundSites_.begin(), foundSites_.end(), byOffset);
    std::vector<NewSite> merged;
    merged.reserve(newSites_.size() + foundSites_.size());
    std::size_t f = 0;
    for (const NewSite& kept : newSites_) {
      for (; f < foundSites_.size() && foundSites_[f].offset < kept.site.offset; ++f) {
        if (merged.empty() || merged.back().site.offset != foundSites_[f].offset)
          merged.push_back({foundSites_[f], false});
      }
      if (merged.empty() || merged.back().site.offset != kept.site.offset)
        merged.push_back(kept);
    }
    for (; f < foundSites_.size(); ++f) {
      if (merged.empty() || merged.back().site.offset != foundSites_[f].offset)
        merged.push_back({foundSites_[f], false});
    }
    newSites_.swap(merged);
  }

  size_ = size_ - source.size() + out.size();
  std::string().swap(source);
  Store(block, std::move(out), newSites_);
  return PassOutcome::kExpanded;
}

void IndexedText::Store(std::int32_t block, std::string bytes, const std::vector<NewSite>& sites) {
  Offset(bytes.size());
  // Where the rewritten text is cut again: pieces of at least blockBytes_,
  // none but the last larger than four times that unless it has no place to
  // end.
  std::vector<std::size_t> ends;
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t to =
        bytes.size() - from > 4 * blockBytes_ ? PieceEnd(bytes, from, blockBytes_) : bytes.size();
    ends.push_back(to);
    from = to;
  }
  if (ends.size() > 1)
    InsertAfter(block, ends.size() - 1);

  std::int32_t b = block;
  std::size_t s = 0;
  std::size_t from = 0;
  for (std::size_t piece = 0; piece < std::max<std::size_t>(ends.size(), 1); ++piece) {
    Block& target = blocks_[static_cast<std::size_t>(b)];
    const std::size_t to = ends.empty() ? 0 : ends[piece];
    if (ends.size() <= 1) {
      target.bytes = std::move(bytes);
    } else {
      target.bytes.assign(bytes, from, to - from);
    }
    target.bytes.shrink_to_fit();
    target.sites.clear();
    for (; s < sites.size() && sites[s].site.offset < to; ++s) {
      target.sites.push_back(
          {sites[s].site.offset - static_cast<std::uint32_t>(from), sites[s].site.name});
      if (piece > 0 || !sites[s].listed)
        Push(sites[s].site.name, b);
    }
    target.sites.shrink_to_fit();
    from = to;
    b = target.next;
  }
}

void IndexedText::InsertAfter(std::int32_t block, std::size_t count) {
  auto keyOf = [&](std::int32_t b) { return blocks_[static_cast<std::size_t>(b)].key; };
  auto gap = [&] {
    const std::int32_t next = blocks_[static_cast<std::size_t>(block)].next;
    const std::uint64_t low = keyOf(block);
    const std::uint64_t high = next < 0 ? low + (count + 1) * kKeySpacing : keyOf(next);
    return high - low;
  };
  if (gap() <= count)
    Relabel();
  const std::uint64_t step = gap() / (count + 1);
  std::int32_t at = block;
  for (std::size_t k = 1; k <= count; ++k) {
    const auto id = static_cast<std::int32_t>(blocks_.size());
    Block& added = blocks_.emplace_back();
    Block& before = blocks_[static_cast<std::size_t>(at)];
    added.key = keyOf(block) + step * k;
    added.prev = at;
    added.next = before.next;
    if (before.next >= 0)
      blocks_[static_cast<std::size_t>(before.next)].prev = id;
    before.next = id;
    at = id;
  }
}

void IndexedText::Relabel() {
  std::uint64_t key = 0;
  for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next)
    blocks_[static_cast<std::size_t>(b)].key = key += kKeySpacing;
}

std::size_t IndexedText::BytesBefore(std::int32_t block) const {
  std::size_t bytes = 0;
  for (std::int32_t b = head_; b != block; b = blocks_[static_cast<std::size_t>(b)].next)
    bytes += blocks_[static_cast<std::size_t>(b)].bytes.size();
  return bytes;
}

std::string IndexedText::Joined() const {
  std::string text;
  text.reserve(size_);
  for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next)
    text.append(blocks_[static_cast<std::size_t>(b)].bytes);
  return text;
}

std::vector<std::string> IndexedText::TakePieces() {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::int32_t b = head_; b >= 0; b = blocks_[static_cast<std::size_t>(b)].next) {
    Block& block = blocks_[static_cast<std::size_t>(b)];
    if (piece.empty())
      piece.reserve(std::min(size_, kPieceBytes + 4 * blockBytes_));
    piece.append(block.bytes);
    std::string().swap(block.bytes);
    std::vector<CallSite>().swap(block.sites);
    if (piece.size() >= kPieceBytes) {
      pieces.push_back(std::move(piece));
      piece = std::string();
    }
  }
  if (!piece.empty())
    pieces.push_back(std::move(piece));
  blocks_.clear();
  head_ = -1;
  size_ = 0;
  return pieces;
}

}  // namespace makro::detail
