#include "engine/block_sweep.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "engine/text_scanning.h"

namespace makro::detail {
namespace {

// Whether text[from, to) holds a separator that no call pattern reaches
// across.
bool HoldsCut(std::string_view text, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (StopsEveryCall(text[i]))
      return true;
  }
  return false;
}

// The end of the run of separators (or of word characters) that begins at
// `pos` of `text`.
std::size_t RunEnd(std::string_view text, std::size_t pos, bool separators) {
  while (pos < text.size() && IsSeparator(text[pos]) == separators)
    ++pos;
  return pos;
}

// The blocks after its own that a sweep takes in, at most, for arguments
// that run on.
constexpr std::size_t kMostBlocksTaken = 8;

}  // namespace

std::string_view SweptStore::Keep(std::string_view text) {
  if (texts_.empty() || texts_.back().capacity() - texts_.back().size() < text.size())
    texts_.emplace_back().reserve(std::max(room_, text.size()));
  std::string& last = texts_.back();
  const std::size_t at = last.size();
  last.append(text);
  return std::string_view(last).substr(at);
}

void SweptStore::MoveTo(std::deque<std::string>& storage) {
  for (std::string& text : texts_)
    storage.push_back(std::move(text));
  texts_.clear();
}

SweptBlock BlockSweeper::Sweep(std::string_view text, std::int32_t stage,
                               const std::vector<CallSite>& sites, std::size_t maxBytes) {
  SweptBlock swept;
  out_.clear();
  seams_.clear();
  found_.clear();
  // The text before this offset is in out_, its calls expanded.
  std::size_t copied = 0;
  for (const CallSite& site : sites) {
    const std::int32_t row = names_.NextRow(site.name, stage);
    if (row == 0)
      continue;  // no pass after the block's own calls it
    const std::size_t start = site.offset;
    if (seams_.empty())
      out_.reserve(text.size() + text.size() / 8);
    else if (!HoldsCut(text, copied, start))
      return {};
    const NameShape& shape = shapes_.Of(site.name);
    const MacroShape& macro = shape.macro;
    std::size_t end = start + names_.CallLength(site.name);
    args_.clear();
    // Arguments that reach the block's end may run on into the next block,
    // or be missing at the end of the text: the passes one by one know.
    for (std::size_t k = 0; k < macro.paramNames.size(); ++k) {
      end = RunEnd(text, end, true);
      const std::size_t argument = end;
      end = RunEnd(text, end, false);
      if (end == text.size()) {
        swept.kind = SweptBlock::Kind::kRunsOn;
        return swept;
      }
      args_.push_back(text.substr(argument, end - argument));
    }

    out_.append(text, copied, start - copied);
    const std::size_t bodyStart = out_.size();
    if (args_.empty()) {
      out_.append(macro.body);
      for (const CallSite& made : shape.bodySites) {
        if (names_.LastRow(made.name) > row)
          return {};
      }
    } else {
      if (args_.size() == 1) {
        // The body cut at its parameter, joined with the argument.
        for (std::size_t k = 0; k < macro.bodyPieces.size(); ++k) {
          if (k > 0)
            out_.append(args_[0]);
          out_.append(macro.bodyPieces[k]);
        }
      } else {
        if (!SubstituteBody(macro, args_, instance_, scratch_, maxBytes))
          return {};
        out_.append(instance_);
      }
      if (shape.bodyMayCall) {
        names_.Scan(std::string_view(out_).substr(bodyStart), 0, row, 0, found_);
        if (!found_.empty())
          return {};
      }
    }
    const std::int64_t change =
        static_cast<std::int64_t>(out_.size() - bodyStart) - static_cast<std::int64_t>(end - start);
    if (change > 0)
      swept.growth += static_cast<std::size_t>(change);
    swept.sizeChange += change;
    seams_.emplace_back(bodyStart, row);
    seams_.emplace_back(out_.size(), row);
    copied = end;
  }
  if (seams_.empty()) {
    swept.kind = SweptBlock::Kind::kUnchanged;
    return swept;
  }
  out_.append(text, copied);
  // The most the block holds at any pass is its text with every call that
  // lengthens it expanded. Past the bound, the passes one by one tell which
  // pass stops, and how.
  if (text.size() + swept.growth > maxBytes)
    return {};
  for (const auto& [seam, row] : seams_) {
    names_.ScanAcross(out_, seam, row, found_);
    if (!found_.empty())
      return {};
  }
  swept.kind = SweptBlock::Kind::kSwept;
  swept.text = store_.Keep(out_);
  return swept;
}

std::vector<SweptBlock> SweepOnThreads(const std::vector<std::string_view>& blocks,
                                       const CallNames& names, NameShapes& shapes,
                                       std::size_t maxBytes, unsigned threads, std::size_t room,
                                       std::deque<std::string>& storage) {
  std::vector<SweptBlock> results(blocks.size());
  if (blocks.empty())
    return results;
  threads = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, blocks.size()));
  std::vector<SweptStore> stores(threads, SweptStore(room));
  // Each thread sweeps a run of blocks side by side, so that their texts lie
  // side by side in its store too.
  const auto sweepRun = [&](unsigned t) {
    BlockSweeper sweeper(names, shapes, stores[t]);
    std::vector<CallSite> sites;
    try {
      for (std::size_t k = blocks.size() * t / threads; k < blocks.size() * (t + 1) / threads;) {
        std::string_view text = blocks[k];
        std::size_t taken = 0;
        sites.clear();
        names.Scan(text, 0, 0, 0, sites);
        for (;;) {
          results[k] = sweeper.Sweep(text, 0, sites, maxBytes);
          const std::size_t next = k + taken + 1;
          if (results[k].kind != SweptBlock::Kind::kRunsOn || taken == kMostBlocksTaken ||
              next == blocks.size() || text.data() + text.size() != blocks[next].data())
            break;
          // No call reaches across a block's end, so the sites of the text
          // taken in are those of the block alone.
          names.Scan(blocks[next], 0, 0, static_cast<std::uint32_t>(text.size()), sites);
          text = std::string_view(text.data(), text.size() + blocks[next].size());
          ++taken;
        }
        // A sweep that fails even so leaves each block to its own.
        if (taken > 0 && results[k].kind != SweptBlock::Kind::kSwept) {
          results[k] = {};
          taken = 0;
        }
        results[k].blocksTaken = taken;
        k += taken + 1;
      }
    } catch (...) {
      // Out of memory, or a block past what one may hold: the blocks left
      // go pass by pass, which meets the same limit and tells it.
    }
  };
  {
    // Room for every thread first, so that only starting one can fail and
    // every thread started is joined (sweepRun throws nothing).
    std::vector<std::thread> running;
    running.reserve(threads - 1);
    try {
      for (unsigned t = 1; t < threads; ++t)
        running.emplace_back(sweepRun, t);
    } catch (const std::system_error&) {
      // No more threads to be had: the runs not started go pass by pass.
    }
    sweepRun(0);
    for (std::thread& thread : running)
      thread.join();
  }
  for (SweptStore& store : stores)
    store.MoveTo(storage);
  return results;
}

}  // namespace makro::detail
