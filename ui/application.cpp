#include "application.h"

// ui
#include "error_report.h"

// std
#include <cstdio>
#include <cstdlib>

namespace makro {
namespace {

// Ends the process without unwinding a stack that an error has left
// half-done; nothing the program holds needs finishing.
[[noreturn]] void EndAtOnce() {
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}

}  // namespace

MakroApplication::MakroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool MakroApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    Report(std::current_exception());
    return true;
  }
}

void MakroApplication::Report(const std::exception_ptr& error) {
  if (reporting_)
    EndAtOnce();
  reporting_ = true;
  const ReportChoice choice = ShowErrorReport(ErrorMessage(error));
  reporting_ = false;
  if (choice == ReportChoice::kEnd)
    EndAtOnce();
}

}  // namespace makro
