// The command line of `makro`: which file to read, where the results go and
// how far the processing runs.
#pragma once

#include <QString>
#include <QStringList>

namespace makro::cli {

struct Options {
  // The file to process; empty for standard input (given as none or "-").
  QString inputPath;
  // Where the text goes; empty for standard output (given as none or "-").
  QString outputPath;
  // Where the macro table goes as JSON Lines; empty when not asked for.
  QString tablePath;
  bool collectOnly = false;
  bool raw = false;
  bool trace = false;
  // The collection's and the expansion's notes on standard error, one
  // diagnostic line each; the results stay as they are without it.
  bool explain = false;
};

enum class Request { kRun, kHelp, kVersion, kError };

struct CommandLine {
  Request request = Request::kRun;
  // What to do, for kRun.
  Options options;
  // The help or the version text (ending with a line break), or for kError
  // one Hungarian line without a line break naming the offending argument.
  QString text;
};

// Reads `arguments`, the program's name first as in argv. Every unknown
// option, option without its value, value given to an option that takes
// none, empty file name and FILE after the first gives kError; of the rest,
// --help wins over --version, and both over running.
//   {"makro", "-o", "out.ki", "in.be"} -> kRun, inputPath "in.be", outputPath "out.ki"
//   {"makro", "a.be", "b.be"}          -> kError, "túl sok argumentum: b.be ..."
[[nodiscard]] CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace makro::cli
