// The whole `makro` command: options in, exit status out.
#pragma once

#include <QStringList>

namespace makro::cli {

// Runs `makro` with `arguments` (the program's name first, as in argv) and
// returns its exit status (exit_codes.h). Reads the input whole, processes
// it, and only then writes: first the --table file and the text, each to a
// temporary file beside its target (or the text to standard output), then
// both are renamed into place; so a failure before the end leaves existing
// files as they were. A target that a rename would not keep what it is (a
// device or FIFO, a file with more than one name, another user's file, a file
// in a folder that may not be written) is written in place at once instead
// (OutputFile). Errors go to standard error as one line "makro: ...".
// Expects SIGPIPE to be ignored.
[[nodiscard]] int RunCommand(const QStringList& arguments);

}  // namespace makro::cli
