// The application object of makrofeld: Qt's application, Hungarian in its
// locale whatever the environment says, whose event delivery hands every
// error that escapes it to the default error report, since Qt's own event
// loop catches nothing.
#pragma once

// Qt
#include <QApplication>

namespace makro {

class MakroApplication : public QApplication {
  Q_OBJECT

 public:
  // The application, its locale (QLocale's system and default locale, and so
  // the sizes, dates and file types of Qt's dialogs) Hungarian: it sets LC_ALL
  // to "hu_HU.UTF-8" and drops LANGUAGE before Qt reads them. The C library's
  // character types stay UTF-8 where that locale is not installed.
  MakroApplication(int& argc, char** argv);

  // Delivers `event` like QApplication. An error that escapes the delivery
  // goes to ReportError; when the user goes on, the event counts as handled
  // and the loop takes the next one.
  //
  // The window's handlers report their own errors (TfmMakroFeld), so that no
  // error passes through Qt's libraries, which are built without exception
  // support and skip their own cleanups when one does; this catches the
  // rest, such as an exhausted memory while a box takes a key.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace makro
