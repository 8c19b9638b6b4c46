/*
 * Expands calls written as !!name!! and compares the text with what one pass per macro row in
 * effect, taken in row order, has to give. Definitions are written as text, which Collected turns
 * into a table; ExpandAll then runs the passes without any control. The tests of
 * ExpandAllMacrosWithin hand in an ExpansionControl as well, whose callbacks and byte bound watch
 * the passes or stop them. Each pass works on the text the pass before it left, so the order of
 * the definitions decides which calls inside bodies are still expanded.
 */
#include "engine/macro_expansion.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/macro_collection.h"
#include "tests/engine/definition_text.h"

namespace makro {
namespace {

using testing::Def;

// Whatever CollectMacros does not take as a definition ends up in `rest`, so a misspelt definition
// in a case fails here and not as a puzzling expansion later. The check does not stop the test:
// the table is returned either way.
MacroTable Collected(const std::string& definitions) {
  MacroTable table;
  std::string rest;
  CollectMacros(definitions, table, rest);
  EXPECT_EQ(rest, "") << "definitions only";
  return table;
}

// Takes the text by value because ExpandAllMacros changes it: afterwards both the text and the
// result must hold the final text. The result starts as "stale", so contents that were kept or
// appended to would show.
std::string ExpandAll(const MacroTable& table, std::string text) {
  std::string result = "stale";
  ExpandAllMacros(text, table, result);
  EXPECT_EQ(text, result);
  return result;
}

// The brackets and the bar in the bodies make the ends of each argument visible, an empty one
// included: M2 with the single argument a gives "<a|>".
const std::string kM1 = Def("M1 #P", "| aaaa #P");
const std::string kM1Brackets = Def("M1 #P", "[#P]");
const std::string kM2Pair = Def("M2 #A #B", "<#A|#B>");

// `definitions` holds whole definitions in row order, and may be empty for a table with no macro
// in effect.
struct ExpandCase {
  const char* name;
  std::string definitions, text, expected;
};

// Two cases traced. "body calls a later macro": pass M1 gives "a (b !!M2!! y !!M1!! z), !!M2!!
// c.", then pass M2 expands both of its calls, while the new M1 call stays because its pass is
// over. "second pass expands with the first row": R has two rows, so two passes, both with the
// first body; the second pass takes "z}" as its argument, since a brace is no separator.
const ExpandCase kExpandCases[] = {
    // The sample.
    {"sample", kM1, ".... !!M1!! par !!M1!! p2 \r\n....", ".... | aaaa par | aaaa p2 \r\n...."},
    {"sample with final line end", kM1, ".... !!M1!! par !!M1!! p2 \r\n....\r\n",
     ".... | aaaa par | aaaa p2 \r\n....\r\n"},
    {"empty text", kM1, "", ""},

    // Missing arguments.
    {"line end consumed by missing argument", kM2Pair, "x !!M2!! a\r\n", "x <a|>"},
    {"argument from the next line", kM2Pair, "x !!M2!! a\r\nnext line\r\n", "x <a|next> line\r\n"},
    {"call at the very end", kM1, "x !!M1!!", "x | aaaa "},
    {"call at the end before blank and line end", kM1, "x !!M1!! \r\n", "x | aaaa "},
    {"argument on the next line", kM1, "x !!M1!!\r\nnext words\r\n", "x | aaaa next words\r\n"},
    {"argument runs to the end", kM1, "x !!M1!! par", "x | aaaa par"},

    // Several macros and pass order.
    {"undefined call stays", kM1Brackets, "a !!M9!! b !!M1!! c\r\n", "a !!M9!! b [c]\r\n"},
    {"body calls a later macro", Def("M1 #P", "(#P !!M2!! y !!M1!! z)") + Def("M2 #Q", "<#Q>"),
     "a !!M1!! b, !!M2!! c.\r\n", "a (b <y> !!M1!! z), <c>.\r\n"},
    {"body calls an earlier macro", Def("M1 #P", "(#P)") + Def("M2 #Q", "<#Q !!M1!! w>"),
     "a !!M2!! b\r\n", "a <b !!M1!! w>\r\n"},

    // Parameter interplay.
    {"earlier parameter breaks a longer one", Def("M #P #P2", "1=#P 2=#P2"), "!!M!! x y\r\n",
     "1=x 2=x2\r\n"},
    {"argument holding a later parameter", Def("N #A #B", "#A-#B"), "!!N!! #B q\r\n", "q-q\r\n"},
    {"argument holding an earlier parameter", Def("N #A #B", "#A-#B"), "!!N!! q #A\r\n",
     "q-#A\r\n"},
    {"parameter inside words", Def("W a", "| aaaa a"), "!!W!! X\r\n", "| XXXX X\r\n"},
    {"parameter listed twice", Def("D #P #P", "<#P>"), "!!D!! x y z\r\n", "<x> z\r\n"},

    // Macros without parameters.
    {"no parameters consume nothing", Def("K", "BODY"), "!!K!!x y\r\n!!K!! x\r\n",
     "BODYx y\r\nBODY x\r\n"},
    {"calls glued together", Def("K", "B"), "!!K!!!!K!! x\r\n", "BB x\r\n"},

    // Separators.
    {"comma and blanks", Def("M2 #A #B", "#B/#A"), "f(!!M2!!, one,two. end)\r\n",
     "f(two/one. end)\r\n"},
    {"question marks and semicolons", Def("M2 #A #B", "#A+#B"), "!!M2!!?x;;y? z\r\n", "x+y? z\r\n"},
    {"TAB is part of the argument", kM1Brackets, "a !!M1!! b\tc d\r\n", "a [b\tc] d\r\n"},
    {"arguments from a following call", kM2Pair + kM1Brackets, "!!M2!! a !!M1!! b c\r\n",
     "<a|M1>!! b c\r\n"},
    {"argument from the own next call", kM1Brackets, "!!M1!!!!M1!! x\r\n", "[M1]!! x\r\n"},
    {"longer run of !", kM1Brackets, "!!!M1!!! x\r\n", "![x]\r\n"},

    // Bodies and names.
    {"empty name from the skeleton", "!!DEF!!\r\n \r\n!!ENDDEF!!\r\n", "a !!!! b !!!!!! c\r\n",
     "a   b  !! c\r\n"},
    {"body of several lines", Def("L #X", "first #X\r\nsecond #X"), "a !!L!! q b\r\n",
     "a first q\r\nsecond q b\r\n"},
    {"empty body", "!!DEF!! E #P\r\n!!ENDDEF!!\r\n", "a !!E!! b c\r\n", "a  c\r\n"},
    {"name defined twice", Def("M #P", "one #P") + Def("M #P", "two #P"), "a !!M!! x b\r\n",
     "a one x b\r\n"},
    {"second pass expands with the first row", Def("R #P", "{#P !!R!! z}") + Def("R #P", "<#P>"),
     "a !!R!! b\r\n", "a {b {z} !!R!! z}\r\n"},
    {"no macros in effect", "", "a !!M1!! b\r\n", "a !!M1!! b\r\n"},
};

TEST(ExpandAllMacros, ExpandsCallsPassByPass) {
  for (const auto& c : kExpandCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpandAll(Collected(c.definitions), c.text), c.expected);
  }
}

// The body of A calls B, so the text differs after passes 1 and 2. C is called nowhere, yet its
// pass is reported too, with the text unchanged. Passes count from 1, as the macro rows do.
TEST(ExpandAllMacrosWithin, ReportsEveryPassInRowOrder) {
  const MacroTable table = Collected(Def("A", "!!B!!") + Def("B", "b") + Def("C", "c"));
  std::vector<std::string> passes;
  ExpansionControl control;
  control.afterPass = [&](std::int32_t pass, std::string_view name, std::string_view after) {
    passes.push_back(std::to_string(pass) + ":" + std::string(name) + ":" + std::string(after));
  };
  ExpandedText result;
  EXPECT_EQ(ExpandAllMacrosWithin("!!A!! x", table, control, result), ExpansionOutcome::kDone);
  EXPECT_EQ(passes, (std::vector<std::string>{"1:A:!!B!! x", "2:B:b x", "3:C:b x"}));
  EXPECT_EQ(result.TakeJoined(), "b x");
}

TEST(ExpandAllMacros, IgnoresRowsOutOfEffect) {
  MacroTable table = Collected(kM1Brackets);
  // The row of M1 stays in the table with its cells; only the count drops to zero. Expansion has
  // to go by that count, not by the rows present.
  table.ResetMacroCount();
  EXPECT_EQ(ExpandAll(table, "!!M1!! x"), "!!M1!! x");
}

TEST(ExpandAllMacros, ExpandsANameThatHoldsASeparator) {
  // Collection never makes such a name, but a table filled by hand may hold
  // one: its calls are found all the same.
  MacroTable table;
  // The row of "a b" comes first, so its pass turns the text into "<x> !!M!!". The pass of M then
  // brings in a new call of "a b", which stays because no later row has that name.
  const std::array<std::array<std::string_view, 3>, 2> rows = {{
      {"a b", "#P ", "<#P>"},
      {"M", "", "[!!a b!! y]"},
  }};
  for (const auto& [name, params, body] : rows) {
    const std::int32_t row = table.AddMacroRow();
    table.SetCell(kNameColumn, row, name);
    table.SetCell(kParamsColumn, row, params);
    table.SetCell(kBodyColumn, row, body);
  }
  EXPECT_EQ(ExpandAll(table, "!!a b!! x !!M!!"), "<x> [!!a b!! y]");
}

// The second call's name is one byte shorter, 299 against 300, and must stay: a name matches only
// in full, between its marks.
TEST(ExpandMacro, FindsLongNamesAndParameters) {
  const std::string name(300, 'N'), param(300, 'p');
  const MacroTable table = Collected(Def(name + " " + param, "<" + param + ">"));
  std::string text = "a !!" + name + "!! x !!" + name.substr(1) + "!! y", result;
  ExpandMacro(text, table, name, result);
  EXPECT_EQ(result, "a <x> !!" + name.substr(1) + "!! y");
}

// Asked for by name, a macro the table lacks acts as one with an empty body and no parameters: the
// call goes, and the blanks on both sides stay. ExpandAllMacros leaves such a call alone, since no
// row starts a pass for it.
TEST(ExpandMacro, UnknownNameExpandsToNothing) {
  const MacroTable table = Collected(kM1);
  std::string text = "a !!Q!! b", result;
  ExpandMacro(text, table, "Q", result);
  EXPECT_EQ(result, "a  b");
}

TEST(ExpandAllMacros, HandlesManyCallsOfOneMacro) {
  // Every call's argument comes from its own line; the result is checked
  // piece by piece, so a missed or doubled call shows.
  std::string text, expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string number = std::to_string(i);
    text.append("w").append(number).append(" !!M1!! a").append(number).append("\r\n");
    expected.append("w").append(number).append(" [a").append(number).append("]\r\n");
  }
  EXPECT_EQ(ExpandAll(Collected(kM1Brackets), text), expected);
}

