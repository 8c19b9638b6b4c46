#include "application.h"

// ui
#include "error_report.h"

namespace makro {

MakroApplication::MakroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool MakroApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportError(std::current_exception());
    return true;
  }
}

}  // namespace makro
