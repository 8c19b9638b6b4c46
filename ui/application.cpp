#include "ui/application.h"

// ui
#include "ui/error_report.h"

// std
#include <clocale>
#include <cstring>

// POSIX
#include <langinfo.h>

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

// The application sets the C library's locale from the environment. Where
// the Hungarian locale is not installed, the library stays in its "C" locale,
// whose characters are ASCII: Xlib then cannot give the window's title to the
// tools that read its older form, and Qt needs UTF-8 besides. The character
// types fall back to C.UTF-8, as later versions of Qt do themselves.
void KeepUtf8Characters() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

MakroApplication::MakroApplication(int& argc, char** argv)
    : QApplication(WithHungarianLocale(argc), argv) {
  KeepUtf8Characters();
}

bool MakroApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportError(std::current_exception());
    return true;
  }
}

}  // namespace makro
