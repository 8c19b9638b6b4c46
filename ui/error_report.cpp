#include "error_report.h"

// ui
#include "message_box.h"

// Qt
#include <QMessageBox>
#include <QPushButton>

// std
#include <new>
#include <stdexcept>

namespace makro {

QString ErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Nincs elég memória a művelethez.");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Ismeretlen hiba történt.");
  }
}

ReportChoice ShowErrorReport(const QString& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message);
  box.setInformativeText(QStringLiteral("Folytatja a program futását, vagy befejezi a programot?"));
  QPushButton* goOn = box.addButton(QStringLiteral("&Folytatás"), QMessageBox::AcceptRole);
  QPushButton* end = box.addButton(QStringLiteral("&Befejezés"), QMessageBox::RejectRole);
  box.setDefaultButton(goOn);
  box.setEscapeButton(end);
  box.exec();
  return box.clickedButton() == goOn ? ReportChoice::kGoOn : ReportChoice::kEnd;
}

}  // namespace makro
