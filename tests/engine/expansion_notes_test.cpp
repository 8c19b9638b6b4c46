/*
 * Runs the collection of definitions and the expansion of calls with notes switched on, and
 * compares the notes, records and kept texts with expected ones. Definitions go through
 * CollectMacros into a table, a text is expanded against that table with ExpandAllMacrosNoted, and
 * the resulting notes are filtered by kind and checked in order. The plain functions serve as the
 * reference: the noted ones must give the same table, rest, outcome and text. Places are byte
 * offsets together with lines and columns counted from 1, and they mean something only in the text
 * they name: the input, the text a pass read, or the output. PassTexts is filled by the expansion
 * first and asked for the text after a given pass afterwards.
 */
#include "engine/expansion_notes.h"

#include <gtest/gtest.h>

// std
#include <string>
#include <string_view>
#include <vector>

// engine
#include "engine/macro_collection.h"
#include "tests/engine/definition_text.h"
#include "tests/engine/table_rows.h"

namespace makro {
namespace {

using testing::Def;

// What a test expects of one note: its kind, rows, reason and place, and a
// piece its text must hold.
struct Expected {
  NoteKind kind;
  // Rows count from 1; 0 stands where the note has no row to name, as for a call of a name that no
  // definition gave.
  std::int32_t row;
  std::int32_t otherRow;
  std::int32_t line;
  std::int32_t column;
  // Left empty, this accepts whatever text the note has, since a search for an empty string
  // succeeds at 0.
  std::string textHolds = {};
  // Compared for notes of every kind, so a case that leaves it out demands kNone.
  StayReason reason = StayReason::kNone;
};

// The order of the notes counts, as they are compared index by index. A wrong number of notes ends
// this helper before it reads past the shorter list, but the assertion returns only from here: the
// calling test goes on with its next checks.
void ExpectNotes(const std::vector<Note>& notes, const std::vector<Expected>& expected) {
  ASSERT_EQ(notes.size(), expected.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i) + ": " + notes[i].text);
    EXPECT_EQ(notes[i].kind, expected[i].kind);
    EXPECT_EQ(notes[i].row, expected[i].row);
    EXPECT_EQ(notes[i].otherRow, expected[i].otherRow);
    EXPECT_EQ(notes[i].place.line, expected[i].line);
    EXPECT_EQ(notes[i].place.column, expected[i].column);
    EXPECT_EQ(notes[i].reason, expected[i].reason);
    EXPECT_NE(notes[i].text.find(expected[i].textHolds), std::string::npos);
    // A note must stay on one line, so a single CR or LF in its text fails.
    EXPECT_EQ(notes[i].text.find_first_of("\r\n"), std::string::npos);
  }
}

struct CollectionCase {
  const char* name;
  std::string text;
  std::vector<Expected> notes;
};

