// The teaching notes held to the literal reference on generated texts: with
// notes, collection and expansion give the same bytes as without; every call
// a pass's record reports replaced is the call the reference's pass
// replaced, with the same arguments and body; and every call pattern left
// in the output has one note whose reason holds when checked again from the
// table and the reference's text after each pass.
#include <gtest/gtest.h>

// std
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// engine
#include "engine/expansion_notes.h"
#include "engine/macro_collection.h"
#include "engine/macro_expansion.h"

// session
#include "session/working_session.h"

// tests
#include "tests/differential/case_text.h"
#include "tests/differential/comparison.h"
#include "tests/differential/generator.h"
#include "tests/differential/reference.h"

namespace makro::differential {
namespace {

using Problem = std::optional<std::string>;

// The pass number is the 1-based row of its macro, while the call number is its 0-based index in
// the pass's record.
std::string Where(std::int32_t pass, std::size_t call) {
  return "pass " + std::to_string(pass) + ", call " + std::to_string(call) + ": ";
}

// The reference's arguments of a call whose pattern ends at 0-based `from`
// of `text`, as the rules take them, and where the scan goes on.
std::vector<std::string> ReferenceArguments(const std::string& text, std::size_t from,
                                            std::size_t count, std::size_t& end) {
  std::string tail = text.substr(from);
  std::string word;
  std::string seps;
  std::vector<std::string> args;
  // A separator run right after the closing "!!" would make the first word empty, so one split
  // drops it first. From here on the tail is empty or starts with a word byte, so an argument is
  // empty only when the text has run out. With no parameters nothing is read and the scan goes on
  // at `from`.
  if (count > 0 && !tail.empty() && reference::IsSeparator(tail[0]))
    reference::SplitWord(tail, word, seps);
  for (std::size_t k = 0; k < count; ++k) {
    reference::SplitWord(tail, word, seps);
    args.push_back(word);
  }
  // The separators after the last argument stay in the text, so they are subtracted again. For
  // "!!m!! a b." with `from` 5 and two parameters, the last split takes "b" and ".", the tail is
  // empty, and the end is 10 - 0 - 1 = 9, the offset of the full stop.
  end = text.size() - tail.size() - (count > 0 ? seps.size() : 0);
  return args;
}

// Whether `record` is exactly what the reference's pass did to `before`,
// making `after`: each call the leftmost from where the scan stood, the
// copied runs between them, the arguments and the body put in.
Problem CheckPass(const PassRecord& record, const std::string& before, const std::string& after,
                  const reference::MacroTable& table) {
  const std::string pattern = std::string("!!").append(record.name).append("!!");
  std::string params;
  std::string body;
  // The lookup goes by name, not by `record.row`, and gives the first row in effect with that
  // name. When a name is defined twice, the pass of the later row is therefore expected to insert
  // the earlier row's body.
  if (!reference::FindMacro(table, record.name, params, body))
    return "pass " + std::to_string(record.row) + ": its name is in no row";
  std::vector<std::string> paramNames;
  for (std::string list = params, word, seps; !list.empty();) {
    reference::SplitWord(list, word, seps);
    paramNames.push_back(word);
  }
  // `cursor` walks `before` and `out` walks `after`. At the top of each round everything before
  // both has been matched, so the next copied run starts at both.
  std::size_t cursor = 0;
  std::size_t out = 0;
  for (std::size_t i = 0; i < record.calls.size(); ++i) {
    const CallRecord& call = record.calls[i];
    const std::string where = Where(record.row, i);
    // The record's offsets are 0-based and the reference's positions 1-based, hence the 1 added on
    // both sides.
    if (reference::FindPattern(before, static_cast<reference::Pos>(cursor) + 1, pattern) !=
        static_cast<reference::Pos>(call.at) + 1)
      return where + "not the leftmost call from where the scan stood";
    // The comparison covers lengths as well as bytes, so a recorded insertion point that is too
    // early or too late fails here even when the shared bytes agree.
    if (after.compare(out, call.inserted - out, before, cursor, call.at - cursor) != 0)
      return where + "the text before it was not copied";
    std::size_t end = 0;
    const std::vector<std::string> args =
        ReferenceArguments(before, call.at + pattern.size(), paramNames.size(), end);
    if (end != call.end || args.size() != call.argumentCount)
      return where + "the arguments end elsewhere";
    std::string expected = body;
    for (std::size_t k = 0; k < args.size(); ++k) {
      // The arguments of all calls of a pass lie in one list; a call owns `argumentCount` entries
      // from `firstArgument` on.
      const ArgumentRecord& a = record.arguments[call.firstArgument + k];
      // `compare` throws when its start lies past the end of the string. Clamping the offset lets
      // an argument missing at the text's end match as an empty run.
      if (before.compare(std::min(a.offset, before.size()), a.length, args[k]) != 0)
        return where + "argument " + std::to_string(k + 1) + " is not the reference's";
      if ((a.source == ArgumentSource::kTextEnd) != args[k].empty())
        return where + "argument " + std::to_string(k + 1) + ": the text's end told wrongly";
      // Where it came from: its own line or a later one, or the name of a
      // following call, whose words then follow.
      const std::size_t from = call.at + pattern.size();
      // The stretch examined runs from the end of the call's pattern, not from the previous
      // argument, so once a line end has been crossed all later arguments count as being on a
      // later line. In "!!m!!\r\nx" the stretch is bytes 5 and 6, which hold the line end.
      const bool lineEnds = a.offset > from &&
                            before.substr(from, a.offset - from).find_first_of("\r\n") !=
                                std::string::npos;
      std::string calledParams;
      std::string calledBody;
      // The word must stand directly between two "!!" and name a macro in effect; a word that
      // merely has marks around it does not count as a call.
      const bool named = a.offset >= 2 && before.compare(a.offset - 2, 2, "!!") == 0 &&
                         before.compare(a.offset + a.length, 2, "!!") == 0 &&
                         reference::FindMacro(table, args[k], calledParams, calledBody);
      // Once one argument was taken from a following call, the next ones may be too. If `a` takes
      // two parameters, "!!a!! !!b!! c" gives it "b", the name of the next call, and then "c",
      // that call's own word.
      const bool fromCall =
          named || (k > 0 && record.arguments[call.firstArgument + k - 1].source ==
                                 ArgumentSource::kNextCall);
      // Each source is tested only for what would contradict it, since several can fit one word: a
      // called name on a later line may be told as a later line or as a next call. Passes run in
      // row order, so a body already in the text can only come from a smaller row.
      if ((a.source == ArgumentSource::kCallLine && (lineEnds || named)) ||
          (a.source == ArgumentSource::kLaterLine && !lineEnds) ||
          (a.source == ArgumentSource::kNextCall && !fromCall) ||
          (a.source == ArgumentSource::kEarlierBody && a.sourceRow >= record.row))
        return where + "argument " + std::to_string(k + 1) + ": its source told wrongly";
      // Parameters are replaced one after another in the growing result, so an argument that
      // contains a later parameter's name is itself changed. With parameters "a b", body "a" and
      // arguments "b" and "x", the body becomes "b" and then "x". Replacing all at once would give
      // "b".
      reference::ReplaceAll(expected, paramNames[k], args[k]);
    }
    if (after.compare(call.inserted, call.insertedLength, expected) != 0)
      return where + "the body put in is not the reference's";
    // The scan resumes behind the arguments in `before`, so a call inside the inserted body is not
    // expected to be replaced by this same pass.
    cursor = call.end;
    out = call.inserted + call.insertedLength;
  }
  // A search without a hit returns the size plus 1, so any position up to the size means that a
  // call was missed.
  if (cursor < before.size() &&
      reference::FindPattern(before, static_cast<reference::Pos>(cursor) + 1, pattern) <=
          static_cast<reference::Pos>(before.size()))
    return "pass " + std::to_string(record.row) + ": a call after the last one recorded";
  if (after.compare(out, std::string::npos, before, cursor) != 0)
    return "pass " + std::to_string(record.row) + ": the text after the last call";
  return std::nullopt;
}

// Every call pattern of `text`: each word between "!!" and "!!", and each
// "!!!!" when the empty name is a macro's.
std::map<std::size_t, std::size_t> PatternsOf(const std::string& text, bool emptyName) {
  std::map<std::size_t, std::size_t> found;
  // Every offset is tried, without jumping past a match, because patterns may share marks:
  // "!!a!!b!!" holds one at 0 and one at 3. In "!!!a!!" the name is found only from offset 1,
  // since at 0 the third "!" ends the word at once.
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    if (text[i] != '!' || text[i + 1] != '!')
      continue;
    std::size_t e = i + 2;
    while (e < text.size() && !reference::IsSeparator(text[e]))
      ++e;
    if ((e > i + 2 || emptyName) && e + 2 <= text.size() && text[e] == '!' && text[e + 1] == '!')
      found[i] = e + 2 - i;
  }
  return found;
}

// Checks the reason of one call pattern left in the output against the
// table and the texts after each pass (`texts[k]`: after pass k).
Problem CheckStay(const Note& note, const std::vector<PassRecord>& passes,
                  const std::vector<std::string>& texts, const reference::MacroTable& table) {
  const std::string& output = texts.back();
  const std::string pattern = output.substr(note.place.offset, note.place.length);
  const std::string name = pattern.substr(2, pattern.size() - 4);
  std::string where = "\"";
  where.append(Escape(pattern)).append("\" at ").append(std::to_string(note.place.offset));
  where.append(": ");
  // Rows count from 1, so 0 stands for "no row in effect has this name".
  std::int32_t first = 0;
  std::int32_t last = 0;
  for (std::int32_t row = 1; row <= table.MacroCount; ++row) {
    if (table.rows[static_cast<std::size_t>(row)][1] == name) {
      first = first == 0 ? row : first;
      last = row;
    }
  }
  // This finds the first row beyond the count that has the name and a filled parameter count cell.
  // Testing that cell keeps blank rows, whose name is empty as well, from passing for a definition
  // of the empty name.
  std::int32_t shown = 0;
  for (std::size_t row = static_cast<std::size_t>(table.MacroCount) + 1; row < table.rows.size();
       ++row) {
    if (table.rows[row][1] == name && !table.rows[row][2].empty() && shown == 0)
      shown = static_cast<std::int32_t>(row);
  }
  // The reasons handled here are settled by the table alone. The others fall through to the walk
  // back over the passes.
  switch (note.reason) {
    case StayReason::kNoSuchMacro:
      return last == 0 && shown == 0 ? Problem() : where + "a row holds the name";
    case StayReason::kRowNotInEffect:
      return last == 0 && shown != 0 && note.row == shown ? Problem()
                                                          : where + "no row out of effect";
    case StayReason::kNone:
      return where + "no reason";
    default:
      break;
  }
  // Every pass of a row with this name searches for the same pattern, so the last such row is the
  // last chance to replace the call. A call still in the output must have appeared in that pass or
  // after it.
  if (last == 0 || note.row != last)
    return where + "not the last row of its name";
  // `at` is the pass said to have brought the pattern into the text. For a body inserted by its
  // own pass that is the last row of the name, and `otherRow` names the first, whose body is the
  // one used: with rows 2 and 5 of one name, `at` is 5 and `otherRow` must be 2.
  const std::int32_t at = note.reason == StayReason::kInsertedByOwnPass ? last : note.otherRow;
  if (at < last || at > table.MacroCount ||
      (note.reason == StayReason::kPassAlreadyRun && at == last) ||
      (note.reason == StayReason::kInsertedByOwnPass && note.otherRow != first))
    return where + "the pass named cannot be the one";
  // Back through the passes after `at`, each of which must have copied it.
  std::size_t offset = note.place.offset;
  for (std::int32_t pass = table.MacroCount; pass >= at; --pass) {
    const std::string& after = texts[static_cast<std::size_t>(pass)];
    if (after.compare(offset, pattern.size(), pattern) != 0)
      return where + "not in the text after pass " + std::to_string(pass);
    const PassRecord& record = passes[static_cast<std::size_t>(pass - 1)];
    std::size_t readFrom = 0;
    std::size_t outFrom = 0;
    std::optional<std::size_t> back;
    bool inBody = false;
    // A pattern lying wholly in a copied run is mapped back to its place in the text the pass
    // read. If a call at bytes 4 to 8 was replaced by 3 bytes, the next run starts at 7 in the
    // output and at 9 in the input, so offset 10 came from 12.
    for (const CallRecord& call : record.calls) {
      if (offset >= outFrom && offset + pattern.size() <= call.inserted)
        back = readFrom + (offset - outFrom);
      if (offset >= call.inserted && offset + pattern.size() <= call.inserted + call.insertedLength)
        inBody = true;
      readFrom = call.end;
      outFrom = call.inserted + call.insertedLength;
    }
    // The run after the last call has no record to close it, so it is handled separately; for a
    // pass without calls it is the whole text.
    if (offset >= outFrom && offset + pattern.size() <= after.size() && !back)
      back = readFrom + (offset - outFrom);
    if (pass > at) {
      if (!back)
        return where + "pass " + std::to_string(pass) + " did not copy it";
      // The pattern's place in this pass's input is its place in the output of the pass before,
      // which the next round examines.
      offset = *back;
      continue;
    }
    // A pattern neither copied whole nor inside one body straddles a border between them, as when
    // a body ending in "!!" meets "a!!" in the text.
    const bool seam = !back && !inBody;
    if (note.reason == StayReason::kFormedAcrossSeam ? !seam : !inBody)
      return where + "pass " + std::to_string(pass) + " did not do what the reason says";
  }
  return std::nullopt;
}

// The 1-based line and column of byte `offset` of `text`, counted byte by
// byte from the start: a line ends at each CR LF, lone CR and lone LF.
std::pair<std::int32_t, std::int32_t> CountedPlace(const std::string& text, std::size_t offset) {
  std::int32_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const bool crBeforeLf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if ((text[i] == '\r' && !crBeforeLf) || text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return {line, static_cast<std::int32_t>(std::min(offset, text.size()) - lineStart + 1)};
}

// Whether the line and column of each note in `kind` of text (in `text`, or
// for a pass's text in texts[pass - 1]) are those its offset stands at.
Problem CheckLinesAndColumns(const std::vector<Note>& notes, NotedText kind,
                             const std::vector<std::string>& texts) {
  for (const Note& note : notes) {
    if (note.place.text != kind)
      continue;
    // A pass's text is the one it reads, so pass 1 belongs to `texts[0]`. A pass number of 0 wraps
    // to a huge index and is caught by the range check below.
    const std::size_t k =
        kind == NotedText::kPassText ? static_cast<std::size_t>(note.place.pass - 1) : 0;
    if (k >= texts.size())
      return "a note's place is in no text: " + note.text;
    const auto [line, column] = CountedPlace(texts[k], note.place.offset);
    if (note.place.line != line || note.place.column != column) {
      return "a note at " + std::to_string(note.place.line) + ":" +
             std::to_string(note.place.column) + " stands at " + std::to_string(line) + ":" +
             std::to_string(column) + ": " + note.text;
    }
  }
  return std::nullopt;
}

// Rows beyond the macro count are copied too, heading included, so row numbers agree on both sides
// and `CheckStay` can see rows that are out of effect.
reference::MacroTable ReferenceTable(const MacroTable& table) {
  reference::MacroTable copy;
  copy.MacroCount = table.MacroCount();
  for (std::int32_t row = 0; row < table.RowCount(); ++row) {
    std::array<std::string, 5> cells;
    for (int column = 0; column < kMacroColumnCount; ++column)
      cells[static_cast<std::size_t>(column)] = std::string(table.Cell(column, row));
    copy.rows.push_back(cells);
  }
  return copy;
}

Problem CheckExpansion(const std::string& rest, const MacroTable& table) {
  const reference::MacroTable ref = ReferenceTable(table);
  // The reference works on its text in place, so it gets a copy and `rest` stays intact for the
  // two engine runs.
  std::string referenceText = rest;
  std::string referenceResult;
  std::vector<std::string> referencePasses;
  const bool finished = reference::ExpandAllMacros(referenceText, ref, referenceResult,
                                                   kMaxExpandedBytes, referencePasses);
  ExpansionControl control;
  control.maxTextBytes = kMaxExpandedBytes;
  ExpandedText plain;
  const ExpansionOutcome plainOutcome = ExpandAllMacrosWithin(rest, table, control, plain);
  ExpandedText noted;
  ExpansionNotes notes;
  const ExpansionOutcome notedOutcome = ExpandAllMacrosNoted(rest, table, control, noted, notes);
  if (notedOutcome != plainOutcome)
    return std::string("the outcome differs from the expansion without notes");
  const std::string output = noted.TakeJoined();
  if (output != plain.TakeJoined())
    return std::string("the text differs from the expansion without notes");
  // When the reference gives up at the size limit its result is unspecified, so only the outcome
  // can be compared and the checks per pass are skipped.
  if (!finished)
    return notedOutcome == ExpansionOutcome::kTooLarge ? Problem()
                                                       : "the reference stopped, the notes not";
  if (output != referenceResult)
    return std::string("the text differs from the reference's");

  // `texts[0]` is the input and `texts[k]` the text after pass k, so the record at index k leads
  // from `texts[k]` to `texts[k + 1]`.
  std::vector<std::string> texts{rest};
  texts.insert(texts.end(), referencePasses.begin(), referencePasses.end());
  if (notes.passes.size() != static_cast<std::size_t>(table.MacroCount()))
    return std::string("not one record per pass");
  for (std::size_t k = 0; k < notes.passes.size(); ++k) {
    if (auto problem = CheckPass(notes.passes[k], texts[k], texts[k + 1], ref))
      return problem;
  }
  if (auto problem = CheckLinesAndColumns(notes.notes, NotedText::kPassText, texts))
    return problem;
  if (auto problem = CheckLinesAndColumns(notes.notes, NotedText::kOutput, {output}))
    return problem;
  // The empty name counts as a macro's if a row in effect has it, or a later row with a filled
  // parameter count, the same rows that `CheckStay` accepts. Otherwise "!!!!" is plain text and
  // needs no note.
  bool emptyName = false;
  for (std::size_t row = 1; row < ref.rows.size(); ++row) {
    emptyName = emptyName ||
                (ref.rows[row][1].empty() &&
                 (static_cast<std::int32_t>(row) <= ref.MacroCount || !ref.rows[row][2].empty()));
  }
  std::map<std::size_t, std::size_t> patterns = PatternsOf(output, emptyName);
  for (const Note& note : notes.notes) {
    if (note.kind != NoteKind::kCallLeftAsText)
      continue;
    const auto it = patterns.find(note.place.offset);
    if (it == patterns.end() || it->second != note.place.length)
      return "a note of a call left as text where none is, at " + std::to_string(note.place.offset);
    // Each note uses up its pattern, so a second note at the same place fails the lookup, and
    // whatever remains after the loop is a pattern without a note.
    patterns.erase(it);
    if (auto problem = CheckStay(note, notes.passes, texts, ref))
      return problem;
  }
  if (!patterns.empty())
    return "no note for the call pattern at " + std::to_string(patterns.begin()->first);
  return std::nullopt;
}

// The tables and the session live across all texts of a case, so a later text is collected into
// tables that have already been used, not fresh ones.
Problem CheckCase(const std::vector<std::string>& texts) {
  MacroTable plain;
  MacroTable noted;
  WorkingSession session;
  for (const std::string& text : texts) {
    plain.ResetMacroCount();
    noted.ResetMacroCount();
    std::string plainRest;
    std::string notedRest;
    std::vector<Note> notes;
    CollectMacros(text, plain, plainRest);
    CollectMacrosNoted(text, noted, notedRest, notes);
    if (notedRest != plainRest)
      return std::string("the rest differs from the collection without notes");
    std::int32_t definitions = 0;
    for (const Note& note : notes)
      definitions += note.kind == NoteKind::kDefinitionFound;
    // The count was reset before this collection, so it covers this text's definitions only.
    if (definitions != noted.MacroCount())
      return std::string("not one note per definition");
    if (auto problem = CheckLinesAndColumns(notes, NotedText::kInput, {text}))
      return problem;
    for (std::int32_t row = 0; row < plain.RowCount(); ++row) {
      for (int column = 0; column < kMacroColumnCount; ++column) {
        if (plain.Cell(column, row) != noted.Cell(column, row))
          return "row " + std::to_string(row) + " differs from the collection without notes";
      }
    }
    if (auto problem = CheckExpansion(notedRest, noted))
      return problem;
    // The session's notes come from a run beside it: they must agree with
    // what it shows.
    session.Collect(text);
    ExpansionControl control;
    control.maxTextBytes = kMaxExpandedBytes;
    // Notes are asked for only after a finished expansion, with the same text and limit that the
    // session has just worked on.
    if (session.Expand(control) == ExpansionOutcome::kDone && !session.Explain(text, control))
      return std::string("the session's notes do not agree with its output");
  }
  return std::nullopt;
}

// Block p runs seeds p * 500 to p * 500 + 499, so block 3 covers 1500 to 1999 and the eight blocks
// together 0 to 3999.
constexpr std::uint64_t kSeedsPerBlock = 500;
constexpr std::uint64_t kBlocks = 8;

class NotesOnGeneratedCases : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(NotesOnGeneratedCases, HoldAgainstTheReference) {
  for (std::uint64_t seed = GetParam() * kSeedsPerBlock; seed < (GetParam() + 1) * kSeedsPerBlock;
       ++seed) {
    const std::vector<std::string> texts = GenerateCase(seed);
    const Problem problem = CheckCase(texts);
    // The first failing seed ends its block, while the other blocks still run. The message is
    // built only on failure, so `problem` holds a value when it is read.
    ASSERT_FALSE(problem) << "seed " << seed << ": " << *problem;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, NotesOnGeneratedCases, ::testing::Range<std::uint64_t>(0, kBlocks));

}  // namespace
}  // namespace makro::differential
