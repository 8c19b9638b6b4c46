// A stand-in for makrofeld in the error report's tests: it starts the window as
// the program does, makes a load fail, and answers each error report it sees
// as its first argument says, printing what it sees:
//   end     clicks the report's "end" button     escape  presses Esc in it
//   close   closes it like its close box         nested  raises a second error in it
//   keys    presses the keys of the third argument ("Alt+B Return") one by
//           one, printing after each whether the report still shows
//   vege    makes no error and clicks "&Vége" instead
// The second argument is the missing file to load. Once the program has gone
// on from a report, it prints "went on" and clicks "&Vége". Ending at once
// prints no "loop ended" line.

// ui
#include "tests/ui/window_driver.h"

// Qt
#include <QApplication>
#include <QKeySequence>
#include <QTimer>

// std
#include <cstdio>
#include <stdexcept>

using namespace makro::testing;

namespace {

// Each key as the user presses it, given time to act (an accelerator clicks
// its button a moment later); stops once the report is gone.
void PressKeys(QMessageBox& report, const QString& keys) {
  report.activateWindow();
  if (!QTest::qWaitForWindowActive(&report))
    std::printf("the report did not become active\n");
  for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QKeyCombination combination = QKeySequence(key)[0];
    QTest::keyClick(&report, combination.key(), combination.keyboardModifiers());
    const bool showing = !QTest::qWaitFor([&report] { return !report.isVisible(); }, 500);
    std::printf("%s: %s\n", qPrintable(key), showing ? "showing" : "closed");
    std::fflush(stdout);
    if (!showing)
      return;
  }
}

void Answer(QMessageBox& report, const QString& mode, const QString& keys) {
  std::printf("title: %s\nreport: %s\n", qPrintable(report.windowTitle()),
              qPrintable(report.text()));
  std::fflush(stdout);
  if (mode == QLatin1String("escape")) {
    QTest::keyClick(&report, Qt::Key_Escape);
  } else if (mode == QLatin1String("close")) {
    report.close();
  } else if (mode == QLatin1String("keys")) {
    PressKeys(report, keys);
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
  const QString keys = args.value(3);

  makro::TfmMakroFeld window;
  makro::ShowCentred(window);

  // Every report that shows up is answered; a report the program should not
  // show is seen in the output.
  QMessageBox* answered = nullptr;
  bool wentOn = false;
  QTimer reports;
  QObject::connect(&reports, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (answered != nullptr && modal == nullptr && !wentOn) {
      wentOn = true;
      std::printf("went on\n");
      std::fflush(stdout);
      Click(window.bbVege);
      return;
    }
    auto* report = qobject_cast<QMessageBox*>(modal);
    if (report == nullptr || report == answered || report->icon() != QMessageBox::Critical)
      return;
    answered = report;
    Answer(*report, mode, keys);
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
