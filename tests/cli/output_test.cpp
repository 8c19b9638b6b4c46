// What `makro` writes for a file: the bytes the window would save.

#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "tests/cli/makro_run.h"

namespace makro::cli::testing {
namespace {

const std::string kSampleExpanded = ".... | aaaa par | aaaa p2 \r\n....\r\n";
const std::string kSampleCollected = ".... !!M1!! par !!M1!! p2 \r\n....\r\n";

// Bytes 0..255 as the text box holds them: the lone LF (10) and the lone CR
// (13) each end a line, and a CR LF follows the last line.
std::string AllBytesShaped() {
  std::string shaped;
  for (int b = 0; b < 256; ++b) {
    if (b == 10 || b == 13)
      shaped.append("\r\n");
    else
      shaped.push_back(static_cast<char>(b));
  }
  return shaped.append("\r\n");
}

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    bytes.push_back(static_cast<char>(b));
  return bytes;
}

struct Case {
  const char* name;
  QStringList arguments;
  std::string input;  // standard input
  std::string expected;
};

TEST(MakroOutput, WritesWhatTheWindowWouldSave) {
  const Case kCases[] = {
      // The window's sample, through every mode.
      {"sample", {SamplePath()}, "", kSampleExpanded},
      {"sample collected", {"--collect-only", SamplePath()}, "", kSampleCollected},
      {"sample raw", {"--raw", SamplePath()}, "", kSampleExpanded},
      // Where the line rule makes a difference: a lone LF in the text, no
      // final line break.
      {"lone LF", {Fixture("lone_lf.be")}, "", "a [b]\r\nc\r\n"},
      {"lone LF collected", {"--collect-only", Fixture("lone_lf.be")}, "", "a !!M!! b\r\nc\r\n"},
      {"lone LF raw", {"--raw", Fixture("lone_lf.be")}, "", "a [b]\nc"},
      {"lone LF raw collected",
       {"--raw", "--collect-only", Fixture("lone_lf.be")},
       "",
       "a !!M!! b\nc"},
      // A lone LF in a header: shaped, it ends the header line; raw, the
      // header runs on to the next CR LF and takes the body line as a
      // second parameter, leaving an empty body.
      {"LF in header", {Fixture("lf_header.be")}, "", "x [y] z\r\n"},
      {"LF in header raw", {"--raw", Fixture("lf_header.be")}, "", "x "},
      {"LF in header raw collected",
       {"--raw", "--collect-only", Fixture("lf_header.be")},
       "",
       "x !!M!! y z"},
      // The rest and the expansion's result pass through the output box too:
      // a definition cut from mid-line leaves a line without its line end,
      // and a call's arguments may consume the last one.
      {"rest reshaped", {"--collect-only"}, "a!!DEF!! M\r\nx\r\n!!ENDDEF!!\r\n", "a\r\n"},
      {"rest raw", {"--collect-only", "--raw"}, "a!!DEF!! M\r\nx\r\n!!ENDDEF!!\r\n", "a"},
      {"result reshaped",
       {},
       "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\nx !!M1!!\r\n",
       "x | aaaa \r\n"},
      {"result raw",
       {"--raw"},
       "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\nx !!M1!!\r\n",
       "x | aaaa "},
      // Every byte value.
      {"all bytes raw collected",
       {"--raw", "--collect-only", Fixture("all_bytes.bin")},
       "",
       AllBytes()},
      {"all bytes", {Fixture("all_bytes.bin")}, "", AllBytesShaped()},
      // Standard input, as none or "-".
      {"stdin", {}, ReadBytes(SamplePath()), kSampleExpanded},
      {"stdin dash", {"--collect-only", "-"}, ReadBytes(SamplePath()), kSampleCollected},
      {"empty stdin", {}, "", ""},
      {"definitions only", {}, "!!DEF!! M\r\nx\r\n!!ENDDEF!!\r\n", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunOutcome run = RunMakro(c.arguments, c.input);
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, "");
  }
}

TEST(MakroOutput, OutputFileReplacesAnExistingLongerFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath("minta.ki");
  WriteBytes(out, std::string(100, 'x'));
  const RunOutcome run = RunMakro({SamplePath(), "-o", out});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(out), kSampleExpanded);
  // The temporary file it was written to is gone.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"minta.ki"});
}

