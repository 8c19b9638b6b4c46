// The noted road (ExpansionRoad::kNoted), and the noted collection: the
// collection and the passes as CollectMacros and the whole-text pass run
// them (the very same code, told of each definition and call), with a record
// of every definition and call, and afterwards the search for the call
// patterns left in the output and the trace of each back through the
// passes' records to the reason it stayed. ChooseRoad takes it when, and
// only when, an expansion's control asks for notes. Its tests: the cases of
// tests/engine/expansion_notes_test.cpp; tests/differential/notes_check_test.cpp,
// which holds every record, source and reason to the literal reference on
// the generated texts; and the differential test and the fuzzer, which run
// it as one of the named roads.
//
// The trace. A pass's output is the text it read cut at its calls: runs
// copied from the text it read, each followed by the body that replaced a
// call. A pattern of the output of pass j lies in one copied run (then it
// stood in the text pass j read, at the matching place), in one body (then
// pass j brought it in), or across the border of a run and a body (then
// pass j's replacement formed it). Going back from the last pass, the first
// pass at which the pattern is not in a copied run says why it stayed; a
// pass of its own name never copies one of its patterns, since it replaces
// the leftmost from where its scan stands, so the trace ends at the latest
// at the last pass of its name.

#include "engine/expansion_notes.h"

// engine
#include "engine/engine_check.h"
#include "engine/macro_collection.h"
#include "engine/single_pass.h"
#include "engine/text_scanning.h"

