// The main window: how it opens, its controls, the order in which its buttons
// become available, and the texts it hands the engine.

// ui
#include "tests/ui/window_driver.h"
#include "ui/message_box.h"

// common
#include "common/cp1250.h"

// Qt
#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

// std
#include <functional>
#include <map>
#include <string>

using makro::DecodeCp1250;
using makro::TfmMakroFeld;
using namespace makro::testing;

// The data tables use std::string as a column type, and addColumn and QFETCH look every column's
// type up in Qt's meta-type system.
Q_DECLARE_METATYPE(std::string)

namespace {

// Closes every modal widget that shows while it lives, and counts them.
class ModalCloser {
 public:
  // The timer polls because a modal dialog runs an event loop of its own while the code that
  // opened it waits; ticks are still delivered in that loop. The connection ends with its sender,
  // timer_, a member, so the captured `this` cannot be used after the object is gone.
  ModalCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        // Counts closings, not distinct widgets: a modal widget that survives close() is counted
        // again 10 ms later. Callers therefore compare Shown() with zero and rely on no exact
        // number.
        ++shown_;
        modal->close();
      }
    });
    timer_.start(10);
  }
  [[nodiscard]] int Shown() const { return shown_; }

 private:
  QTimer timer_;
  int shown_ = 0;
};

}  // namespace