const CollectionCase kCollectionCases[] = {
    {"the sample",
     "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\n.... !!M1!! par !!M1!! p2 \r\n....\r\n",
     {{NoteKind::kDefinitionFound, 1, 0, 1, 1, "z\xE1r\xF3 sor: 3:1"}}},
    {"a trailing blank after the closing word",
     "x\r\n!!DEF!! M\r\nbody\r\n!!ENDDEF!! \r\nrest\r\n",
     {{NoteKind::kDefinitionFound, 1, 0, 2, 1, "z\xE1r\xF3 sor nincs"},
      {NoteKind::kUnclosedDefinition, 1, 0, 2, 1, "25 b\xE1jtot \xE9s 3 sort"},
      {NoteKind::kClosingLineClosesNothing, 1, 0, 4, 1, "sz\xF3k\xF6z"}}},
    {"a closing word at the very end",
     "!!DEF!! M\r\nbody\r\n!!ENDDEF!!",
     {{NoteKind::kDefinitionFound, 1, 0, 1, 1},
      {NoteKind::kUnclosedDefinition, 1, 0, 1, 1},
      {NoteKind::kClosingLineClosesNothing, 1, 0, 3, 1, "a sz\xF6veg v\xE9g\xE9n"}}},
    {"a header without a line end",
     "a !!DEF!! M x y",
     {{NoteKind::kDefinitionFound, 1, 0, 1, 3},
      {NoteKind::kHeaderWithoutLineEnd, 1, 0, 1, 3, "ut\xE1ni 6 b\xE1jt"}}},
    {"a header without a name, after a line",
     "line\r\n!!DEF!!\r\n \r\n!!ENDDEF!!\r\n",
     {{NoteKind::kDefinitionFound, 1, 0, 2, 1},
      {NoteKind::kHeaderWithoutName, 1, 0, 2, 1, "!!!!"}}},
    {"a name defined twice",
     Def("D", "one") + Def("E", "e") + Def("D", "two"),
     {{NoteKind::kDefinitionFound, 1, 0, 1, 1},
      {NoteKind::kDefinitionFound, 2, 0, 4, 1},
      {NoteKind::kDefinitionFound, 3, 0, 7, 1},
      {NoteKind::kDuplicateName, 3, 1, 7, 1, "az 1. sor param\xE9tereit"}}},
    {"a name defined twice, far apart: the articles go by the numbers read aloud",
     Def("A", "a") + Def("B", "b") + Def("C", "c") + Def("E", "e") + Def("D", "one") +
         Def("F", "f") + Def("G", "g") + Def("H", "h") + Def("I", "i") + Def("D", "two"),
     {{NoteKind::kDefinitionFound, 1, 0, 1, 1},
      {NoteKind::kDefinitionFound, 2, 0, 4, 1},
      {NoteKind::kDefinitionFound, 3, 0, 7, 1},
      {NoteKind::kDefinitionFound, 4, 0, 10, 1},
      {NoteKind::kDefinitionFound, 5, 0, 13, 1},
      {NoteKind::kDefinitionFound, 6, 0, 16, 1},
      {NoteKind::kDefinitionFound, 7, 0, 19, 1},
      {NoteKind::kDefinitionFound, 8, 0, 22, 1},
      {NoteKind::kDefinitionFound, 9, 0, 25, 1},
      {NoteKind::kDefinitionFound, 10, 0, 28, 1},
      {NoteKind::kDuplicateName, 10, 5, 28, 1,
       "m\xE1r az 5. sorban szerepel: a h\xEDv\xE1sai mindig az 5. sor param\xE9tereit "
       "\xE9s t\xF6rzs\xE9t kapj\xE1k, a 10. sor menete is azzal fejt ki"}}},
    {"a closing line that follows no definition",
     "a\r\n!!ENDDEF!!\r\n",
     {{NoteKind::kClosingLineClosesNothing, 0, 0, 2, 1, "nincs nyitott"}}},
    {"a keyword inside a body, lone line ends counted",
     "a\nb\r!!DEF!! M\r\nx !!DEF!! N\r\n!!ENDDEF!!\r\n",
     {{NoteKind::kDefinitionFound, 1, 0, 3, 1}, {NoteKind::kKeywordInBody, 1, 0, 4, 3}}},
    {"no definition at all", "plain text\r\n", {}},
};

TEST(CollectionNotes, NoteEachDefinitionAndMalformedCase) {
  for (const CollectionCase& c : kCollectionCases) {
    SCOPED_TRACE(c.name);
    MacroTable noted;
    // Starts with content so that a collection which appended to the rest, rather than replacing
    // it, would differ from the plain run.
    std::string notedRest = "stale";
    std::vector<Note> notes;
    CollectMacrosNoted(c.text, noted, notedRest, notes);
    ExpectNotes(notes, c.notes);
    // The same table and rest as without notes.
    MacroTable plain;
    std::string plainRest;
    CollectMacros(c.text, plain, plainRest);
    EXPECT_EQ(notedRest, plainRest);
    EXPECT_EQ(testing::RowsFrom(noted, 0), testing::RowsFrom(plain, 0));
    EXPECT_EQ(noted.MacroCount(), plain.MacroCount());
    for (const Note& note : notes) {
      EXPECT_EQ(note.place.text, NotedText::kInput);
      // The noted piece must end within the input; a place at the very end is allowed.
      EXPECT_LE(note.place.offset + note.place.length, c.text.size());
    }
  }
}

