// Faults a user can cause, through the real window: files that are devices,
// FIFOs or change under the dialog, a full disk, a write that fails midway, a
// 50 MB binary file, and memory running out in a handler. Each gives a clear
// error, loses nothing, leaves the old file whole and the window working.

// ui
#include "tests/ui/window_driver.h"

// tests
#include "tests/support/file_size_limit.h"

// engine
#include "engine/expansion_limit.h"
#include "engine/line_rule.h"

// Qt
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>

// std
#include <string>

// POSIX
#include <sys/stat.h>

using makro::TfmMakroFeld;
using namespace makro::testing;

// Runs each fault against a freshly opened window in its own temporary folder. A test puts the
// window in a known state, arms handlers for the next file dialog and, where a failure is
// expected, for the next report, and only then clicks, because the dialogs come up while the click
// is being handled. Afterwards it compares boxes, buttons, macros and files with what they held
// before. The load and save tests take their cases from data rows, and std::string has to be a
// metatype to serve as a column there.
Q_DECLARE_METATYPE(std::string)

namespace {

// Output of the built-in sample, 34 bytes with both CR LF pairs. It is converted to std::string at
// each comparison because the boxes return that type.
constexpr std::string_view kExpandedSample = ".... | aaaa par | aaaa p2 \r\n....\r\n";

// The kind of file at `path`, as S_IFCHR, S_IFIFO, S_IFREG or S_IFDIR; 0 for
// nothing.
mode_t KindOf(const QString& path) {
  // stat follows symbolic links, so the kind is the target's. Any failure of stat gives 0, which
  // the "its folder vanished" row expects.
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0)
    return 0;
  return status.st_mode & S_IFMT;
}

void MakeFifo(const QString& path) {
  // A QVERIFY here would only leave this helper and let the test run on without its FIFO; qFatal
  // ends the program.
  if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
    qFatal("cannot make the FIFO %s", qPrintable(path));
}

}  // namespace

class FaultTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(window_.Open()); }
  void cleanup() { window_.Close(); }

  // What is chosen in the open dialog, and what happens to it once the dialog
  // has taken it, before the read.
  void loadFaultsChangeNothing_data() {
    QTest::addColumn<QString>("chosen");  // in the test's folder unless absolute
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("reason");  // null: `loaded` is what the box holds
    QTest::addColumn<std::string>("loaded");
    const QString special = QStringLiteral("Ez nem közönséges fájl, hanem eszköz vagy csővezeték.");
    QTest::newRow("/dev/zero, which never ends") << "/dev/zero"
                                                 << "" << special << std::string();
    QTest::newRow("a FIFO without a writer") << "pipe"
                                             << "" << special << std::string();
    QTest::newRow("vanished") << "in.be"
                              << "remove"
                              << "Nincs ilyen fájl." << std::string();
    QTest::newRow("became a folder") << "in.be"
                                     << "folder"
                                     << "Ez a név egy mappáé, nem fájlé." << std::string();
    QTest::newRow("became a FIFO") << "in.be"
                                   << "fifo" << special << std::string();
    QTest::newRow("changed") << "in.be"
                             << "change" << QString() << std::string("new\r\n");
  }
  void loadFaultsChangeNothing() {
    QFETCH(QString, chosen);
    QFETCH(QString, meanwhile);
    QFETCH(QString, reason);
    QFETCH(std::string, loaded);
    const QString path = QDir::isAbsolutePath(chosen) ? chosen : window_.Path(chosen);
    if (chosen == QLatin1String("pipe"))
      MakeFifo(path);
    else if (!QDir::isAbsolutePath(chosen))
      WriteBytes(path, "!!DEF!! X\r\nx\r\n!!ENDDEF!!\r\n");
    EnterExpandedState();
    const std::string input = window_->mmBe->Text();

    AcceptNextFileDialog(path, nullptr, [&] {
      if (meanwhile.isEmpty())
        return;
      QFile::remove(path);
      if (meanwhile == QLatin1String("folder"))
        QDir().mkdir(path);
      else if (meanwhile == QLatin1String("fifo"))
        MakeFifo(path);
      else if (meanwhile == QLatin1String("change"))
        WriteBytes(path, "new");
    });
    SeenBox report;
    if (!reason.isNull())
      GoOnFromNextReport(report);
    Click(window_->btBe);
    if (reason.isNull()) {
      QCOMPARE(window_->mmBe->Text(), loaded);
      QVERIFY(!window_->btFeldolg2->isEnabled());
      return;
    }
    QVERIFY(report.seen);
    QVERIFY2(report.text.startsWith(QStringLiteral("A fájl nem nyitható meg olvasásra")),
             qPrintable(report.text));
    QVERIFY2(report.text.contains(QDir::toNativeSeparators(path)), qPrintable(report.text));
    QVERIFY2(report.text.contains(reason), qPrintable(report.text));
    QCOMPARE(window_->mmBe->Text(), input);
    ExpectExpandedStateKept();
  }

  // 300 MiB that take no room on the disk: refused by its size alone.
  void aFileLargerThanTheBoundIsRefusedUnread() {
    const QString path = window_.Path("big.be");
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64{300} << 20));
    }
    WriteBytes(window_.Path("in.be"), kSample);
    AcceptNextFileDialog(window_.Path("in.be"));
    Click(window_->btBe);
    EnterExpandedState();
    const std::string input = window_->mmBe->Text();

    AcceptNextFileDialog(path);
    SeenBox report;
    GoOnFromNextReport(report);
    Click(window_->btBe);
    QVERIFY(report.seen);
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.text, QStringLiteral("A fájl túl nagy: %1 (legfeljebb 256 MiB tölthető be).")
                              .arg(QDir::toNativeSeparators(path)));
    QCOMPARE(window_->mmBe->Text(), input);
    ExpectExpandedStateKept();

    // The save dialog still proposes the file loaded before.
    SeenDialog save;
    AcceptNextFileDialog(window_.Path("out.ki"), &save);
    Click(window_->btKi);
    QCOMPARE(save.proposedName, QStringLiteral("in.be"));
  }

  // A file within the bound whose lone line breaks, each made CR LF, would
  // take the box's text past it: refused before the box is filled, with the
  // earlier text and state kept. One byte less of the breaks would fit.
  void aFileThatTheLineRuleTakesPastTheBoundIsRefused_data() {
    QTest::addColumn<char>("lineBreak");
    QTest::newRow("lone CRs") << '\r';
    QTest::newRow("lone LFs") << '\n';
  }
  void aFileThatTheLineRuleTakesPastTheBoundIsRefused() {
    QFETCH(char, lineBreak);
    const QString path = window_.Path("breaks.be");
    const std::string breaks(makro::kMaxExpandedTextBytes / 2 + 1, lineBreak);
    QVERIFY(breaks.size() <= makro::kMaxExpandedTextBytes);
    QCOMPARE(makro::ShapedLength(breaks), makro::kMaxExpandedTextBytes + 2);
    WriteBytes(path, breaks);
    WriteBytes(window_.Path("in.be"), kSample);
    AcceptNextFileDialog(window_.Path("in.be"));
    Click(window_->btBe);
    EnterExpandedState();
    const std::string input = window_->mmBe->Text();

    AcceptNextFileDialog(path);
    SeenBox report;
    GoOnFromNextReport(report);
    Click(window_->btBe);
    QVERIFY(report.seen);
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.text,
             QStringLiteral("A fájl túl nagy: %1 (legfeljebb 256 MiB tölthető be).\n"
                            "A szövege túlnőtt volna 256 MiB-on, amikor minden sorvége CR LF lett.")
                 .arg(QDir::toNativeSeparators(path)));
    QCOMPARE(window_->mmBe->Text(), input);
    ExpectExpandedStateKept();

    // The save dialog still proposes the file loaded before.
    SeenDialog save;
    AcceptNextFileDialog(window_.Path("out.ki"), &save);
    Click(window_->btKi);
    QCOMPARE(save.proposedName, QStringLiteral("in.be"));
  }

  // What the save dialog is given; the box's text is 64 KiB.
  void saveFaultsLoseNothing_data() {
    QTest::addColumn<QString>("chosen");  // in the test's folder unless absolute
    QTest::addColumn<QString>("reason");  // null: the save succeeds
    QTest::addColumn<int>("kind");        // of `chosen` afterwards
    QTest::newRow("/dev/full") << "/dev/full"
                               << "Nincs több szabad hely a lemezen vagy az eszközön."
                               << int(S_IFCHR);
    QTest::newRow("/dev/null") << "/dev/null" << QString() << int(S_IFCHR);
    QTest::newRow("a FIFO without a reader")
        << "pipe"
        << "Ez egy csővezeték (FIFO), amelyet most senki sem olvas." << int(S_IFIFO);
    QTest::newRow("a write that fails midway")
        << "old.ki"
        << "A fájl nagyobb lett volna, mint amekkorát a rendszer megenged.\n"
           "A fájl korábbi tartalma változatlan maradt."
        << int(S_IFREG);
    QTest::newRow("its folder vanished") << "sub/out.ki"
                                         << "Nincs ilyen mappa" << 0;
  }
  void saveFaultsLoseNothing() {
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    QFETCH(int, kind);
    const QString path = QDir::isAbsolutePath(chosen) ? chosen : window_.Path(chosen);
    std::string line(62, 'w');
    std::string text;
    for (int i = 0; i < 1024; ++i)
      text.append(line).append("\r\n");
    WriteBytes(window_.Path("in.be"), text);
    AcceptNextFileDialog(window_.Path("in.be"));
    Click(window_->btBe);
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    QCOMPARE(window_->mmKi->Text(), text);
    if (chosen == QLatin1String("pipe"))
      MakeFifo(path);
    WriteBytes(window_.Path("old.ki"), "the old file\r\n");
    QVERIFY(QDir().mkdir(window_.Path("sub")));
    const QStringList entries =
        QDir(window_.Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    AcceptNextFileDialog(path, nullptr, [&] {
      if (chosen.startsWith(QLatin1String("sub/")))
        QDir(window_.Path("sub")).removeRecursively();
    });
    SeenBox report;
    if (!reason.isNull())
      GoOnFromNextReport(report);
    {
      const FileSizeLimit limit(chosen == QLatin1String("old.ki") ? 16 << 10 : RLIM_INFINITY);
      Click(window_->btKi);
    }
    QCOMPARE(int(KindOf(path)), kind);
    if (reason.isNull()) {
      QVERIFY(!report.seen);
    } else {
      QVERIFY(report.seen);
      QVERIFY2(report.text.contains(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
               qPrintable(report.text));
      QVERIFY2(report.text.contains(reason), qPrintable(report.text));
    }
    QCOMPARE(ReadBytes(window_.Path("old.ki")), std::string("the old file\r\n"));
    // No temporary file is left behind.
    QStringList after = QDir(window_.Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (chosen.startsWith(QLatin1String("sub/")))
      after << QStringLiteral("sub");
    QCOMPARE(after, entries);
    QCOMPARE(window_->mmKi->Text(), text);
    QVERIFY(window_->btKi->isEnabled());

    // Saving still works.
    AcceptNextFileDialog(window_.Path("out.ki"));
    Click(window_->btKi);
    QCOMPARE(ReadBytes(window_.Path("out.ki")), text);
  }

  // 50 MB of random bytes: loaded, collected, expanded and saved whole, the
  // line ends made CR LF.
  void aBinaryFileOf50MegabytesGoesThroughWhole() {
    std::string bytes(50'000'000, '\0');
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    WriteBytes(window_.Path("binary.be"), bytes);
    const std::string shaped = makro::ShapeLines(bytes);

    AcceptNextFileDialog(window_.Path("binary.be"));
    Click(window_->btBe);
    QVERIFY(window_->mmBe->Text() == shaped);
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    AcceptNextFileDialog(window_.Path("binary.ki"));
    Click(window_->btKi);
    QVERIFY(ReadBytes(window_.Path("binary.ki")) == shaped);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }

  void exhaustedMemoryInAHandlerIsReported() {
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer needs more address space than the limit leaves");
#endif
    // Memory runs out in a separate process, so the shortage cannot disturb this program or the
    // tests after it.
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(EXHAUSTION_HELPER), {});
    // False also when the helper could not start, so the checks below only see a finished run.
    QVERIFY(helper.waitForFinished(60000));
    const QString output = QString::fromUtf8(helper.readAllStandardOutput());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    QVERIFY2(output.contains(QStringLiteral("report: Nincs elég memória a művelethez.\n")),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("output kept: yes\n")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("sample: expanded\n")), qPrintable(output));
  }

 private:
  // The sample collected and expanded, so that a change of state shows.
  void EnterExpandedState() {
    // Needs the sample in the input box. A failed QCOMPARE here returns from this helper only; the
    // calling test is marked failed but continues.
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    QCOMPARE(window_->mmKi->Text(), std::string(kExpandedSample));
  }
  void ExpectExpandedStateKept() {
    QCOMPARE(window_->mmKi->Text(), std::string(kExpandedSample));
    QVERIFY(window_->btFeldolg2->isEnabled());
    QVERIFY(window_->btKi->isEnabled());
    // A successful load would have emptied the macro table and disabled both buttons, so these
    // checks show that the failed one stopped before changing anything. The null cursor shows that
    // no busy cursor was left behind.
    QCOMPARE(window_->Macros().MacroCount(), 1);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }

  WindowInFolder window_;
};

MAKRO_UI_TEST_MAIN(FaultTest)
#include "fault_test.moc"
