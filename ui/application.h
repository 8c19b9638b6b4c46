// The application object of makrofeld: Qt's application whose event delivery
// catches every error that escapes a handler and shows the default error
// report, as Qt's own event loop does not.
#pragma once

// Qt
#include <QApplication>

namespace makro {

class MakroApplication : public QApplication {
  Q_OBJECT

 public:
  MakroApplication(int& argc, char** argv);

  // Delivers `event` like QApplication. An error that escapes the delivery is
  // shown in the error report; when the user goes on, the event counts as
  // handled (its handler ran, and failed) and the loop takes the next one. Ending from the report,
  // closing it without going on, or an error while a report is shown ends the program at once with
  // exit code 0.
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void Report(const std::exception_ptr& error);

  bool reporting_ = false;
};

}  // namespace makro