// The rest of the text is dropped, so a case must pass the text to expand separately.
MacroTable Collected(const std::string& definitions) {
  MacroTable table;
  std::string rest;
  CollectMacros(definitions, table, rest);
  return table;
}

// Keeps the output beside the notes because notes on calls that stayed hold offsets into it.
struct Noted {
  ExpansionOutcome outcome;
  std::string text;
  ExpansionNotes notes;
};

// Expands with the default control. The result is joined once and moved into the returned value,
// so callers read the output from there.
Noted ExpandNoted(const MacroTable& table, const std::string& text) {
  Noted noted;
  ExpandedText result;
  noted.outcome = ExpandAllMacrosNoted(text, table, {}, result, noted.notes);
  noted.text = result.TakeJoined();
  return noted;
}

// Copies the notes of one kind in their original order, which lets a case list only the kind it is
// about.
std::vector<Note> NotesOf(const ExpansionNotes& notes, NoteKind kind) {
  std::vector<Note> of;
  for (const Note& note : notes.notes) {
    if (note.kind == kind)
      of.push_back(note);
  }
  return of;
}

// For a call that stayed, row is the row of the called name and otherRow the row whose pass
// brought the call in or formed it, 0 if there is none.
struct StayCase {
  const char* name;
  std::string definitions, text, expected;
  std::vector<Expected> stays;
};

// Must stand before the tables below that copy it: objects at namespace scope in one file are
// initialized in the order they are defined.
const std::string kM1Brackets = Def("M1 #P", "[#P]");

// Passes run in row order, which decides what stays. With R defined twice, pass 1 leaves "a {b
// !!R!! z}"; pass 2 uses row 1's body again, takes the word "z}" and leaves a new !!R!!, so the
// note has row 2 and otherRow 1. At a seam no body holds the whole call: M1 with body "!" turns
// "!!M1!!!M1!!" into "!" followed by "!M1!!", which reads as a call. In the case of B, removing
// "!!B!!x" joins "q!!" and "!A!!" after A's pass is over, and the call found starts at column 3.
const StayCase kStayCases[] = {
    {"an undefined name",
     kM1Brackets,
     "a !!M9!! b !!M1!! c\r\n",
     "a !!M9!! b [c]\r\n",
     {{NoteKind::kCallLeftAsText, 0, 0, 1, 3, "nincs ilyen", StayReason::kNoSuchMacro}}},
    {"a body calls its own macro",
     Def("M1 #P", "(#P !!M2!! y !!M1!! z)") + Def("M2 #Q", "<#Q>"),
     "a !!M1!! b, !!M2!! c.\r\n",
     "a (b <y> !!M1!! z), <c>.\r\n",
     {{NoteKind::kCallLeftAsText, 1, 1, 1, 10, "1. menete", StayReason::kInsertedByOwnPass}}},
    {"a body calls an earlier macro",
     Def("M1 #P", "(#P)") + Def("M2 #Q", "<#Q !!M1!! w>"),
     "a !!M2!! b\r\n",
     "a <b !!M1!! w>\r\n",
     {{NoteKind::kCallLeftAsText, 1, 2, 1, 6, "2. menet", StayReason::kPassAlreadyRun}}},
    {"a name defined twice: the second pass's body brings it in",
     Def("R #P", "{#P !!R!! z}") + Def("R #P", "<#P>"),
     "a !!R!! b\r\n",
     "a {b {z} !!R!! z}\r\n",
     {{NoteKind::kCallLeftAsText, 2, 1, 1, 10, "1. sor t\xF6rzs\xE9vel",
       StayReason::kInsertedByOwnPass}}},
    {"formed across the seam of its own pass",
     Def("M1", "!"),
     "!!M1!!!M1!!\r\n",
     "!!M1!!\r\n",
     {{NoteKind::kCallLeftAsText, 1, 1, 1, 1, "hat\xE1r\xE1n", StayReason::kFormedAcrossSeam}}},
    {"formed across the seam of a later pass",
     Def("A", "a") + Def("B #X", ""),
     "q!!!!B!!x!A!!\r\n",
     "q!!!A!!\r\n",
     {{NoteKind::kCallLeftAsText, 1, 2, 1, 3, "2. menet", StayReason::kFormedAcrossSeam}}},
    {"a name no pass ran and one stays twice",
     kM1Brackets,
     "!!X!!!!Y!! !!X!!\r\n",
     "!!X!!!!Y!! !!X!!\r\n",
     {{NoteKind::kCallLeftAsText, 0, 0, 1, 1, "", StayReason::kNoSuchMacro},
      {NoteKind::kCallLeftAsText, 0, 0, 1, 6, "", StayReason::kNoSuchMacro},
      {NoteKind::kCallLeftAsText, 0, 0, 1, 12, "", StayReason::kNoSuchMacro}}},
    {"a keyword left in the rest",
     kM1Brackets,
     "a !!ENDDEF!!\r\n",
     "a !!ENDDEF!!\r\n",
     {{NoteKind::kCallLeftAsText, 0, 0, 1, 3, "kulcsszava", StayReason::kNoSuchMacro}}},
    {"the second line's place",
     kM1Brackets,
     "x\r\n  !!Q!!\r\n",
     "x\r\n  !!Q!!\r\n",
     {{NoteKind::kCallLeftAsText, 0, 0, 2, 3, "", StayReason::kNoSuchMacro}}},
};