// std
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace makro {
namespace {

constexpr std::string_view kDefKeyword = "!!DEF!!";
constexpr std::string_view kClosingWord = "!!ENDDEF!!";

std::string Num(std::int64_t n) {
  return std::to_string(n);
}

// `n` after its definite article, "a" or "az" by how the number is read
// aloud: "az" before egy, ˆt and ezer (1, 5, 50, 500, 1000, 5000, ...),
// "a" before the rest (2, 10, 100, 10 000, ...).
std::string WithArticle(std::int64_t n) {
  // Read from its leading group of three digits: 1 000 is "ezer", 1 000 000
  // "egymilliÛ", 10 000 "tÌzezer".
  std::int64_t leading = n;
  while (leading >= 1000)
    leading /= 1000;
  std::int64_t firstDigit = leading;
  while (firstDigit >= 10)
    firstDigit /= 10;
  const bool readWithVowel = leading == 1 || firstDigit == 5;
  return (readWithVowel ? "az " : "a ") + Num(n);
}

// ‚Äûtext‚Äù, as the notes quote a name, a word or a pattern.
std::string Quoted(std::string_view text) {
  std::string quoted = "\x84";
  quoted.append(text);
  quoted.append("\x94");
  return quoted;
}

// Lines and columns of increasing offsets of one text, each found from the
// last one on.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}

  void Place(NotePlace& place) {
    const auto [line, column] = At(place.offset);
    place.line = line;
    place.column = column;
  }

  std::pair<std::int32_t, std::int32_t> At(std::size_t offset) {
    offset = std::min(offset, text_.size());
    if (offset < at_) {
      at_ = 0;
      line_ = 1;
      lineStart_ = 0;
    }
    const char* const base = text_.data();
    std::size_t i = at_;
    while (i < offset) {
      const void* hit = std::memchr(base + i, '\n', offset - i);
      const std::size_t lf =
          hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : offset;
      // Lone CRs before the LF (or the end) end lines too.
      for (std::size_t j = i; j < lf;) {
        const void* cr = std::memchr(base + j, '\r', lf - j);
        if (!cr)
          break;
        const std::size_t c = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
        if (c + 1 >= text_.size() || base[c + 1] != '\n') {
          ++line_;
          lineStart_ = c + 1;
        }
        j = c + 1;
      }
      if (lf < offset) {
        ++line_;
        lineStart_ = lf + 1;
      }
      i = lf + 1;
    }
    at_ = offset;
    return {line_, static_cast<std::int32_t>(offset - lineStart_ + 1)};
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::int32_t line_ = 1;
  std::size_t lineStart_ = 0;
};

// Where the lines of a pass's text begin, carried from one pass's text to
// the next. A pass changes its text only at its calls, so counting each
// text's lines afresh would read every byte of it again for every pass; the
// line starts of the text after a pass are instead those of the text it read
// in each copied run, moved with the run, and those found in the bodies it
// put in. Only the last byte of a copied run is looked at again, since a CR
// there ends a line or not by the byte that now follows it.
class LineStarts {
 public:
  explicit LineStarts(std::string_view text) : size_(text.size()) {
    Scan(text, 0, text.size(), starts_);
  }

  // `after` is what `pass` left of the text these are the lines of,
  // `readLength` bytes long.
  void AfterPass(std::string_view after, const PassRecord& pass, std::size_t readLength) {
    if (pass.calls.empty())
      return;
    next_.clear();
    moved_ = 0;
    std::size_t readAt = 0;
    std::size_t outAt = 0;
    for (const CallRecord& call : pass.calls) {
      MAKRO_CHECK(call.inserted == outAt + (call.at - readAt), "a copied run moved unevenly");
      const bool copied = call.at > readAt;
      Move(readAt, copied ? call.at - 1 : readAt, outAt);
      Scan(after, copied ? call.inserted - 1 : call.inserted, call.inserted + call.insertedLength,
           next_);
      readAt = call.end;
      outAt = call.inserted + call.insertedLength;
    }
    // The last run ends the text before and after, so its last byte keeps its line end.
    Move(readAt, readLength, outAt);
    starts_.swap(next_);
    size_ = after.size();
    hint_ = 0;
  }

  [[nodiscard]] std::pair<std::int32_t, std::int32_t> At(std::size_t offset) const {
    offset = std::min(offset, size_);
    hint_ = After(starts_, hint_, offset);
    const std::size_t lineStart = hint_ == 0 ? 0 : starts_[hint_ - 1];
    return {static_cast<std::int32_t>(hint_ + 1),
            static_cast<std::int32_t>(offset - lineStart + 1)};
  }

  void Place(NotePlace& place) const {
    const auto [line, column] = At(place.offset);
    place.line = line;
    place.column = column;
  }

 private:
  // Appends where a line begins after each line end at [from, to) of
  // `text`: each LF, and each CR without an LF after it.
  static void Scan(std::string_view text, std::size_t from, std::size_t to,
                   std::vector<std::size_t>& starts) {
    const char* const base = text.data();
    const std::size_t n = text.size();
    std::size_t i = from;
    while (i < to) {
      const void* hit = std::memchr(base + i, '\n', to - i);
      const std::size_t lf =
          hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : to;
      for (std::size_t j = i; j < lf;) {
        const void* cr = std::memchr(base + j, '\r', lf - j);
        if (!cr)
          break;
        const std::size_t c = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
        if (c + 1 >= n || base[c + 1] != '\n')
          starts.push_back(c + 1);
        j = c + 1;
      }
      if (lf < to)
        starts.push_back(lf + 1);
      i = lf + 1;
    }
  }

  // The line starts after the line ends at [from, to) of the text read,
  // moved to the run copied to `outFrom`.
  void Move(std::size_t from, std::size_t to, std::size_t outFrom) {
    moved_ = After(starts_, moved_, from);
    const std::size_t last = After(starts_, moved_, to);
    // Sized first, so that the copy is one loop without a check per element.
    const std::size_t at = next_.size();
    next_.resize(at + (last - moved_));
    std::size_t* const target = next_.data() + at;
    const std::size_t* const source = starts_.data() + moved_;
    for (std::size_t k = 0; k < last - moved_; ++k)
      target[k] = source[k] - from + outFrom;
    moved_ = last;
  }

  // The index of the first of `starts` after `offset`, searched from
  // `hint` outwards in growing steps: the places asked for mostly follow
  // each other closely, in text order, in a text of many lines.
  static std::size_t After(const std::vector<std::size_t>& starts, std::size_t hint,
                           std::size_t offset) {
    const auto begin = starts.begin();
    const std::size_t n = starts.size();
    hint = std::min(hint, n);
    if (hint > 0 && starts[hint - 1] > offset) {
      // Back: the answer is below hint.
      std::size_t step = 1;
      std::size_t low = hint - 1;
      while (low > 0 && starts[low - 1] > offset) {
        const std::size_t next = low > step ? low - step : 0;
        if (starts[next] <= offset)
          return static_cast<std::size_t>(std::upper_bound(begin + next, begin + low, offset) -
                                          begin);
        low = next;
        step *= 2;
      }
      return low;
    }
    // Forward: the answer is at or above hint.
    std::size_t step = 1;
    std::size_t high = hint;
    while (high < n && starts[high] <= offset) {
      const std::size_t next = std::min(n, high + step);
      if (next == n || starts[next] > offset)
        return static_cast<std::size_t>(std::upper_bound(begin + high + 1, begin + next, offset) -
                                        begin);
      high = next;
      step *= 2;
    }
    return high;
  }

  std::size_t size_ = 0;
  std::vector<std::size_t> starts_;  // ascending
  std::vector<std::size_t> next_;    // the next text's, while it is built
  std::size_t moved_ = 0;            // into starts_: where the last Move stopped
  mutable std::size_t hint_ = 0;     // into starts_: the answer of the last At
};

// Whether a line ends between `from` and `to` of `text`.
bool LineEndBetween(std::string_view text, std::size_t from, std::size_t to) {
  to = std::min(to, text.size());
  if (from >= to)
    return false;
  const std::string_view run = text.substr(from, to - from);
  return run.find_first_of("\r\n") != std::string_view::npos;
}

// Every occurrence of `word` in `text`, overlapping ones too.
std::vector<std::size_t> Occurrences(std::string_view text, std::string_view word) {
  std::vector<std::size_t> at;
  for (std::size_t i = text.find(word); i != std::string_view::npos; i = text.find(word, i + 1))
    at.push_back(i);
  return at;
}

// What follows a "!!ENDDEF!!" that closes nothing although it ends no
// header and stands in a body or in the rest: why it is no closing line.
std::string WhyNoClosingLine(std::string_view text, std::size_t after) {
  if (after >= text.size())
    return "a sz\xF6veg v\xE9g\xE9n \xE1ll, ut\xE1na nincs sorv\xE9g (CR LF)";
  const char next = text[after];
  if (next == ' ')
    return "ut\xE1na sz\xF3k\xF6z \xE1ll a sorv\xE9g (CR LF) el\xF5tt";
  if (next == '\t')
    return "ut\xE1na tabul\xE1tor \xE1ll a sorv\xE9g (CR LF) el\xF5tt";
  if (next == '\n')
    return "ut\xE1na mag\xE1nyos LF \xE1ll, nem CR LF";
  if (next == '\r')
    return "ut\xE1na mag\xE1nyos CR \xE1ll, nem CR LF";
  return "ut\xE1na egy " + Quoted(text.substr(after, 1)) + " karakter \xE1ll, nem CR LF";
}

// A macro's parameters, for people: "2 paramÈter (#P #Q)", or that it has none.
std::string ParamsForPeople(std::string_view count, std::string_view params) {
  while (params.ends_with(' '))
    params.remove_suffix(1);
  if (params.empty())
    return "nincs param\xE9tere";
  return std::string(count) + " param\xE9ter (" + std::string(params) + ")";
}

void AddCollectionNotes(std::string_view text, const MacroTable& table,
                        const std::vector<DefinitionSpan>& spans, std::vector<Note>& notes) {
  const std::size_t n = text.size();
  std::vector<Note> found;
  LineCounter lines(text);
  const auto place = [&](std::size_t offset, std::size_t length) {
    NotePlace p;
    p.text = NotedText::kInput;
    p.offset = offset;
    p.length = length;
    return p;
  };
  std::unordered_map<std::string_view, std::int32_t> firstRow;
  // The table's cells move as it grows, but collection is over: they stay.
  for (const DefinitionSpan& span : spans) {
    const std::string_view name = table.Cell(kNameColumn, span.row);
    const std::string_view params = table.Cell(kParamsColumn, span.row);
    const std::size_t end = span.closing < n ? span.closing + kClosingWord.size() + 2 : n;
    Note note;
    note.kind = NoteKind::kDefinitionFound;
    note.place = place(span.keyword, end - span.keyword);
    note.row = span.row;
    const auto [headerLine, headerColumn] = lines.At(span.keyword);
    note.text =
        "Defin\xED"
        "ci\xF3: " +
        Num(span.row) + ". sor, " + Quoted(name) + " makr\xF3, " +
        ParamsForPeople(table.Cell(kParamCountColumn, span.row), params) +
        "; fejl\xE9"
        "c: " +
        Num(headerLine) + ":" + Num(headerColumn);
    if (span.closing < n) {
      const auto [closeLine, closeColumn] = lines.At(span.closing);
      note.text += ", z\xE1r\xF3 sor: " + Num(closeLine) + ":" + Num(closeColumn);
    } else {
      note.text += ", z\xE1r\xF3 sor nincs";
    }
    found.push_back(std::move(note));

    if (span.lineEnd >= n) {
      Note bad;
      bad.kind = NoteKind::kHeaderWithoutLineEnd;
      bad.place = place(span.keyword, n - span.keyword);
      bad.row = span.row;
      bad.text =
          "A fejl\xE9"
          "c ut\xE1n nincs sorv\xE9g (CR LF): a fejl\xE9"
          "c a sz\xF6veg "
          "v\xE9g\xE9ig tart, a t\xF6rzs \xFCres, \xE9s a kulcssz\xF3 ut\xE1ni " +
          Num(static_cast<std::int64_t>(n - span.keyword - kDefKeyword.size())) +
          " b\xE1jt nem ker\xFCl a marad\xE9kba";
      found.push_back(std::move(bad));
    } else if (span.closing >= n) {
      Note bad;
      bad.kind = NoteKind::kUnclosedDefinition;
      bad.place = place(span.keyword, n - span.keyword);
      bad.row = span.row;
      const auto [bodyLine, bodyColumn] = lines.At(span.body);
      const auto [lastLine, lastColumn] = lines.At(n);
      bad.text =
          "A defin\xED"
          "ci\xF3nak nincs z\xE1r\xF3 sora (\x84!!ENDDEF!!\x94 CR LF): " +
          WithArticle(span.row) + ". sor t\xF6rzse a sz\xF6veg v\xE9g\xE9ig tart, " +
          Num(static_cast<std::int64_t>(n - span.body)) + " b\xE1jtot \xE9s " +
          Num(span.body < n ? lastLine - bodyLine + 1 - (lastColumn == 1 ? 1 : 0) : 0) +
          " sort nyelt el (" + Num(bodyLine) + ":" + Num(bodyColumn) +
          "-t\xF3l), a marad\xE9k itt v\xE9get \xE9r";
      found.push_back(std::move(bad));
    }
    if (name.empty()) {
      Note bad;
      bad.kind = NoteKind::kHeaderWithoutName;
      bad.place = place(span.keyword, std::min(span.lineEnd, n) - span.keyword);
      bad.row = span.row;
      bad.text =
          "A fejl\xE9"
          "cben nincs n\xE9v: " +
          WithArticle(span.row) + ". sor makr\xF3j\xE1nak neve \xFCres, h\xEDv\xE1sa \x84!!!!\x94";
      found.push_back(std::move(bad));
    }
    const auto [it, first] = firstRow.emplace(name, span.row);
    if (!first) {
      Note bad;
      bad.kind = NoteKind::kDuplicateName;
      bad.place = place(span.keyword, std::min(span.lineEnd, n) - span.keyword);
      bad.row = span.row;
      bad.otherRow = it->second;
      bad.text = "Ez a n\xE9v (" + Quoted(name) + ") m\xE1r " + WithArticle(it->second) +
                 ". sorban szerepel: a h\xEDv\xE1sai mindig " + WithArticle(it->second) +
                 ". sor param\xE9tereit \xE9s t\xF6rzs\xE9t kapj\xE1k, " + WithArticle(span.row) +
                 ". sor menete is azzal fejt ki";
      found.push_back(std::move(bad));
    }
  }

  // Keywords inside bodies, and the closing words that close nothing. Both
  // are rare, so each definition's parts are found by a search of the spans.
  const auto spanOf = [&](std::size_t at) -> const DefinitionSpan* {
    auto it =
        std::upper_bound(spans.begin(), spans.end(), at,
                         [](std::size_t a, const DefinitionSpan& s) { return a < s.keyword; });
    if (it == spans.begin())
      return nullptr;
    --it;
    const std::size_t end = it->closing < n ? it->closing + kClosingWord.size() + 2 : n;
    return at < end ? &*it : nullptr;
  };
  for (const std::size_t at : Occurrences(text, kDefKeyword)) {
    const DefinitionSpan* span = spanOf(at);
    if (!span || at < span->body || at >= span->closing)
      continue;
    Note bad;
    bad.kind = NoteKind::kKeywordInBody;
    bad.place = place(at, kDefKeyword.size());
    bad.row = span->row;
    bad.text = "A \x84!!DEF!!\x94 " + WithArticle(span->row) +
               ". sor t\xF6rzs\xE9"
               "ben \xE1ll: a t\xF6rzs r\xE9sze, nem kezd \xFAj defin\xED"
               "ci\xF3t";
    found.push_back(std::move(bad));
  }
  for (const std::size_t at : Occurrences(text, kClosingWord)) {
    const DefinitionSpan* span = spanOf(at);
    if (span && at == span->closing)
      continue;
    const std::size_t after = at + kClosingWord.size();
    const bool lineFollows = text.substr(after).starts_with("\r\n");
    Note bad;
    bad.kind = NoteKind::kClosingLineClosesNothing;
    bad.place = place(at, kClosingWord.size());
    std::string where;
    if (!span) {
      where = "a marad\xE9k sz\xF6vegben \xE1ll, k\xF6z\xF6ns\xE9ges sz\xF6veg marad";
    } else if (at < span->lineEnd) {
      bad.row = span->row;
      where = WithArticle(span->row) +
              ". sor fejl\xE9"
              "c\xE9"
              "ben \xE1ll, szavai a fejl\xE9"
              "c "
              "szavai lettek";
    } else {
      bad.row = span->row;
      where = WithArticle(span->row) + ". sor t\xF6rzs\xE9nek r\xE9sze lett";
    }
    const std::string why = lineFollows ? std::string(
                                              "nincs nyitott defin\xED"
                                              "ci\xF3, amit lez\xE1rna")
                                        : WhyNoClosingLine(text, after);
    bad.text = "Ez a \x84!!ENDDEF!!\x94 nem z\xE1r le semmit: " + why + "; " + where;
    found.push_back(std::move(bad));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Note& a, const Note& b) { return a.place.offset < b.place.offset; });
  for (Note& note : found) {
    lines.Place(note.place);
    notes.push_back(std::move(note));
  }
}

// Runs of a text that earlier passes inserted, with the pass that did:
// sorted, none overlapping.
struct InsertedRun {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::int32_t row = 0;
};

// The runs of the text after a pass, from those of the text it read and the
// calls it replaced: copied runs keep theirs, moved; each body is one new run.
std::vector<InsertedRun> RunsAfterPass(const std::vector<InsertedRun>& before,
                                       const PassRecord& pass, std::size_t readLength) {
  std::vector<InsertedRun> after;
  after.reserve(before.size() + pass.calls.size());
  std::size_t r = 0;
  // Copies the parts of `before` within the read range [from, to), to `at`.
  const auto copy = [&](std::size_t from, std::size_t to, std::size_t at) {
    while (r < before.size() && before[r].offset + before[r].length <= from)
      ++r;
    for (std::size_t k = r; k < before.size() && before[k].offset < to; ++k) {
      const std::size_t s = std::max(before[k].offset, from);
      const std::size_t e = std::min(before[k].offset + before[k].length, to);
      if (s < e)
        after.push_back({at + (s - from), e - s, before[k].row});
    }
  };
  std::size_t readAt = 0;
  std::size_t outAt = 0;
  for (const CallRecord& call : pass.calls) {
    copy(readAt, call.at, outAt);
    if (call.insertedLength > 0)
      after.push_back({call.inserted, call.insertedLength, pass.row});
    readAt = call.end;
    outAt = call.inserted + call.insertedLength;
  }
  copy(readAt, readLength, outAt);
  return after;
}

// The run of `runs` holding `offset`, or runs.size().
std::size_t RunAt(const std::vector<InsertedRun>& runs, std::size_t offset) {
  auto it = std::upper_bound(runs.begin(), runs.end(), offset,
                             [](std::size_t o, const InsertedRun& run) { return o < run.offset; });
  if (it == runs.begin())
    return runs.size();
  --it;
  return offset < it->offset + it->length ? static_cast<std::size_t>(it - runs.begin())
                                          : runs.size();
}

// The rows of each name: the first and the last in effect.
struct NameRows {
  std::int32_t first = 0;
  std::int32_t last = 0;
};

// Pass `row` over `text`, the whole-text pass itself, watched: its calls
// and their arguments recorded in `record`. `runs` are the runs of `text`
// that earlier passes inserted, for where the arguments came from.
detail::PassOutcome NotedPass(std::string_view text, const MacroTable& table, std::int32_t row,
                              const std::unordered_map<std::string_view, NameRows>& rows,
                              const std::vector<InsertedRun>& runs,
                              const detail::PassBounds& bounds, std::string& result,
                              PassRecord& record) {
  const std::string_view name = table.Cell(kNameColumn, row);
  record.row = row;
  record.name = std::string(name);
  record.bodyRow = rows.at(name).first;
  const std::size_t callLength = detail::CallLength(name.size());
  const auto watch = [&](const detail::CallSeen& seen) {
    CallRecord call;
    call.at = seen.at;
    call.end = seen.end;
    call.inserted = seen.inserted;
    call.insertedLength = seen.insertedLength;
    call.firstArgument = static_cast<std::uint32_t>(record.arguments.size());
    call.argumentCount = static_cast<std::uint32_t>(seen.args.size());
    const std::size_t callRun = RunAt(runs, seen.at);
    for (const std::string_view arg : seen.args) {
      ArgumentRecord a;
      a.offset = static_cast<std::size_t>(arg.data() - text.data());
      a.length = arg.size();
      const std::size_t argRun = arg.empty() ? runs.size() : RunAt(runs, a.offset);
      if (arg.empty()) {
        a.source = ArgumentSource::kTextEnd;
      } else if (argRun != runs.size() && argRun != callRun) {
        a.source = ArgumentSource::kEarlierBody;
        a.sourceRow = runs[argRun].row;
      } else {
        const bool named = a.offset >= 2 && text.substr(a.offset - 2, 2) == "!!" &&
                           text.substr(a.offset + a.length).starts_with("!!");
        const auto called = named ? rows.find(arg) : rows.end();
        const ArgumentRecord* before =
            record.arguments.size() > call.firstArgument ? &record.arguments.back() : nullptr;
        if (called != rows.end()) {
          a.source = ArgumentSource::kNextCall;
          a.sourceRow = called->second.first;
        } else if (before && before->source == ArgumentSource::kNextCall) {
          a.source = ArgumentSource::kNextCall;
          a.sourceRow = before->sourceRow;
        } else if (LineEndBetween(text, seen.at + callLength, a.offset)) {
          a.source = ArgumentSource::kLaterLine;
        }
      }
      record.arguments.push_back(a);
    }
    record.calls.push_back(call);
  };
  return detail::ExpandPassWatched(text, table, name, result, bounds, watch);
}

std::string RowWord(std::int32_t row) {
  return Num(row) + ". sor";
}

// The notes of one pass: its summary, then each call and each argument
// from elsewhere, places in the text it read.
void AddPassNotes(std::string_view text, const PassRecord& pass, const LineStarts& lines,
                  std::vector<Note>& notes) {
  const std::size_t callLength = pass.name.size() + 4;
  Note done;
  done.kind = NoteKind::kPassDone;
  done.place.text = NotedText::kPassText;
  done.place.pass = pass.row;
  if (!pass.calls.empty()) {
    done.place.offset = pass.calls.front().at;
    done.place.length = callLength;
  }
  lines.Place(done.place);
  done.row = pass.row;
  done.otherRow = pass.bodyRow;
  done.text = Num(pass.row) + ". menet: " + Quoted(pass.name) + " makr\xF3 (" + RowWord(pass.row) +
              "), " + Num(static_cast<std::int64_t>(pass.calls.size())) +
              " h\xEDv\xE1s cser\xE9lve";
  if (pass.bodyRow != pass.row)
    done.text +=
        ", " + WithArticle(pass.bodyRow) + ". sor" + " param\xE9tereivel \xE9s t\xF6rzs\xE9vel";
  notes.push_back(std::move(done));
  for (const CallRecord& call : pass.calls) {
    Note replaced;
    replaced.kind = NoteKind::kCallReplaced;
    replaced.place.text = NotedText::kPassText;
    replaced.place.pass = pass.row;
    replaced.place.offset = call.at;
    replaced.place.length = call.end - call.at;
    lines.Place(replaced.place);
    replaced.row = pass.row;
    replaced.text =
        Num(pass.row) + ". menet: " + Quoted("!!" + pass.name + "!!") + " h\xEDv\xE1s cser\xE9lve";
    if (call.argumentCount == 0) {
      replaced.text += ", argumentum n\xE9lk\xFCl";
    } else {
      replaced.text += ", argumentumok:";
      for (std::uint32_t k = 0; k < call.argumentCount; ++k) {
        const ArgumentRecord& a = pass.arguments[call.firstArgument + k];
        replaced.text +=
            (k == 0 ? " " : ", ") + Quoted(text.substr(std::min(a.offset, text.size()), a.length));
      }
    }
    const std::size_t replacedAt = notes.size();
    notes.push_back(std::move(replaced));
    for (std::uint32_t k = 0; k < call.argumentCount; ++k) {
      const ArgumentRecord& a = pass.arguments[call.firstArgument + k];
      if (a.source == ArgumentSource::kCallLine)
        continue;
      Note from;
      from.kind = NoteKind::kArgumentFromElsewhere;
      from.place.text = NotedText::kPassText;
      from.place.pass = pass.row;
      from.place.offset = a.offset;
      from.place.length = a.length;
      from.row = pass.row;
      from.otherRow = a.sourceRow;
      lines.Place(from.place);
      std::string what = Num(pass.row) + ". menet, " + Quoted("!!" + pass.name + "!!") + " " +
                         Num(notes[replacedAt].place.line) + ":" +
                         Num(notes[replacedAt].place.column) + " h\xEDv\xE1s\xE1nak " + Num(k + 1) +
                         ". argumentuma ";
      switch (a.source) {
        case ArgumentSource::kTextEnd:
          what +=
              "\xFCres: a sz\xF6veg el\xF5"
              "bb v\xE9get \xE9rt";
          break;
        case ArgumentSource::kLaterLine:
          what += Quoted(text.substr(a.offset, a.length)) +
                  " egy k\xE9s\xF5"
                  "bbi sorb\xF3l j\xF6tt: a h\xEDv\xE1s sor\xE1"
                  "ban kevesebb sz\xF3 "
                  "maradt";
          break;
        case ArgumentSource::kNextCall:
          what += Quoted(text.substr(a.offset, a.length)) +
                  " egy k\xF6vetkez\xF5 h\xEDv\xE1s szava (" + WithArticle(a.sourceRow) + ". sor" +
                  " makr\xF3j\xE1\xE9): az a h\xEDv\xE1s \xEDgy sz\xE9tesett";
          break;
        case ArgumentSource::kEarlierBody:
          what += Quoted(text.substr(a.offset, a.length)) + " " + WithArticle(a.sourceRow) +
                  ". menet \xE1ltal beillesztett t\xF6rzsb\xF5l j\xF6tt";
          break;
        case ArgumentSource::kCallLine:
          break;
      }
      from.text = std::move(what);
      notes.push_back(std::move(from));
    }
  }
}

// A call pattern left in the output, while it is traced back.
struct Stay {
  std::size_t offset = 0;  // in the output
  std::size_t length = 0;
  std::string_view name;
  std::size_t at = 0;  // where it stands in the text after the pass being looked at
  StayReason reason = StayReason::kNone;
  std::int32_t row = 0;
  std::int32_t otherRow = 0;
};

// The call patterns in `text`: every word between a "!!" and a "!!", and,
// when `emptyNames`, every "!!!!" (the pattern of the empty name).
std::vector<Stay> CallPatterns(std::string_view text, bool emptyNames) {
  std::vector<Stay> found;
  const std::size_t n = text.size();
  for (std::size_t i = text.find("!!"); i != std::string_view::npos && i + 4 <= n;
       i = text.find("!!", i + 1)) {
    std::size_t e = i + 2;
    while (e < n && !IsSeparator(text[e]))
      ++e;
    if (e == i + 2 && !emptyNames)
      continue;
    if (e + 2 <= n && text[e] == '!' && text[e + 1] == '!')
      found.push_back({i, e + 2 - i, text.substr(i + 2, e - i - 2), i});
  }
  return found;
}

std::string StayText(const Stay& stay) {
  const std::string pattern = Quoted("!!" + std::string(stay.name) + "!!");
  std::string text = "Sz\xF6vegk\xE9nt maradt: " + pattern + ", mert ";
  switch (stay.reason) {
    case StayReason::kNoSuchMacro:
      text += "nincs ilyen nev\xFB makr\xF3";
      // A definition keyword in the output (from a body, or a closing word
      // that closed nothing) reads as a call of the name DEF or ENDDEF.
      if (stay.name == "DEF" || stay.name == "ENDDEF")
        text +=
            " (egy defin\xED"
            "ci\xF3 kulcsszava, itt k\xF6z\xF6ns\xE9ges sz\xF6veg)";
      break;
    case StayReason::kRowNotInEffect:
      text += WithArticle(stay.row) + ". sor" +
              " ugyan ezt a nevet viseli, de nincs \xE9rv\xE9nyben (a legut\xF3"
              "bbi gy\xFBjt\xE9s "
              "nem vette fel)";
      break;
    case StayReason::kPassAlreadyRun:
      text += WithArticle(stay.otherRow) + ". menetben beillesztett t\xF6rzs hozta be, amikor " +
              WithArticle(stay.row) + ". sor menete m\xE1r lefutott";
      break;
    case StayReason::kInsertedByOwnPass:
      text += "a saj\xE1t, " + Num(stay.row) + ". menete illesztette be (" +
              WithArticle(stay.otherRow) + ". sor" +
              " t\xF6rzs\xE9vel), \xE9s egy menet nem keres a "
              "beillesztett t\xF6rzsekben";
      break;
    case StayReason::kFormedAcrossSeam:
      text += WithArticle(stay.otherRow) +
              ". menet egy cser\xE9je ut\xE1n \xE1llt \xF6ssze a "
              "csere hat\xE1r\xE1n, " +
              WithArticle(stay.row) +
              ". sor menet\xE9"
              "ben vagy ut\xE1na, \xEDgy egy menete sem tal\xE1lta";
      break;
    case StayReason::kNone:
      break;
  }
  return text;
}

// Traces each stay back through the passes, from the last, to the reason it
// stayed (see the top of this file).
void TraceStays(std::vector<Stay>& stays, const std::vector<PassRecord>& passes,
                const MacroTable& table,
                const std::unordered_map<std::string_view, NameRows>& rows) {
  std::unordered_map<std::string_view, std::int32_t> shownRows;
  for (std::int32_t row = table.MacroCount() + 1; row < table.RowCount(); ++row) {
    // A row that was a macro has its parameter count written.
    if (!table.Cell(kParamCountColumn, row).empty())
      shownRows.emplace(table.Cell(kNameColumn, row), row);
  }
  std::vector<Stay*> tracing;
  for (Stay& stay : stays) {
    const auto it = rows.find(stay.name);
    if (it != rows.end()) {
      stay.row = it->second.last;
      tracing.push_back(&stay);
      continue;
    }
    const auto shown = shownRows.find(stay.name);
    stay.reason = shown == shownRows.end() ? StayReason::kNoSuchMacro : StayReason::kRowNotInEffect;
    stay.row = shown == shownRows.end() ? 0 : shown->second;
  }
  for (auto pass = passes.rbegin(); pass != passes.rend() && !tracing.empty(); ++pass) {
    const std::vector<CallRecord>& calls = pass->calls;
    std::vector<Stay*> still;
    for (Stay* stay : tracing) {
      if (calls.empty()) {
        still.push_back(stay);
        continue;
      }
      const std::size_t o = stay->at;
      const std::size_t e = o + stay->length;
      auto next =
          std::upper_bound(calls.begin(), calls.end(), o,
                           [](std::size_t x, const CallRecord& c) { return x < c.inserted; });
      // The last call whose body begins at or before o.
      const CallRecord* call = next == calls.begin() ? nullptr : &*(next - 1);
      const std::size_t copiedFrom = call ? call->inserted + call->insertedLength : 0;
      if (call && o < copiedFrom) {
        stay->otherRow = pass->row;
        stay->reason = e <= copiedFrom ? (pass->row == stay->row ? StayReason::kInsertedByOwnPass
                                                                 : StayReason::kPassAlreadyRun)
                                       : StayReason::kFormedAcrossSeam;
        if (stay->reason == StayReason::kInsertedByOwnPass)
          stay->otherRow = pass->bodyRow;
        continue;
      }
      const std::size_t copiedTo = next == calls.end() ? SIZE_MAX : next->inserted;
      if (e > copiedTo) {
        stay->otherRow = pass->row;
        stay->reason = StayReason::kFormedAcrossSeam;
        continue;
      }
      // In a copied run: back to the text the pass read.
      MAKRO_CHECK(pass->row != stay->row, "a pass copied a call of its own name");
      stay->at = (call ? call->end : 0) + (o - copiedFrom);
      still.push_back(stay);
    }
    tracing.swap(still);
  }
  // Nothing can be left: the pass of the stay's own row ends every trace.
  MAKRO_CHECK(tracing.empty(), "a call of a macro in effect came through all passes");
}

}  // namespace

