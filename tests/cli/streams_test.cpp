// Reading from a FIFO, and a reader that goes away early.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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

}  // namespace
}  // namespace makro::cli::testing
