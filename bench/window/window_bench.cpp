// Times the window's handlers on generated texts, each from the user's click
// to a repainted window, a keystroke at the end of a long line, and the
// program's start-up up to its first painted window. Prints the median,
// minimum and maximum of each.
//
//   window_bench [--runs N] [--mib M] [--macros 1|20|1000] [--binary-mb B] [--huge]
//
// Run it on the platform whose figures count: QT_QPA_PLATFORM=offscreen, or
// under `xvfb-run -a` for real X11 drawing. "&Fájlból" and "Fájl&ba" are
// timed from the click on their dialog's accept button (the user's time in
// the dialog is not the handler's), the other two from the click on their
// button. Start-up is timed from starting this program anew (`--startup`,
// which does what makrofeld's main does) to its window's first finished
// paint.
//
// The texts: the common shape of M MiB (with 1 macro, or with 20 or 1000
// called in turn) in lines of about 80 bytes, the same
// bytes with every line break after its definitions made two blanks (one
// line), and made so but for one in each MiB (lines of 1 MiB); with
// --binary-mb, B megabytes of random bytes. With --huge, also one line of
// 200 MiB loaded and the 25-row doubling text expanded, each once, with a
// check that the box shows text.

// bench
#include "bench/generated_texts.h"
#include "bench/window/step_figures.h"

// ui
#include "ui/FoAblak.h"
#include "ui/application.h"
#include "ui/memo_box.h"
#include "ui/startup.h"

// engine
#include "engine/line_rule.h"

// Qt
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

// std
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using makro::bench::Figures;
using makro::bench::Milliseconds;
using makro::bench::Print;
using makro::bench::Repaint;

using makro::TfmMakroFeld;

// The time from a click on `button` to the repainted window.
double TimeClick(QWidget& window, QWidget* button) {
  QElapsedTimer timer;
  timer.start();
  QTest::mouseClick(button, Qt::LeftButton);
  Repaint(window);
  return Milliseconds(timer);
}

// Clicks `button`, types `fileName` into the file dialog it opens and
// confirms it; returns the time from the confirming click to the repainted
// window.
double TimeDialog(TfmMakroFeld& window, QPushButton* button, const QString& fileName) {
  QElapsedTimer timer;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || dialog->windowHandle() == nullptr ||
        !dialog->windowHandle()->isExposed())
      return;
    // On X11 the dialog may still put its own proposal in the name field
    // once shown: the name is typed until it stays.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name->text() != fileName) {
      name->setText(fileName);
      return;
    }
    poll.stop();
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* accept = buttons->button(QDialogButtonBox::Open);
    if (accept == nullptr)
      accept = buttons->button(QDialogButtonBox::Save);
    timer.start();
    QTest::mouseClick(accept, Qt::LeftButton);
  });
  poll.start(5);
  QTest::mouseClick(button, Qt::LeftButton);
  Repaint(window);
  return Milliseconds(timer);
}

// Whether `box` shows text: some of its pixels are not its background.
bool ShowsText(makro::MemoBox& box) {
  const QImage shown = box.viewport()->grab().toImage();
  const QRgb base = box.palette().base().color().rgb();
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) != base)
        return true;
    }
  }
  return false;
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

// `text` with each CR LF after its definitions made two blanks, but for one
// in every `keepEvery` bytes: the same bytes in longer lines.
std::string Joined(std::string text, std::size_t keepEvery) {
  const std::size_t body = text.rfind("!!ENDDEF!!\r\n") + 12;
  std::size_t lastKept = body;
  for (std::size_t at = text.find("\r\n", body); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    if (at + 2 < text.size() && at - lastKept < keepEvery) {
      text[at] = ' ';
      text[at + 1] = ' ';
    } else {
      lastKept = at;
    }
  }
  return text;
}

// The 25 rows of R, each doubling the calls of R: a line of 160 MiB.
std::string DoublingText() {
  std::string text;
  for (int i = 0; i < 25; ++i)
    text.append("!!DEF!! R\r\n!!R!!!!R!!\r\n!!ENDDEF!!\r\n");
  return text.append("!!R!!\r\n");
}

struct Text {
  const char* name;
  QString file;
  std::string bytes;
  // The common shape, whose calls all name defined macros "M<number>".
  bool common = true;
};

