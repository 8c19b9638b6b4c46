/*
 * Runs the built binary as a child process for the tests and handles their files as exact bytes. A
 * child that does not start or end in time is recorded as a test failure, and the caller still
 * gets an outcome, with exit code -1.
 */
#include "tests/cli/makro_run.h"

// Qt
#include <QFile>

// GoogleTest
#include <gtest/gtest.h>

namespace makro::cli::testing {

namespace {

std::string Bytes(const QByteArray& data) {
  // The explicit size keeps NUL bytes within the data.
  return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

}  // namespace

RunOutcome RunMakro(const QStringList& arguments, const std::string& input,
                    const std::function<void(QProcess&)>& prepare) {
  QProcess process;
  // Redirections and child modifiers take effect only when set before start().
  if (prepare)
    prepare(process);
  process.start(QStringLiteral(MAKRO_PATH), arguments);
  RunOutcome outcome;
  if (!process.waitForStarted()) {
    ADD_FAILURE() << "makro did not start: " << process.errorString().toStdString();
    return outcome;
  }
  // QProcess buffers this; waitForFinished() sends it, and the channel closes once the buffer is
  // drained.
  process.write(input.data(), static_cast<qint64>(input.size()));
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) {
    ADD_FAILURE() << "makro did not finish";
    process.kill();
    // Reaps the killed child before `process` is destroyed.
    process.waitForFinished();
    return outcome;
  }
  outcome.exitedNormally = process.exitStatus() == QProcess::NormalExit;
  outcome.exitCode = process.exitCode();
  outcome.out = Bytes(process.readAllStandardOutput());
  outcome.err = Bytes(process.readAllStandardError());
  return outcome;
}

QString Fixture(const char* name) {
  return QStringLiteral(FIXTURE_DIR "/") + QString::fromUtf8(name);
}

QString SamplePath() {
  return QStringLiteral(SAMPLE_PATH);
}

std::string ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return "<missing>";
  return Bytes(file.readAll());
}

void WriteBytes(const QString& path, const std::string& bytes) {
  QFile file(path);
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
            static_cast<qint64>(bytes.size()));
}

}  // namespace makro::cli::testing
