// The progress of long work in the window: a window-modal dialog that shows
// how far the work is and may let the user cancel it. It appears only once
// the work has run for a while, so short work shows nothing and runs without
// a single event being processed.
#pragma once

// Qt
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

// std
#include <chrono>
#include <cstdint>
#include <memory>

namespace makro {

// How long work runs before its progress appears.
inline constexpr std::chrono::milliseconds kProgressDelay{500};

class WorkProgress {
 public:
  // The dialog's text for `done` of `total`.
  using Label = QString (*)(std::int32_t done, std::int32_t total);

  // Starts the clock for kProgressDelay; shows nothing yet. `window` must
  // outlive this object. Without `cancellable` the dialog has no "Mégse"
  // button and Esc or its close box do nothing.
  WorkProgress(QWidget* window, Label label, bool cancellable);
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // Whether to go on. Before kProgressDelay has passed: true, and nothing else
  // happens. Afterwards the dialog is shown over `window` (window-modal, so
  // no click reaches the window meanwhile, with the busy cursor that still
  // lets the user press its button) with label(done, total); now and then
  // the pending events are processed, so that it repaints and sees its
  // "Mégse" button, Esc and close box. Returns false once the user cancelled.
  [[nodiscard]] bool KeepGoing(std::int32_t done, std::int32_t total);

 private:
  void Show();

  QWidget* window_;
  Label label_;
  bool cancellable_;
  QElapsedTimer sinceStart_;
  QElapsedTimer sinceEvents_;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace makro
