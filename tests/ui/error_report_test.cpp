// The error report's ways of ending the program, each in a process of its own
// (report_helper): ending is immediate and exits with code 0.

// Qt
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class ErrorReportTest : public QObject {
  Q_OBJECT

 private slots:
  void endsTheProgram_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("reports");
    QTest::addColumn<bool>("loopEnds");
    QTest::newRow("end button") << "end" << 1 << false;
    QTest::newRow("Esc") << "escape" << 1 << false;
    QTest::newRow("close box") << "close" << 1 << false;
    QTest::newRow("an error while the report shows") << "nested" << 1 << false;
    QTest::newRow("no error, &Vége") << "vege" << 0 << true;
  }
  void endsTheProgram() {
    QFETCH(QString, mode);
    QFETCH(int, reports);
    QFETCH(bool, loopEnds);
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.be"));
    QProcess helper;
    helper.start(QStringLiteral(REPORT_HELPER), {mode, missing});
    QVERIFY(helper.waitForFinished(20000));
    const QString output = QString::fromLocal8Bit(helper.readAllStandardOutput());
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(output.count(QStringLiteral("report: ")), reports);
    if (reports > 0) {
      // The caption is the program file's name.
      QVERIFY2(output.contains(QStringLiteral("title: report_helper\n")), qPrintable(output));
      QVERIFY2(output.contains(QDir::toNativeSeparators(missing)), qPrintable(output));
    }
    QVERIFY2(!output.contains(QStringLiteral("still running")), qPrintable(output));
    QCOMPARE(output.contains(QStringLiteral("loop ended with 0")), loopEnds);
  }
};

QTEST_GUILESS_MAIN(ErrorReportTest)
#include "error_report_test.moc"
