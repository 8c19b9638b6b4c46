// Expansion in the window: the size bound that stops a runaway text, the
// progress of a long expansion, cancelling it, and the clicks that arrive
// while it runs.

// ui
#include "tests/ui/window_driver.h"
#include "ui/expansion_progress.h"
#include "ui/message_box.h"

// Qt
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

// std
#include <string>
#include <vector>

using makro::TfmMakroFeld;
using namespace makro::testing;

namespace {

constexpr std::string_view kExpandedSample = ".... | aaaa par | aaaa p2 \r\n....\r\n";

// 40 rows named R whose first body calls R twice: every pass doubles the
// text, 2^40 calls were nothing to stop it.
std::string RunawayInput() {
  std::string input;
  for (int i = 0; i < 40; ++i)
    input.append("!!DEF!! R\r\n!!R!!!!R!!\r\n!!ENDDEF!!\r\n");
  return input.append("!!R!!\r\n");
}

// A long expansion that stays small: 5000 rows of M, whose body is its own
// call, so every pass rewrites the 200 000 calls as they were; then a row Z
// whose one call does change the text.
constexpr int kLongPassCount = 5001;
std::string LongInput() {
  std::string input;
  for (int i = 1; i < kLongPassCount; ++i)
    input.append("!!DEF!! M\r\n!!M!!\r\n!!ENDDEF!!\r\n");
  input.append("!!DEF!! Z\r\nz\r\n!!ENDDEF!!\r\n");
  for (int line = 0; line < 20000; ++line)
    input.append("!!M!! !!M!! !!M!! !!M!! !!M!! !!M!! !!M!! !!M!! !!M!! !!M!!\r\n");
  return input.append("!!Z!!\r\n");
}

QProgressDialog* ShownProgress() {
  return qobject_cast<QProgressDialog*>(ShownDialog());
}

QPushButton* CancelButton(QProgressDialog& dialog) {
  return dialog.findChild<QPushButton*>();
}

// What the progress dialog showed at one moment.
struct ProgressSample {
  int value = 0;
  int maximum = 0;
  QString label;
};

// Counts the progress dialogs shown while it lives.
class ProgressShows : public QObject {
 public:
  ProgressShows() { qApp->installEventFilter(this); }
  ~ProgressShows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr)
      ++count;
    return false;
  }
  int count = 0;
};

}  // namespace

class ExpansionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { window_ = OpenWindow(); }
  void cleanup() { window_.reset(); }

  void aRunawayTextStopsWithAnError() {
    window_->mmBe->SetText(RunawayInput());
    Click(window_->btFeldolg1);
    const std::string collected = window_->mmKi->Text();
    QCOMPARE(collected, std::string("!!R!!\r\n"));

    SeenBox box;
    CloseNextErrorMessage(box);
    Click(window_->btFeldolg2);
    QVERIFY(box.seen);
    QCOMPARE(box.title, makro::ApplicationTitle());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text,
             QStringLiteral("A kifejtés leállt: a szöveg nagyobb lett volna 256 MiB-nál."));
    QVERIFY2(box.informativeText.contains(QStringLiteral("önmagát hívja")),
             qPrintable(box.informativeText));
    QCOMPARE(box.buttons.size(), 1);
    QCOMPARE(window_->mmKi->Text(), collected);
    QVERIFY(window_->btFeldolg2->isEnabled());
    QVERIFY(!window_->btKi->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    ExpectTheSampleStillWorks();
  }

  void cancellingLeavesTheOutputAsItWas_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Mégse") << "button";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close box") << "close";
    // Where the focus stayed in the window.
    QTest::newRow("Esc in the window") << "window escape";
  }
  void cancellingLeavesTheOutputAsItWas() {
    QFETCH(QString, how);
    window_->mmBe->SetText(LongInput());
    Click(window_->btFeldolg1);
    const std::string collected = window_->mmKi->Text();

    bool cancelled = false;
    WhenModal([](QWidget* w) { return qobject_cast<QProgressDialog*>(w) != nullptr; },
              [&](QWidget* w) {
                auto& dialog = *qobject_cast<QProgressDialog*>(w);
                cancelled = true;
                if (how == QLatin1String("button"))
                  Click(CancelButton(dialog));
                else if (how == QLatin1String("escape"))
                  QTest::keyClick(&dialog, Qt::Key_Escape);
                else if (how == QLatin1String("window escape"))
                  QTest::keyClick(window_->mmBe, Qt::Key_Escape);
                else
                  dialog.close();
              });
    Click(window_->btFeldolg2);
    QVERIFY(cancelled);
    QCOMPARE(window_->mmKi->Text(), collected);
    QVERIFY(window_->btFeldolg2->isEnabled());
    QVERIFY(!window_->btKi->isEnabled());
    QVERIFY(ShownProgress() == nullptr);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    ExpectTheSampleStillWorks();
  }

  // The dialog appears after the delay and counts the passes; a click on the
  // window's buttons meanwhile (a delayed accelerator, say) starts nothing,
  // and the window takes no input.
  void progressCountsThePasses() {
    window_->mmBe->SetText(LongInput());
    Click(window_->btFeldolg1);
    QCOMPARE(window_->Macros().MacroCount(), kLongPassCount);
    const std::string input = window_->mmBe->Text();
    const std::string collected = window_->mmKi->Text();

    std::vector<ProgressSample> samples;
    qint64 appearedAfter = -1;
    QElapsedTimer sinceClick;
    QTimer sampler;
    sampler.setInterval(10);
    connect(&sampler, &QTimer::timeout, [&] {
      QProgressDialog* dialog = ShownProgress();
      if (dialog == nullptr)
        return;
      if (samples.empty()) {
        appearedAfter = sinceClick.elapsed();
        QCOMPARE(dialog->parentWidget(), window_.get());
        QCOMPARE(dialog->windowTitle(), makro::ApplicationTitle());
        QCOMPARE(CancelButton(*dialog)->text(), QStringLiteral("Mégse"));
        window_->btMakroSema->click();  // would put the skeleton before the input
        // The window takes no input meanwhile: neither typing nor a click
        // nor an accelerator.
        QTest::keyClicks(window_->mmBe, "typed");
        Click(window_->btMakroSema);
        QTest::keyClick(window_->mmBe, Qt::Key_F, Qt::AltModifier);
      }
      samples.push_back({dialog->value(), dialog->maximum(), dialog->labelText()});
      // Three different counts, or give up: the checks below then fail.
      const bool moved = samples.size() >= 3 && samples.back().value > samples[1].value &&
                         samples[1].value > samples.front().value;
      if (moved || samples.size() == 2000)
        Click(CancelButton(*dialog));
    });
    sampler.start();
    sinceClick.start();
    Click(window_->btFeldolg2);
    sampler.stop();

    QVERIFY(!samples.empty());
    QVERIFY2(appearedAfter >= makro::kProgressDelay.count(),
             qPrintable(QString::number(appearedAfter)));
    QVERIFY(samples.back().value > samples.front().value);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const ProgressSample& s = samples[i];
      QCOMPARE(s.maximum, kLongPassCount);
      QVERIFY(s.value >= 0 && s.value < kLongPassCount);
      QVERIFY(i == 0 || s.value >= samples[i - 1].value);
      QCOMPARE(s.label, QStringLiteral("A makrók kifejtése folyik.\nKész menetek: %1 / %2")
                            .arg(s.value)
                            .arg(kLongPassCount));
    }
    QCOMPARE(window_->mmBe->Text(), input);
    QCOMPARE(window_->mmKi->Text(), collected);
  }

  void aShortExpansionShowsNoProgress() {
    ProgressShows shows;
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    QCOMPARE(window_->mmKi->Text(), std::string(kExpandedSample));
    QCOMPARE(shows.count, 0);
  }

 private:
  // The window goes on as at the start.
  void ExpectTheSampleStillWorks() {
    window_->mmBe->SetText(kSample);
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    QCOMPARE(window_->mmKi->Text(), std::string(kExpandedSample));
    QVERIFY(window_->btKi->isEnabled());
  }

  std::unique_ptr<TfmMakroFeld> window_;
};

MAKRO_UI_TEST_MAIN(ExpansionTest)
#include "expansion_test.moc"