void CollectMacrosNoted(std::string_view text, MacroTable& table, std::string& rest,
                        std::vector<Note>& notes) {
  std::vector<DefinitionSpan> spans;
  CollectMacrosSeeing(text, table, rest,
                      [&spans](const DefinitionSpan& span) { spans.push_back(span); });
  AddCollectionNotes(text, table, spans, notes);
}

std::pair<std::int32_t, std::int32_t> LineAndColumn(std::string_view text, std::size_t offset) {
  return LineCounter(text).At(offset);
}

std::string_view StayReasonText(StayReason reason) {
  switch (reason) {
    case StayReason::kNone:
      return "";
    case StayReason::kNoSuchMacro:
      return "nincs ilyen nev\xFB makr\xF3";
    case StayReason::kRowNotInEffect:
      return "a makr\xF3 sora nincs \xE9rv\xE9nyben";
    case StayReason::kPassAlreadyRun:
      return "egy k\xE9s\xF5"
             "bbi menet hozta be, amikor a saj\xE1t menete m\xE1r lefutott";
    case StayReason::kInsertedByOwnPass:
      return "a saj\xE1t menete illesztette be";
    case StayReason::kFormedAcrossSeam:
      return "egy csere hat\xE1r\xE1n \xE1llt \xF6ssze a menete ut\xE1n";
  }
  return "";
}

