// Long work in the window: a cancel holds whenever it comes, also while the
// expansion asks nothing and after its last pass, and a request to close the
// window stops the work and then closes it.

// ui
#include "tests/ui/window_driver.h"
#include "ui/expansion_progress.h"

// Qt
#include <QCloseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>

// std
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using makro::ExpansionControl;
using makro::ExpansionOutcome;
using makro::ExpansionProgress;
using makro::TfmMakroFeld;
using namespace makro::testing;

namespace {

bool IsProgress(QWidget* w) {
  return qobject_cast<QProgressDialog*>(w) != nullptr;
}

void ClickCancel(QWidget* dialog) {
  Click(dialog->findChild<QPushButton*>());
}

// Waits on the expansion's thread until `flag` is set; false when it never
// is: the test then fails rather than hangs.
bool AwaitOnWorker(const std::atomic<bool>& flag) {
  for (int i = 0; i < 20000 && !flag.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag.load();
}

// The doubling text of 25 rows: its last pass is the longest by far.
std::string DoublingInput() {
  std::string input;
  for (int i = 0; i < 25; ++i)
    input.append("!!DEF!! R\r\n!!R!!!!R!!\r\n!!ENDDEF!!\r\n");
  return input.append("!!R!!\r\n");
}

// As the window manager asks a window to close: to its platform window,
// whence Qt hands it to the window.
void AskToClose(QWidget& window) {
  QCloseEvent close;
  QCoreApplication::sendEvent(window.windowHandle(), &close);
}

}  // namespace

class LongWorkTest : public QObject {
  Q_OBJECT

 private slots:
  // A watch left over by a failed case must not act in the next one.
  void cleanup() { ForgetWatches(); }

  // An expansion of 40 questions over 4 passes that stops at question
  // `cancelAt` (40: after them all, while its result is made) and asks
  // nothing until "Mégse" is pressed; the dialog must show and answer
  // meanwhile, and the next answer must be no.
  void aCancelHoldsAtEveryQuestion_data() {
    QTest::addColumn<int>("cancelAt");
    for (const int at : {0, 1, 9, 10, 25, 39, 40})
      QTest::addRow("question %d", at) << at;
  }
  void aCancelHoldsAtEveryQuestion() {
    QFETCH(int, cancelAt);
    constexpr int kQuestions = 40;
    constexpr int kPasses = 4;
    QWidget window;
    QVERIFY(ShowActive(window));
    std::atomic<bool> cancelled{false};
    WhenModal(IsProgress, [&](QWidget* dialog) {
      ClickCancel(dialog);
      cancelled = true;
    });
    int firstNo = -1;
    bool waited = true;
    ExpansionProgress progress(&window);
    const ExpansionOutcome outcome = progress.Run(
        [&](const ExpansionControl& control) {
          for (int q = 0; q <= kQuestions; ++q) {
            if (q == cancelAt)
              waited = AwaitOnWorker(cancelled);
            const int done = q == kQuestions ? kPasses : q * kPasses / kQuestions;
            if (!control.keepGoing(done, kPasses)) {
              firstNo = q;
              return ExpansionOutcome::kCancelled;
            }
          }
          return ExpansionOutcome::kDone;
        },
        SIZE_MAX);
    QVERIFY2(waited, "the dialog never showed while the expansion asked nothing");
    QCOMPARE(outcome, ExpansionOutcome::kCancelled);
    QCOMPARE(firstNo, cancelAt);
  }

  // Without a cancel every question gets a yes, the last one included.
  void anExpansionThatRunsOnIsKept() {
    QWidget window;
    QVERIFY(ShowActive(window));
    int lastAnswers = 0;
    ExpansionProgress progress(&window);
    const ExpansionOutcome outcome = progress.Run(
        [&](const ExpansionControl& control) {
          for (int pass = 0; pass <= 3; ++pass) {
            if (!control.keepGoing(pass, 3))
              return ExpansionOutcome::kCancelled;
            lastAnswers += pass == 3 ? 1 : 0;
          }
          return ExpansionOutcome::kDone;
        },
        SIZE_MAX);
    QCOMPARE(outcome, ExpansionOutcome::kDone);
    QCOMPARE(lastAnswers, 1);
  }

  // The case of the report: "Mégse" during the last of 25 passes.
  void aCancelInTheLastPassHolds() {
    const std::unique_ptr<TfmMakroFeld> window = OpenWindow();
    window->mmBe->SetText(DoublingInput());
    Click(window->btFeldolg1);
    const std::string collected = window->mmKi->Text();
    int shownPass = -1;
    WhenModal(
        [](QWidget* w) {
          auto* dialog = qobject_cast<QProgressDialog*>(w);
          // 25 only at the question once the result is ready, where a
          // cancel must hold too.
          return dialog != nullptr && dialog->value() >= 24;
        },
        [&](QWidget* dialog) {
          shownPass = qobject_cast<QProgressDialog*>(dialog)->value();
          ClickCancel(dialog);
        });
    Click(window->btFeldolg2);
    QVERIFY2(shownPass >= 24, qPrintable(QString::number(shownPass)));
    QCOMPARE(window->mmKi->Text(), collected);
    QVERIFY(window->btFeldolg2->isEnabled());
    QVERIFY(!window->btKi->isEnabled());
  }

  // Closing while an expansion runs stops it, and then the window closes.
  void closingDuringAnExpansion() {
    const std::unique_ptr<TfmMakroFeld> window = OpenWindow();
    window->mmBe->SetText(DoublingInput());
    Click(window->btFeldolg1);
    const std::string collected = window->mmKi->Text();
    bool asked = false;
    WhenModal(IsProgress, [&](QWidget*) {
      asked = true;
      AskToClose(*window);
    });
    Click(window->btFeldolg2);
    QVERIFY(asked);
    QCOMPARE(window->mmKi->Text(), collected);
    QVERIFY(!window->btKi->isEnabled());
    QTRY_VERIFY(!window->isVisible());
  }

  // Closing while a long load fills the box stops it, and the window
  // closes; so does closing the load's progress, which has no "Mégse".
  void closingDuringALoad_data() {
    QTest::addColumn<bool>("closeTheDialog");
    QTest::newRow("the window") << false;
    QTest::newRow("the progress") << true;
  }
  void closingDuringALoad() {
    QFETCH(bool, closeTheDialog);
    WindowInFolder window;
    QVERIFY(window.Open());
    const QString file = window.Path("long.be");
    {
      std::string line(99, 'x');
      line.append("\n");
      std::string bytes;
      // Long enough that its progress shows on a fast machine (a fill of
      // 128 MB took 0.45 s, within the progress's delay): the filling stops
      // once it does. Within the bound on what a load takes.
      for (int i = 0; i < 2400000; ++i)
        bytes.append(line);
      WriteBytes(file, bytes);
    }
    bool asked = false;
    AcceptNextFileDialog(file);
    WhenModal(IsProgress, [&](QWidget* dialog) {
      asked = true;
      if (closeTheDialog)
        AskToClose(*dialog);
      else
        AskToClose(*window);
    });
    Click(window->btBe);
    QVERIFY(asked);
    QCOMPARE(window->mmBe->Text(), std::string(kSample));
    QTRY_VERIFY(!window->isVisible());
  }
};

MAKRO_UI_TEST_MAIN(LongWorkTest)
#include "long_work_test.moc"
