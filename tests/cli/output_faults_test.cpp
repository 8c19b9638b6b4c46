// What `makro` leaves of its output files when the disk is full, a write
// fails, a signal ends it in the middle, or the two outputs are one file: the
// old content or the new one, whole, nothing beside it, and one line that
// says why.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/exit_codes.h"
#include "tests/cli/makro_run.h"
#include "tests/support/small_disk.h"

namespace makro::cli::testing {
namespace {

using makro::testing::SmallDisk;

// A text whose expansion is `kibibytes` KiB: one macro of a 1 KiB body
// (1022 bytes and CR LF), called once on each line.
std::string InputExpandingTo(int kibibytes) {
  std::string input = "!!DEF!! B\r\n" + std::string(1022, 'x') + "\r\n!!ENDDEF!!\r\n";
  for (int i = 0; i < kibibytes; ++i)
    input.append("!!B!!\r\n");
  return input;
}

// The one line a failed run prints, naming the file and saying `why`.
void ExpectOneLine(const RunOutcome& run, const QString& file, const std::string& why) {
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitCode, kExitBadInput);
  EXPECT_EQ(run.err.rfind("makro: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
  EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(file.toStdString()), std::string::npos) << run.err;
}

// The names in `folder`, so that a temporary file left behind shows.
std::string Names(const QString& folder) {
  return QDir(folder)
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
      .join(", ")
      .toStdString();
}

void HardLink(const QString& from, const QString& to) {
  ASSERT_EQ(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

// How OUT is there before the run.
enum class Before { kNone, kAlone, kHardLinked };

struct DiskCase {
  const char* name;
  Before before;
  bool table;  // the text goes to standard output, the table to the disk
  int kibibytes;
};

// A disk of 2 MiB that holds 1 MiB of the earlier output.
TEST(MakroOutputFaults, AFullDiskKeepsTheOldOutput) {
  const DiskCase kCases[] = {
      {"OUT replaced by rename", Before::kAlone, false, 1536},
      {"OUT written in place", Before::kHardLinked, false, 3072},
      {"a new OUT", Before::kNone, false, 3072},
      {"TABLE replaced by rename", Before::kAlone, true, 1536},
  };
  const std::string old(1 << 20, 'o');
  for (const DiskCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const SmallDisk disk(2 << 20);
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    const QString folder = QString::fromStdString(disk.Path());
    const QString out = folder + "/out.ki";
    if (c.before != Before::kNone)
      WriteBytes(out, old);
    if (c.before == Before::kHardLinked)
      HardLink(out, folder + "/b.ki");
    const std::string before = Names(folder);
    std::string input = InputExpandingTo(c.kibibytes);
    if (c.table) {
      // As many definitions, each row a little over 1 KiB of JSON.
      input.clear();
      for (int i = 0; i < c.kibibytes; ++i)
        input += "!!DEF!! M" + std::to_string(i) + "\r\n" + std::string(1000, 'x') +
                 "\r\n!!ENDDEF!!\r\n";
    }
    const RunOutcome run = RunMakro(
        c.table ? QStringList{"--table", out, "-o", "/dev/null"} : QStringList{"-o", out}, input);
    ExpectOneLine(run, out, "betelt a lemez");
    EXPECT_EQ(Names(folder), before);
    if (c.before != Before::kNone) {
      EXPECT_NE(run.err.find("a régi tartalma megmaradt"), std::string::npos) << run.err;
      EXPECT_TRUE(ReadBytes(out) == old) << "OUT holds " << ReadBytes(out).size() << " bytes";
    }
  }
}

// A raw text long enough that the expansion writes the front of its result
// to OUT's temporary file while it goes on: the same bytes as on standard
// output, nothing left beside OUT, and on a full disk the old OUT.
TEST(MakroOutputFaults, ALongRawTextWrittenAsItIsMadeIsWholeOrNothing) {
  std::string input = "!!DEF!! B #P\r\n<b #P b>\r\n!!ENDDEF!!\r\n";
  while (input.size() < (std::size_t{72} << 20))
    input += "some words !!B!! more, and words after it\r\n";
  const RunOutcome streamed = RunMakro({"--raw"}, input);
  ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
  const std::string old(1 << 20, 'o');

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath("out.ki");
  WriteBytes(out, old);
  const RunOutcome written = RunMakro({"--raw", "-o", out}, input);
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_TRUE(ReadBytes(out) == streamed.out) << "OUT holds " << ReadBytes(out).size() << " bytes";
  EXPECT_EQ(Names(dir.path()), "out.ki");

  const SmallDisk disk(2 << 20);
  if (!disk.Mounted())
    GTEST_SKIP() << disk.Reason();
  const QString full = QString::fromStdString(disk.Path()) + "/out.ki";
  WriteBytes(full, old);
  // A text of untold length has room reserved ahead of it, but a short one
  // still fits a disk with less room than that.
  const std::string shortInput = input.substr(0, 200 << 10);
  const RunOutcome fits = RunMakro({"--raw", "-o", full}, shortInput);
  EXPECT_EQ(fits.exitCode, 0) << fits.err;
  EXPECT_TRUE(ReadBytes(full) == RunMakro({"--raw"}, shortInput).out);
  WriteBytes(full, old);
  const RunOutcome failed = RunMakro({"--raw", "-o", full}, input);
  ExpectOneLine(failed, full, "betelt a lemez");
  EXPECT_NE(failed.err.find("a régi tartalma megmaradt"), std::string::npos) << failed.err;
  EXPECT_TRUE(ReadBytes(full) == old) << "OUT holds " << ReadBytes(full).size() << " bytes";
  EXPECT_EQ(Names(QString::fromStdString(disk.Path())), "out.ki");
}

struct CauseCase {
  const char* name;
  const char* out;  // in the test's folder unless absolute
  std::string why;
  rlim_t fileSizeLimit = RLIM_INFINITY;
};

// Each failure says why: the folder, the device, the reader, the permission,
// the limit.
TEST(MakroOutputFaults, EveryFailureSaysWhy) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
  QDir(dir.path()).mkdir("folder");
  const std::string old = "earlier output\r\n";
  WriteBytes(dir.filePath("read-only.ki"), old);
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("read-only.ki")).constData(), 0444), 0);
  WriteBytes(dir.filePath("alone.ki"), old);
  WriteBytes(dir.filePath("linked.ki"), old);
  HardLink(dir.filePath("linked.ki"), dir.filePath("second.ki"));
  const CauseCase kCases[] = {
      {"a missing folder", "nowhere/out.ki", "nincs ilyen mappa"},
      {"a folder", "folder", "helyén mappa van"},
      {"a FIFO without a reader", "fifo", "a FIFO-t senki sem olvassa"},
      {"a full device", "/dev/full", "megtelt az eszköz"},
      // Root may write any file, but a read-only one stays as it is.
      {"a read-only file", "read-only.ki",
       ::geteuid() == 0 ? "a fájl írásvédett" : "nincs jog a fájl írására"},
      {"past the size limit by rename", "alone.ki", "fájlméret-korlát", 64 << 10},
      {"past the size limit in place", "linked.ki", "fájlméret-korlát", 64 << 10},
  };
  const std::string before = Names(dir.path());
  for (const CauseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const QString out = c.out[0] == '/' ? QString(c.out) : dir.filePath(c.out);
    const rlim_t limit = c.fileSizeLimit;
    const RunOutcome run = RunMakro({"-o", out}, InputExpandingTo(256), [limit](QProcess& p) {
      p.setChildProcessModifier([limit] {
        // Ignored, so that the write past the limit fails instead of the
        // signal ending the run.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lowered{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &lowered);
      });
    });
    ExpectOneLine(run, out, c.why);
    EXPECT_EQ(Names(dir.path()), before);
    for (const char* name : {"read-only.ki", "alone.ki", "linked.ki", "second.ki"})
      EXPECT_EQ(ReadBytes(dir.filePath(name)), old) << name;
  }
}

