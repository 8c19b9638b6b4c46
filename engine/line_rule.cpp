#include "engine/line_rule.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace makro {
namespace {

const char* Find(const char* from, const char* to, char byte) {
  return from < to ? static_cast<const char*>(std::memchr(from, byte, to - from)) : nullptr;
}

}  // namespace

std::size_t ShapedLength(std::string_view text) {
  if (text.empty())
    return 0;
  // Every lone CR and lone LF becomes a pair, one byte more each: the text
  // grows by its CRs and LFs less two for each pair. Counted sixteen bytes
  // at a time where the processor can, the rest one by one.
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t breaks = 0;
  std::size_t pairs = 0;
  unsigned crBefore = 0;  // whether the byte before i is the CR of a pair to count
  std::size_t i = 0;
#if defined(__SSE2__)
  // Byte counters, each added up into the totals before it can wrap.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const auto total = [](__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  };
  while (i + 17 <= size) {
    __m128i breakCounts = _mm_setzero_si128();
    __m128i pairCounts = _mm_setzero_si128();
    for (int round = 0; round < 255 && i + 17 <= size; ++round, i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
      const __m128i crs = _mm_cmpeq_epi8(chunk, cr);
      // A match is all ones, -1: subtracting it counts one.
      breakCounts = _mm_sub_epi8(breakCounts, _mm_or_si128(crs, _mm_cmpeq_epi8(chunk, lf)));
      pairCounts = _mm_sub_epi8(pairCounts, _mm_and_si128(crs, _mm_cmpeq_epi8(after, lf)));
    }
    breaks += total(breakCounts);
    pairs += total(pairCounts);
  }
  // Pairs were counted with their LF up to i: one that ends at i is counted,
  // so the bytes from i on are counted as if none stood before them.
#endif
  for (; i < size; ++i) {
    const unsigned isCr = bytes[i] == '\r';
    const unsigned isLf = bytes[i] == '\n';
    breaks += isCr + isLf;
    pairs += crBefore & isLf;
    crBefore = isCr;
  }
  const bool endsWithBreak = bytes[size - 1] == '\r' || bytes[size - 1] == '\n';
  return size + breaks - 2 * pairs + (endsWithBreak ? 0 : 2);
}

std::string ShapeLines(std::string_view text) {
  std::string shaped;
  // Room for a text whose lines end with CR LF already, the most common;
  // lone breaks make it grow.
  shaped.reserve(text.size() + 2);
  const char* const end = text.data() + text.size();
  // Lines that already end with CR LF stay as they are, so the text is
  // copied in runs, cut only at a lone CR or a lone LF.
  const char* run = text.data();
  const char* lineStart = run;
  while (lineStart < end) {
    const char* const lf = Find(lineStart, end, '\n');
    // A CR right before the LF is the pair's; every other CR is a lone one.
    const bool pair = lf != nullptr && lf > lineStart && lf[-1] == '\r';
    const char* const crLimit = pair ? lf - 1 : (lf != nullptr ? lf : end);
    for (const char* cr = Find(lineStart, crLimit, '\r'); cr != nullptr;
         cr = Find(cr + 1, crLimit, '\r')) {
      shaped.append(run, cr).append("\r\n");
      run = cr + 1;
    }
    if (lf == nullptr)
      break;
    if (!pair) {
      shaped.append(run, lf).append("\r\n");
      run = lf + 1;
    }
    lineStart = lf + 1;
  }
  shaped.append(run, end);
  if (!text.empty() && text.back() != '\r' && text.back() != '\n')
    shaped.append("\r\n");
  return shaped;
}

ShapedOffsets::ShapedOffsets(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    else if (text[i] == '\r' || text[i] == '\n')
      lone_.push_back(i);
  }
}

std::size_t ShapedOffsets::operator()(std::size_t offset) const {
  return offset + static_cast<std::size_t>(std::lower_bound(lone_.begin(), lone_.end(), offset) -
                                           lone_.begin());
}

}  // namespace makro
