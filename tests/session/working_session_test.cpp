#include "session/working_session.h"

#include <gtest/gtest.h>

// std
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// engine
#include "engine/line_rule.h"

namespace makro {
namespace {

const std::string kSample =
    "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\n.... !!M1!! par !!M1!! p2 \r\n....\r\n";

// The events a window delivers to its session, and the two states after each.
enum class Event { kCollect, kExpand, kInputChanged, kLoaded };

struct StateCase {
  const char* name;
  std::vector<Event> events;
  bool canExpand;
  bool canSave;
};

const StateCase kStateCases[] = {
    {"at start", {}, false, false},
    {"collected", {Event::kCollect}, true, false},
    {"expanded", {Event::kCollect, Event::kExpand}, true, true},
    {"expanded twice", {Event::kCollect, Event::kExpand, Event::kExpand}, true, true},
    {"collected again after an expansion keeps saving",
     {Event::kCollect, Event::kExpand, Event::kCollect},
     true,
     true},
    {"typing after a collection", {Event::kCollect, Event::kInputChanged}, false, false},
    {"typing after an expansion",
     {Event::kCollect, Event::kExpand, Event::kInputChanged},
     false,
     false},
    {"a load after an expansion", {Event::kCollect, Event::kExpand, Event::kLoaded}, false, false},
    {"a change at start", {Event::kInputChanged}, false, false},
};

TEST(WorkingSession, StatesFollowTheEvents) {
  for (const StateCase& c : kStateCases) {
    SCOPED_TRACE(c.name);
    WorkingSession session;
    for (const Event event : c.events) {
      switch (event) {
        case Event::kCollect:
          session.Collect(kSample);
          break;
        case Event::kExpand:
          ASSERT_EQ(session.Expand({}), ExpansionOutcome::kDone);
          break;
        case Event::kInputChanged:
          session.InputChanged();
          break;
        case Event::kLoaded:
          session.InputLoaded();
          break;
      }
    }
    EXPECT_EQ(session.CanExpand(), c.canExpand);
    EXPECT_EQ(session.CanSave(), c.canSave);
    // The combination the window must never show.
    EXPECT_FALSE(session.CanSave() && !session.CanExpand());
  }
}

TEST(WorkingSession, SampleRoadGivesTheBytesTheBoxesHold) {
  WorkingSession session;
  const std::string input = session.LoadedInput(kSample.substr(0, kSample.size() - 2)).value();
  EXPECT_EQ(input, kSample);
  session.Collect(input);
  EXPECT_EQ(session.OutputText(), ".... !!M1!! par !!M1!! p2 \r\n....\r\n");
  EXPECT_EQ(session.Table().MacroCount(), 1);
  EXPECT_EQ(session.Table().Cell(kBodyColumn, 1), "| aaaa #P");
  ASSERT_EQ(session.Expand({}), ExpansionOutcome::kDone);
  EXPECT_EQ(session.OutputText(), ".... | aaaa par | aaaa p2 \r\n....\r\n");
}

TEST(WorkingSession, TakenOutputLeavesNothingToSave) {
  WorkingSession session(BoxLines::kRaw);
  session.Collect(kSample);
  ASSERT_EQ(session.Expand({}), ExpansionOutcome::kDone);
  ExpandedText taken = session.TakeOutput();
  EXPECT_EQ(taken.TakeJoined(), ".... | aaaa par | aaaa p2 \r\n....\r\n");
  EXPECT_TRUE(session.Output().Pieces().empty());
  EXPECT_FALSE(session.CanSave());
  EXPECT_TRUE(session.CanExpand());
}

// Between the steps the boxes cut the text into lines ended by CR LF; raw
// sessions hand the engine's results on untouched.
TEST(WorkingSession, LineRuleAppliesWhereTheBoxesWould) {
  const std::string input = "!!DEF!! K\r\nb\nc\r\n!!ENDDEF!!\r\nx\n!!K!!";
  WorkingSession shaped;
  shaped.Collect(input);
  EXPECT_EQ(shaped.OutputText(), "x\r\n!!K!!\r\n");
  ASSERT_EQ(shaped.Expand({}), ExpansionOutcome::kDone);
  EXPECT_EQ(shaped.OutputText(), "x\r\nb\r\nc\r\n");

  WorkingSession raw(BoxLines::kRaw);
  EXPECT_EQ(raw.LoadedInput("a\nb"), "a\nb");
  raw.Collect(input);
  EXPECT_EQ(raw.OutputText(), "x\n!!K!!");
  ASSERT_EQ(raw.Expand({}), ExpansionOutcome::kDone);
  EXPECT_EQ(raw.OutputText(), "x\nb\nc");
}

// Megabytes of definitions at a time, whose pages the collection gives back
// while the rest moves over them.
TEST(WorkingSession, LongStretchesOfDefinitionsLeaveTheSameRest) {
  std::string input;
  std::string expected;
  for (int stretch = 0; stretch < 3; ++stretch) {
    for (int i = 0; i < 40000; ++i)
      input += "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\n";
    const std::string text(std::size_t{3} << 20, static_cast<char>('a' + stretch));
    input += text;
    expected += text;
  }
  for (const BoxLines lines : {BoxLines::kRaw, BoxLines::kShaped}) {
    SCOPED_TRACE(lines == BoxLines::kRaw ? "raw" : "shaped");
    WorkingSession session(lines);
    session.Collect(input);
    EXPECT_EQ(session.Table().MacroCount(), 120000);
    EXPECT_EQ(session.Table().Cell(kBodyColumn, 120000), "| aaaa #P");
    const std::string_view output = session.OutputText();
    if (lines == BoxLines::kRaw) {
      EXPECT_TRUE(output == expected);  // not printed: megabytes
    } else {
      EXPECT_TRUE(output == expected + "\r\n");
    }
  }
}

// A long rest of common lines, two calls of M1 on each: long enough for the
// expansion's roads over blocks, on threads too.
std::string LongRest() {
  std::string rest;
  while (rest.size() < (std::size_t{5} << 20))
    rest += "a line !!M1!! word and !!M1!! more words after it\r\n";
  return rest;
}

struct HeldCase {
  const char* name;
  std::string input;
};

// An input read where it lies (as makro reads a mapped file) is collected and
// expanded to the same table, output and states as the same bytes in a
// string, wherever its definitions stand; the output still reads right once
// the caller has let go of the bytes.
TEST(WorkingSession, InputHeldWhereItLiesGoesTheSameRoad) {
  const std::string def = "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\n";
  const std::string rest = LongRest();
  const HeldCase cases[] = {
      {"the sample", kSample},
      {"definitions in front of a long rest", def + rest},
      {"definitions between the runs of a long rest", rest + def + rest},
      {"a definition cut into a call", "!!M" + def + "1!! x" + rest},
      {"only definitions", def + def},
      {"no definition", rest},
      {"nothing", ""},
  };
  for (const BoxLines lines : {BoxLines::kRaw, BoxLines::kShaped}) {
    for (const HeldCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (lines == BoxLines::kRaw ? ", raw" : ", shaped"));
      WorkingSession fromString(lines);
      fromString.Collect(c.input);
      WorkingSession held(lines);
      auto bytes = std::make_shared<const std::string>(c.input);
      held.Collect(std::string_view(*bytes), bytes);
      bytes.reset();
      EXPECT_TRUE(held.OutputText() == fromString.OutputText());
      EXPECT_EQ(held.Table().MacroCount(), fromString.Table().MacroCount());
      EXPECT_EQ(held.CanExpand(), fromString.CanExpand());
      ExpansionControl control;
      control.maxTextBytes = std::size_t{256} << 20;
      ASSERT_EQ(held.Expand(control, OnStop::kDropOutput),
                fromString.Expand(control, OnStop::kDropOutput));
      EXPECT_TRUE(held.OutputText() == fromString.OutputText());
      EXPECT_EQ(held.CanSave(), fromString.CanSave());
    }
  }
}

TEST(WorkingSession, LoadPutsTheMacrosOutOfEffectAndKeepsTheRows) {
  WorkingSession session;
  session.Collect(kSample);
  session.InputLoaded();
  EXPECT_EQ(session.Table().MacroCount(), 0);
  EXPECT_EQ(session.Table().Cell(kNameColumn, 1), "M1");
  EXPECT_EQ(session.OutputText(), ".... !!M1!! par !!M1!! p2 \r\n....\r\n");
}

// A stop, at the size bound or by the caller, changes nothing: not the
// output, not the states.
TEST(WorkingSession, StoppedExpansionChangesNothing) {
  const std::string doubling =
      "!!DEF!! R\r\n!!R!!!!R!!\r\n!!ENDDEF!!\r\n"
      "!!DEF!! R\r\n!!R!!!!R!!\r\n!!ENDDEF!!\r\n!!R!!";
  struct StopCase {
    const char* name;
    ExpansionControl control;
    ExpansionOutcome outcome;
  };
  const StopCase cases[] = {
      {"too large", {8, {}, {}}, ExpansionOutcome::kTooLarge},
      {"cancelled",
       {SIZE_MAX, [](std::int32_t, std::int32_t) { return false; }, {}},
       ExpansionOutcome::kCancelled},
      // Asked once more with every pass done, as the result is ready.
      {"cancelled after the last pass",
       {SIZE_MAX, [](std::int32_t done, std::int32_t total) { return done < total; }, {}},
       ExpansionOutcome::kCancelled},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    WorkingSession session;
    session.Collect(doubling);
    const std::string collected(session.OutputText());
    EXPECT_EQ(session.Expand(c.control), c.outcome);
    EXPECT_EQ(session.OutputText(), collected);
    EXPECT_TRUE(session.CanExpand());
    EXPECT_FALSE(session.CanSave());
  }
}

// The question after the last pass comes once, with every pass done, and a
// yes keeps the result.
TEST(WorkingSession, TheLastQuestionKeepsTheResult) {
  WorkingSession session;
  session.Collect(kSample);
  int lastQuestions = 0;
  ExpansionControl control;
  control.keepGoing = [&](std::int32_t done, std::int32_t total) {
    EXPECT_EQ(total, 1);
    lastQuestions += done == total ? 1 : 0;
    return true;
  };
  EXPECT_EQ(session.Expand(control), ExpansionOutcome::kDone);
  EXPECT_EQ(lastQuestions, 1);
  EXPECT_EQ(session.OutputText(), ".... | aaaa par | aaaa p2 \r\n....\r\n");
  EXPECT_TRUE(session.CanSave());
}

// The window runs Expand() on a thread of its own, asked between the passes,
// and meanwhile reads the table the grid shows; `makro` asks nothing, and a
// text of a few MiB is then swept on several threads where the machine has
// them. Either way the output is the text the calls make.
TEST(WorkingSession, ExpansionOnAThreadOfItsOwnGivesTheText) {
  std::string input = "!!DEF!! A\r\n<a>\r\n!!ENDDEF!!\r\n!!DEF!! B\r\n[b]\r\n!!ENDDEF!!\r\n";
  std::string expected;
  // Past the length from which the engine sweeps on threads.
  for (int line = 0; expected.size() < (std::size_t{9} << 19); ++line) {
    const std::string number = std::to_string(line);
    input += number + " !!A!! and !!B!! " + number + "\r\n";
    expected += number + " <a> and [b] " + number + "\r\n";
  }
  for (const bool asked : {true, false}) {
    SCOPED_TRACE(asked ? "asked between the passes" : "asked nothing");
    WorkingSession session;
    session.Collect(input);
    const std::string name(session.Table().Cell(kNameColumn, 2));
    EXPECT_EQ(name, "B");
    std::atomic<int> lastQuestions{0};
    ExpansionControl control;
    if (asked) {
      control.keepGoing = [&lastQuestions](std::int32_t done, std::int32_t total) {
        if (done == total)
          ++lastQuestions;
        return true;
      };
    }
    std::atomic<bool> over{false};
    ExpansionOutcome outcome = ExpansionOutcome::kCancelled;
    std::thread expansion([&] {
      outcome = session.Expand(control);
      over = true;
    });
    // What the grid does while it waits.
    bool tableKept = true;
    while (!over) {
      tableKept = tableKept && session.Table().MacroCount() == 2 &&
                  session.Table().Cell(kNameColumn, 2) == name;
      std::this_thread::yield();
    }
    expansion.join();
    EXPECT_TRUE(tableKept);
    ASSERT_EQ(outcome, ExpansionOutcome::kDone);
    EXPECT_EQ(lastQuestions, asked ? 1 : 0);
    EXPECT_TRUE(session.OutputText() == expected);  // not printed: megabytes
    EXPECT_TRUE(session.CanSave());
  }
}

// A session given back the table, output and states of another goes on as
// that one does: the same output, the same states, the same next expansion.
TEST(WorkingSession, RestoredSessionGoesOnAsTheOneItWasTakenFrom) {
  const std::string twoMacros =
      "!!DEF!! A #x\r\n<#x !!B!! y>\r\n!!ENDDEF!!\r\n"
      "!!DEF!! B #q\r\n[#q]\r\n!!ENDDEF!!\r\n"
      "a !!A!! p !!B!! q\r\n";
  const std::vector<std::function<void(WorkingSession&)>> walks = {
      [&](WorkingSession& s) { s.Collect(twoMacros); },
      [&](WorkingSession& s) {
        s.Collect(twoMacros);
        (void)s.Expand({});
      },
      // Rows left over above a macro count of 0.
      [&](WorkingSession& s) {
        s.Collect(twoMacros);
        s.InputLoaded();
      },
  };
  for (std::size_t i = 0; i < walks.size(); ++i) {
    SCOPED_TRACE(i);
    WorkingSession original;
    walks[i](original);
    WorkingSession restored;
    restored.Restore(original.Table(), std::string(original.OutputText()), original.CanExpand(),
                     original.CanSave());
    EXPECT_EQ(restored.CanExpand(), original.CanExpand());
    EXPECT_EQ(restored.CanSave(), original.CanSave());
    EXPECT_EQ(restored.OutputText(), original.OutputText());
    ASSERT_EQ(restored.Table().RowCount(), original.Table().RowCount());
    EXPECT_EQ(restored.Table().MacroCount(), original.Table().MacroCount());
    for (std::int32_t row = 0; row < original.Table().RowCount(); ++row) {
      for (int column = 0; column < kMacroColumnCount; ++column)
        EXPECT_EQ(restored.Table().Cell(column, row), original.Table().Cell(column, row));
    }
    if (original.CanExpand()) {
      EXPECT_EQ(restored.Expand({}), original.Expand({}));
      EXPECT_EQ(restored.OutputText(), original.OutputText());
    }
  }
}

// The line rule can lengthen a text, lone line breaks up to twice: what it
// makes is held against the bound as the expansion's text is.
TEST(WorkingSession, TheLineRuleStaysWithinTheBound) {
  struct LoadCase {
    const char* name;
    BoxLines lines;
    std::string file;
    std::size_t maxBytes;
    std::optional<std::string> input;
  };
  const LoadCase loads[] = {
      {"lone CRs doubled up to the bound", BoxLines::kShaped, "\r\r\r", 6, "\r\n\r\n\r\n"},
      {"lone CRs doubled past it", BoxLines::kShaped, "\r\r\r", 5, std::nullopt},
      {"a missing last line end past it", BoxLines::kShaped, "abc", 4, std::nullopt},
      {"pairs kept as they are", BoxLines::kShaped, "a\r\nb\r\n", 6, "a\r\nb\r\n"},
      {"raw bytes as they are", BoxLines::kRaw, "\r\r\r", 3, "\r\r\r"},
      {"raw bytes past it", BoxLines::kRaw, "\r\r\r", 2, std::nullopt},
  };
  for (const LoadCase& c : loads) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkingSession(c.lines).LoadedInput(c.file, c.maxBytes), c.input);
  }

  // A call at the very end takes the last line end with it: the box puts
  // one back, two bytes more than the engine made.
  const std::string input = "!!DEF!! E #P\r\nbody\r\n!!ENDDEF!!\r\nab !!E!!\r\n";
  struct ExpandCase {
    const char* name;
    BoxLines lines;
    std::size_t maxBytes;
    ExpansionOutcome outcome;
    std::string output;
  };
  const ExpandCase expansions[] = {
      {"the box's line end within the bound", BoxLines::kShaped, 9, ExpansionOutcome::kDone,
       "ab body\r\n"},
      {"the box's line end past it", BoxLines::kShaped, 8, ExpansionOutcome::kTooLarge,
       "ab !!E!!\r\n"},
      {"raw, no line end added", BoxLines::kRaw, 7, ExpansionOutcome::kDone, "ab body"},
  };
  for (const ExpandCase& c : expansions) {
    SCOPED_TRACE(c.name);
    WorkingSession session(c.lines);
    session.Collect(input);
    EXPECT_EQ(session.Expand({c.maxBytes, {}, {}}), c.outcome);
    EXPECT_EQ(session.OutputText(), c.output);
    EXPECT_EQ(session.CanSave(), c.outcome == ExpansionOutcome::kDone);
  }
}

