// Running the built `makro` binary from the tests, and the files they use.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace makro::cli::testing {

struct RunOutcome {
  // False when the process crashed or was killed by a signal.
  bool exitedNormally = false;
  int exitCode = -1;
  std::string out;  // standard output, unless redirected by `prepare`
  std::string err;  // standard error
};

// Runs `makro` with `arguments`, feeding `input` to its standard input
// through a pipe that is closed afterwards, and waits for it to end.
// `prepare`, when set, sees the process before it starts (to redirect a
// channel, say).
RunOutcome RunMakro(const QStringList& arguments, const std::string& input = {},
                    const std::function<void(QProcess&)>& prepare = {});

// The full path of a file in tests/cli/fixtures, or of the repository's
// examples/minta.be (the window's sample text).
QString Fixture(const char* name);
QString SamplePath();

// A file's bytes, or "<missing>" when it cannot be read.
std::string ReadBytes(const QString& path);
void WriteBytes(const QString& path, const std::string& bytes);

}  // namespace makro::cli::testing