struct PassTextsBuilder {
  static void Start(PassTexts& texts, const MacroTable& table, std::string_view first) {
    texts = PassTexts(texts.keptBytes_);
    texts.stride_ = std::max<std::size_t>(1, static_cast<std::size_t>(table.MacroCount()) *
                                                 std::max<std::size_t>(first.size(), 1) /
                                                 std::max<std::size_t>(texts.keptBytes_, 1));
    texts.table_ = table;
    texts.passCount_ = table.MacroCount();
    texts.changes_.push_back(0);
    texts.kept_.push_back({0, std::string(first)});
  }
  // Pass `record.row` read `read` and left `after`. Keeps the text after
  // every `stride`-th pass that changed it.
  static void Passed(PassTexts& texts, const PassRecord& record, std::string_view read,
                     std::string_view after) {
    const bool changed = !record.calls.empty();
    texts.changes_.push_back(texts.changes_.back() + (changed ? 1 : 0));
    texts.replaced_.emplace_back();
    texts.replacedBytes_.emplace_back();
    if (!changed)
      return;
    std::vector<PassTexts::Replaced>& replaced = texts.replaced_.back();
    std::string& bytes = texts.replacedBytes_.back();
    replaced.reserve(record.calls.size());
    for (const CallRecord& call : record.calls) {
      replaced.push_back({call.inserted, call.insertedLength, call.end - call.at});
      bytes.append(read.substr(call.at, call.end - call.at));
    }
    if (static_cast<std::size_t>(texts.changes_.back()) % texts.stride_ == 0)
      texts.kept_.push_back({record.row, std::string(after)});
  }
};

