/*
 * Shows a message or an error in a modal box built on the stack; exec runs an event loop of its
 * own, so timers and repaints go on before the call returns.
 */
#include "ui/message_box.h"

// Qt
#include <QCoreApplication>
#include <QMessageBox>

namespace makro {

QString ApplicationTitle() {
  return QCoreApplication::applicationName();
}

void ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Information, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

void ShowErrorMessage(QWidget* parent, const QString& text, const QString& detail) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.setInformativeText(detail);
  box.exec();
}

}  // namespace makro