// A name defined three times whose first body calls it twice: every pass of
// the name doubles the calls.
const std::string kDoubling = Def("R", "!!R!!!!R!!") + Def("R", "x") + Def("R", "y");

// Three rows named R make three passes, each with the first body, so the text grows from 5 bytes
// to 10, 20 and 40. A bound of 39 fails in the last pass and a bound of 40 is met exactly. On
// failure the earlier contents of the result must be gone, and the same result can be used for the
// next run.
TEST(ExpandAllMacrosWithin, StopsBeforeTheTextPassesTheBound) {
  const MacroTable table = Collected(kDoubling);
  // Unbounded: the one call becomes 2, then 4, then 8.
  std::string unbounded = "!!R!!", full;
  ExpandAllMacros(unbounded, table, full);
  EXPECT_EQ(full, "!!R!!!!R!!!!R!!!!R!!!!R!!!!R!!!!R!!!!R!!");

  ExpansionControl control;
  control.maxTextBytes = full.size() - 1;
  ExpandedText result(std::string("stale"));
  EXPECT_EQ(ExpandAllMacrosWithin("!!R!!", table, control, result), ExpansionOutcome::kTooLarge);
  EXPECT_EQ(result.Size(), 0u);

  control.maxTextBytes = full.size();
  EXPECT_EQ(ExpandAllMacrosWithin("!!R!!", table, control, result), ExpansionOutcome::kDone);
  EXPECT_EQ(result.TakeJoined(), full);
}

