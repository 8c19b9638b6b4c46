// Times the window's three long handlers on a generated text, each from the
// user's click to a repainted window, and the program's start-up up to its
// first painted window. Prints the median, minimum and maximum of each.
//
//   window_bench [--runs N] [--mib M] [--binary-mb B]
//
// Run it on the platform whose figures count: QT_QPA_PLATFORM=offscreen, or
// under `xvfb-run -a` for real X11 drawing. "&Fájlból" is timed from the
// click on the open dialog's "Megnyitás" (the user's time in the dialog is
// not the handler's), the other two from the click on their button. Start-up
// is timed from starting this program anew (`--startup`, which does what
// makrofeld's main does) to its window's first finished paint. With
// --binary-mb, "&Fájlból" is also timed on B megabytes of random bytes.

// bench
#include "generated_texts.h"

// ui
#include "FoAblak.h"
#include "application.h"
#include "startup.h"

// Qt
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// std
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using makro::TfmMakroFeld;

// What follows a handler until the user sees its result: the events it left
// pending (layout, scroll bars, updates), a synchronous repaint of the whole
// window, and the window system's having taken it.
void Repaint(QWidget& window) {
  QCoreApplication::processEvents();
  window.repaint();
  QGuiApplication::sync();
}

double Milliseconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The time from a click on `button` to the repainted window.
double TimeClick(QWidget& window, QWidget* button) {
  QElapsedTimer timer;
  timer.start();
  QTest::mouseClick(button, Qt::LeftButton);
  Repaint(window);
  return Milliseconds(timer);
}

// Clicks "&Fájlból", types `fileName` into the open dialog and confirms it;
// returns the time from the confirming click to the repainted window.
double TimeLoad(TfmMakroFeld& window, const QString& fileName) {
  QElapsedTimer timer;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible())
      return;
    poll.stop();
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(fileName);
    QPushButton* open = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                            ->button(QDialogButtonBox::Open);
    timer.start();
    QTest::mouseClick(open, Qt::LeftButton);
  });
  poll.start(5);
  QTest::mouseClick(window.btBe, Qt::LeftButton);
  Repaint(window);
  return Milliseconds(timer);
}

struct Figures {
  const char* what;
  std::vector<double> ms;
};

void Print(const Figures& f) {
  std::vector<double> sorted = f.ms;
  std::sort(sorted.begin(), sorted.end());
  // Padded by characters, not by the bytes of their UTF-8.
  const QString what = QString::fromUtf8(f.what);
  std::printf("%s%s  median %7.1f ms   min %7.1f   max %7.1f   (%zu runs)\n", qPrintable(what),
              qPrintable(QString(std::max<qsizetype>(0, 40 - what.size()), QLatin1Char(' '))),
              sorted[sorted.size() / 2], sorted.front(), sorted.back(), sorted.size());
}

void WriteFile(const QString& fileName, const std::string& bytes) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()))
    qFatal("cannot write %s", qPrintable(fileName));
}

// The child of a start-up measurement: makrofeld's main, which prints a line
// and ends once the window's first paint is done.
int StartupChild(int argc, char* argv[]) {
  makro::MakroApplication application(argc, argv);
  makro::PrepareToolkit(application);
  TfmMakroFeld window;
  struct FirstPaint : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && !seen) {
        seen = true;
        // Queued, so that it runs once this paint is over.
        QTimer::singleShot(0, [] {
          QGuiApplication::sync();
          std::printf("shown\n");
          std::fflush(stdout);
          QCoreApplication::quit();
        });
      }
      return false;
    }
    bool seen = false;
  } firstPaint;
  window.installEventFilter(&firstPaint);
  makro::ShowCentred(window);
  return application.exec();
}

double TimeStartup(const QString& program) {
  QProcess child;
  QElapsedTimer timer;
  timer.start();
  child.start(program, {QStringLiteral("--startup")});
  while (child.state() != QProcess::NotRunning && !child.canReadLine())
    child.waitForReadyRead(5000);
  const double ms = Milliseconds(timer);
  if (child.readLine() != "shown\n")
    qFatal("the start-up child did not show its window");
  child.waitForFinished(5000);
  return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && QByteArray(argv[1]) == "--startup")
    return StartupChild(argc, argv);

  makro::MakroApplication application(argc, argv);
  makro::PrepareToolkit(application);
  const QStringList args = QCoreApplication::arguments();
  const auto option = [&](const char* name, int fallback) {
    const qsizetype at = args.indexOf(QString::fromLatin1(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
  };
  const int runs = std::max(1, option("--runs", 5));
  const int mebibytes = std::max(1, option("--mib", 8));
  const int binaryMegabytes = std::max(0, option("--binary-mb", 0));

  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("in.be"));
  // GenerateText, not the cached GeneratedText of the engine's benchmarks:
  // that comes with their heap policy, and the window runs without it.
  WriteFile(input, makro::bench::GenerateText(makro::bench::TextShape::kCommonOneMacro,
                                              static_cast<std::size_t>(mebibytes) << 20));
  const QString binary = dir.filePath(QStringLiteral("binary.be"));
  if (binaryMegabytes > 0) {
    std::string bytes(static_cast<std::size_t>(binaryMegabytes) * 1'000'000, '\0');
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    WriteFile(binary, bytes);
  }
  std::printf("platform %s, common shape, 1 macro, %d MiB\n",
              qPrintable(QGuiApplication::platformName()), mebibytes);

  Figures startup{"start-up to the first paint", {}};
  for (int run = 0; run < runs; ++run)
    startup.ms.push_back(TimeStartup(QCoreApplication::applicationFilePath()));

  TfmMakroFeld window;
  makro::ShowCentred(window);
  if (!QTest::qWaitForWindowExposed(&window))
    qFatal("the window was not shown");

  Figures load{"&Fájlból (from the dialog's Open)", {}};
  Figures collect{"Makró&gyűjtés", {}};
  Figures expand{"Makró&szűrés", {}};
  Figures binaryLoad{"&Fájlból, random bytes", {}};
  for (int run = 0; run < runs; ++run) {
    load.ms.push_back(TimeLoad(window, input));
    collect.ms.push_back(TimeClick(window, window.btFeldolg1));
    expand.ms.push_back(TimeClick(window, window.btFeldolg2));
    if (window.mmKi->Text().find("!!M1!!") != std::string::npos)
      qFatal("the expansion left calls behind");
    if (binaryMegabytes > 0)
      binaryLoad.ms.push_back(TimeLoad(window, binary));
  }

  for (const Figures* f : {&load, &collect, &expand, &startup})
    Print(*f);
  if (binaryMegabytes > 0) {
    std::printf("random bytes: %d MB\n", binaryMegabytes);
    Print(binaryLoad);
  }
  return 0;
}
