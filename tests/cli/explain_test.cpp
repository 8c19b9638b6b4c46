// --explain: the notes on standard error as diagnostic lines, the results
// and the exit status as they are without it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/makro_run.h"

namespace makro::cli::testing {
namespace {

// One line of --explain, taken apart.
struct Diagnostic {
  std::string file;
  int line = 0;
  int column = 0;
  std::string text;
};

// Every line of `err` as a diagnostic; a line that is none fails the test.
std::vector<Diagnostic> Diagnostics(const std::string& err) {
  static const QRegularExpression kLine(R"(^(.+?):([1-9][0-9]*):([1-9][0-9]*): (\S.*)$)");
  std::vector<Diagnostic> out;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "the last note has no LF: " << err.substr(start);
    if (end == std::string::npos)
      end = err.size();
    const std::string line = err.substr(start, end - start);
    const QRegularExpressionMatch match = kLine.match(QString::fromUtf8(line));
    if (match.hasMatch()) {
      out.push_back({match.captured(1).toStdString(), match.captured(2).toInt(),
                     match.captured(3).toInt(), match.captured(4).toStdString()});
    } else {
      ADD_FAILURE() << "not FILE:LINE:COLUMN: text: " << line;
    }
    EXPECT_EQ(QString::fromUtf8(line).toUtf8().toStdString(), line) << "not UTF-8: " << line;
    start = end + 1;
  }
  return out;
}

// The lines of `text` as the notes count them: each CR LF, lone CR and lone
// LF ends one, and the text after the last break is one more.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n')
      continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// What stands at `line`:`column` of `text` and after it on its line; nothing
// past the line's end, and a failure when the place is not in the text.
std::string_view At(std::string_view text, int line, int column) {
  const std::vector<std::string_view> lines = Lines(text);
  if (line > static_cast<int>(lines.size())) {
    ADD_FAILURE() << "line " << line << " past the text's " << lines.size();
    return {};
  }
  const std::string_view whole = lines[static_cast<std::size_t>(line - 1)];
  if (column > static_cast<int>(whole.size()) + 1) {
    ADD_FAILURE() << line << ":" << column << " past the line's end: " << whole;
    return {};
  }
  return whole.substr(static_cast<std::size_t>(column - 1));
}

QString ExamplesDir() {
  return QFileInfo(SamplePath()).absolutePath();
}

std::vector<QString> Examples() {
  std::vector<QString> paths;
  for (const QString& name : QDir(ExamplesDir()).entryList({"*.be"}, QDir::Files, QDir::Name))
    paths.push_back(QDir(ExamplesDir()).filePath(name));
  return paths;
}

std::string RunawayText() {
  // The first of 40 rows named R calls R twice: the text doubles at every
  // pass until the bound stops it.
  std::string input;
  for (int i = 0; i < 40; ++i)
    input.append("!!DEF!! R\r\n!!R!!!!R!!\r\n!!ENDDEF!!\r\n");
  return input + "!!R!!\r\n";
}

struct SameCase {
  std::string name;
  QStringList arguments;
  std::string input;  // standard input
};

TEST(MakroExplain, LeavesOutputAndExitStatusAsTheyAre) {
  std::vector<SameCase> cases = {
      {"standard input", {}, ReadBytes(SamplePath())},
      {"collection only", {"--collect-only", Fixture("two_macros.be")}, {}},
      {"raw, with a lone LF", {"--raw", Fixture("lone_lf.be")}, {}},
      {"raw header ending in LF", {"--raw", Fixture("lf_header.be")}, {}},
      {"every byte", {Fixture("all_bytes.bin")}, {}},
      {"names past ASCII", {Fixture("table.be")}, {}},
      // Where the run fails, it fails alike, with no note.
      {"past the bound", {}, RunawayText()},
      {"an unknown option", {"--frobnicate", SamplePath()}, {}},
      {"a missing file", {Fixture("nincs.be")}, {}},
  };
  for (const QString& example : Examples())
    cases.push_back({QFileInfo(example).fileName().toStdString(), {example}, {}});
  for (const SameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOutcome plain = RunMakro(c.arguments, c.input);
    ASSERT_TRUE(plain.exitedNormally);
    for (const QStringList& added :
         {QStringList{"--explain"}, QStringList{"--explain", "--trace"}}) {
      SCOPED_TRACE(added.join(' ').toStdString());
      const RunOutcome explained = RunMakro(added + c.arguments, c.input);
      EXPECT_TRUE(explained.exitedNormally);
      EXPECT_EQ(explained.exitCode, plain.exitCode);
      EXPECT_EQ(explained.out, plain.out);
      if (plain.exitCode != 0) {
        EXPECT_EQ(explained.err, plain.err);
      }
    }
  }
}

TEST(MakroExplain, WritesTheSameFileAsWithout) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString& example : Examples()) {
    SCOPED_TRACE(example.toStdString());
    const QString plain = dir.filePath("plain.ki");
    const QString explained = dir.filePath("explained.ki");
    ASSERT_EQ(RunMakro({example, "-o", plain}).exitCode, 0);
    const RunOutcome run = RunMakro({"--explain", example, "-o", explained});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
    EXPECT_EQ(ReadBytes(explained), ReadBytes(plain));
  }
}

