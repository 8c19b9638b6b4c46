// A stand-in for makrofeld in the settings test: it starts the window as the
// program does in the folder it is given, uses both file dialogs (a load, a
// save, a cancelled load) and ends through "&Vége", printing how the open
// dialog first showed itself:
//   folder: <its folder>    view: Detail or List
//   history: <its folders>  sidebar: <its places>

// ui
#include "tests/ui/window_driver.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QUrl>

// std
#include <cstdio>

using namespace makro::testing;

int main(int argc, char* argv[]) {
  makro::MakroApplication application(argc, argv);
  makro::PrepareToolkit(application);
  const QDir work(QCoreApplication::arguments().value(1));
  QDir::setCurrent(work.path());

  makro::TfmMakroFeld window;
  makro::ShowCentred(window);

  QTimer::singleShot(0, [&] {
    const QFileDialog& open = *window.odBe;
    std::printf("view: %s\nhistory: %s\n",
                open.viewMode() == QFileDialog::Detail ? "Detail" : "List",
                qPrintable(open.history().join(u' ')));
    QStringList places;
    for (const QUrl& url : open.sidebarUrls())
      places << url.toString();
    std::printf("sidebar: %s\n", qPrintable(places.join(u' ')));

    SeenDialog seen;
    WriteBytes(work.filePath(QStringLiteral("in.be")), kSample);
    AcceptNextFileDialog(work.filePath(QStringLiteral("in.be")), &seen);
    Click(window.btBe);
    std::printf("folder: %s\n", qPrintable(seen.folder));
    Click(window.btFeldolg1);
    Click(window.btFeldolg2);
    AcceptNextFileDialog(work.filePath(QStringLiteral("out.ki")));
    Click(window.btKi);
    CancelNextFileDialog();
    SeenBox message;
    CloseNextMessage(message);
    Click(window.btBe);
    std::fflush(stdout);
    Click(window.bbVege);
  });
  return application.exec();
}
