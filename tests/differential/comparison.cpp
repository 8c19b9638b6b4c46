#include "tests/differential/comparison.h"

// session
#include "session/working_session.h"

// engine
#include "engine/call_sites.h"
#include "engine/expansion_road.h"
#include "engine/indexed_text.h"
#include "engine/line_rule.h"
#include "engine/macro_collection.h"
#include "engine/macro_expansion.h"
#include "engine/macro_table.h"
#include "engine/text_scanning.h"

// test
#include "tests/differential/block_comparison.h"
#include "tests/differential/case_text.h"
#include "tests/differential/collected_front.h"
#include "tests/differential/reference.h"

// std
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

namespace makro::differential {
namespace {

using Difference = std::optional<std::string>;

// Both values are escaped, so that a difference in line ends or control bytes can be seen in the
// message.
Difference Differs(const std::string& what, std::string_view engine, std::string_view reference) {
  if (engine == reference) {
    return std::nullopt;
  }
  std::string text = what;
  text.append(" differs\n  engine:    ").append(Escape(engine));
  text.append("\n  reference: ").append(Escape(reference));
  return text;
}

// Sizes, counts and flags come here too; a bool is shown as 0 or 1.
Difference Differs(const std::string& what, std::int64_t engine, std::int64_t reference) {
  return Differs(what, std::to_string(engine), std::to_string(reference));
}

// The counts are compared before the cells. Once the row counts agree, each row index below is
// valid for both tables.
Difference CompareTables(const MacroTable& engine, const reference::MacroTable& reference) {
  if (auto d = Differs("MacroCount", engine.MacroCount(), reference.MacroCount)) {
    return d;
  }
  const auto rows = static_cast<std::int32_t>(reference.rows.size());
  if (auto d = Differs("row count", engine.RowCount(), rows)) {
    return d;
  }
  for (std::int32_t row = 0; row < rows; ++row) {
    for (int column = 0; column < kMacroColumnCount; ++column) {
      const std::string what =
          "cell (column " + std::to_string(column) + ", row " + std::to_string(row) + ")";
      if (auto d = Differs(what, engine.Cell(column, row), reference.rows[row][column])) {
        return d;
      }
    }
  }
  return std::nullopt;
}

// FindMacro of every name the table shows, leftover rows included, and of a
// name no row holds: rows above MacroCount must never answer.
Difference CompareLookups(const MacroTable& engine, const reference::MacroTable& reference) {
  std::vector<std::string> names = {"no such name"};
  // Macros start at row 1, so row 0 gives no name to look up.
  for (std::size_t row = 1; row < reference.rows.size(); ++row) {
    names.push_back(reference.rows[row][kNameColumn]);
  }
  for (const std::string& name : names) {
    // Both sides start with the same marker in their output strings, so a lookup that finds
    // nothing must also treat them alike, whether it leaves them or clears them.
    std::string engineParams = "kept", engineBody = "kept";
    std::string referenceParams = "kept", referenceBody = "kept";
    const bool engineFound = FindMacro(engine, name, engineParams, engineBody);
    const bool referenceFound =
        reference::FindMacro(reference, name, referenceParams, referenceBody);
    const std::string what = "FindMacro of " + Escape(name);
    if (auto d = Differs(what + ": found", engineFound, referenceFound)) {
      return d;
    }
    if (auto d = Differs(what + ": params", engineParams, referenceParams)) {
      return d;
    }
    if (auto d = Differs(what + ": body", engineBody, referenceBody)) {
      return d;
    }
  }
  return std::nullopt;
}

// Both sides' state through a case: the one table each, as the window keeps.
struct Sides {
  // The engine's table starts as its default constructor leaves it. CompareProcessing checks it
  // against the reference's initial table before the first text.
  MacroTable engine;
  reference::MacroTable reference = reference::InitialMacroTable();
};

// A collection as "Makró&gyűjtés" runs it; `rest` receives the common result.
Difference CompareCollection(const std::string& step, const std::string& text, Sides& sides,
                             std::string& rest) {
  // Only the count goes back to zero. The rows of earlier texts stay in both tables, and
  // CompareTables checks that they are overwritten or left over in the same way.
  sides.engine.ResetMacroCount();
  sides.reference.MacroCount = 0;
  // The old content must be gone after the collection; a routine that appended to its result would
  // show up here.
  std::string engineRest = "stale";
  CollectMacros(text, sides.engine, engineRest);
  reference::CollectMacros(text, sides.reference, rest);
  if (auto d = Differs(step + ": rest", engineRest, rest)) {
    return d;
  }
  if (auto d = CompareTables(sides.engine, sides.reference)) {
    return step + ": " + *d;
  }
  if (auto d = CompareLookups(sides.engine, sides.reference)) {
    return step + ": " + *d;
  }
  return std::nullopt;
}

// An expansion as "Makró&szűrés" runs it, pass by pass; `result` receives the
// common result and `finished` whether there is one. When the reference stops
// at the bound, the engine, under the same bound, must stop too. `text` is a
// copy, since callers may pass the very string that receives the result.
Difference CompareExpansion(const std::string& step, const std::string text, const Sides& sides,
                            std::string& result, bool& finished) {
  std::string referenceText = text;
  std::vector<std::string> referencePasses;
  finished = reference::ExpandAllMacros(referenceText, sides.reference, result, kMaxExpandedBytes,
                                        referencePasses);

  std::vector<std::string> enginePasses;
  std::string wrongPass;
  const PassListener listener = [&](std::int32_t pass, std::string_view name,
                                    std::string_view passText) {
    enginePasses.emplace_back(passText);
    const auto expected = static_cast<std::int32_t>(enginePasses.size());
    if (wrongPass.empty() && (pass != expected || expected > sides.reference.MacroCount ||
                              name != sides.reference.rows[expected][kNameColumn])) {
      wrongPass = "listener called with pass " + std::to_string(pass) + " and name " +
                  Escape(name) + " after pass " + std::to_string(expected);
    }
  };
  auto comparePasses = [&](const std::string& form) -> Difference {
    if (!wrongPass.empty()) {
      return form + ": " + wrongPass;
    }
    const auto count = static_cast<std::int64_t>(referencePasses.size());
    if (auto d = Differs(form + ": number of passes",
                         static_cast<std::int64_t>(enginePasses.size()), count)) {
      return d;
    }
    for (std::size_t i = 0; i < referencePasses.size(); ++i) {
      if (auto d = Differs(form + ": pass " + std::to_string(i + 1) + " output", enginePasses[i],
                           referencePasses[i])) {
        return d;
      }
    }
    return std::nullopt;
  };

  // The bounded form, with the listener (pass by pass) and without it (each
  // block through all its passes at once): on the road the engine chooses,
  // then on every road that can take the case, by its name. When the
  // reference finished, no pass's text passed the bound, so without one
  // every road must give the same text: the sweeps ahead then keep what they
  // make, which the bound's budget leaves them no room for.
  const detail::CallNames names(sides.engine);
  std::vector<std::optional<detail::ExpansionRoad>> roads = {std::nullopt};
  roads.insert(roads.end(), std::begin(detail::kExpansionRoads), std::end(detail::kExpansionRoads));
  // Each also with the text read where it lies, as makro reads a mapped
  // file: in a buffer of its own that only the text handed over keeps.
  for (const std::optional<detail::ExpansionRoad> road : roads) {
    struct Form {
      bool listening;
      bool bounded;
      bool held;
      const char* what;
      // With the front of the result handed over as it is made.
      bool handedOver = false;
    };
    for (const Form& how :
         {Form{true, true, false, ", bounded"},
          Form{false, true, false, ", bounded without a listener"},
          Form{false, false, false, ", unbounded without a listener"},
          Form{true, true, true, ", bounded, held where it lies"},
          Form{false, true, true, ", bounded without a listener, held where it lies"},
          Form{false, true, true, ", bounded without a listener, held, its front handed over",
               true}}) {
      const bool listening = how.listening;
      if ((!how.bounded && !finished) ||
          (road && !detail::RoadTakes(*road, text, sides.engine, listening, names))) {
        continue;
      }
      const std::string form = step + ", " +
                               (road ? std::string(detail::RoadName(*road)) : "the chosen road") +
                               how.what;
      ExpansionControl control;
      control.maxTextBytes = how.bounded ? kMaxExpandedBytes : SIZE_MAX;
      if (listening) {
        control.afterPass = listener;
      }
      CollectedFront front;
      if (how.handedOver) {
        control.front = &front;
      }
      enginePasses.clear();
      wrongPass.clear();
      ExpandedText bounded(std::string("stale"));
      ExpansionOutcome outcome = ExpansionOutcome::kCancelled;
      if (how.held) {
        auto bytes = std::make_shared<const std::string>(text);
        ExpandedText held(std::string_view(*bytes), bytes);
        bytes.reset();
        outcome = road
                      ? detail::ExpandOnRoad(*road, std::move(held), sides.engine, control, bounded)
                      : ExpandAllMacrosWithin(std::move(held), sides.engine, control, bounded);
      } else {
        outcome = road ? detail::ExpandOnRoad(*road, text, sides.engine, control, bounded)
                       : ExpandAllMacrosWithin(text, sides.engine, control, bounded);
      }
      if (!finished) {
        if (outcome != ExpansionOutcome::kTooLarge) {
          return form + ": the reference grew past " + std::to_string(kMaxExpandedBytes) +
                 " bytes, the engine did not report kTooLarge";
        }
        if (auto d = Differs(form + ": result size after a stop",
                             static_cast<std::int64_t>(bounded.Size()), 0)) {
          return d;
        }
      } else {
        if (outcome != ExpansionOutcome::kDone) {
          return form + ": the engine stopped within the bound, the reference did not";
        }
        if (auto d = Differs(form + ": result", front.text + bounded.TakeJoined(), result)) {
          return d;
        }
      }
      if (listening) {
        if (auto d = comparePasses(form)) {
          return d;
        }
      }
    }
  }
  if (!finished) {
    return std::nullopt;
  }

  std::string engineText = text;
  std::string engineResult = "stale";
  ExpandAllMacros(engineText, sides.engine, engineResult);
  if (auto d = Differs(step + ": result", engineResult, result)) {
    return d;
  }
  return Differs(step + ": text after the expansion", engineText, engineResult);
}

// The window's side of a case: the session that the window drives, and a
// reference table of its own beside it.
struct WindowSides {
  WorkingSession session;
  reference::MacroTable reference = reference::InitialMacroTable();
};

// The window's road for one text, through the session: the text loaded,
// collected, its rest expanded and the result expanded once more, each step
// against the reference with the line rule applied where the boxes apply it.
Difference CompareWindowRoad(const std::string& of, const std::string& text, WindowSides& sides) {
  const std::string input = ShapeLines(text);
  if (auto d =
          Differs("window load" + of, sides.session.LoadedInput(text).value_or("refused"), input)) {
    return d;
  }
  sides.session.InputLoaded();
  sides.session.Collect(input);
  // The reference's count is reset by hand here, but the session gets no such call. The tables
  // agree only if the session starts its count anew itself.
  sides.reference.MacroCount = 0;
  std::string rest;
  reference::CollectMacros(input, sides.reference, rest);
  std::string expected = ShapeLines(rest);
  const std::string collection = "window collection" + of;
  if (auto d = Differs(collection + ": output", sides.session.OutputText(), expected)) {
    return d;
  }
  if (auto d = CompareTables(sides.session.Table(), sides.reference)) {
    return collection + ": " + *d;
  }
  if (auto d = CompareLookups(sides.session.Table(), sides.reference)) {
    return collection + ": " + *d;
  }
  // The first round expands the collected rest, the second the output of the first. Table and
  // session carry over, and expected always holds what the output box should show.
  for (const std::string again : {"", ", again"}) {
    const std::string step = "window expansion" + of + again;
    std::string referenceText = expected;
    std::string result;
    std::vector<std::string> passes;
    const bool finished = reference::ExpandAllMacros(referenceText, sides.reference, result,
                                                     kMaxExpandedBytes, passes);
    const std::string shaped = finished ? ShapeLines(result) : std::string();
    // The line end the box adds to a result without one counts against the
    // bound as well.
    const bool stops =
        !finished || (shaped.size() > kMaxExpandedBytes && shaped.size() > result.size());
    ExpansionControl control;
    control.maxTextBytes = kMaxExpandedBytes;
    const ExpansionOutcome outcome = sides.session.Expand(control);
    if (stops) {
      if (outcome != ExpansionOutcome::kTooLarge) {
        return step + ": the reference grew past " + std::to_string(kMaxExpandedBytes) +
               " bytes, the session did not stop";
      }
      // A stop leaves the output box, and the button states, as they were.
      if (auto d = Differs(step + ": saving available after a stop", sides.session.CanSave(),
                           !again.empty())) {
        return d;
      }
      // A stop ends the road, since there is no new output for another round to expand.
      return Differs(step + ": output after a stop", sides.session.OutputText(), expected);
    }
    if (outcome != ExpansionOutcome::kDone) {
      return step + ": the session stopped within the bound, the reference did not";
    }
    // From here on this is both the text the box must show and the input of the next round.
    expected = shaped;
    if (auto d = Differs(step + ": output", sides.session.OutputText(), expected)) {
      return d;
    }
    if (auto d = Differs(step + ": saving available", sides.session.CanSave(), true)) {
      return d;
    }
  }
  return std::nullopt;
}

// ExpandMacro on its own, for the macro of row 1: the one pass that
// ExpandAllMacros runs first, through the public routine.
Difference CompareSinglePass(const std::string& step, const std::string& text, const Sides& sides) {
  // With a count of 0, row 1 may still hold a macro left over from an earlier text, which must not
  // be expanded.
  if (sides.reference.MacroCount == 0) {
    return std::nullopt;
  }
  const std::string& name = sides.reference.rows[1][kNameColumn];
  std::string referenceText = text;
  std::string expected;
  if (!reference::ExpandMacro(referenceText, sides.reference, name, expected, kMaxExpandedBytes)) {
    return std::nullopt;  // past the bound, which only ExpandAllMacros can enforce
  }
  std::string engineText = text;
  std::string result = "stale";
  ExpandMacro(engineText, sides.engine, name, result);
  return Differs(step + " for " + Escape(name), result, expected);
}

// SplitWord, string and view form, from the front of `text` to its end.
Difference CompareSplitting(const std::string& text, std::vector<std::string>& words) {
  // Each form cuts its words off the front of its own text. The view looks at the unchanged
  // parameter, not at engineS, whose bytes change with every call.
  std::string engineS = text;
  std::string_view viewS = text;
  std::string referenceS = text;
  for (int call = 1;; ++call) {
    std::string engineWord, engineSeps, referenceWord, referenceSeps;
    std::string_view viewWord, viewSeps;
    SplitWord(engineS, engineWord, engineSeps);
    SplitWord(viewS, viewWord, viewSeps);
    reference::SplitWord(referenceS, referenceWord, referenceSeps);
    const std::string what = "SplitWord call " + std::to_string(call) + ": ";
    const std::pair<std::string_view, std::string_view> parts[] = {
        {engineWord, referenceWord}, {engineSeps, referenceSeps}, {engineS, referenceS},
        {viewWord, referenceWord},   {viewSeps, referenceSeps},   {viewS, referenceS},
    };
    const char* names[] = {"word", "seps", "s", "view word", "view seps", "view s"};
    // The remaining text is compared along with word and separators. All three forms therefore
    // stand at the same place before the next call, and the reference alone can decide when to
    // end.
    for (std::size_t i = 0; i < std::size(parts); ++i) {
      if (auto d = Differs(what + names[i], parts[i].first, parts[i].second)) {
        return d;
      }
    }
    if (!referenceWord.empty()) {
      // The words found here become search patterns in ComparePrimitives.
      words.push_back(referenceWord);
    }
    if (referenceS.empty()) {
      return std::nullopt;
    }
  }
}

Difference CompareSearches(const std::string& text, const std::string& pattern) {
  const std::string of = " of " + Escape(pattern);
  // Fills the shared reference::SkipTable, whose entries belong to this pattern only until a table
  // is built for another one. Entries count from 1.
  reference::BuildSkipTable(pattern);
  const SkipTable skips = BuildSkipTable(pattern);
  const auto m = static_cast<reference::Pos>(pattern.size());
  if (auto d = Differs("skip table length" + of, skips.Length(), m)) {
    return d;
  }
  for (reference::Pos j = 1; j <= m; ++j) {
    if (auto d = Differs("skip table entry " + std::to_string(j) + of, skips[j],
                         reference::SkipTable[static_cast<std::size_t>(j)])) {
      return d;
    }
  }

  const PatternSearcher searcher(pattern);
  const auto n = static_cast<reference::Pos>(text.size());
  // Positions count from 1, and these starts lie around the edges. For 10 bytes and a pattern of 3
  // they are 1, 2, 3, 5, 7, 8, 9, 11 and 12: 8 is the last place where the pattern fits, 9 is one
  // too far, 11 and 12 lie behind the text.
  std::vector<reference::Pos> starts = {1, 2, m, n / 2, n - m, n - m + 1, n - m + 2, n + 1, n + 2};
  // Every occurrence, each search starting right after the previous match.
  for (reference::Pos start = 1; start <= n;) {
    const reference::Pos found = reference::FindPattern(text, start, pattern);
    starts.push_back(start);
    // Going on one position after the start of the match also reaches overlapping ones: "aa" in
    // "aaa" is found at 1 and at 2. A search without a match returns a position past n, which ends
    // the loop.
    start = found + 1;
  }
  for (const reference::Pos start : starts) {
    // A pattern longer than the text makes some of the computed starts zero or negative, which are
    // no positions.
    if (start < 1) {
      continue;
    }
    const std::string what = "FindPattern from " + std::to_string(start) + of;
    const reference::Pos expected = reference::FindPattern(text, start, pattern);
    if (auto d = Differs(what, FindPattern(text, start, pattern), expected)) {
      return d;
    }
    if (auto d = Differs("PatternSearcher, " + what, searcher.Find(text, start), expected)) {
      return d;
    }
  }

  // Shared by all replacements below, so whatever one call leaves in it must not reach the result
  // of the next.
  std::string scratch;
  // The empty string shrinks the text. The doubled pattern contains the pattern itself and so
  // shows whether inserted text is searched again.
  for (const std::string& replacement :
       {std::string(), std::string("X"), pattern + pattern, std::string("\r\n")}) {
    const std::string what = "ReplaceAll" + of + " by " + Escape(replacement);
    std::string expected = text;
    reference::ReplaceAll(expected, pattern, replacement);
    std::string engine = text;
    ReplaceAll(engine, pattern, replacement);
    if (auto d = Differs(what, engine, expected)) {
      return d;
    }
    std::string prepared = text;
    const bool replaced = ReplaceAll(prepared, searcher, replacement, scratch);
    if (auto d = Differs("prepared " + what, prepared, expected)) {
      return d;
    }
    // The returned flag must tell whether the pattern occurs, not whether the text changed:
    // replacing CR LF by CR LF leaves the text as it was but still counts as a replacement.
    const bool occurs = reference::FindPattern(text, 1, pattern) <= n;
    if (replaced != occurs) {
      return "prepared " + what + ": reported " + (replaced ? "a" : "no") + " replacement";
    }
  }
  return std::nullopt;
}

}  // namespace

Difference CompareProcessing(const std::vector<std::string>& texts) {
  // Both pairs live through all the texts, so a later text meets the rows and session state of the
  // earlier ones.
  Sides sides;
  WindowSides window;
  if (auto d = CompareTables(sides.engine, sides.reference)) {
    return "initial table: " + *d;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string of = " of text " + std::to_string(i + 1);
    std::string rest, expanded;
    bool finished = false;
    // Must come first: it fills the tables and sets rest, which the single pass and the expansion
    // below both use.
    if (auto d = CompareCollection("collection" + of, texts[i], sides, rest)) {
      return d;
    }
    if (auto d = CompareSinglePass("single pass over the rest" + of, rest, sides)) {
      return d;
    }
    if (auto d = CompareExpansion("expansion of the rest" + of, rest, sides, expanded, finished)) {
      return d;
    }

    if (auto d = CompareWindowRoad(of, texts[i], window)) {
      return d;
    }
  }
  return std::nullopt;
}

Difference ComparePrimitives(const std::string& text) {
  std::vector<std::string> words;
  if (auto d = CompareSplitting(text, words)) {
    return d;
  }
  std::vector<std::string> patterns = {"!!DEF!!", "\r\n", "!!ENDDEF!!\r\n"};
  // At most four words are taken, each bare and as a call: A gives the patterns A and !!A!!.
  for (std::size_t i = 0; i < words.size() && i < 4; ++i) {
    patterns.push_back(words[i]);
    patterns.push_back("!!" + words[i] + "!!");
  }
  const auto n = static_cast<reference::Pos>(text.size());
  for (const reference::Pos length : {1, 2, 3, 6, 300}) {
    // A length beyond the text is skipped. Otherwise the substring starts a third of the way into
    // the room left: for 10 bytes and length 3 at 1 + 7 / 3 = 3, so it always fits and occurs at
    // least once.
    if (length <= n) {
      patterns.push_back(reference::Substring(text, 1 + (n - length) / 3, length));
    }
  }
  for (const std::string& pattern : patterns) {
    if (auto d = CompareSearches(text, pattern)) {
      return d;
    }
  }
  return std::nullopt;
}

Difference CompareCase(const std::vector<std::string>& texts) {
  // Whole texts go first, because their tables carry over from text to text; the checks after them
  // take each text on its own.
  if (auto d = CompareProcessing(texts)) {
    return d;
  }
  for (const std::string& text : texts) {
    if (auto d = ComparePrimitives(text)) {
      return d;
    }
    // The indexed expansion, which the public routines leave out for a
    // table of few names, in blocks of its own size and of a few bytes.
    for (const std::size_t blockBytes : {detail::IndexedText::kBlockBytes, std::size_t{3}}) {
      if (auto d = CompareBlocks(text, blockBytes)) {
        return "blocks of " + std::to_string(blockBytes) + ": " + *d;
      }
    }
  }
  return std::nullopt;
}

}  // namespace makro::differential
