// Reading and writing the window's files: bytes exactly, and a Hungarian error
// that names the file whenever it cannot be read or written.

// ui
#include "ui/window_file.h"
#include "ui/file_error.h"

// Qt
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// std
#include <functional>
#include <memory>
#include <string>

using makro::FileError;
using makro::LoadFileBytes;
using makro::SaveFileBytes;

namespace {

// The message of the FileError that `operation` throws; null without one.
QString FileErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const FileError& error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

}  // namespace

class WindowFileTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void writesAndReadsEveryByte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
      bytes.push_back(static_cast<char>(b));
    const QString file = dir_->filePath(QStringLiteral("all.ki"));
    SaveFileBytes(file, bytes);
    QCOMPARE(LoadFileBytes(file), bytes);
    SaveFileBytes(file, "");
    QCOMPARE(QFileInfo(file).size(), 0);
  }

  void failuresNameTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read a missing file")
        << "missing.be" << false << "A fájl nem nyitható meg olvasásra"
        << "Nincs ilyen fájl.";
    QTest::newRow("read a folder") << "folder" << false << "A fájl nem nyitható meg olvasásra"
                                   << "Ez a név egy mappáé, nem fájlé.";
    QTest::newRow("write into a missing folder")
        << "nowhere/out.ki" << true << "A fájl nem hozható létre"
        << "Nincs ilyen mappa";
    QTest::newRow("write onto a folder") << "folder" << true << "A fájl nem hozható létre"
                                         << "Ez a név egy mappáé, nem fájlé.";
  }
  void failuresNameTheFile() {
    QFETCH(QString, name);
    QFETCH(bool, writing);
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
    const QString file = dir_->filePath(name);
    const QString message = FileErrorOf([&] {
      if (writing)
        SaveFileBytes(file, "text");
      else
        (void)LoadFileBytes(file);
    });
    QVERIFY2(message.startsWith(what), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // Nothing was written: the folder holds just what it held.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("folder")});
    QVERIFY(QDir(dir_->filePath(QStringLiteral("folder"))).isEmpty());
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(WindowFileTest)
#include "window_file_test.moc"