TEST(ExpansionNotes, SayWhyEachCallPatternStayed) {
  for (const StayCase& c : kStayCases) {
    SCOPED_TRACE(c.name);
    const MacroTable table = Collected(c.definitions);
    const Noted noted = ExpandNoted(table, c.text);
    ASSERT_EQ(noted.outcome, ExpansionOutcome::kDone);
    EXPECT_EQ(noted.text, c.expected);
    ExpectNotes(NotesOf(noted.notes, NoteKind::kCallLeftAsText), c.stays);
    for (const Note& note : NotesOf(noted.notes, NoteKind::kCallLeftAsText)) {
      EXPECT_EQ(note.place.text, NotedText::kOutput);
      // Cuts the pattern out of the output by the note's offset and length, which shows that the
      // place covers the call from its opening "!!" to its closing one.
      const std::string_view pattern =
          std::string_view(noted.text).substr(note.place.offset, note.place.length);
      EXPECT_TRUE(pattern.starts_with("!!") && pattern.ends_with("!!")) << pattern;
    }
  }
}

TEST(ExpansionNotes, RowNotInEffect) {
  // A collection without definitions leaves the earlier rows shown, out of
  // effect.
  MacroTable table = Collected(kM1Brackets);
  table.ResetMacroCount();
  std::string rest;
  CollectMacros("no definitions\r\n", table, rest);
  const Noted noted = ExpandNoted(table, "a !!M1!! b !!M2!!\r\n");
  EXPECT_EQ(noted.text, "a !!M1!! b !!M2!!\r\n");
  // M1 is still found in a row, so its note names row 1, while M2 is in no row and gets 0. Neither
  // has an otherRow, as no pass ran.
  ExpectNotes(NotesOf(noted.notes, NoteKind::kCallLeftAsText),
              {{NoteKind::kCallLeftAsText, 1, 0, 1, 3, "1. sor", StayReason::kRowNotInEffect},
               {NoteKind::kCallLeftAsText, 0, 0, 1, 12, "", StayReason::kNoSuchMacro}});
  EXPECT_TRUE(noted.notes.passes.empty());
}

struct ArgumentCase {
  const char* name;
  std::string definitions, text;
  // The sources of the arguments of every call of every pass, in order.
  std::vector<ArgumentSource> sources;
  // Runs parallel to sources: the row of the body or of the next call that the argument came from,
  // 0 for the other sources.
  std::vector<std::int32_t> sourceRows;
};

