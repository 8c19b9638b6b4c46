// The error report's answers, each in a process of its own (report_helper):
// ending is immediate and exits with code 0; going on returns to the window,
// which then ends through "&Vége".

// Qt
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the helper program once per data row and judges it by its exit status and the lines it
// prints. A separate process is needed because some answers end the program, which would take the
// test down with them. Each row gives the mode and keys passed to the helper, how many reports
// must appear, whether the program goes on afterwards, and which lines must be among its output.
class ErrorReportTest : public QObject {
  Q_OBJECT

 private slots:
  void answers_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("reports");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QStringList>("seen");  // lines the helper prints
    // Covers the rows with exactly one report; the row without a report is written out below.
    const auto row = [](const char* name, const char* mode, const char* keys, bool goesOn,
                        const QStringList& seen = {}) {
      QTest::newRow(name) << mode << keys << 1 << goesOn << seen;
    };
    row("end button", "end", "", false);
    row("Esc", "escape", "", false);
    row("close box", "close", "", false);
    row("an error while the report shows", "nested", "", false);
    row("Alt+E ends", "keys", "Alt+E", false, {"Alt+E: closed"});
    row("Enter goes on", "keys", "Return", true, {"Return: closed"});
    row("Enter goes on from the end button", "keys", "Tab Return", true,
        {"Tab: showing", "Return: closed"});
    // The window's accelerators, pressed to try the failed step again.
    row("the window's letters do nothing", "keys", "Alt+F Alt+G Alt+S Alt+B Alt+V Alt+O", true,
        {"Alt+F: showing", "Alt+G: showing", "Alt+S: showing", "Alt+B: showing", "Alt+V: showing",
         "Alt+O: closed"});
    // Going on is true here although nothing is reported, since the event loop still has to end by
    // itself.
    QTest::newRow("no error, &Vége") << "vege"
                                     << "" << 0 << true << QStringList{};
  }
  void answers() {
    QFETCH(QString, mode);
    QFETCH(QString, keys);
    QFETCH(int, reports);
    QFETCH(bool, goesOn);
    QFETCH(QStringList, seen);
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.be"));
    QProcess helper;
    helper.start(QStringLiteral(REPORT_HELPER), {mode, missing, keys});
    // False on a timeout as well as on a failed start, so a helper that hangs fails the row after
    // 20 seconds.
    QVERIFY(helper.waitForFinished(20000));
    const QString output = QString::fromLocal8Bit(helper.readAllStandardOutput());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(output.count(QStringLiteral("report: ")), reports);
    if (reports > 0) {
      // The caption is the program file's name.
      QVERIFY2(output.contains(QStringLiteral("title: report_helper\n")), qPrintable(output));
      QVERIFY2(output.contains(QDir::toNativeSeparators(missing)), qPrintable(output));
    }
    // The line end is part of the match, so text that merely begins like an expected line does not
    // count.
    for (const QString& line : seen)
      QVERIFY2(output.contains(line + QLatin1Char('\n')), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("still running")), qPrintable(output));
    // The two checks differ only for the row without a report: it expects no "went on" but does
    // expect the loop's end. For Esc both must be absent, which shows that ending does not return
    // to the event loop.
    QCOMPARE(output.contains(QStringLiteral("went on")), goesOn && reports > 0);
    QCOMPARE(output.contains(QStringLiteral("loop ended with 0")), goesOn);
  }
};

// This process shows no window itself, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(ErrorReportTest)
#include "error_report_test.moc"
