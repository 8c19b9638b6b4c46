// The signals that end a process (SIGINT from Ctrl+C, SIGTERM, SIGHUP when
// the terminal goes, and the others whose default action is to end it), as
// the writing of files meets them: a temporary file is removed before the
// process ends, and a file being written in place is finished, or put back,
// before a signal is acted on. The process still ends by the signal, with the
// status a shell shows for it (128 + its number).
//
// Only signals whose disposition is still the default are watched: one that
// the program ignores (`nohup`) stays ignored, and one that something else
// handles stays theirs.
#pragma once

// std
#include <string>

namespace makro {

// Installs the handlers for the ending signals whose disposition is the
// default at the time. Every routine below calls it; it may be called from
// any thread, as often as wanted.
void WatchEndingSignals();

// While one of these lives anywhere in the process, an ending signal is only
// noted; when the last one ends, a noted signal is acted on: the registered
// files are removed and the process ends by that signal. What runs under it
// must end without waiting on anyone (a regular file's writes, not a FIFO's).
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};

// A file name removed (unlinked) if an ending signal ends the process while
// it is registered. Registering the name of a file just created, and dropping
// it just after the file is renamed or removed, should be done under
// HeldSignals, so that no signal can fall between the two steps.
class RemovedOnSignal {
 public:
  RemovedOnSignal() = default;
  ~RemovedOnSignal() { Drop(); }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // Registers `path` in place of any name registered before. Returns false
  // when it cannot be registered (a name too long, or every place taken),
  // and then nothing is registered.
  [[nodiscard]] bool Register(const std::string& path);

  // Registers nothing any more; the file itself is left alone.
  void Drop();

 private:
  int slot_ = -1;
};

}  // namespace makro