// Each note names the text its place is in, and the place is there: in the
// input file for collection's notes, in the output file for the calls left
// as text, in the text a pass read for that pass's. The notes of a file
// are all about a keyword, a closing line or a call pattern, so each place
// in a file starts with "!!".
TEST(MakroExplain, EveryPlaceIsInTheTextItNames) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath("ki.ki");
  for (const QString& example : Examples()) {
    SCOPED_TRACE(example.toStdString());
    const RunOutcome run = RunMakro({"--explain", example, "-o", out});
    ASSERT_EQ(run.exitCode, 0);
    const std::string input = ReadBytes(example);
    const std::string output = ReadBytes(out);
    // The text each pass read: the collected text, then each pass's result.
    std::vector<std::string> passTexts = {RunMakro({"--collect-only", example}).out};
    const std::string trace = RunMakro({"--trace", example}).err;
    static const QRegularExpression kHeading(R"(^pass [1-9][0-9]*: \S*\n$)");
    for (std::size_t start = 0; start < trace.size();) {
      const std::size_t end = std::min(trace.find('\n', start), trace.size() - 1) + 1;
      const std::string line = trace.substr(start, end - start);
      if (kHeading.match(QString::fromLatin1(line)).hasMatch())
        passTexts.emplace_back();
      else
        passTexts.back() += line;
      start = end;
    }
    std::map<int, int> notesOfPass;
    static const QRegularExpression kPass(R"(^<([1-9][0-9]*)\. menet>$)");
    for (const Diagnostic& d : Diagnostics(run.err)) {
      SCOPED_TRACE(d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column));
      const QRegularExpressionMatch pass = kPass.match(QString::fromStdString(d.file));
      if (d.file == example.toStdString()) {
        EXPECT_EQ(At(input, d.line, d.column).substr(0, 2), "!!");
      } else if (d.file == out.toStdString()) {
        EXPECT_EQ(At(output, d.line, d.column).substr(0, 2), "!!");
      } else if (pass.hasMatch()) {
        const int n = pass.captured(1).toInt();
        ++notesOfPass[n];
        ASSERT_LE(n, static_cast<int>(passTexts.size()));
        At(passTexts[static_cast<std::size_t>(n - 1)], d.line, d.column);
      } else {
        ADD_FAILURE() << "names no text of the run: " << d.file;
      }
    }
    // Every pass says what it did, even one that replaced nothing.
    EXPECT_EQ(notesOfPass.size(), passTexts.size() - 1);
    if (!notesOfPass.empty()) {
      EXPECT_EQ(notesOfPass.rbegin()->first, static_cast<int>(passTexts.size()) - 1);
    }
  }
}

TEST(MakroExplain, CollectionOnlyTellsOfTheInputAlone) {
  const QString example = QDir(ExamplesDir()).filePath("hibas.be");
  const RunOutcome run = RunMakro({"--explain", "--collect-only", example});
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<Diagnostic> notes = Diagnostics(run.err);
  EXPECT_FALSE(notes.empty());
  for (const Diagnostic& d : notes)
    EXPECT_EQ(d.file, example.toStdString()) << d.text;
}

// Read from standard input and written to standard output, the notes are
// those of the files, with the streams' names in their places.
TEST(MakroExplain, NamesTheStandardStreams) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString example = QDir(ExamplesDir()).filePath("sorrend.be");
  const QString out = dir.filePath("ki.ki");
  const RunOutcome files = RunMakro({"--explain", example, "-o", out});
  const RunOutcome streams = RunMakro({"--explain"}, ReadBytes(example));
  ASSERT_EQ(files.exitCode, 0);
  ASSERT_EQ(streams.exitCode, 0);
  std::string renamed = streams.err;
  int inputs = 0;
  int outputs = 0;
  const auto rename = [&renamed](const std::string& from, const std::string& to, int& count) {
    for (std::size_t at = 0; (at = renamed.find(from, at)) != std::string::npos; at += to.size()) {
      renamed.replace(at, from.size(), to);
      ++count;
    }
  };
  rename("<szabványos bemenet>:", example.toStdString() + ":", inputs);
  rename("<szabványos kimenet>:", out.toStdString() + ":", outputs);
  EXPECT_EQ(renamed, files.err);
  EXPECT_GT(inputs, 0);
  EXPECT_GT(outputs, 0);
}

// With --trace each pass's notes follow its heading, and each line of its
// text that received a body is followed by the marks beneath it.
TEST(MakroExplain, TraceMarksWhatEachPassInserted) {
  const QString fixture = Fixture("two_macros.be");
  const RunOutcome notes = RunMakro({"--explain", fixture});
  const RunOutcome run = RunMakro({"--explain", "--trace", fixture});
  ASSERT_EQ(notes.exitCode, 0);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, notes.out);
  // The notes without the trace, sorted by the text their place is in.
  std::map<std::string, std::string> byText;
  std::size_t start = 0;
  while (start < notes.err.size()) {
    const std::size_t end = notes.err.find('\n', start) + 1;
    const std::string line = notes.err.substr(start, end - start);
    byText[line.substr(0, line.find(':'))] += line;
    start = end;
  }
  ASSERT_EQ(byText.size(), 3u) << notes.err;  // the input's notes and the two passes'
  const std::string expected = byText[fixture.toStdString()] + "pass 1: M1\n" +
                               byText["<1. menet>"] +
                               "a (b !!M2!! y )\r\n"
                               "  ^~~~~~~~~~~~~\n" +
                               "pass 2: M2\n" + byText["<2. menet>"] +
                               "a (b <y> )\r\n"
                               "     ^~~\n";
  EXPECT_EQ(run.err, expected);
}

// A reader of standard error that went away ends the run as it ends a
// trace: quietly, with 141, and nothing written.
TEST(MakroExplain, ClosedStandardErrorEndsTheRun) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray out = QFile::encodeName(dir.filePath("ki.ki"));
  const QByteArray sample = QFile::encodeName(SamplePath());
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    ::execl(MAKRO_PATH, "makro", "--explain", sample.constData(), "-o", out.constData(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 141);
  EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(out)));
}

}  // namespace
}  // namespace makro::cli::testing