TEST(MakroOutput, OutputKeepsLinksWhatTheyAre) {
  // A second hard link would keep the old text if OUT were replaced by a
  // rename; a symbolic link would become a plain file.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath("minta.ki");
  const QString other = dir.filePath("masik.ki");
  const QString link = dir.filePath("link.ki");
  WriteBytes(out, "earlier output\r\n");
  ASSERT_EQ(::link(QFile::encodeName(out).constData(), QFile::encodeName(other).constData()), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("minta.ki"), link));
  for (const QString& target : {out, link}) {
    SCOPED_TRACE(target.toStdString());
    WriteBytes(out, "earlier output\r\n");
    const RunOutcome run = RunMakro({SamplePath(), "-o", target});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(other), kSampleExpanded);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
  }
}

// A long input, which makro reads where it lies rather than copy it, where
// nothing is written back into it: the same bytes out on every route,
// written into the input itself too, by a rename or, through a second
// hard link, in place. Lines without calls after the expanded ones are
// written from the input as they are, from further back than they go.
TEST(MakroOutput, LongInputGivesTheSameBytesOnEveryRoute) {
  const std::string definition = "!!DEF!! M1 #P\r\n| aaaa #P, longer\r\n!!ENDDEF!!\r\n";
  const std::string line = ".... !!M1!! par !!M1!! p2 \r\n";
  const std::string lineExpanded = ".... | aaaa par, longer | aaaa p2, longer \r\n";
  std::string lines;
  std::string expanded;
  for (int i = 0; i < 30000; ++i) {
    lines += line;
    expanded += lineExpanded;
  }
  for (int i = 0; i < 30000; ++i) {
    lines += "plain words, no call in them\r\n";
    expanded += "plain words, no call in them\r\n";
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString in = dir.filePath("long.be");
  const QString out = dir.filePath("long.ki");
  const QString hardLink = dir.filePath("masik.be");
  struct Route {
    const char* name;
    QStringList arguments;
    QString written;  // empty: standard output
  };
  const Route routes[] = {
      {"to a new file", {"--raw", in, "-o", out}, out},
      {"to standard output", {"--raw", in}, {}},
      {"over the input", {"--raw", in, "-o", in}, in},
      {"into the input in place", {"--raw", in, "-o", hardLink}, in},
      {"shaped, to a new file", {in, "-o", out}, out},
  };
  for (const std::string& front : {definition, line + definition}) {
    for (const Route& route : routes) {
      SCOPED_TRACE(std::string(route.name) + (front == definition ? "" : ", definition later"));
      const std::string input = front + lines;
      const std::string expected = front == definition ? expanded : lineExpanded + expanded;
      QFile::remove(out);
      QFile::remove(hardLink);
      WriteBytes(in, input);
      ASSERT_EQ(::link(QFile::encodeName(in).constData(), QFile::encodeName(hardLink).constData()),
                0);
      const RunOutcome run = RunMakro(route.arguments);
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE((route.written.isEmpty() ? run.out : ReadBytes(route.written)) == expected);
    }
  }
}

TEST(MakroOutput, OutputDashIsStandardOutput) {
  const RunOutcome run = RunMakro({SamplePath(), "-o", "-"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, kSampleExpanded);
}

TEST(MakroOutput, OptionsMayFollowTheFile) {
  const RunOutcome run = RunMakro({SamplePath(), "--collect-only"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, kSampleCollected);
}

TEST(MakroOutput, HelpAndVersion) {
  const RunOutcome help = RunMakro({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Használat: makro", 0), 0u) << help.out;
  for (const char* option : {"--output", "--table", "--collect-only", "--raw", "--trace",
                             "--explain", "--help", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const RunOutcome version = RunMakro({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "makro " MAKRO_VERSION "\n");
}

}  // namespace
}  // namespace makro::cli::testing