// The notes of the session's last steps: run beside it, changing nothing.
struct ExplainCase {
  const char* name;
  BoxLines lines;
  std::string input;
  int expansions;
  // The call patterns the notes say stayed, as OutputText() holds them.
  std::vector<std::string> stayed;
  std::size_t callsReplaced;  // by the last expansion
};

const std::string kLoneLineEnds =
    "!!DEF!! M\r\nx\ny\r\n!!ENDDEF!!\r\n!!M!!\r!!Q!!\n!!M!! !!R!!\r\n";

const ExplainCase kExplainCases[] = {
    {"the sample", BoxLines::kShaped, kSample, 1, {}, 2},
    {"collected only", BoxLines::kShaped, kSample, 0, {}, 0},
    {"expanded twice: the second finds nothing", BoxLines::kShaped, kSample, 2, {}, 0},
    {"lone line ends in the output's box",
     BoxLines::kShaped,
     kLoneLineEnds,
     1,
     {"!!Q!!", "!!R!!"},
     2},
    {"lone line ends, raw", BoxLines::kRaw, kLoneLineEnds, 1, {"!!Q!!", "!!R!!"}, 2},
};

TEST(WorkingSession, ExplainGivesTheNotesOfTheLastSteps) {
  for (const ExplainCase& c : kExplainCases) {
    SCOPED_TRACE(c.name);
    WorkingSession session(c.lines);
    session.Collect(c.input);  // as typed: the lone line ends reach the body
    for (int i = 0; i < c.expansions; ++i)
      ASSERT_EQ(session.Expand({}), ExpansionOutcome::kDone);
    const std::string output(session.OutputText());
    const std::int32_t macroCount = session.Table().MacroCount();

    std::optional<Explanation> explanation = session.Explain(c.input);
    ASSERT_TRUE(explanation);
    EXPECT_EQ(explanation->expanded, c.expansions > 0);
    EXPECT_EQ(session.OutputText(), output);
    EXPECT_EQ(session.Table().MacroCount(), macroCount);

    std::size_t definitions = 0;
    std::vector<std::string> stayed;
    for (const Note& note : explanation->notes.notes) {
      definitions += note.kind == NoteKind::kDefinitionFound;
      if (note.kind == NoteKind::kCallLeftAsText) {
        ASSERT_EQ(note.place.text, NotedText::kOutput);
        stayed.push_back(output.substr(note.place.offset, note.place.length));
        EXPECT_EQ(LineAndColumn(output, note.place.offset),
                  std::make_pair(note.place.line, note.place.column));
      }
    }
    EXPECT_EQ(definitions, 1U);
    EXPECT_EQ(stayed, c.stayed);
    std::size_t replaced = 0;
    for (const PassRecord& pass : explanation->notes.passes)
      replaced += pass.CallsReplaced();
    EXPECT_EQ(replaced, c.callsReplaced);
    if (c.expansions > 0) {
      // The text after the last pass is the engine's, before the box's line rule.
      const std::string last(explanation->passTexts.After(explanation->passTexts.PassCount()));
      EXPECT_EQ(c.lines == BoxLines::kRaw ? last : ShapeLines(last), output);
    } else {
      EXPECT_EQ(explanation->passTexts.PassCount(), 0);
    }
  }
}

TEST(WorkingSession, ExplainRefusesAnInputNotCollected) {
  WorkingSession session;
  EXPECT_FALSE(session.Explain(kSample));  // nothing collected yet
  session.Collect(kSample);
  ASSERT_EQ(session.Expand({}), ExpansionOutcome::kDone);
  EXPECT_FALSE(session.Explain(kSample + "x"));
  std::string sameLength = kSample;
  sameLength[sameLength.find("par")] = 'q';  // another result, the same length
  EXPECT_FALSE(session.Explain(sameLength));
  EXPECT_TRUE(session.Explain(kSample));
}

}  // namespace
}  // namespace makro