// Sources are judged in the text the pass read, not in the input. "!!M2!! !!M1!!" becomes "!!M2!!
// w" in pass 1, so M2 takes its argument from row 1's body. If M1's body brings both the call and
// the word, they count as one line and the source is kCallLine with row 0. In the case of the next
// call, all three sources belong to M2: it used up the call of M1, so M1's pass adds no argument.
const ArgumentCase kArgumentCases[] = {
    {"from its own line",
     Def("M2 #A #B", "<#A|#B>"),
     "x !!M2!! a b\r\n",
     {ArgumentSource::kCallLine, ArgumentSource::kCallLine},
     {0, 0}},
    {"from the next line",
     Def("M2 #A #B", "<#A|#B>"),
     "x !!M2!! a\r\nnext line\r\n",
     {ArgumentSource::kCallLine, ArgumentSource::kLaterLine},
     {0, 0}},
    {"the text ends first",
     Def("M2 #A #B", "<#A|#B>"),
     "x !!M2!! a",
     {ArgumentSource::kCallLine, ArgumentSource::kTextEnd},
     {0, 0}},
    {"the words of the next call",
     Def("M2 #A #B #C", "<#A|#B|#C>") + Def("M1 #P", "[#P]"),
     "!!M2!! a !!M1!! b c\r\n",
     {ArgumentSource::kCallLine, ArgumentSource::kNextCall, ArgumentSource::kNextCall},
     {0, 2, 2}},
    {"from a body an earlier pass inserted",
     Def("M1", "w") + Def("M2 #A", "<#A>"),
     "!!M2!! !!M1!!\r\n",
     {ArgumentSource::kEarlierBody},
     {1}},
    {"a call and its argument from the same body",
     Def("M1", "!!M2!! w") + Def("M2 #A", "<#A>"),
     "!!M1!!\r\n",
     {ArgumentSource::kCallLine},
     {0}},
};

TEST(ExpansionNotes, TellWhereEachArgumentCameFrom) {
  for (const ArgumentCase& c : kArgumentCases) {
    SCOPED_TRACE(c.name);
    const Noted noted = ExpandNoted(Collected(c.definitions), c.text);
    std::vector<ArgumentSource> sources;
    std::vector<std::int32_t> rows;
    for (const PassRecord& pass : noted.notes.passes) {
      for (const ArgumentRecord& argument : pass.arguments) {
        sources.push_back(argument.source);
        rows.push_back(argument.sourceRow);
      }
    }
    EXPECT_EQ(sources, c.sources);
    EXPECT_EQ(rows, c.sourceRows);
    // One note is due for each argument not taken from the call's own line, so the case with
    // sources kCallLine, kNextCall, kNextCall must give two.
    std::size_t elsewhere = 0;
    for (const ArgumentSource source : c.sources)
      elsewhere += source != ArgumentSource::kCallLine;
    EXPECT_EQ(NotesOf(noted.notes, NoteKind::kArgumentFromElsewhere).size(), elsewhere);
  }
}