std::string PassTexts::Undone(std::int32_t pass, std::string_view after) const {
  const std::vector<Replaced>& replaced = replaced_[static_cast<std::size_t>(pass - 1)];
  const std::string_view bytes = replacedBytes_[static_cast<std::size_t>(pass - 1)];
  std::string before;
  std::size_t from = 0;
  std::size_t taken = 0;
  for (const Replaced& call : replaced) {
    before.append(after.substr(from, call.inserted - from));
    before.append(bytes.substr(taken, call.length));
    taken += call.length;
    from = call.inserted + call.insertedLength;
  }
  before.append(after.substr(from));
  return before;
}

std::string_view PassTexts::After(std::int32_t pass) {
  if (kept_.empty())
    return {};
  pass = std::clamp(pass, 0, passCount_);
  // The text after `pass` is the one after the last pass up to it that
  // changed anything.
  std::int32_t source = pass;
  while (source > 0 && changes_[static_cast<std::size_t>(source)] ==
                           changes_[static_cast<std::size_t>(source - 1)])
    --source;
  if (last_.pass == source)
    return last_.text;
  if (before_.pass == source) {
    std::swap(last_, before_);
    return last_.text;
  }
  // From the text at hand fewest changing passes away, on either side.
  const auto distance = [&](const Kept& k) {
    return std::abs(changes_[static_cast<std::size_t>(k.pass)] -
                    changes_[static_cast<std::size_t>(source)]);
  };
  const Kept* from = &kept_.front();
  for (const Kept& k : kept_) {
    if (distance(k) < distance(*from))
      from = &k;
  }
  for (const Kept* k : {&last_, &before_}) {
    if (k->pass >= 0 && distance(*k) < distance(*from))
      from = k;
  }
  std::string text = from->text;
  std::string next;
  for (std::int32_t p = from->pass + 1; p <= source; ++p) {
    if (replaced_[static_cast<std::size_t>(p - 1)].empty())
      continue;
    next.clear();
    [[maybe_unused]] const detail::PassOutcome outcome =
        detail::ExpandPass(text, table_, table_.Cell(kNameColumn, p), next, {});
    text.swap(next);
  }
  for (std::int32_t p = from->pass; p > source; --p) {
    if (!replaced_[static_cast<std::size_t>(p - 1)].empty())
      text = Undone(p, text);
  }
  before_ = std::move(last_);
  last_ = {source, std::move(text)};
  return last_.text;
}

