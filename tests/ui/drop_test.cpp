// Files dropped on the input box: one local file is loaded as "&Fájlból"
// loads a chosen one; anything else is refused with a message. The URL is
// never inserted as text.

// ui
#include "tests/ui/window_driver.h"

// engine
#include "engine/expansion_limit.h"

// Qt
#include <QDropEvent>
#include <QMimeData>

// std
#include <string>

using makro::TfmMakroFeld;
using namespace makro::testing;

Q_DECLARE_METATYPE(std::string)

namespace {

// Drags `urls` onto `box` and drops them there, as a file manager offers
// files: as URLs, and as their text too.
void DropOn(QWidget* box, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QStringList texts;
  for (const QUrl& url : urls)
    texts << url.toString();
  data.setText(texts.join(QLatin1Char('\n')));
  QWidget* target = qobject_cast<QAbstractScrollArea*>(box)->viewport();
  const QPoint at(20, 20);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

}  // namespace

class DropTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(window_.Open());
    Click(window_->btFeldolg1);  // Collected, so that a load shows
  }
  void cleanup() { window_.Close(); }

  void aDroppedFileIsLoaded_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::string>("held");
    QTest::newRow("lines") << std::string("!!DEF!! N\r\nn\r\n!!ENDDEF!!\r\nx\r\n")
                           << std::string("!!DEF!! N\r\nn\r\n!!ENDDEF!!\r\nx\r\n");
    QTest::newRow("the line rule") << std::string("a\nb\rc") << std::string("a\r\nb\r\nc\r\n");
    QTest::newRow("empty") << std::string() << std::string();
  }
  void aDroppedFileIsLoaded() {
    QFETCH(std::string, bytes);
    QFETCH(std::string, held);
    const QString file = window_.Path("drop.be");
    WriteBytes(file, bytes);
    DropOn(window_->mmBe, {QUrl::fromLocalFile(file)});
    QCOMPARE(window_->mmBe->Text(), held);
    QVERIFY(!window_->btFeldolg2->isEnabled());
    QVERIFY(!window_->btKi->isEnabled());
    QCOMPARE(window_->Macros().MacroCount(), 0);

    // Both dialogs propose the dropped file, as after "&Fájlból".
    SeenDialog open;
    CancelNextFileDialog(&open);
    SeenBox message;
    CloseNextMessage(message);
    Click(window_->btBe);
    QCOMPARE(open.proposedName, QStringLiteral("drop.be"));
    QCOMPARE(open.folder, window_.Folder());
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    SeenDialog save;
    AcceptNextFileDialog(QString(), &save);
    Click(window_->btKi);
    QCOMPARE(save.proposedName, QStringLiteral("drop.be"));
  }

  void otherDropsAreRefused_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    const QUrl one = QUrl::fromLocalFile(QStringLiteral("/tmp/one.be"));
    QTest::newRow("two files") << QList<QUrl>{one, QUrl::fromLocalFile("/tmp/two.be")};
    QTest::newRow("a remote file") << QList<QUrl>{QUrl("https://example.org/in.be")};
  }
  void otherDropsAreRefused() {
    QFETCH(QList<QUrl>, urls);
    const std::string input = window_->mmBe->Text();
    const std::string output = window_->mmKi->Text();
    SeenBox message;
    CloseNextMessage(message);
    DropOn(window_->mmBe, urls);
    QTRY_VERIFY(message.seen);
    QCOMPARE(message.text, QStringLiteral("Egyszerre egy helyi fájl tölthető be."));
    QCOMPARE(window_->mmBe->Text(), input);
    QCOMPARE(window_->mmKi->Text(), output);
    QVERIFY(window_->btFeldolg2->isEnabled());
  }

  // A file that cannot be read is reported as for "&Fájlból", naming it.
  void aMissingFileIsReported() {
    const std::string input = window_->mmBe->Text();
    const QString missing = window_.Path("missing.be");
    SeenBox report;
    GoOnFromNextReport(report);
    DropOn(window_->mmBe, {QUrl::fromLocalFile(missing)});
    QTRY_VERIFY(report.seen);
    QVERIFY2((report.text + report.informativeText).contains(missing), qPrintable(report.text));
    QCOMPARE(window_->mmBe->Text(), input);
    QVERIFY(window_->btFeldolg2->isEnabled());
  }

  // A dropped file whose lone line breaks would take the box's text past the
  // bound is refused as by "&Fájlból", before the box is filled.
  void aFileThatTheLineRuleTakesPastTheBoundIsRefused() {
    const std::string input = window_->mmBe->Text();
    const QString file = window_.Path("breaks.be");
    WriteBytes(file, std::string(makro::kMaxExpandedTextBytes / 2 + 1, '\r'));
    SeenBox report;
    GoOnFromNextReport(report);
    DropOn(window_->mmBe, {QUrl::fromLocalFile(file)});
    QTRY_VERIFY(report.seen);
    QVERIFY2(report.text.startsWith(QStringLiteral("A fájl túl nagy: %1").arg(file)),
             qPrintable(report.text));
    QVERIFY2(report.text.contains(QStringLiteral("minden sorvége CR LF")), qPrintable(report.text));
    QCOMPARE(window_->mmBe->Text(), input);
    QVERIFY(window_->btFeldolg2->isEnabled());
  }

  // The read-only output box takes no drop at all.
  void theOutputBoxTakesNoFile() {
    const QString file = window_.Path("drop.be");
    WriteBytes(file, "dropped\r\n");
    const std::string output = window_->mmKi->Text();
    DropOn(window_->mmKi, {QUrl::fromLocalFile(file)});
    QCOMPARE(window_->mmKi->Text(), output);
    QCOMPARE(window_->mmBe->Text(), std::string(kSample));
  }

 private:
  WindowInFolder window_;
};

MAKRO_UI_TEST_MAIN(DropTest)
#include "drop_test.moc"
