// --table: the macro table after collection as JSON Lines.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/cli/makro_run.h"

namespace makro::cli::testing {
namespace {

// The lines of `jsonLines`, each parsed as an array of strings.
std::vector<QStringList> ParseRows(const std::string& jsonLines) {
  std::vector<QStringList> rows;
  const QList<QByteArray> lines = QByteArray::fromStdString(jsonLines).split('\n');
  EXPECT_TRUE(lines.last().isEmpty()) << "the last line has no LF";
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(lines[i], &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
    QStringList cells;
    for (const auto& cell : document.array()) {
      EXPECT_TRUE(cell.isString());
      cells << cell.toString();
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST(MakroTable, SampleGivesItsOneRowOfCells) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString table = dir.filePath("minta.jsonl");
  const RunOutcome run = RunMakro({SamplePath(), "--table", table});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ".... | aaaa par | aaaa p2 \r\n....\r\n");
  // Only the row in effect: rows 2 to 9 of the initial grid are gone, and the
  // heading row is no macro.
  EXPECT_EQ(ReadBytes(table), "[\"1\",\"M1\",\"1\",\"#P \",\"| aaaa #P\"]\n");
}

TEST(MakroTable, CellsAreDecodedFromCodePage1250) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString table = dir.filePath("tabla.jsonl");
  const RunOutcome run = RunMakro({Fixture("table.be"), "--table", table});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  // The text itself stays in code page 1250: "ű" is 0xFB, "ő" 0xF5.
  EXPECT_EQ(run.out, "els\xF5 sor \xFB\r\nm\xE1sodik \x81 sor \r\n");
  const std::vector<QStringList> expected = {
      {"1", QString::fromUtf8("Ősz"), "1", QString::fromUtf8("#ő "),
       QString::fromUtf8("első sor #ő\r\nmásodik \u0081 sor")},
      {"2", "K", "0", "", ""},
  };
  EXPECT_EQ(ParseRows(ReadBytes(table)), expected);
}

TEST(MakroTable, NoDefinitionsGiveAnEmptyFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString table = dir.filePath("ures.jsonl");
  WriteBytes(table, "earlier\n");
  const RunOutcome run = RunMakro({"--table", table}, "no macros\r\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadBytes(table), "");
}

}  // namespace
}  // namespace makro::cli::testing