struct Road {
  explicit Road(const char* text)
      : load{"&Fájlból", {}},
        collect{"Makró&gyűjtés", {}},
        expand{"Makró&szűrés", {}},
        save{"Fájl&ba", {}},
        name(text) {}
  Figures load, collect, expand, save;
  const char* name;
};

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// The median of a keystroke at the end of the long line of `file`, from
// the key to the repainted window.
Figures TimeKeystrokes(TfmMakroFeld& window, const QString& file, int runs) {
  Figures typing{"keystroke at the end of the line", {}};
  (void)TimeDialog(window, window.btBe, file);
  window.mmBe->setFocus();
  QTest::keyClick(window.mmBe, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(window.mmBe, Qt::Key_Left);  // before the final line break
  Repaint(window);
  for (int run = 0; run < std::max(runs, 9); ++run) {
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(window.mmBe, Qt::Key_X);
    Repaint(window);
    typing.ms.push_back(Milliseconds(timer));
  }
  return typing;
}

// One huge case, timed once: no crash, and the box shows text.
void RunHuge(TfmMakroFeld& window, const QTemporaryDir& dir) {
  const QString line = dir.filePath(QStringLiteral("line.be"));
  WriteFile(line, std::string(std::size_t{200} << 20, 'a'));
  const double loaded = TimeDialog(window, window.btBe, line);
  std::printf("one line of 200 MiB: &Fájlból %.0f ms, %zu bytes held, box shows text: %s\n", loaded,
              window.mmBe->Text().size(), ShowsText(*window.mmBe) ? "yes" : "NO");
  QFile::remove(line);

  window.mmBe->SetText(DoublingText());
  const double collected = TimeClick(window, window.btFeldolg1);
  const double expanded = TimeClick(window, window.btFeldolg2);
  std::printf(
      "doubling text: Makró&gyűjtés %.0f ms, Makró&szűrés %.0f ms, %zu bytes in mmKi, "
      "box shows text: %s\n",
      collected, expanded, window.mmKi->Text().size(), ShowsText(*window.mmKi) ? "yes" : "NO");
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
  const bool huge = args.contains(QStringLiteral("--huge"));
  const int macros = option("--macros", 1);
  const std::map<int, makro::bench::TextShape> shapes = {
      {1, makro::bench::TextShape::kCommonOneMacro},
      {20, makro::bench::TextShape::kCommonTwentyMacros},
      {1000, makro::bench::TextShape::kCommonThousandMacros},
  };
  if (!shapes.contains(macros))
    qFatal("--macros takes 1, 20 or 1000");

  QTemporaryDir dir;
  // GenerateText, not the cached GeneratedText of the engine's benchmarks:
  // that comes with their heap policy, and the window runs without it.
  const std::string common =
      makro::bench::GenerateText(shapes.at(macros), static_cast<std::size_t>(mebibytes) << 20);
  std::vector<Text> texts;
  const auto add = [&](const char* name, const char* file, const std::string& bytes) {
    texts.push_back({name, dir.filePath(QString::fromLatin1(file)), bytes});
    WriteFile(texts.back().file, bytes);
  };
  add("lines of 80 bytes", "lines.be", common);
  add("no line break", "one.be", Joined(common, std::string::npos));
  add("lines of 1 MiB", "mib.be", Joined(common, std::size_t{1} << 20));
  if (binaryMegabytes > 0) {
    std::string bytes(static_cast<std::size_t>(binaryMegabytes) * 1'000'000, '\0');
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    add("random bytes", "binary.be", bytes);
    texts.back().common = false;
  }
  std::printf("platform %s, common shape, %d %s, %d MiB; random bytes: %d MB\n",
              qPrintable(QGuiApplication::platformName()), macros, macros == 1 ? "macro" : "macros",
              mebibytes, binaryMegabytes);

  Figures startup{"start-up to the first paint", {}};
  for (int run = 0; run < runs; ++run)
    startup.ms.push_back(TimeStartup(QCoreApplication::applicationFilePath()));

  TfmMakroFeld window;
  makro::ShowCentred(window);
  if (!QTest::qWaitForWindowExposed(&window))
    qFatal("the window was not shown");

  const QString saved = dir.filePath(QStringLiteral("out.ki"));
  std::vector<Road> roads;
  for (const Text& text : texts) {
    Road& road = roads.emplace_back(text.name);
    for (int run = 0; run < runs; ++run) {
      road.load.ms.push_back(TimeDialog(window, window.btBe, text.file));
      if (window.mmBe->Text() != makro::ShapeLines(text.bytes))
        qFatal("the input box does not hold %s: %zu bytes of %zu", text.name,
               window.mmBe->Text().size(), makro::ShapeLines(text.bytes).size());
      road.collect.ms.push_back(TimeClick(window, window.btFeldolg1));
      road.expand.ms.push_back(TimeClick(window, window.btFeldolg2));
      road.save.ms.push_back(TimeDialog(window, window.btKi, saved));
      if (text.common && window.mmKi->Text().find("!!M") != std::string::npos)
        qFatal("the expansion left calls behind");
      if (!ShowsText(*window.mmBe) || !ShowsText(*window.mmKi))
        qFatal("a box shows no text");
    }
  }
  const Figures typing = TimeKeystrokes(window, texts[1].file, runs);

  for (const Road& road : roads) {
    std::printf("%s\n", road.name);
    for (const Figures* f : {&road.load, &road.collect, &road.expand, &road.save})
      Print(*f, 40);
  }
  const auto whole = [](const Road& road) {
    return Median(road.load.ms) + Median(road.collect.ms) + Median(road.expand.ms) +
           Median(road.save.ms);
  };
  std::printf("whole road, no line break / lines of 80 bytes: %.0f / %.0f ms = %.2f\n",
              whole(roads[1]), whole(roads[0]), whole(roads[1]) / whole(roads[0]));
  Print(typing, 40);
  Print(startup, 40);
  if (huge)
    RunHuge(window, dir);
  return 0;
}
