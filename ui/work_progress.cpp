#include "ui/work_progress.h"

// ui
#include "ui/message_box.h"

// Qt
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace makro {
namespace {

// Events are processed at most this often while the dialog shows: often
// enough for a smooth dialog, rarely enough to cost the work nothing.
constexpr qint64 kEventIntervalMs = 20;

// Keeps a dialog that cannot cancel shown: Esc and closing would only hide
// it while the work goes on.
class KeepShown : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

WorkProgress::WorkProgress(QWidget* window, Label label, bool cancellable)
    : window_(window), label_(label), cancellable_(cancellable) {
  sinceStart_.start();
}

WorkProgress::~WorkProgress() {
  if (dialog_ != nullptr)
    QGuiApplication::restoreOverrideCursor();
}

bool WorkProgress::KeepGoing(std::int32_t done, std::int32_t total) {
  if (dialog_ == nullptr) {
    if (sinceStart_.elapsed() < kProgressDelay.count())
      return true;
    Show();
  } else if (dialog_->wasCanceled()) {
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
  return !dialog_->wasCanceled();
}

void WorkProgress::Show() {
  // Qt's own timing (minimumDuration, the estimate in setValue) is left out:
  // this object decides when the dialog appears, and processes the events.
  dialog_ = std::make_unique<QProgressDialog>(label_(0, 0), QStringLiteral("Mégse"), 0, 0, window_);
  dialog_->setWindowTitle(ApplicationTitle());
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  dialog_->setMinimumDuration(0);
  // Esc reaches QDialog::reject when the dialog's own shortcut does not take
  // it (the dialog not yet active): that must cancel too, not just hide it.
  if (cancellable_) {
    QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), &QProgressDialog::cancel);
  } else {
    dialog_->setCancelButton(nullptr);
    dialog_->installEventFilter(new KeepShown(dialog_.get()));
  }
  dialog_->show();
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

}  // namespace makro
