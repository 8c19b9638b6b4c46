// Times the window's two teaching views on a long text, each from the
// user's action to the repainted view: "Menetek…" opened (the notes made
// first), a step to the next pass (its text loaded once the list rests),
// "Megjegyzések…" opened, the key that goes to the last of its notes, and a
// note chosen that selects its place near the end of a box. Prints
// the median, minimum and maximum of each.
//
//   views_bench [--runs N] [--mib M] [--macros 1|20|1000]
//
// The text is the common shape of M MiB (8 unless told), with 1 macro or
// with 20 or 1000 called in turn; it is collected and expanded untimed.

// bench
#include "bench/generated_texts.h"
#include "bench/window/step_figures.h"

// ui
#include "ui/FoAblak.h"
#include "ui/application.h"
#include "ui/notes_model.h"
#include "ui/notes_view.h"
#include "ui/pass_view.h"
#include "ui/startup.h"
#include "ui/teaching_aids.h"

// Qt
#include <QAction>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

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

// Runs `act` and times it to the repainted `shown()`.
template <typename Act, typename Shown>
double Time(Act act, Shown shown) {
  QElapsedTimer timer;
  timer.start();
  act();
  Repaint(*shown());
  return Milliseconds(timer);
}

}  // namespace

int main(int argc, char* argv[]) {
  makro::MakroApplication application(argc, argv);
  makro::PrepareToolkit(application);
  const QStringList args = QCoreApplication::arguments();
  const auto option = [&](const char* name, int fallback) {
    const qsizetype at = args.indexOf(QString::fromLatin1(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
  };
  const int runs = std::max(1, option("--runs", 5));
  const int mebibytes = std::max(1, option("--mib", 8));
  const int macros = option("--macros", 1);
  const std::map<int, makro::bench::TextShape> shapes = {
      {1, makro::bench::TextShape::kCommonOneMacro},
      {20, makro::bench::TextShape::kCommonTwentyMacros},
      {1000, makro::bench::TextShape::kCommonThousandMacros},
  };
  if (!shapes.contains(macros))
    qFatal("--macros takes 1, 20 or 1000");
  const std::string text =
      makro::bench::GenerateText(shapes.at(macros), static_cast<std::size_t>(mebibytes) << 20);

  TfmMakroFeld window;
  makro::ShowCentred(window);
  if (!QTest::qWaitForWindowExposed(&window))
    qFatal("the window was not shown");
  if (!window.mmBe->LoadText(text))
    qFatal("the text was not loaded");
  QTest::mouseClick(window.btFeldolg1, Qt::LeftButton);
  QTest::mouseClick(window.btFeldolg2, Qt::LeftButton);
  if (!window.btKi->isEnabled())
    qFatal("the text was not expanded");

  makro::TeachingAids& aids = window.Aids();
  Figures openPasses{"Menetek…: notes made, view shown", {}};
  Figures step{"a step to the next pass, its rest included", {}};
  Figures openNotes{"Megjegyzések…: view shown", {}};
  Figures toEnd{"End in the list of notes", {}};
  Figures choose{"the last note in a box chosen", {}};
  int noteCount = 0;
  QString chosenPlace;
  for (int run = 0; run < runs; ++run) {
    // A change of the texts drops the notes; the same text again.
    aids.TextsChanged();
    aids.ExpansionDone();
    openPasses.ms.push_back(Time([&] { aids.PassesAction()->trigger(); },
                                 [&] { return static_cast<QWidget*>(aids.Passes()); }));
    makro::PassView& passes = *aids.Passes();
    passes.ShowPass(0);
    QTest::qWait(300);
    QSignalSpy shown(&passes, &makro::PassView::TextShown);
    step.ms.push_back(Time(
        [&] {
          QTest::keyClick(passes.PassList(), Qt::Key_Down);
          // Loaded once the list has rested.
          if (!shown.wait(10000))
            qFatal("the next pass's text was not shown");
        },
        [&] { return static_cast<QWidget*>(&passes); }));

    openNotes.ms.push_back(Time([&] { aids.NotesAction()->trigger(); },
                                [&] { return static_cast<QWidget*>(aids.Notes()); }));
    makro::NotesView& notes = *aids.Notes();
    noteCount = notes.Model().rowCount();
    notes.List()->setCurrentIndex(notes.List()->model()->index(0, 0));
    toEnd.ms.push_back(Time([&] { QTest::keyClick(notes.List(), Qt::Key_End); },
                            [&] { return static_cast<QWidget*>(&notes); }));
    // The last note placed in a box: its place lies near the box's end.
    int last = noteCount - 1;
    while (last > 0 && notes.Model().NoteAt(last).place.text == makro::NotedText::kPassText)
      --last;
    chosenPlace = makro::PlaceLabel(notes.Model().NoteAt(last).place);
    choose.ms.push_back(
        Time([&] { notes.List()->setCurrentIndex(notes.List()->model()->index(last, 0)); },
             [&] { return static_cast<QWidget*>(&window); }));
  }
  std::printf("platform %s, common shape, %d %s, %d MiB, %d notes\n",
              qPrintable(QGuiApplication::platformName()), macros, macros == 1 ? "macro" : "macros",
              mebibytes, noteCount);
  for (const Figures* f : {&openPasses, &step, &openNotes, &toEnd, &choose})
    Print(*f, 44);
  std::printf("the note chosen: %s\n", qPrintable(chosenPlace));
  return 0;
}
