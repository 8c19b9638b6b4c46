// The progress of long work in the window: a dialog over the window that
// shows how far the work is and may let the user cancel it. It appears only
// once the work has run for a while, so short work shows nothing and runs
// without a single event being processed.
//
// While the work runs, the window takes no input (a click on it brings the
// dialog up), but a request to close it, from its close box or the window
// manager's close key, stops the work as "Mégse" would and closes the
// window once the work is over. A window-modal dialog would keep such a
// request from ever reaching the window.
#pragma once

// Qt
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

// std
#include <chrono>
#include <cstdint>
#include <functional>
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
  // button and Esc or its close box do nothing; the window's close request
  // still stops the work.
  WorkProgress(QWidget* window, Label label, bool cancellable);
  // When the window was asked to close meanwhile, it closes as soon as the
  // handler that did the work has returned.
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // Whether to go on. Before kProgressDelay has passed: true, and nothing else
  // happens. Afterwards the dialog is shown over `window` (the window taking
  // no input meanwhile, as the top of this file says, with the busy cursor
  // that still lets the user press its button) with label(done, total); now and then
  // the pending events are processed, so that it repaints and sees its
  // "Mégse" button, Esc and close box. Returns false once the user cancelled
  // or the window was asked to close.
  [[nodiscard]] bool KeepGoing(std::int32_t done, std::int32_t total);

  // The last word on the work, once it is done: the events that came
  // meanwhile are seen first, when the dialog shows, so that a "Mégse"
  // pressed after the work's last question still holds. False when the
  // work is not to be used.
  [[nodiscard]] bool KeepResult();

  // Whether the window was asked to close while the work ran.
  [[nodiscard]] bool CloseWanted() const { return closeWanted_; }

 protected:
  // Makes `stop` run the moment the user cancels or the window is asked to
  // close, for work that does not wait for KeepGoing to learn of it.
  void WhenStopped(std::function<void()> stop) { whenStopped_ = std::move(stop); }

 private:
  class WindowGuard;

  void Show();
  [[nodiscard]] bool Stopped() const;
  void TellStopped();

  QWidget* window_;
  Label label_;
  bool cancellable_;
  bool closeWanted_ = false;
  QElapsedTimer sinceStart_;
  QElapsedTimer sinceEvents_;
  std::unique_ptr<QProgressDialog> dialog_;
  std::unique_ptr<WindowGuard> guard_;
  std::function<void()> whenStopped_;
};

}  // namespace makro
