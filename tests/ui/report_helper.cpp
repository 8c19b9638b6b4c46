// A stand-in for makrofeld in the error report's tests: it starts the window as
// the program does, makes a load fail, and answers each error report it sees
// as its first argument says, printing what it sees:
//   end     clicks the report's "end" button     escape  presses Esc in it
//   close   closes it like its close box         nested  raises a second error in it
//   vege    makes no error and clicks "&Vége" instead
// The second argument is the missing file to load. Ending at once prints no
// "loop ended" line.

// ui
#include "window_driver.h"

// Qt
#include <QApplication>
#include <QTimer>

// std
#include <cstdio>
#include <stdexcept>

using namespace makro::testing;

namespace {

void Answer(QMessageBox& report, const QString& mode) {
  std::printf("title: %s\nreport: %s\n", qPrintable(report.windowTitle()),
              qPrintable(report.text()));
  std::fflush(stdout);
  if (mode == QLatin1String("escape")) {
    QTest::keyClick(&report, Qt::Key_Escape);
  } else if (mode == QLatin1String("close")) {
    report.close();
  } else if (mode == QLatin1String("nested")) {
    QTimer::singleShot(0, [] { throw std::runtime_error("a second error"); });
  } else {
    for (QAbstractButton* button : report.buttons()) {
      if (report.buttonRole(button) == QMessageBox::RejectRole)
        Click(button);
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  makro::MakroApplication application(argc, argv);
  makro::PrepareToolkit(application);
  const QStringList args = QCoreApplication::arguments();
  const QString mode = args.value(1);
  const QString missing = args.value(2);

  makro::TfmMakroFeld window;
  makro::ShowCentred(window);

  // Every report that shows up is answered; a report the program should not
  // show is seen in the output.
  QMessageBox* answered = nullptr;
  QTimer reports;
  QObject::connect(&reports, &QTimer::timeout, [&] {
    auto* report = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (report == nullptr || report == answered || report->icon() != QMessageBox::Critical)
      return;
    answered = report;
    Answer(*report, mode);
  });
  reports.start(10);
  // Ending must not wait for anything; a program still running is a failure.
  QTimer::singleShot(5000, [] {
    std::printf("still running\n");
    std::fflush(stdout);
    QCoreApplication::exit(3);
  });

  QTimer::singleShot(0, [&] {
    if (mode == QLatin1String("vege")) {
      Click(window.bbVege);
      return;
    }
    AcceptNextFileDialog(missing);
    Click(window.btBe);
  });
  const int code = application.exec();
  std::printf("loop ended with %d\n", code);
  return code;
}
