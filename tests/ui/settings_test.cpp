// The program keeps no settings: a run that uses both file dialogs, in a
// process of its own (settings_helper) with a home and configuration folder
// of its own, leaves no file there and takes nothing from the one it finds.

// ui
#include "tests/ui/window_driver.h"

// Qt
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// std
#include <string_view>

namespace {

// What Qt's file dialog keeps between runs, pointing to a folder of its own.
std::string KeptDialogState(const QString& folder) {
  const std::string url = "file://" + folder.toStdString();
  return "[FileDialog]\nhistory=" + url + "\nlastVisited=" + url + "\nshortcuts=" + url +
         "\nviewMode=List\n";
}

// Every file under `folder`, relative to it.
QStringList FilesUnder(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << QDir(folder).relativeFilePath(it.next());
  return files;
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void aRunLeavesTheConfigurationAlone() {
    QTemporaryDir home;
    QTemporaryDir work;
    QVERIFY(home.isValid() && work.isValid());
    const QString config = home.filePath(QStringLiteral(".config"));
    const QString kept = home.filePath(QStringLiteral("kept"));
    QVERIFY(QDir().mkpath(config) && QDir().mkpath(kept));
    const QString keptFile = config + QStringLiteral("/QtProject.conf");
    const std::string keptState = KeptDialogState(kept);
    makro::testing::WriteBytes(keptFile, keptState);

    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    for (const char* below : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
      environment.remove(QString::fromLatin1(below));  // in the home, too
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(SETTINGS_HELPER), {work.path()});
    QVERIFY(helper.waitForFinished(20000));
    const QString output = QString::fromLocal8Bit(helper.readAllStandardOutput());
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);

    // Nothing was taken from the file the run found.
    QVERIFY2(output.contains(QStringLiteral("view: Detail\n")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("folder: ") + work.path() + u'\n'), qPrintable(output));
    QVERIFY2(!output.contains(kept), qPrintable(output));
    // Nothing was written: the file is as it was, and no other file is there.
    QCOMPARE(FilesUnder(home.path()), QStringList{QStringLiteral(".config/QtProject.conf")});
    QCOMPARE(makro::testing::ReadBytes(keptFile), keptState);
  }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