struct SignalCase {
  const char* name;
  Before before;
  int signal;
};

// The run is sent `signal` as soon as the write shows: the output's first
// bytes change (in place), or a temporary file appears beside it (rename).
// Whenever the signal lands, the output is old or new, whole.
TEST(MakroOutputFaults, ASignalDuringTheWriteLeavesOneOutputWhole) {
  const SignalCase kCases[] = {
      {"in place, SIGTERM", Before::kHardLinked, SIGTERM},
      {"in place, SIGINT", Before::kHardLinked, SIGINT},
      {"by rename, SIGTERM", Before::kAlone, SIGTERM},
      {"by rename, SIGHUP", Before::kAlone, SIGHUP},
  };
  const std::string input = InputExpandingTo(48 << 10);
  QTemporaryDir inputDir;
  const QString inputPath = inputDir.filePath("in.be");
  WriteBytes(inputPath, input);
  const QString expectedPath = inputDir.filePath("expected.ki");
  ASSERT_EQ(RunMakro({inputPath, "-o", expectedPath}).exitCode, 0);
  const std::string expected = ReadBytes(expectedPath);
  ASSERT_EQ(expected.size(), std::size_t{48} << 20);
  const std::string old(1 << 20, 'o');
  for (const SignalCase& c : kCases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("out.ki");
    WriteBytes(out, old);
    if (c.before == Before::kHardLinked)
      HardLink(out, dir.filePath("b.ki"));
    const std::string before = Names(dir.path());

    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(MAKRO_PATH), {inputPath, "-o", out});
    ASSERT_TRUE(process.waitForStarted());
    const auto writing = [&] {
      if (c.before == Before::kHardLinked) {
        QFile file(out);
        return file.open(QIODevice::ReadOnly) && file.read(16) != QByteArray(16, 'o');
      }
      return Names(dir.path()) != before;
    };
    bool sent = false;  // else the run ended before the write showed
    while (process.state() == QProcess::Running && !process.waitForFinished(0)) {
      if (writing()) {
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        sent = true;
        break;
      }
      ::usleep(200);
    }
    ASSERT_TRUE(process.waitForFinished(60000));
    const bool killed = process.exitStatus() == QProcess::CrashExit;
    EXPECT_TRUE(killed || process.exitCode() == 0) << process.exitCode();
    EXPECT_TRUE(sent || !killed);
    const std::string now = ReadBytes(out);
    EXPECT_TRUE(now == old || now == expected) << "OUT holds " << now.size() << " bytes";
    // In place the write goes on to its end before the signal is acted on.
    if (sent && c.before == Before::kHardLinked) {
      EXPECT_TRUE(now == expected) << "OUT holds " << now.size() << " bytes";
    }
    EXPECT_EQ(Names(dir.path()), before);
  }
}

