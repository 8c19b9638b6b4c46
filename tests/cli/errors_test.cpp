// Bad input: one Hungarian line on standard error, exit status 2, and no
// output file written or changed.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/cli/makro_run.h"

namespace makro::cli::testing {
namespace {

// The one line a refusal prints, naming `what`.
void ExpectRefusal(const RunOutcome& run, const QString& what) {
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("makro: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
  EXPECT_NE(run.err.find(what.toStdString()), std::string::npos) << run.err;
}

bool IsCharacterDevice(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

struct Case {
  const char* name;
  QStringList arguments;
  QString named;  // what the message must name
};

TEST(MakroErrors, RefusesBadInputWithExitStatus2) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString missing = dir.filePath("nincs.be");
  const QString noFolder = dir.filePath("nincs/ki.ki");
  const QString fifo = dir.filePath("cso");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // 300 MiB that take no room on the disk.
  QTemporaryDir bigDir;
  const QString big = bigDir.filePath("nagy.be");
  {
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64{300} << 20));
  }
  const std::vector<Case> cases = {
      // The command line.
      {"unknown option", {"--frobnicate", SamplePath()}, "--frobnicate"},
      {"unknown short option", {"-x", SamplePath()}, "-x"},
      {"option without its value", {SamplePath(), "-o"}, "-o"},
      {"value for a flag", {"--raw=yes", SamplePath()}, "--raw=yes"},
      {"extra argument", {SamplePath(), "masik.be"}, "masik.be"},
      // The input.
      {"missing file", {missing}, missing},
      {"folder as FILE", {dir.path()}, dir.path()},
      {"FILE past the bound", {big}, big},
      // The outputs.
      {"OUT in a missing folder", {SamplePath(), "-o", noFolder}, noFolder},
      {"OUT is a folder", {SamplePath(), "-o", dir.path()}, dir.path()},
      {"OUT on a full device", {SamplePath(), "-o", "/dev/full"}, "/dev/full"},
      // At once, not once some reader comes.
      {"OUT a FIFO without a reader", {SamplePath(), "-o", fifo}, fifo},
      {"table in a missing folder", {SamplePath(), "--table", noFolder}, noFolder},
      {"table on a full device", {SamplePath(), "--table", "/dev/full"}, "/dev/full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefusal(RunMakro(c.arguments), c.named);
  }
  // A device is written in place, never replaced by a renamed file.
  EXPECT_TRUE(IsCharacterDevice("/dev/full"));
  EXPECT_EQ(QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"cso"});
}

TEST(MakroErrors, FullStandardOutputIsAnError) {
  const RunOutcome run = RunMakro({SamplePath()}, "", [](QProcess& process) {
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
  });
  ExpectRefusal(run, QString::fromUtf8("szabványos kimenet"));
}

// A run that fails leaves every output file as it was, and leaves no
// temporary file behind.
struct KeepCase {
  const char* name;
  QStringList arguments;  // "OUT" and "TABLE" stand for the two files
  std::string input;      // standard input
  bool fullStdout = false;
};

TEST(MakroErrors, FailedRunLeavesExistingFilesAlone) {
  const KeepCase kCases[] = {
      {"unreadable FILE", {"nincs-ilyen.be", "-o", "OUT", "--table", "TABLE"}, ""},
      {"unknown option", {"--frobnicate", "-o", "OUT", "--table", "TABLE"}, "text\r\n"},
      {"table cannot be written", {"-o", "OUT", "--table", "/nincs/t.jsonl"}, "text\r\n"},
      {"OUT cannot be written", {"-o", "/nincs/ki.ki", "--table", "TABLE"}, "text\r\n"},
      {"OUT is a full device", {"-o", "/dev/full", "--table", "TABLE"}, "text\r\n"},
      {"standard output is a full device", {"--table", "TABLE"}, "text\r\n", true},
  };
  for (const KeepCase& c : kCases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("ki.ki");
    const QString table = dir.filePath("tabla.jsonl");
    WriteBytes(out, "earlier output\r\n");
    WriteBytes(table, "earlier table\n");
    QStringList arguments = c.arguments;
    arguments.replaceInStrings(QRegularExpression("^OUT$"), out);
    arguments.replaceInStrings(QRegularExpression("^TABLE$"), table);
    const RunOutcome run = RunMakro(arguments, c.input, [&c](QProcess& process) {
      if (c.fullStdout)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(ReadBytes(out), "earlier output\r\n");
    EXPECT_EQ(ReadBytes(table), "earlier table\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"ki.ki", "tabla.jsonl"}));
  }
}

TEST(MakroErrors, RunawayExpansionStopsWithExitStatus3) {
  // The first of 40 rows named R calls R twice: 2^40 calls, were nothing to
  // stop it. Expansion gives up at the bound and OUT is left as it was.
  std::string input;
  for (int i = 0; i < 40; ++i)
    input.append("!!DEF!! R\r\n!!R!!!!R!!\r\n!!ENDDEF!!\r\n");
  input.append("!!R!!\r\n");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath("ki.ki");
  WriteBytes(out, "earlier output\r\n");
  const RunOutcome run = RunMakro({"-o", out}, input);
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.err.find("256 MiB"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
  EXPECT_EQ(ReadBytes(out), "earlier output\r\n");
}

// Runaway texts on the roads that hold most: each stops at the bound with
// its message within an address space of 1 GiB, where the bound is 256 MiB.
TEST(MakroErrors, RunawaysStopAtTheBoundWithinTheMemoryItLeaves) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
  struct Runaway {
    const char* name;
    QStringList options;
    std::string text;
    const char* message;  // what the one line says
  };
  std::string calls;
  for (int i = 0; i < (8 << 20) / 17; ++i)
    calls += "text !!M!! more\r\n";
  std::string chain;
  for (int row = 0; row < 40; ++row) {
    const std::string next = "!!" + std::string(1, static_cast<char>('b' + row)) + "!! ";
    chain += "!!DEF!! " + std::string(1, static_cast<char>('a' + row)) + "\r\n" + next + next +
             next + next + next + "\r\n!!ENDDEF!!\r\n";
  }
  const Runaway runaways[] = {
      {"8 MiB of calls, swept on threads",
       {"--raw"},
       "!!DEF!! M\r\n" + std::string(3000, 'a') + "\r\n!!ENDDEF!!\r\n" + calls,
       "a kifejt\xC3\xA9s le\xC3\xA1llt"},
      {"40 names, each calling the next five times, in blocks",
       {"--raw"},
       chain + "!!a!! !!a!! !!a!! !!a!!\r\n",
       "a kifejt\xC3\xA9s le\xC3\xA1llt"},
      {"129 MiB of lone CRs through the line rule",
       {},
       std::string(std::size_t{129} << 20, '\r'),
       "sorv\xC3\xA9ge CR LF"},
  };
  for (const Runaway& runaway : runaways) {
    SCOPED_TRACE(runaway.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = dir.filePath("be.be");
    WriteBytes(in, runaway.text);
    const QString out = dir.filePath("ki.ki");
    const RunOutcome run =
        RunMakro(QStringList(runaway.options) << "-o" << out << in, {}, [](QProcess& process) {
          process.setChildProcessModifier([] {
            const rlimit limit{std::size_t{1} << 30, std::size_t{1} << 30};
            ::setrlimit(RLIMIT_AS, &limit);
          });
        });
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find(runaway.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("256 MiB"), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(out));
  }
}

TEST(MakroErrors, MemoryExhaustionIsAnErrorNotACrash) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
  // The runaway text again, now with far less memory than its bound: the
  // expansion's allocation fails before the bound is reached.
  std::string input;
  for (int i = 0; i < 40; ++i)
    input.append("!!DEF!! R\r\n!!R!!!!R!!\r\n!!ENDDEF!!\r\n");
  input.append("!!R!!\r\n");
  const RunOutcome run = RunMakro({}, input, [](QProcess& process) {
    process.setChildProcessModifier([] {
      const rlimit limit{200u << 20, 200u << 20};
      ::setrlimit(RLIMIT_AS, &limit);
    });
  });
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("mem\xC3\xB3ria"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace makro::cli::testing
