#include "ui/work_progress.h"

// ui
#include "ui/message_box.h"

// Qt
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace makro {
namespace {

// Events are processed at most this often while the dialog shows: often
// enough for a smooth dialog, rarely enough to cost the work nothing.
constexpr qint64 kEventIntervalMs = 20;

// The events by which the user works the window, which it must not get
// while the work runs.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Keeps the user's input from the window while the work runs and turns a
// request to close it into a stop; and keeps a dialog that cannot cancel
// shown: Esc and closing would only hide it while the work went on, so
// closing it asks for the window's close instead.
class WorkProgress::WindowGuard : public QObject {
 public:
  explicit WindowGuard(WorkProgress& progress) : progress_(progress) {
    qApp->installEventFilter(this);
  }
  ~WindowGuard() override { qApp->removeEventFilter(this); }
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override {
    QWidget* const window = progress_.window_;
    QProgressDialog* const dialog = progress_.dialog_.get();
    const bool onDialog = dialog != nullptr && watched == dialog;
    if (event->type() == QEvent::Close &&
        (watched == window || (onDialog && !progress_.cancellable_))) {
      progress_.closeWanted_ = true;
      progress_.TellStopped();
      event->ignore();
      return true;
    }
    if (onDialog && !progress_.cancellable_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      return true;
    if (!IsInput(event->type()) || !InWindow(watched))
      return false;
    // No accelerator of the window either: a shortcut is taken only when
    // nobody claims its key first.
    if (event->type() == QEvent::ShortcutOverride)
      event->accept();
    // As over a modal dialog: the user's press brings the dialog up, and
    // Esc in the window is the dialog's.
    const bool pressed =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
    if (pressed && dialog != nullptr && dialog->isVisible()) {
      dialog->raise();
      dialog->activateWindow();
      if (event->type() == QEvent::KeyPress && progress_.cancellable_ &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        dialog->cancel();
        progress_.TellStopped();
      }
    }
    return true;
  }

 private:
  bool InWindow(QObject* watched) const {
    if (watched->isWidgetType())
      return static_cast<QWidget*>(watched)->window() == progress_.window_;
    return watched == progress_.window_->windowHandle();
  }

  WorkProgress& progress_;
};

WorkProgress::WorkProgress(QWidget* window, Label label, bool cancellable)
    : window_(window),
      label_(label),
      cancellable_(cancellable),
      guard_(std::make_unique<WindowGuard>(*this)) {
  sinceStart_.start();
}

WorkProgress::~WorkProgress() {
  guard_.reset();
  if (dialog_ != nullptr)
    QGuiApplication::restoreOverrideCursor();
  if (closeWanted_) {
    // Once the handler has returned, as if the request came after the work.
    QTimer::singleShot(0, window_, [window = QPointer<QWidget>(window_)] {
      if (window != nullptr)
        window->close();
    });
  }
}

void WorkProgress::TellStopped() {
  if (whenStopped_)
    whenStopped_();
}

bool WorkProgress::Stopped() const {
  return closeWanted_ || (dialog_ != nullptr && dialog_->wasCanceled());
}

bool WorkProgress::KeepGoing(std::int32_t done, std::int32_t total) {
  if (dialog_ == nullptr) {
    if (sinceStart_.elapsed() < kProgressDelay.count())
      return true;
    Show();
  } else if (Stopped()) {
    return false;  // and the dialog, hidden by cancelling, stays hidden
  } else if (sinceEvents_.elapsed() < kEventIntervalMs) {
    return true;
  }
  if (dialog_->maximum() != total)
    dialog_->setMaximum(total);
  if (dialog_->value() != done) {
    // The label first: setValue may process events, and the two must agree.
    dialog_->setLabelText(label_(done, total));
    dialog_->setValue(done);
  }
  QCoreApplication::processEvents();
  sinceEvents_.start();
  return !Stopped();
}

bool WorkProgress::KeepResult() {
  if (dialog_ != nullptr && !Stopped())
    QCoreApplication::processEvents();
  return !Stopped();
}

void WorkProgress::Show() {
  // Qt's own timing (minimumDuration, the estimate in setValue) is left out:
  // this object decides when the dialog appears, and processes the events.
  dialog_ = std::make_unique<QProgressDialog>(label_(0, 0), QStringLiteral("Mégse"), 0, 0, window_);
  dialog_->setWindowTitle(ApplicationTitle());
  // Not modal: the guard keeps the input from the window, and lets its
  // close request through.
  dialog_->setWindowModality(Qt::NonModal);
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  dialog_->setMinimumDuration(0);
  // Esc reaches QDialog::reject when the dialog's own shortcut does not take
  // it (the dialog not yet active): that must cancel too, not just hide it.
  if (cancellable_) {
    QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), &QProgressDialog::cancel);
    QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), [this] { TellStopped(); });
    QObject::connect(dialog_.get(), &QProgressDialog::canceled, dialog_.get(),
                     [this] { TellStopped(); });
  } else
    dialog_->setCancelButton(nullptr);
  dialog_->show();
  // A window manager gives a dialog that is not modal no focus of its own.
  dialog_->raise();
  dialog_->activateWindow();
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

}  // namespace makro
