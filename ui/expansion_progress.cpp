#include "expansion_progress.h"

// ui
#include "message_box.h"

// Qt
#include <QCoreApplication>
#include <QGuiApplication>

namespace makro {
namespace {

// Events are processed at most this often while the dialog shows: often
// enough for a smooth dialog, rarely enough to cost the expansion nothing.
constexpr qint64 kEventIntervalMs = 20;

QString ProgressLabel(std::int32_t passesDone, std::int32_t passCount) {
  return QStringLiteral("A makrók kifejtése folyik.\nKész menetek: %1 / %2")
      .arg(passesDone)
      .arg(passCount);
}

}  // namespace

ExpansionProgress::ExpansionProgress(QWidget* window, std::chrono::milliseconds delay)
    : window_(window), delay_(delay) {
  sinceStart_.start();
}

ExpansionProgress::~ExpansionProgress() {
  if (dialog_ != nullptr)
    QGuiApplication::restoreOverrideCursor();
}

bool ExpansionProgress::KeepGoing(std::int32_t passesDone, std::int32_t passCount) {
  if (dialog_ == nullptr) {
    if (sinceStart_.elapsed() < delay_.count())
      return true;
    Show();
  } else if (dialog_->wasCanceled()) {
    return false;  // and the dialog, hidden by cancelling, stays hidden
  } else if (sinceEvents_.elapsed() < kEventIntervalMs) {
    return true;
  }
  if (dialog_->maximum() != passCount)
    dialog_->setMaximum(passCount);
  if (dialog_->value() != passesDone) {
    // The label first: setValue may process events, and the two must agree.
    dialog_->setLabelText(ProgressLabel(passesDone, passCount));
    dialog_->setValue(passesDone);
  }
  QCoreApplication::processEvents();
  sinceEvents_.start();
  return !dialog_->wasCanceled();
}

void ExpansionProgress::Show() {
  // Qt's own timing (minimumDuration, the estimate in setValue) is left out:
  // this object decides when the dialog appears, and processes the events.
  dialog_ = std::make_unique<QProgressDialog>(ProgressLabel(0, 0), QStringLiteral("Mégse"), 0, 0,
                                              window_);
  dialog_->setWindowTitle(ApplicationTitle());
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  dialog_->setMinimumDuration(0);
  // Esc reaches QDialog::reject when the dialog's own shortcut does not take
  // it (the dialog not yet active): that must cancel too, not just hide it.
  QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), &QProgressDialog::cancel);
  dialog_->show();
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

}  // namespace makro
