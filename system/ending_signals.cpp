#include "system/ending_signals.h"

// std
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

// POSIX
#include <signal.h>
#include <unistd.h>

namespace makro {
namespace {

// Signals whose default action ends the process and that a user or the system
// sends to end it. SIGXFSZ is among them, as writing past `ulimit -f` raises
// it. Profiling timers and the crash signals (SIGSEGV, SIGABRT) are left
// alone: after a crash nothing is sure enough to be cleaned.
constexpr std::array kEndingSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGALRM,
                                       SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};

// A registered name lives in static memory that is never freed, so that a
// handler on any thread can read it. Its state says who may touch it: only
// the registering thread while kFilling; a handler takes a kReady slot by
// moving it to kRemoving, which it never leaves (the process is ending).
enum SlotState : int { kFree, kFilling, kReady, kRemoving };

struct Slot {
  std::atomic<int> state{kFree};
  char path[4096] = {};
};

// Two files per run at most in `makro` (the text and the table), one in the
// window; the rest is room.
std::array<Slot, 16> slots;

// How many HeldSignals live, and the first signal noted while any did.
std::atomic<int> holders{0};
std::atomic<int> noted{0};

static_assert(std::atomic<int>::is_always_lock_free, "the handler relies on lock-free atomics");

// Removes the registered files and ends the process by `signal`. Only
// async-signal-safe calls. In a handler, where `signal` is blocked, the
// process ends as the handler returns; elsewhere at once.
void EndBy(int signal) {
  for (Slot& slot : slots) {
    int ready = kReady;
    if (slot.state.compare_exchange_strong(ready, kRemoving))
      ::unlink(slot.path);
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  int none = 0;
  noted.compare_exchange_strong(none, signal);
  // Noted before the holders are counted: a holder that ends meanwhile sees
  // the note, or this handler sees no holder; either way somebody acts.
  if (holders.load() == 0)
    EndBy(noted.load());
  errno = savedErrno;
}

void Install() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  // A regular file's writes are not cut short by a handled signal; reads of
  // streams and waits come back on their own.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals)
    sigaddset(&action.sa_mask, signal);
  for (const int signal : kEndingSignals) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0)
      continue;
    const bool standard = (before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_DFL;
    // Ours already, or someone else's, or ignored: left as it is.
    if (standard)
      ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void WatchEndingSignals() {
  // Looked at on every call, not once: a signal whose handler was put back
  // to the default since (a child after fork, say) is watched again.
  static std::mutex installing;
  const std::lock_guard lock(installing);
  Install();
}

HeldSignals::HeldSignals() {
  WatchEndingSignals();
  holders.fetch_add(1);
}

HeldSignals::~HeldSignals() {
  if (holders.fetch_sub(1) != 1)
    return;
  if (const int signal = noted.load(); signal != 0)
    EndBy(signal);
}

bool RemovedOnSignal::Register(const std::string& path) {
  WatchEndingSignals();
  Drop();
  if (path.size() >= sizeof(Slot::path))
    return false;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    int free = kFree;
    if (!slots[i].state.compare_exchange_strong(free, kFilling))
      continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(kReady);
    slot_ = static_cast<int>(i);
    return true;
  }
  return false;
}

void RemovedOnSignal::Drop() {
  if (slot_ < 0)
    return;
  // Fails only when a handler is removing the file: the process is ending.
  int ready = kReady;
  slots[static_cast<std::size_t>(slot_)].state.compare_exchange_strong(ready, kFree);
  slot_ = -1;
}

}  // namespace makro
