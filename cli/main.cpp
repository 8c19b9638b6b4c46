// The batch command `makro`: the window's load, collection, expansion and
// save in one run, for many files from scripts.

#include "command.h"

// Qt
#include <QString>
#include <QStringList>

// std
#include <malloc.h>
#include <csignal>

int main(int argc, char* argv[]) {
  // A reader that goes away (`makro big.be | head -c1`) must come back as
  // EPIPE from write, which ends the command quietly, instead of killing it.
  std::signal(SIGPIPE, SIG_IGN);
  // A run holds a long text in a few buffers of about its size, one after
  // the other. Served from the heap and kept there when freed, the next
  // buffer reuses the pages of the last instead of faulting in fresh ones
  // (the C library would map each one anew and unmap it when freed).
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  return makro::cli::RunCommand(arguments);
}