struct SameCase {
  const char* name;
  const char* out;
  const char* table;
};

// The table and the text in one file: the one written last would be all
// that is left. Refused before anything is read or written.
TEST(MakroOutputFaults, OneFileForTableAndTextIsRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const std::string old = "earlier output\r\n";
  WriteBytes("out.ki", old);
  HardLink("out.ki", "hard.ki");
  ASSERT_TRUE(QFile::link("out.ki", "soft.ki"));
  const SameCase kCases[] = {
      {"one name", "out.ki", "out.ki"},       {"another spelling", "out.ki", "./out.ki"},
      {"a hard link", "out.ki", "hard.ki"},   {"a symbolic link", "soft.ki", "out.ki"},
      {"one new file", "new.ki", "./new.ki"},
  };
  const std::string before = Names(dir.path());
  for (const SameCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunOutcome run = RunMakro({SamplePath(), "-o", c.out, "--table", c.table});
    ExpectOneLine(run, c.table, "ugyanazt a fájlt");
    EXPECT_EQ(ReadBytes("out.ki"), old);
    EXPECT_EQ(Names(dir.path()), before);
  }
  // A device takes both, one after the other.
  EXPECT_EQ(RunMakro({SamplePath(), "-o", "/dev/null", "--table", "/dev/null"}).exitCode, 0);
  ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
}

// The help names every exit status, out of memory among them.
TEST(MakroOutputFaults, HelpListsEveryExitStatus) {
  const std::string help = RunMakro({"--help"}).out;
  const std::size_t section = help.find("Kilépési kód:\n");
  ASSERT_NE(section, std::string::npos) << help;
  const std::string statuses = help.substr(section);
  for (const int status : {kExitSuccess, kExitBadInput, kExitTooLarge, kExitClosedPipe}) {
    EXPECT_NE(statuses.find("\n  " + std::to_string(status) + " "), std::string::npos) << status;
  }
  EXPECT_NE(statuses.find("\n  128+N "), std::string::npos);
  EXPECT_NE(statuses.find("memória"), std::string::npos);
}

}  // namespace
}  // namespace makro::cli::testing
