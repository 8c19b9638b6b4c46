// The progress of a long expansion in the window: a window-modal dialog that
// shows how many of the expansion's passes are done and lets the user cancel.
// It appears only once the expansion has run for a while, so a short one
// shows nothing and runs without a single event being processed.
#pragma once

// Qt
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QWidget>

// std
#include <chrono>
#include <cstdint>
#include <memory>

namespace makro {

// How long an expansion runs before its progress appears.
inline constexpr std::chrono::milliseconds kProgressDelay{500};

class ExpansionProgress {
 public:
  // Starts the clock for `delay`; shows nothing yet. `window` must outlive
  // this object.
  explicit ExpansionProgress(QWidget* window, std::chrono::milliseconds delay = kProgressDelay);
  ~ExpansionProgress();
  ExpansionProgress(const ExpansionProgress&) = delete;
  ExpansionProgress& operator=(const ExpansionProgress&) = delete;

  // The engine's question whether to go on (ExpansionLimits::keepGoing).
  // Before `delay` has passed: true, and nothing else happens. Afterwards the
  // dialog is shown over `window` (window-modal, so no click reaches the
  // window meanwhile, with the busy cursor that still lets the user press its
  // button) with "Kész menetek: <passesDone> / <passCount>"; now and then the
  // pending events are processed, so that it repaints and sees its "Mégse"
  // button, Esc and close box. Returns false once the user cancelled.
  [[nodiscard]] bool KeepGoing(std::int32_t passesDone, std::int32_t passCount);

 private:
  void Show();

  QWidget* window_;
  std::chrono::milliseconds delay_;
  QElapsedTimer sinceStart_;
  QElapsedTimer sinceEvents_;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace makro
