#include "ui/expansion_progress.h"

// std
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace makro {
namespace {

QString ExpansionLabel(std::int32_t passesDone, std::int32_t passCount) {
  return QStringLiteral("A makrók kifejtése folyik.\nKész menetek: %1 / %2")
      .arg(passesDone)
      .arg(passCount);
}

// How often this thread looks at the expansion while it waits for it.
constexpr std::chrono::milliseconds kLookInterval{10};

// What the two threads share: how far the expansion is, and the answers to
// its questions.
class Exchange {
 public:
  // On the expansion's thread, for each question. The last one, with
  // `done` equal to `total`, waits for this thread's answer.
  bool Ask(std::int32_t done, std::int32_t total) {
    done_.store(done, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
    if (stop_.load(std::memory_order_relaxed))
      return false;
    return done < total || LastWord();
  }
  // On the expansion's thread, when it is over.
  void Finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  }

  // On this thread: waits until the expansion is over or asks its last
  // question, or a while has passed; true while it runs on without either.
  bool Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kLookInterval,
                      [this] { return finished_ || (lastAsked_ && !lastAnswered_); });
    return !finished_ && !(lastAsked_ && !lastAnswered_);
  }
  [[nodiscard]] bool Finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }
  [[nodiscard]] std::int32_t Done() const { return done_.load(std::memory_order_relaxed); }
  [[nodiscard]] std::int32_t Total() const { return total_.load(std::memory_order_relaxed); }
  void Stop() { stop_.store(true, std::memory_order_relaxed); }
  void AnswerLast(bool keep) {
    std::lock_guard lock(mutex_);
    lastKept_ = keep;
    lastAnswered_ = true;
    changed_.notify_all();
  }

 private:
  bool LastWord() {
    std::unique_lock lock(mutex_);
    lastAsked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return lastAnswered_; });
    return lastKept_;
  }

  std::atomic<std::int32_t> done_{0};
  std::atomic<std::int32_t> total_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool finished_ = false;
  bool lastAsked_ = false;
  bool lastAnswered_ = false;
  bool lastKept_ = false;
};

}  // namespace

ExpansionProgress::ExpansionProgress(QWidget* window)
    : WorkProgress(window, ExpansionLabel, true) {}

ExpansionOutcome ExpansionProgress::Run(const Expansion& expansion, std::size_t maxTextBytes) {
  Exchange exchange;
  // The expansion's next question gets the no, not one after the next look.
  WhenStopped([&exchange] { exchange.Stop(); });
  ExpansionControl control;
  control.maxTextBytes = maxTextBytes;
  control.keepGoing = [&exchange](std::int32_t done, std::int32_t total) {
    return exchange.Ask(done, total);
  };
  ExpansionOutcome outcome = ExpansionOutcome::kCancelled;
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      outcome = expansion(control);
    } catch (...) {
      error = std::current_exception();
    }
    exchange.Finish();
  });
  for (;;) {
    if (exchange.Wait()) {
      if (!KeepGoing(exchange.Done(), exchange.Total()))
        exchange.Stop();
      continue;
    }
    if (exchange.Finished())
      break;
    // The last question: the expansion waits for it.
    exchange.AnswerLast(KeepGoing(exchange.Done(), exchange.Total()) && KeepResult());
  }
  worker.join();
  WhenStopped({});
  if (error)
    std::rethrow_exception(error);
  return outcome;
}

}  // namespace makro