// Each text is ten digits and a five-byte call, and expands to 11 bytes. The input of 15 bytes is
// over both bounds, yet 11 suffices: the bound holds for the text a pass produces, not for the one
// handed in. The place of the call decides whether the body or the digits after it cross the
// bound.
TEST(ExpandAllMacrosWithin, BoundsTheTextBetweenCallsAndAfterTheLast) {
  const MacroTable table = Collected(Def("K", "k"));
  for (const std::string text : {"0123456789!!K!!", "!!K!!0123456789", "01234!!K!!56789"}) {
    SCOPED_TRACE(text);
    ExpandedText result;
    ExpansionControl control;
    control.maxTextBytes = 10;
    EXPECT_EQ(ExpandAllMacrosWithin(text, table, control, result), ExpansionOutcome::kTooLarge);
    control.maxTextBytes = 11;
    EXPECT_EQ(ExpandAllMacrosWithin(text, table, control, result), ExpansionOutcome::kDone);
  }
}

TEST(ExpandAllMacrosWithin, AsksBeforeEachPassAndCancels) {
  const MacroTable table = Collected(Def("A", "a") + Def("B", "b") + Def("C", "c"));
  std::vector<std::pair<int, int>> asked;
  ExpansionControl control;
  // Says yes at 0 and 1 passes done and no at 2, so the pass of C never runs. The two finished
  // passes are not handed out: a cancelled run leaves the result empty.
  control.keepGoing = [&](std::int32_t done, std::int32_t total) {
    asked.emplace_back(done, total);
    return done < 2;
  };
  ExpandedText result(std::string("stale"));
  EXPECT_EQ(ExpandAllMacrosWithin("!!A!! !!B!! !!C!!", table, control, result),
            ExpansionOutcome::kCancelled);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
  EXPECT_EQ(result.Size(), 0u);
}

// With one macro there is one pass, hence a single question before it. The second question, the
// one answered no, can only come from inside the pass, which is why the text has 10000 calls.
TEST(ExpandAllMacrosWithin, CancelsWithinALongPass) {
  const MacroTable table = Collected(Def("K", "k"));
  std::string text;
  for (int i = 0; i < 10000; ++i)
    text.append("!!K!!");
  int asked = 0;
  ExpansionControl control;
  control.keepGoing = [&](std::int32_t, std::int32_t) { return ++asked < 2; };
  ExpandedText result;
  EXPECT_EQ(ExpandAllMacrosWithin(text, table, control, result), ExpansionOutcome::kCancelled);
  EXPECT_EQ(asked, 2);  // once before the pass, once within it
}

}  // namespace
}  // namespace makro
