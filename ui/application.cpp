#include "application.h"

// ui
#include "error_report.h"

namespace makro {
namespace {

// Qt takes the system locale, which its file dialog uses for sizes and dates,
// from the environment, and the default locale, which names the file types,
// from that; the program's locale is Hungarian whatever the user's is. LC_ALL
// overrides the other locale variables, and LANGUAGE would still override the
// language. Returns `argc`, so that it runs before the application is made:
// the application reads the environment as it starts.
int& WithHungarianLocale(int& argc) {
  qputenv("LC_ALL", "hu_HU.UTF-8");
  qunsetenv("LANGUAGE");
  return argc;
}

}  // namespace

MakroApplication::MakroApplication(int& argc, char** argv)
    : QApplication(WithHungarianLocale(argc), argv) {}

bool MakroApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportError(std::current_exception());
    return true;
  }
}

}  // namespace makro
