// Reading from a FIFO, and a reader that goes away early.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstddef>
#include <string>

#include "tests/cli/makro_run.h"

namespace makro::cli::testing {
namespace {

TEST(MakroStreams, ReadsAFifoToItsEnd) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath("minta.be");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QProcess makro;
  makro.start(QStringLiteral(MAKRO_PATH), {fifo});
  ASSERT_TRUE(makro.waitForStarted());
  {
    // Opening blocks until makro opens the other end; two writes, so that a
    // reader stopping at the first chunk would lose the second.
    QFile writer(fifo);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const std::string sample = ReadBytes(SamplePath());
    const auto half = static_cast<qint64>(sample.size() / 2);
    ASSERT_EQ(writer.write(sample.data(), half), half);
    ASSERT_EQ(writer.write(sample.data() + half, static_cast<qint64>(sample.size()) - half),
              static_cast<qint64>(sample.size()) - half);
  }
  ASSERT_TRUE(makro.waitForFinished(60000));
  EXPECT_EQ(makro.exitCode(), 0);
  EXPECT_EQ(makro.readAllStandardOutput().toStdString(), ".... | aaaa par | aaaa p2 \r\n....\r\n");
}

// A long input, which makro reads where it lies, shortened while its text
// is still going out: the run fails as a read of the input, whatever part
// of the text the reader already has.
TEST(MakroStreams, AnInputShortenedWhileItIsWrittenOutFailsTheRun) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString in = dir.filePath("long.be");
  std::string text = "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\n";
  while (text.size() < (std::size_t{3} << 20))
    text += "plain words, no call in them\r\n";
  WriteBytes(in, text);
  QProcess makro;
  makro.start(QStringLiteral(MAKRO_PATH), {"--raw", in});
  ASSERT_TRUE(makro.waitForStarted());
  // Its first bytes are out; the rest waits for this reader, which the pipe
  // holds back.
  ASSERT_TRUE(makro.waitForReadyRead(60000));
  ASSERT_EQ(::truncate(QFile::encodeName(in).constData(), 1024), 0);
  ASSERT_TRUE(makro.waitForFinished(60000));
  EXPECT_EQ(makro.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(makro.exitCode(), 2);
  EXPECT_EQ(makro.readAllStandardError().toStdString(),
            "makro: hiba a bemenet olvasása közben: " + in.toStdString() + "\n");
}

TEST(MakroStreams, ClosedPipeEndsQuietly) {
  // `makro big.be | head -c1`, with far more output than a pipe holds, so
  // makro is still writing when head goes away.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString big = dir.filePath("big.be");
  std::string text;
  for (int line = 0; line < 100000; ++line)
    text.append("a line of text without any macro call in it\r\n");
  WriteBytes(big, text);

  QProcess makro;
  QProcess head;
  makro.setStandardOutputProcess(&head);
  head.start(QStringLiteral("head"), {QStringLiteral("-c1")});
  makro.start(QStringLiteral(MAKRO_PATH), {big});
  ASSERT_TRUE(head.waitForFinished(60000));
  ASSERT_TRUE(makro.waitForFinished(60000));
  EXPECT_EQ(head.readAllStandardOutput().toStdString(), "a");
  EXPECT_EQ(makro.exitStatus(), QProcess::NormalExit);  // no death by SIGPIPE
  EXPECT_EQ(makro.exitCode(), 141);
  EXPECT_EQ(makro.readAllStandardError().toStdString(), "");
}

TEST(MakroStreams, AStreamPastTheBoundIsRefusedAtTheBound) {
  // 300 MiB down a pipe, as `producer | makro` would get them: makro must
  // stop reading at 256 MiB and one byte, and hold no more than the bound and
  // half of it again while it reads.
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kBound = 256 * kMiB;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray out = QFile::encodeName(dir.filePath("ki.ki"));
  const QByteArray err = QFile::encodeName(dir.filePath("err.txt"));
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int errFile = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(ends[0], STDIN_FILENO);
    ::dup2(errFile, STDERR_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    ::execl(MAKRO_PATH, "makro", "--raw", "-o", out.constData(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[0]);
  // The reader's going away must come back as EPIPE.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  const std::string piece(64 * 1024, 'a');
  std::size_t written = 0;
  while (written < 300 * kMiB) {
    const ssize_t put = ::write(ends[1], piece.data(), piece.size());
    if (put <= 0)
      break;
    written += static_cast<std::size_t>(put);
  }
  ::close(ends[1]);
  std::signal(SIGPIPE, previous);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(::wait4(child, &status, 0, &usage), child);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(ReadBytes(QString::fromLocal8Bit(err)),
            "makro: a bemenet nagyobb 256 MiB-n\xC3\xA1l: szabv\xC3\xA1nyos bemenet\n");
  EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(out)));
  // What the pipe holds besides what makro took: at most a megabyte.
  EXPECT_GT(written, kBound);
  EXPECT_LE(written, kBound + kMiB);
#if !defined(__SANITIZE_ADDRESS__)
  // ru_maxrss is in KiB. Reading the whole stream to refuse it afterwards,
  // or doubling its room past the bound, takes twice this and more.
  EXPECT_LE(static_cast<std::size_t>(usage.ru_maxrss) * 1024, kBound + kBound / 2 + 64 * kMiB);
#endif
}

}  // namespace
}  // namespace makro::cli::testing