// The second macro, Z, is never called. It shows that a pass without calls is still recorded and
// noted, and it leaves the text after pass 1 equal to the output.
TEST(ExpansionNotes, RecordEachPassAndCall) {
  const MacroTable table = Collected(Def("M1 #P", "| aaaa #P") + Def("Z", "z"));
  const std::string text = ".... !!M1!! par !!M1!! p2 \r\n....\r\n";
  PassTexts texts;
  ExpandedText result;
  ExpansionNotes notes;
  ASSERT_EQ(ExpandAllMacrosNoted(text, table, {}, result, notes, &texts), ExpansionOutcome::kDone);
  const std::string output = result.TakeJoined();
  EXPECT_EQ(output, ".... | aaaa par | aaaa p2 \r\n....\r\n");
  ASSERT_EQ(notes.passes.size(), 2U);
  const PassRecord& pass = notes.passes[0];
  EXPECT_EQ(pass.row, 1);
  EXPECT_EQ(pass.name, "M1");
  ASSERT_EQ(pass.CallsReplaced(), 2U);
  // Offsets of a call are in the text its pass read: ".... " puts the first call at 5, and its
  // argument "par" fills 12 to 14, so the exclusive end is 15.
  EXPECT_EQ(pass.calls[0].at, 5U);
  EXPECT_EQ(pass.calls[0].end, 15U);  // after "par": the blank and "!!" stay
  EXPECT_EQ(pass.calls[1].at, 16U);
  // The inserted places are in the text the pass wrote. They can be looked up in the final output
  // here only because Z's pass changed nothing. The first 7 bytes are compared since the arguments
  // after them differ.
  for (const CallRecord& call : pass.calls)
    EXPECT_EQ(output.substr(call.inserted, call.insertedLength).substr(0, 7), "| aaaa ");
  EXPECT_EQ(notes.passes[1].CallsReplaced(), 0U);
  const std::vector<Note> done = NotesOf(notes, NoteKind::kPassDone);
  ASSERT_EQ(done.size(), 2U);
  EXPECT_NE(done[0].text.find("2 h\xEDv\xE1s"), std::string::npos);
  const std::vector<Note> calls = NotesOf(notes, NoteKind::kCallReplaced);
  ASSERT_EQ(calls.size(), 2U);
  // Column 17 is offset 16 counted from 1, on the first line.
  EXPECT_EQ(calls[1].place.column, 17);
  // The argument is quoted between the single bytes 0x84 and 0x94.
  EXPECT_NE(calls[1].text.find("\x84p2\x94"), std::string::npos);

  // After(n) gives the text once n passes have run, so After(0) is the input. Asking for 0, 2, 1
  // and 0 again moves through the passes in both directions.
  EXPECT_EQ(texts.PassCount(), 2);
  EXPECT_EQ(texts.After(0), text);
  EXPECT_EQ(texts.After(2), output);
  EXPECT_EQ(texts.After(1), output);
  EXPECT_EQ(texts.After(0), text);
}

TEST(ExpansionNotes, SameTextAndStopAsWithoutNotes) {
  // A body that calls its own name twice doubles the text at every pass.
  const MacroTable table = Collected(Def("D", "!!E!!!!E!!") + Def("E", "!!F!!!!F!!") +
                                     Def("F", "xxxxxxxxxxxxxxxxxxxxxxxx"));
  // The text of 17 bytes grows to 27 in D's pass and 47 in E's, and eight copies of F's body then
  // take it past 100 but not past 1000. So the bounds are passed early, passed in the last pass,
  // and not passed at all.
  for (const std::size_t bound : {std::size_t{10}, std::size_t{100}, std::size_t{1000}}) {
    SCOPED_TRACE(bound);
    ExpansionControl control;
    control.maxTextBytes = bound;
    ExpandedText plain;
    ExpandedText noted;
    ExpansionNotes notes;
    const std::string text = "a !!D!! b !!D!!\r\n";
    const ExpansionOutcome plainOutcome = ExpandAllMacrosWithin(text, table, control, plain);
    EXPECT_EQ(ExpandAllMacrosNoted(text, table, control, noted, notes), plainOutcome);
    // Compared after stopped runs too: what a stopped expansion leaves in its result must not
    // depend on the notes.
    EXPECT_EQ(noted.TakeJoined(), plain.TakeJoined());
  }
}