// Each slot drives the window through clicks and keys, then compares button states and the bytes
// of the input box mmBe, the output box mmKi and the macro grid. Slots ending in _data supply the
// rows for the slot of the same name. States that need several steps are reached by event names,
// which Perform looks up in the table that Events builds. File dialogs and message boxes are
// modal, so whatever answers them has to be in place before the click or key that opens them.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before every slot and every data row, so no row sees the state another one
  // left. The two files are what the "load" and "load empty" events read; "missing.be" and the
  // folder "nowhere" are not created here, since the failing events depend on their absence.
  void init() {
    QVERIFY(window_.Open());
    WriteBytes(window_.Path("in.be"), "!!DEF!! N\r\nn\r\n!!ENDDEF!!\r\nx\r\n");
    WriteBytes(window_.Path("empty.be"), "");
  }
  // Runs after a failed row too, although a failing check returns from its slot at once. It also
  // follows tests in which the window was already closed by its own button.
  void cleanup() { window_.Close(); }

  void opensWithTheSample() {
    TfmMakroFeld& w = *window_;
    QCOMPARE(makro::fmMakroFeld, &w);
    QCOMPARE(w.windowTitle(), QStringLiteral("Makrófeldolgozás"));
    QCOMPARE(w.size(), QSize(590, 520));
    const QRect desktop = w.screen()->availableGeometry();
    // Integer halving can move either centre by one pixel, hence the tolerance: a width of 590
    // starting at 0 has its centre at 294, not 295.
    QVERIFY(qAbs(w.geometry().center().x() - desktop.center().x()) <= 1);
    QVERIFY(qAbs(w.geometry().center().y() - desktop.center().y()) <= 1);
    QCOMPARE(QApplication::focusWidget(), w.mmBe);
    QCOMPARE(w.mmBe->Text(), std::string(kSample));
    QCOMPARE(w.mmKi->Text(), std::string());
    QVERIFY(!w.btFeldolg2->isEnabled());
    QVERIFY(!w.btKi->isEnabled());
    for (QWidget* always :
         {static_cast<QWidget*>(w.btMakroSema), static_cast<QWidget*>(w.btFeldolg1),
          static_cast<QWidget*>(w.btBe), static_cast<QWidget*>(w.bbVege)})
      QVERIFY(always->isEnabled());
    // The sample is shown but not yet collected, so the engine starts without macros.
    QCOMPARE(w.Macros().MacroCount(), 0);
    // Qt's own texts speak Hungarian.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Mégse"));
  }

  // A frame is centred on the free area of the screen, but never starts
  // above or left of it: a title bar off the screen could not be grabbed.
  void theFrameIsCentredAndKeptOnTheScreen_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("topLeft");
    const QRect vga(0, 0, 640, 480);
    // Half of what is left on each side: (640 - 600) / 2 = 20 and (480 - 400) / 2 = 40.
    QTest::newRow("fits") << QSize(600, 400) << vga << QPoint(20, 40);
    // The axes are limited independently: x is (640 - 592) / 2 = 24, while y would be negative, as
    // 545 exceeds 480, and becomes 0.
    QTest::newRow("taller than the screen") << QSize(592, 545) << vga << QPoint(24, 0);
    QTest::newRow("wider and taller") << QSize(700, 545) << vga << QPoint(0, 0);
    // The limit is the free area's own top, not zero: 30 + (450 - 545) / 2 lies above 30, so y is
    // 30.
    QTest::newRow("a panel at the top")
        << QSize(592, 545) << QRect(0, 30, 640, 450) << QPoint(24, 30);
    // Here x is held at the area's left edge, 50, while y is centred as usual: (480 - 300) / 2 =
    // 90.
    QTest::newRow("a panel at the left")
        << QSize(700, 300) << QRect(50, 0, 590, 480) << QPoint(50, 90);
    // An odd height fixes the rounding: 1024 / 2 - 545 / 2 = 512 - 272 = 240, whereas halving the
    // difference, 479 / 2, would give 239.
    QTest::newRow("a large desktop")
        << QSize(592, 545) << QRect(0, 0, 1280, 1024) << QPoint(344, 240);
  }
  void theFrameIsCentredAndKeptOnTheScreen() {
    QFETCH(QSize, frame);
    QFETCH(QRect, desktop);
    QFETCH(QPoint, topLeft);
    QCOMPARE(makro::CentredTopLeft(frame, desktop), topLeft);
  }

  // The names are Qt object names, which findChild looks up, so renaming a control's object breaks
  // its row. Geometries are relative to the parent widget. Texts include the "&" that marks an
  // accelerator, and the two spaces in "Kifejtett  szöveg:" count.
  void controlsStandWhereTheFormPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("lbCim") << "lbCim" << QRect(0, 0, 590, 27) << "Makrófeldolgozó program";
    QTest::newRow("lbNyers") << "lbNyers" << QRect(20, 40, 44, 42) << "Nyers szöveg:";
    QTest::newRow("lbMakrok") << "lbMakrok" << QRect(15, 216, 49, 18) << "Makrók:";
    QTest::newRow("lbKifejtett") << "lbKifejtett" << QRect(20, 340, 51, 42) << "Kifejtett  szöveg:";
    QTest::newRow("mmBe") << "mmBe" << QRect(90, 40, 400, 160) << QString();
    QTest::newRow("mmKi") << "mmKi" << QRect(90, 340, 400, 160) << QString();
    QTest::newRow("bbVege") << "bbVege" << QRect(515, 470, 65, 30) << "&Vége";
    QTest::newRow("btMakroSema") << "btMakroSema" << QRect(515, 40, 65, 30) << "Makróséma";
    QTest::newRow("btFeldolg1") << "btFeldolg1" << QRect(515, 190, 65, 30) << "Makró&gyűjtés";
    QTest::newRow("btFeldolg2") << "btFeldolg2" << QRect(515, 320, 65, 30) << "Makró&szűrés";
    QTest::newRow("btBe") << "btBe" << QRect(25, 100, 50, 30) << "&Fájlból";
    QTest::newRow("btKi") << "btKi" << QRect(25, 400, 50, 30) << "Fájl&ba";
    QTest::newRow("sgMakrok") << "sgMakrok" << QRect(90, 210, 400, 120) << QString();
  }
  void controlsStandWhereTheFormPutsThem() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto* control = window_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
    // Only labels and push buttons have their text compared; the empty text in the rows for the
    // boxes and the grid is never looked at.
    if (auto* label = qobject_cast<QLabel*>(control))
      QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QPushButton*>(control))
      QCOMPARE(button->text(), text);
  }

  void fontsHaveTheirPixelHeights_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::newRow("lbCim") << "lbCim"
                           << "P052" << 21;
    QTest::newRow("lbNyers") << "lbNyers"
                             << "P052" << 13;
    QTest::newRow("lbMakrok") << "lbMakrok"
                              << "P052" << 13;
    QTest::newRow("lbKifejtett") << "lbKifejtett"
                                 << "P052" << 13;
    QTest::newRow("mmBe") << "mmBe"
                          << "Liberation Mono" << 13;
    QTest::newRow("mmKi") << "mmKi"
                          << "Liberation Mono" << 13;
    // An empty family means that only the pixel height is compared for this button.
    QTest::newRow("btFeldolg1") << "btFeldolg1" << QString() << 9;
    QTest::newRow("sgMakrok") << "sgMakrok"
                              << "Liberation Mono" << 10;
  }
  void fontsHaveTheirPixelHeights() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    auto* control = window_->findChild<QWidget*>(name);
    // QFontInfo describes the font that was really matched, not the one asked for, so a substitute
    // for a missing family shows up here.
    const QFontInfo font(control->font());
    if (!family.isEmpty())  // the family may carry its foundry: "P052 [UKWN]"
      QVERIFY2(font.family().startsWith(family), qPrintable(font.family()));
    QCOMPARE(font.pixelSize(), pixels);
  }

  // The title is drawn whole inside its 27 pixels: the descenders of "g" and
  // "p" too, which drawn from the top would fall below the label. It inks as
  // many rows as the same text drawn with room to spare.
  void theTitleShowsItsDescenders() {
    QLabel& title = *window_->lbCim;
    const QImage shown = title.grab().toImage();
    // Three times the label's height, 81 rows for a label of 27, leaves space above and below the
    // centred text so that nothing is cut off.
    QImage roomy(title.width(), 3 * title.height(), QImage::Format_RGB32);
    // Takes the label's own background colour, so that InkedRows measures both images against the
    // same brightness.
    roomy.fill(shown.pixel(0, 0));
    {
      // The inner block ends the painter, and with it the drawing, before the image is read.
      QPainter painter(&roomy);
      painter.setFont(title.font());
      painter.setPen(title.palette().color(QPalette::WindowText));
      painter.drawText(roomy.rect(), Qt::AlignCenter, title.text());
    }
    // Row counts are compared, not positions, so it does not matter that the text stands at a
    // different height in the two images. A cut descender would leave the label with fewer rows.
    QCOMPARE(InkedRows(shown), InkedRows(roomy));
  }

  // The focus chain is a ring that also runs through widgets outside the form's list, such as
  // inner parts of the controls. Those are skipped, and the walk ends when it is back at mmBe. The
  // do-while is needed because it starts at that same widget.
  void tabOrderFollowsTheForm() {
    const QList<QWidget*> expected{window_->mmBe,        window_->mmKi,       window_->bbVege,
                                   window_->btMakroSema, window_->btFeldolg1, window_->btFeldolg2,
                                   window_->btBe,        window_->btKi,       window_->sgMakrok};
    QList<QWidget*> order;
    QWidget* w = window_->mmBe;
    do {
      if (expected.contains(w))
        order << w;
      w = w->nextInFocusChain();
    } while (w != window_->mmBe);
    QCOMPARE(order, expected);
  }

  void onlyTheTitleFollowsTheWidth() {
    // Larger than the opening size of 590 by 520 in both directions: the title must grow from 590
    // to 700, and the button and box must stay put.
    window_->resize(700, 560);
    QCOMPARE(window_->lbCim->geometry(), QRect(0, 0, 700, 27));
    QCOMPARE(window_->bbVege->geometry(), QRect(515, 470, 65, 30));
    QCOMPARE(window_->mmBe->geometry(), QRect(90, 40, 400, 160));
  }

  // Each row runs events from the start and names the states of "Makró&szűrés"
  // and "Fájl&ba" after them.
  void buttonsFollowTheStateMachine_data() {
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("expandEnabled");
    QTest::addColumn<bool>("saveEnabled");
    const auto row = [](const char* name, QStringList events, bool expand, bool save) {
      QTest::newRow(name) << events << expand << save;
    };
    row("start", {}, false, false);
    row("expand is not possible at start", {"expand"}, false, false);
    row("collected", {"collect"}, true, false);
    row("collected twice", {"collect", "collect"}, true, false);
    row("expanded", {"collect", "expand"}, true, true);
    row("expanded twice", {"collect", "expand", "expand"}, true, true);
    // Collecting again leaves the input unchanged, so it does not take back the permission to
    // save.
    row("collected after expanding keeps save", {"collect", "expand", "collect"}, true, true);
    row("typing after collecting", {"collect", "type"}, false, false);
    row("typing after expanding", {"collect", "expand", "type"}, false, false);
    row("skeleton after expanding", {"collect", "expand", "skeleton"}, false, false);
    row("load after expanding", {"collect", "expand", "load"}, false, false);
    // Loading nothing still replaces the input, so it resets the buttons like any other load.
    row("load of an empty file", {"collect", "expand", "load empty"}, false, false);
    row("load cancelled at start", {"load cancelled"}, false, false);
    row("load cancelled when collected", {"collect", "load cancelled"}, true, false);
    row("load cancelled when expanded", {"collect", "expand", "load cancelled"}, true, true);
    row("load failing when collected", {"collect", "load missing"}, true, false);
    row("load failing when expanded", {"collect", "expand", "load missing"}, true, true);
    row("save when expanded", {"collect", "expand", "save"}, true, true);
    row("save cancelled", {"collect", "expand", "save cancelled"}, true, true);
    row("save failing", {"collect", "expand", "save nowhere"}, true, true);
  }
  void buttonsFollowTheStateMachine() {
    QFETCH(QStringList, events);
    QFETCH(bool, expandEnabled);
    QFETCH(bool, saveEnabled);
    for (const QString& event : events) {
      // The rule is checked after every event and not just at the end, so a forbidden state in the
      // middle of a row is caught, with the event named in the message.
      Perform(event);
      // Saving is never possible without expanding.
      QVERIFY2(window_->btFeldolg2->isEnabled() || !window_->btKi->isEnabled(), qPrintable(event));
    }
    QCOMPARE(window_->btFeldolg2->isEnabled(), expandEnabled);
    QCOMPARE(window_->btKi->isEnabled(), saveEnabled);
  }

  // Collecting takes the definition out and leaves the rest with its calls in the output box;
  // expanding then puts the macro's body in place of each call, so "!!M1!! par" becomes "| aaaa
  // par".
  void collectingAndExpandingTheSample() {
    Click(window_->btFeldolg1);
    QCOMPARE(window_->mmKi->Text(), std::string(".... !!M1!! par !!M1!! p2 \r\n....\r\n"));
    QCOMPARE(window_->Macros().MacroCount(), 1);
    Click(window_->btFeldolg2);
    QCOMPARE(window_->mmKi->Text(), std::string(".... | aaaa par | aaaa p2 \r\n....\r\n"));

    // Expanding a text without calls again changes nothing, not even the box.
    QSignalSpy changes(window_->mmKi, &QPlainTextEdit::textChanged);
    Click(window_->btFeldolg2);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window_->mmKi->Text(), std::string(".... | aaaa par | aaaa p2 \r\n....\r\n"));
  }

  // Typing makes the results out of date and disables their buttons, but the old output and grid
  // stay readable. Both are copied before the key so that there is something to compare with.
  void typingKeepsOutputAndGrid() {
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    const std::string output = window_->mmKi->Text();
    const auto grid = ShownGrid(*window_);
    QTest::keyClicks(window_->mmBe, "x");
    QCOMPARE(window_->mmKi->Text(), output);
    QCOMPARE(ShownGrid(*window_), grid);
  }

  // Typed and pasted texts reach the engine exactly as the box shows them.
  void theEngineGetsTheBoxsBytes_data() {
    QTest::addColumn<QStringList>("input");  // "paste:" or "type:" pieces, or "Return"
    QTest::addColumn<std::string>("params");
    QTest::addColumn<std::string>("body");
    QTest::addColumn<std::string>("rest");
    QTest::addColumn<std::string>("expanded");
    // The header names no parameter, so params is empty. The body is stored without the line break
    // before its closing line, and nothing is left over for the rest.
    QTest::newRow("typed, closed by a final line break")
        << QStringList{"type:!!DEF!! M", "Return",          "type:body",
                       "Return",         "type:!!ENDDEF!!", "Return"}
        << std::string() << std::string("body") << std::string() << std::string();
    // Without the final CR LF the closing line does not close: the body runs on.
    QTest::newRow("typed without a final line break")
        << QStringList{"type:!!DEF!! M", "Return", "type:body", "Return", "type:!!ENDDEF!!"}
        << std::string() << std::string("body\r\n!!ENDDEF!!") << std::string() << std::string();
    // A no-break space is a word character, a space a separator.
    QTest::newRow("typed no-break space")
        << QStringList{"type:!!DEF!! M a",
                       "Return",
                       "type:[a]",
                       "Return",
                       "type:!!ENDDEF!!",
                       "Return",
                       QStringLiteral("type:!!M!!\u00A0x")}
        << std::string("a ") << std::string("[a]") << std::string("!!M!!\xA0x\r\n")
        << std::string("[\xA0x]\r\n");
    // A pasted lone LF stays in the header line, where it separates two
    // parameters; the rest shows it as a line break of its own.
    QTest::newRow("pasted lone LF")
        << QStringList{"paste:!!DEF!! M p\nq\r\nbody p q\r\n!!ENDDEF!!\r\n!!M!! 1 2\na"}
        << std::string("p q ") << std::string("body p q") << std::string("!!M!! 1 2\r\na\r\n")
        << std::string("body 1 2\r\na\r\n");
  }
  void theEngineGetsTheBoxsBytes() {
    QFETCH(QStringList, input);
    QFETCH(std::string, params);
    QFETCH(std::string, body);
    QFETCH(std::string, rest);
    QFETCH(std::string, expanded);
    // The sample is removed with keys, as a user would do it, so that the whole input passes
    // through the box's key handling.
    QTest::keyClick(window_->mmBe, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window_->mmBe, Qt::Key_Delete);
    for (const QString& piece : input) {
      if (piece == QLatin1String("Return")) {
        QTest::keyClick(window_->mmBe, Qt::Key_Return);
      } else if (piece.startsWith(QLatin1String("type:"))) {
        // Skips the five characters of "type:"; the branch below skips the six of "paste:".
        QTest::keyClicks(window_->mmBe, piece.mid(5));
      } else {
        QGuiApplication::clipboard()->setText(piece.mid(6));
        QTest::keyClick(window_->mmBe, Qt::Key_V, Qt::ControlModifier);
      }
    }
    Click(window_->btFeldolg1);
    const auto grid = ShownGrid(*window_);
    // The single macro is in row 1, so a grid with one macro has two rows. The size comes first
    // because the next checks index grid[1].
    QCOMPARE(grid.size(), std::size_t{2});
    QCOMPARE(grid[1][makro::kNameColumn], std::string("M"));
    QCOMPARE(grid[1][makro::kParamsColumn], params);
    QCOMPARE(grid[1][makro::kBodyColumn], body);
    QCOMPARE(window_->mmKi->Text(), rest);
    Click(window_->btFeldolg2);
    QCOMPARE(window_->mmKi->Text(), expanded);
  }

  void theSampleWithoutItsLastLineBreak() {
    QTest::keyClick(window_->mmBe, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window_->mmBe, Qt::Key_Backspace);
    // One Backspace removes the line break as a unit, which is two bytes, CR and LF, in the box's
    // text. The results below are nevertheless the same as with the break, since the engine's last
    // line gets one.
    QCOMPARE(window_->mmBe->Text(), std::string(kSample.substr(0, kSample.size() - 2)));
    Click(window_->btFeldolg1);
    QCOMPARE(window_->mmKi->Text(), std::string(".... !!M1!! par !!M1!! p2 \r\n....\r\n"));
    Click(window_->btFeldolg2);
    QCOMPARE(window_->mmKi->Text(), std::string(".... | aaaa par | aaaa p2 \r\n....\r\n"));
  }

  void aPastedLoneLfShowsAsALineOfItsOwn() {
    QTest::keyClick(window_->mmBe, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
    QTest::keyClick(window_->mmBe, Qt::Key_V, Qt::ControlModifier);
    // The input box keeps the lone LF without adding a CR. Only the collected text, checked below,
    // has CR LF there and after the last line.
    QCOMPARE(window_->mmBe->Text(), std::string("a\nb"));
    Click(window_->btFeldolg1);
    QCOMPARE(window_->mmKi->Text(), std::string("a\r\nb\r\n"));
  }

  void skeletonGoesInFront_data() {
    // Null and empty differ here: QString() keeps the sample, while QStringLiteral("") is not null
    // and so clears the box and types nothing.
    QTest::addColumn<QString>("typed");  // replaces the sample unless null
    QTest::addColumn<std::string>("result");
    const std::string skeleton = "!!DEF!!\r\n \r\n!!ENDDEF!!\r\n";
    QTest::newRow("sample") << QString() << skeleton + std::string(kSample);
    QTest::newRow("empty input") << QStringLiteral("") << skeleton;
    QTest::newRow("last line without line break") << QStringLiteral("abc") << skeleton + "abc\r\n";
  }
  void skeletonGoesInFront() {
    QFETCH(QString, typed);
    QFETCH(std::string, result);
    if (!typed.isNull()) {
      QTest::keyClick(window_->mmBe, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(window_->mmBe, Qt::Key_Delete);
      QTest::keyClicks(window_->mmBe, typed);
    }
    // Collecting first enables "Makró&szűrés"; without it that button would be disabled from the
    // start and the check below would prove nothing about the skeleton.
    Click(window_->btFeldolg1);
    Click(window_->btMakroSema);
    QCOMPARE(window_->mmBe->Text(), result);
    QVERIFY(!window_->btFeldolg2->isEnabled());
    QVERIFY(!window_->btKi->isEnabled());
  }

  void acceleratorsPressTheirButtons() {
    // A button pressed by its accelerator clicks a moment later.
    QTest::keyClick(window_->mmBe, Qt::Key_S, Qt::AltModifier);  // disabled: nothing happens
    // Waits well past the moment at which an accelerator's click would come, so that an unwanted
    // click has had time to show.
    QTest::qWait(300);
    QCOMPARE(window_->mmKi->Text(), std::string());
    QCOMPARE(window_->mmBe->Text(), std::string(kSample));
    QTest::keyClick(window_->mmBe, Qt::Key_G, Qt::AltModifier);
    // Polls instead of comparing at once, because the click has not happened yet when keyClick
    // returns.
    QTRY_COMPARE(window_->mmKi->Text(), std::string(".... !!M1!! par !!M1!! p2 \r\n....\r\n"));
    QTest::keyClick(window_->mmBe, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(window_->mmKi->Text(), std::string(".... | aaaa par | aaaa p2 \r\n....\r\n"));
    QCOMPARE(window_->mmBe->Text(), std::string(kSample));

    SeenDialog save;
    // Both answers are prepared before the key: cancelling the dialog is followed by a message
    // box, and either one would otherwise wait for a user.
    CancelNextFileDialog(&save);
    SeenBox message;
    CloseNextMessage(message);
    QTest::keyClick(window_->mmBe, Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(message.seen);
    QCOMPARE(save.title, QStringLiteral("Fájlmentés mint..."));
    // The offscreen platform gives the window no activation back by itself.
    window_->activateWindow();
    // Accelerators work only in the active window, so the next key must not be sent before
    // activation is back.
    QVERIFY(QTest::qWaitForWindowActive(&*window_));

    SeenDialog open;
    CancelNextFileDialog(&open);
    CloseNextMessage(message);
    QTest::keyClick(window_->mmBe, Qt::Key_F, Qt::AltModifier);
    // `message` has already served the save step, so this step waits for the new dialog's title
    // instead, and then until no modal widget is left.
    QTRY_COMPARE(open.title, QStringLiteral("Létező fájl megnyitása"));
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&*window_));

    QTest::keyClick(window_->mmBe, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(!window_->isVisible());
  }

  // An accelerator clicks its button a moment after the key; a key typed in
  // between that disables the button must win. Each row brings the window to
  // a state, presses the accelerator, types "x" after `delay` ms and names
  // the button states and the output box after the delayed click is due.
  void aDisabledButtonIgnoresItsDelayedClick_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<Qt::Key>("accelerator");
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("expandEnabled");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<std::string>("output");
    const std::string collected = ".... !!M1!! par !!M1!! p2 \r\n....\r\n";
    const std::string expanded = ".... | aaaa par | aaaa p2 \r\n....\r\n";
    for (const int delay : {20, 50, 80}) {
      // The typed "x" disables expanding before the click is due, so the output must still be the
      // collected text.
      QTest::addRow("collected, Alt+S, x after %d ms", delay)
          << QStringList{"collect"} << Qt::Key_S << delay << false << false << collected;
      // A click that got through would open the save dialog, which the count of modal widgets
      // reveals.
      QTest::addRow("expanded, Alt+B, x after %d ms", delay)
          << QStringList{"collect", "expand"} << Qt::Key_B << delay << false << false << expanded;
      QTest::addRow("expanded, Alt+S, x after %d ms", delay)
          << QStringList{"collect", "expand"} << Qt::Key_S << delay << false << false << expanded;
    }
    // "Makró&gyűjtés" stays enabled, so it collects what was typed.
    QTest::newRow("start, Alt+G, x after 50 ms")
        << QStringList{} << Qt::Key_G << 50 << true << false << collected + "x\r\n";
    // A key typed after the click no longer stops it.
    QTest::newRow("collected, Alt+S, x after 250 ms")
        << QStringList{"collect"} << Qt::Key_S << 250 << false << false << expanded;
  }
  void aDisabledButtonIgnoresItsDelayedClick() {
    QFETCH(QStringList, before);
    QFETCH(Qt::Key, accelerator);
    QFETCH(int, delay);
    QFETCH(bool, expandEnabled);
    QFETCH(bool, saveEnabled);
    QFETCH(std::string, output);
    for (const QString& event : before)
      Perform(event);
    // The sample ends in a line break, so at the end of the text the "x" forms a new last line
    // instead of altering an existing one.
    QTest::keyClick(window_->mmBe, Qt::Key_End, Qt::ControlModifier);
    // Created after the preparing events, so it counts only what the accelerator opens, and closes
    // it, as an open dialog would block the test.
    const ModalCloser modals;
    QTest::keyClick(window_->mmBe, accelerator, Qt::AltModifier);
    // Qt clicks 100 ms after the accelerator. A key typed before that is
    // handled first however busy the machine is; the loop does not run while
    // the test waits, so a slow machine keeps that order too.
    constexpr int kClickDelay = 100;
    if (delay < kClickDelay)
      QThread::msleep(delay);
    else
      QTest::qWait(delay);
    QTest::keyClicks(window_->mmBe, QStringLiteral("x"));
    // Long enough for the click to fall due and take effect, or be dropped, before the states are
    // read.
    QTest::qWait(500);
    QCOMPARE(modals.Shown(), 0);
    QCOMPARE(window_->btFeldolg2->isEnabled(), expandEnabled);
    QCOMPARE(window_->btKi->isEnabled(), saveEnabled);
    QCOMPARE(window_->mmKi->Text(), output);
  }

  // Enter and the keypad's Enter press the focused button, as Space does.
  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("opensADialog");
    const auto row = [](const char* name, const QStringList& before, const char* button,
                        Qt::Key key, int clicks, bool opensADialog) {
      QTest::newRow(name) << before << button << key << clicks << opensADialog;
    };
    // Button names, keys and expected clicks; the last column says whether the click leads to a
    // modal widget.
    row("Makróséma, Enter", {}, "btMakroSema", Qt::Key_Return, 1, false);
    row("Makró&gyűjtés, keypad Enter", {}, "btFeldolg1", Qt::Key_Enter, 1, false);
    row("Makró&szűrés, Enter", {"collect"}, "btFeldolg2", Qt::Key_Return, 1, false);
    row("&Fájlból, Enter", {}, "btBe", Qt::Key_Return, 1, true);
    row("Fájl&ba, Enter", {"collect", "expand"}, "btKi", Qt::Key_Return, 1, true);
    row("&Vége, Enter", {}, "bbVege", Qt::Key_Return, 1, false);
    row("Makró&gyűjtés, Space", {}, "btFeldolg1", Qt::Key_Space, 1, false);
    // After collecting alone saving is still disabled, so the key must cause neither a click nor a
    // dialog.
    row("disabled Fájl&ba, Enter", {"collect"}, "btKi", Qt::Key_Return, 0, false);
  }
  void enterPressesTheFocusedButton() {
    QFETCH(QStringList, before);
    QFETCH(QString, button);
    QFETCH(Qt::Key, key);
    QFETCH(int, clicks);
    QFETCH(bool, opensADialog);
    for (const QString& event : before)
      Perform(event);
    auto* pushButton = window_->findChild<QPushButton*>(button);
    // The spy is connected after the preparing events, whose own clicks must not be counted.
    QSignalSpy clicked(pushButton, &QPushButton::clicked);
    pushButton->setFocus(Qt::TabFocusReason);
    // A disabled button cannot take the focus; the key goes to it all the same.
    QCOMPARE(pushButton->hasFocus(), pushButton->isEnabled());
    // Has to exist before the key, since the two file buttons open dialogs that nobody else here
    // closes.
    const ModalCloser modals;
    QTest::keyClick(pushButton, key);
    QTest::qWait(200);
    QCOMPARE(clicked.count(), clicks);
    // Only whether something was shown is compared, because cancelling a file dialog brings up a
    // message box as well.
    QCOMPARE(modals.Shown() > 0, opensADialog);
  }

  void closesWithVegeWithoutAQuestion() {
    Click(window_->bbVege);
    QVERIFY(!window_->isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void rendersToAPng() {
    Click(window_->btFeldolg1);
    const QString file = window_.Path("window.png");
    QVERIFY(window_->grab().save(file, "PNG"));
    QVERIFY(QFileInfo(file).size() > 0);
    const QImage image(file);
    // The grabbed image is measured in device pixels, so on a screen with a ratio of 2 it is twice
    // the window's size each way.
    QCOMPARE(image.size(), window_->size() * window_->devicePixelRatio());
  }

 private:
  // How many rows of `image` hold a pixel clearly darker than its top left
  // corner, the background.
  static int InkedRows(const QImage& image) {
    const int background = qGray(image.pixel(0, 0));
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // The margin of 64 grey levels keeps faint smoothed edges out: on a background of 240 only
        // pixels below 176 count. The break then makes a row count once, however many dark pixels
        // it has.
        if (qGray(image.pixel(x, y)) < background - 64) {
          ++rows;
          break;
        }
      }
    }
    return rows;
  }

  // An event that test rows name to reach a state: whether it must show a
  // message box or an error report, and what it does (recording that box in
  // the one it is given).
  enum class Shows { kNothing, kBox };
  using Action = std::function<void(SeenBox&)>;
  // Pairs an action with what it must show, so that Perform can check both kinds of event in one
  // place.
  struct Event {
    Shows shows;
    Action perform;
  };

  // Built anew on each call because the actions hold pointers to the current window's controls,
  // and init opens the window again for every row. A table kept between rows would refer to
  // controls that are gone.
  std::map<QString, Event> Events() {
    TfmMakroFeld& w = *window_;
    const auto click = [](QWidget* button) -> Action {
      return [button](SeenBox&) { Click(button); };
    };
    // The file dialog that `button` opens, confirmed with `name` in the window's folder,
    // cancelled, or confirmed with a name that cannot be used.
    const auto confirm = [this](QWidget* button, const char* name) -> Action {
      // The path is worked out now and kept by value, so the action does not depend on `name` or
      // on this call's locals later. The dialog's answer is set before the click, during which the
      // dialog is open.
      return [button, path = window_.Path(name)](SeenBox&) {
        AcceptNextFileDialog(path);
        Click(button);
      };
    };
    const auto cancel = [](QWidget* button) -> Action {
      // Cancelling leads to a message box, so two answers are lined up before the click: one for
      // the dialog, one for the box, which is recorded for Perform.
      return [button](SeenBox& box) {
        CancelNextFileDialog();
        CloseNextMessage(box);
        Click(button);
      };
    };
    const auto fail = [this](QWidget* button, const char* name) -> Action {
      // The dialog is confirmed as usual; it is the reading or writing afterwards that fails and
      // brings up the report.
      return [button, path = window_.Path(name)](SeenBox& box) {
        AcceptNextFileDialog(path);
        GoOnFromNextReport(box);
        Click(button);
      };
    };
    // Adds a check to the plain load: an empty file must really empty the box. Otherwise the
    // button states alone could not tell it from a load of other text.
    const auto loadEmpty = [&w, load = confirm(w.btBe, "empty.be")](SeenBox& box) {
      load(box);
      QCOMPARE(w.mmBe->Text(), std::string());
    };
    return {
        {"collect", {Shows::kNothing, click(w.btFeldolg1)}},
        {"expand", {Shows::kNothing, click(w.btFeldolg2)}},
        {"type", {Shows::kNothing, [&w](SeenBox&) { QTest::keyClicks(w.mmBe, "x"); }}},
        {"skeleton", {Shows::kNothing, click(w.btMakroSema)}},
        {"load", {Shows::kNothing, confirm(w.btBe, "in.be")}},
        {"load empty", {Shows::kNothing, loadEmpty}},
        {"load cancelled", {Shows::kBox, cancel(w.btBe)}},
        {"load missing", {Shows::kBox, fail(w.btBe, "missing.be")}},
        {"save", {Shows::kNothing, confirm(w.btKi, "out.ki")}},
        {"save cancelled", {Shows::kBox, cancel(w.btKi)}},
        {"save nowhere", {Shows::kBox, fail(w.btKi, "nowhere/out.ki")}},
    };
  }

  // A failing check in here returns from Perform only: the row counts as failed, but the calling
  // slot goes on with its next event.
  void Perform(const QString& name) {
    const std::map<QString, Event> events = Events();
    const auto event = events.find(name);
    // A misspelt event name in a row is reported by name, and the iterator is not used past the
    // end of the map.
    QVERIFY2(event != events.end(), qPrintable(QStringLiteral("unknown event ") + name));
    SeenBox box;
    event->second.perform(box);
    QVERIFY2(box.seen == (event->second.shows == Shows::kBox), qPrintable(name));
  }

  // Shared by all slots, and opened and closed around each row by init and cleanup.
  WindowInFolder window_;
};

MAKRO_UI_TEST_MAIN(WindowTest)
#include "window_test.moc"