ExpansionOutcome ExpandAllMacrosNoted(std::string text, const MacroTable& table,
                                      const ExpansionControl& control, ExpandedText& result,
                                      ExpansionNotes& notes, PassTexts* texts) {
  ExpansionControl noted = control;
  noted.notes = &notes;
  noted.passTexts = texts;
  return ExpandAllMacrosWithin(std::move(text), table, noted, result);
}

namespace detail {

ExpansionOutcome ExpandOnNotedRoad(std::string text, const MacroTable& table,
                                   const ExpansionControl& control, ExpandedText& result) {
  ExpansionNotes dropped;
  ExpansionNotes& notes = control.notes ? *control.notes : dropped;
  PassTexts* const texts = control.passTexts;
  notes.passes.clear();
  result = ExpandedText();
  const std::int32_t passCount = table.MacroCount();
  std::unordered_map<std::string_view, NameRows> rows;
  bool emptyNames = false;
  for (std::int32_t row = 1; row < table.RowCount(); ++row) {
    const std::string_view name = table.Cell(kNameColumn, row);
    if (row <= passCount) {
      auto [it, fresh] = rows.emplace(name, NameRows{row, row});
      it->second.last = row;
      emptyNames = emptyNames || name.empty();
    } else if (name.empty() && !table.Cell(kParamCountColumn, row).empty()) {
      emptyNames = true;
    }
  }
  if (texts)
    PassTextsBuilder::Start(*texts, table, text);

  std::int32_t passesDone = 0;
  detail::PassBounds bounds{control.maxTextBytes, {}};
  if (control.keepGoing)
    bounds.keepGoing = [&] { return control.keepGoing(passesDone, passCount); };
  std::vector<InsertedRun> runs;
  LineStarts lines(text);
  std::string output;
  notes.passes.reserve(static_cast<std::size_t>(passCount));
  for (std::int32_t row = 1; row <= passCount; ++row, ++passesDone) {
    if (bounds.keepGoing && !bounds.keepGoing())
      return ExpansionOutcome::kCancelled;
    PassRecord record;
    switch (NotedPass(text, table, row, rows, runs, bounds, output, record)) {
      case detail::PassOutcome::kNoCall:
        break;
      case detail::PassOutcome::kExpanded:
        break;
      case detail::PassOutcome::kTooLarge:
        return ExpansionOutcome::kTooLarge;
      case detail::PassOutcome::kCancelled:
        return ExpansionOutcome::kCancelled;
    }
    AddPassNotes(text, record, lines, notes.notes);
    if (!record.calls.empty()) {
      runs = RunsAfterPass(runs, record, text.size());
      text.swap(output);
      lines.AfterPass(text, record, output.size());
    }
    // After the swap, `output` holds the text the pass read.
    if (texts)
      PassTextsBuilder::Passed(*texts, record, record.calls.empty() ? text : output, text);
    notes.passes.push_back(std::move(record));
    if (control.afterPass)
      control.afterPass(row, table.Cell(kNameColumn, row), text);
  }
  std::vector<Stay> stays = CallPatterns(text, emptyNames);
  TraceStays(stays, notes.passes, table, rows);
  for (const Stay& stay : stays) {
    Note note;
    note.kind = NoteKind::kCallLeftAsText;
    note.place.text = NotedText::kOutput;
    note.place.offset = stay.offset;
    note.place.length = stay.length;
    lines.Place(note.place);
    note.row = stay.row;
    note.otherRow = stay.otherRow;
    note.reason = stay.reason;
    note.text = StayText(stay);
    notes.notes.push_back(std::move(note));
  }
  result = ExpandedText(std::move(text));
  return ExpansionOutcome::kDone;
}

}  // namespace detail

}  // namespace makro
