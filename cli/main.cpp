// The batch command `makro`: the window's load, collection, expansion and
// save in one run, for many files from scripts.

#include "cli/command.h"
#include "engine/fresh_pages.h"
#include "system/heap_policy.h"
#include "system/page_release.h"

// Qt
#include <QString>
#include <QStringList>

// std
#include <csignal>

int main(int argc, char* argv[]) {
  // A reader that goes away (`makro big.be | head -c1`) must come back as
  // EPIPE from write, which ends the command quietly, instead of killing it.
  std::signal(SIGPIPE, SIG_IGN);
  makro::KeepLongTextsInHeap();
  // The expanded text is written into fresh memory: its pages come in a
  // stretch at a time rather than a fault for each.
  makro::SetFreshPagesAhead(&makro::MakePagesPresent);
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  return makro::cli::RunCommand(arguments);
}