// Each body calls the next macro and adds its own number, so every pass changes the text: "x
// !!N1!! y" becomes "x !!N2!!1 y", then "x !!N3!!21 y". A text from the wrong pass therefore never
// matches. N13 has no definition and stays as a call.
TEST(ExpansionNotes, PassTextsStepBothWays) {
  std::string definitions;
  for (int i = 1; i <= 12; ++i)
    definitions += Def(
        std::string("N").append(std::to_string(i)),
        std::string("!!N").append(std::to_string(i + 1)).append("!!").append(std::to_string(i)));
  const MacroTable table = Collected(definitions);
  const std::string text = "x !!N1!! y\r\n";
  std::vector<std::string> expected{text};
  std::string step = text;
  // Builds the reference one macro at a time, without PassTexts. After the loop, expected holds 13
  // texts, and index n is the text after n passes.
  for (std::int32_t row = 1; row <= table.MacroCount(); ++row) {
    std::string next;
    ExpandMacro(step, table, table.Cell(kNameColumn, row), next);
    step = next;
    expected.push_back(step);
  }
  // Every text kept, and few: then most are run forward or put back from
  // the nearest one at hand.
  for (const std::size_t keptBytes : {PassTexts::kKeptBytes, text.size() * 3}) {
    SCOPED_TRACE(keptBytes);
    PassTexts texts(keptBytes);
    ExpandedText result;
    ExpansionNotes notes;
    ASSERT_EQ(ExpandAllMacrosNoted(text, table, {}, result, notes, &texts),
              ExpansionOutcome::kDone);
    // The order mixes single steps, long jumps and returns: 4 is reached forward from 3 and
    // backward from 5, and 0 is asked for in the middle of the run.
    for (const std::int32_t pass : {12, 3, 4, 5, 4, 0, 11, 7, 8, 12, 1, 10, 9, 2}) {
      SCOPED_TRACE(pass);
      EXPECT_EQ(texts.After(pass), expected[static_cast<std::size_t>(pass)]);
    }
  }
}

// A replacement can join a CR before a call and an LF that begins its
// body into one line end, or a CR that ends a body and an LF after the
// call; the places in the texts after it count lines as those texts have
// them.
TEST(ExpansionNotes, CountLinesAcrossTheSeamsOfReplacements) {
  struct Case {
    const char* name;
    std::string body;  // of A, the first pass; B, the second, is "b"
    std::string text;
    std::int32_t line, column;  // of the call of B, in the text the second pass read
  };
  const Case cases[] = {
      {"a CR before the call, an LF first in the body", "\nz", "x\r!!A!! !!B!!\r\n", 2, 3},
      {"a CR last in the body, an LF after the call", "z\r", "!!A!!\n!!B!!\r\n", 2, 1},
      {"an empty body between a CR and an LF", "", "x\r!!A!!\ny !!B!!", 2, 3},
      {"a CR before the call, a body without a line end", "z", "x\r!!A!! !!B!!", 2, 3},
      {"line ends in the body", "\r\n\r\r\n\n", "!!A!!!!B!!\r\n", 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MacroTable table = Collected(Def("A", c.body) + Def("B", "b"));
    PassTexts texts;
    ExpandedText result;
    ExpansionNotes notes;
    ASSERT_EQ(ExpandAllMacrosNoted(c.text, table, {}, result, notes, &texts),
              ExpansionOutcome::kDone);
    const std::string output = result.TakeJoined();
    const std::vector<Note> calls = NotesOf(notes, NoteKind::kCallReplaced);
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[1].place.pass, 2);
    EXPECT_EQ(calls[1].place.line, c.line);
    EXPECT_EQ(calls[1].place.column, c.column);
    // Checks all places in pass texts and in the output against a fresh count from the start of
    // the text. The text a pass read is the one after the pass before it, hence pass - 1.
    for (const Note& note : notes.notes) {
      SCOPED_TRACE(note.text);
      const std::pair<std::int32_t, std::int32_t> place{note.place.line, note.place.column};
      if (note.place.text == NotedText::kPassText) {
        EXPECT_EQ(place, LineAndColumn(texts.After(note.place.pass - 1), note.place.offset));
      } else if (note.place.text == NotedText::kOutput) {
        EXPECT_EQ(place, LineAndColumn(output, note.place.offset));
      }
    }
  }
}

TEST(LineAndColumn, CountsEveryKindOfLineEnd) {
  const std::string text = "ab\r\ncd\ne\rf\r\n";
  struct Case {
    std::size_t offset;
    std::int32_t line, column;
  };
  for (const Case c : {Case{0, 1, 1}, Case{2, 1, 3}, Case{3, 1, 4}, Case{4, 2, 1}, Case{6, 2, 3},
                       Case{7, 3, 1}, Case{9, 4, 1}, Case{12, 5, 1}}) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(LineAndColumn(text, c.offset), std::make_pair(c.line, c.column));
  }
}

}  // namespace
}  // namespace makro
