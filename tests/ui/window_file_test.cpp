// Reading and writing the window's files: bytes exactly, and a Hungarian error
// that names the file whenever it cannot be read or written.

// ui
#include "ui/window_file.h"
#include "ui/file_error.h"

// tests
#include "tests/support/child_process.h"
#include "tests/support/small_disk.h"

// Qt
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// std
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using makro::FileError;
using makro::LoadFileBytes;
using makro::SaveFileBytes;
using makro::testing::SmallDisk;
using makro::testing::StatusOfChild;

namespace {

// The names in `folder`, so that a temporary file left behind shows.
QStringList Names(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void HardLink(const QString& from, const QString& to) {
  QCOMPARE(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

std::string ContentOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return "<missing>";
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void Put(const QString& path, const std::string& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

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

  // The input box makes each lone CR or LF a CR LF: a file is refused when
  // that text, not only the file, would pass the bound; one that just fits
  // comes back byte for byte, its line breaks as they were.
  void theInputIsHeldToTheBoundAfterTheLineRule_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("refusal");  // null: loaded
    const QString lineRule = QStringLiteral("amikor minden sorvége CR LF lett");
    const QString size = QStringLiteral("tölthető be).");
    QTest::newRow("lone CRs that fit") << QByteArray("a\rb\r") << 6 << QString();
    QTest::newRow("lone CRs one byte over") << QByteArray("a\rb\r") << 5 << lineRule;
    QTest::newRow("lone LFs that fit") << QByteArray("\n\n\n") << 6 << QString();
    QTest::newRow("lone LFs one byte over") << QByteArray("\n\n\n") << 5 << lineRule;
    QTest::newRow("a last line without a break") << QByteArray("a\r\nb") << 5 << lineRule;
    QTest::newRow("CR LF throughout at the bound") << QByteArray("a\r\nb\r\n") << 6 << QString();
    QTest::newRow("the file itself over") << QByteArray("abcde") << 4 << size;
  }
  void theInputIsHeldToTheBoundAfterTheLineRule() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxBytes);
    QFETCH(QString, refusal);
    const QString file = dir_->filePath(QStringLiteral("in.be"));
    Put(file, bytes.toStdString());
    std::string loaded;
    const QString message =
        FileErrorOf([&] { loaded = makro::LoadInputBytes(file, std::size_t(maxBytes)); });
    if (refusal.isNull()) {
      QVERIFY2(message.isNull(), qPrintable(message));
      QCOMPARE(loaded, bytes.toStdString());
      return;
    }
    QVERIFY2(
        message.startsWith(
            QStringLiteral("A fájl túl nagy: %1 (legfeljebb ").arg(QDir::toNativeSeparators(file))),
        qPrintable(message));
    QVERIFY2(message.contains(refusal), qPrintable(message));
    // The file alone is refused for its size, without a word of the lines.
    QCOMPARE(message.contains(QStringLiteral("sorvége")),
             refusal.contains(QStringLiteral("sorvége")));
    QVERIFY(loaded.empty());
  }

  // A disk of 2 MiB that holds the old file of 1 MiB: a save by rename needs
  // room for both, one in place only for the new text.
  void aFullDiskKeepsTheOldFile_data() {
    QTest::addColumn<QString>("before");  // "", "alone" or "hard-linked"
    QTest::addColumn<int>("kibibytes");
    QTest::addColumn<QString>("left");
    QTest::newRow("by rename") << "alone" << 1536 << "A fájl korábbi tartalma változatlan maradt.";
    QTest::newRow("in place") << "hard-linked" << 3072
                              << "A fájl korábbi tartalma változatlan maradt.";
    QTest::newRow("a new file") << "" << 3072 << "A fájl nem jött létre.";
  }
  void aFullDiskKeepsTheOldFile() {
    QFETCH(QString, before);
    QFETCH(int, kibibytes);
    QFETCH(QString, left);
    const SmallDisk disk(2 << 20);
    if (!disk.Mounted())
      QSKIP(disk.Reason().c_str());
    const QString folder = QString::fromStdString(disk.Path());
    const QString file = folder + QStringLiteral("/out.ki");
    const std::string old(1 << 20, 'o');
    if (!before.isEmpty())
      Put(file, old);
    if (before == QLatin1String("hard-linked"))
      HardLink(file, folder + QStringLiteral("/b.ki"));
    const QStringList names = Names(folder);
    const QString message =
        FileErrorOf([&] { SaveFileBytes(file, std::string(std::size_t(kibibytes) << 10, 'n')); });
    QVERIFY2(message.startsWith(QStringLiteral("A fájl írása nem sikerült:\n") +
                                QDir::toNativeSeparators(file) + u'\n'),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Nincs több szabad hely a lemezen vagy az eszközön.")),
             qPrintable(message));
    QVERIFY2(message.endsWith(left), qPrintable(message));
    QCOMPARE(Names(folder), names);
    if (!before.isEmpty())
      QVERIFY(ContentOf(file) == old);
  }

  void faultsSayWhy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a full device")
        << "/dev/full"
        << "A fájl írása nem sikerült"
        << "Nincs több szabad hely a lemezen vagy az eszközön.\n"
           "Az eszköz vagy a csővezeték a szöveg egy részét megkaphatta.";
    // Root may write any file, but a read-only one stays as it is.
    QTest::newRow("a read-only file")
        << "read-only.ki"
        << "A fájl nem hozható létre"
        << (::geteuid() == 0 ? "A fájl írásvédett; a program rendszergazdaként sem írja felül."
                             : "Nincs jog a fájl írására.");
  }
  void faultsSayWhy() {
    QFETCH(QString, name);
    QFETCH(QString, what);
    QFETCH(QString, reason);
    const QString readOnly = dir_->filePath(QStringLiteral("read-only.ki"));
    Put(readOnly, "the old text");
    QCOMPARE(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    const QString file = QDir::isAbsolutePath(name) ? name : dir_->filePath(name);
    const QString message = FileErrorOf([&] { SaveFileBytes(file, "text"); });
    QVERIFY2(message.startsWith(what + QStringLiteral(":\n") + QDir::toNativeSeparators(file)),
             qPrintable(message));
    QVERIFY2(message.endsWith(reason), qPrintable(message));
    QCOMPARE(ContentOf(readOnly), std::string("the old text"));
    QCOMPARE(Names(dir_->path()), QStringList{QStringLiteral("read-only.ki")});
  }

  // A FIFO whose reader goes away in the middle: the save fails with a
  // reason, and the window goes on (no SIGPIPE ends it).
  void aFifoWhoseReaderGoesAwayIsAnError() {
    const QString fifo = dir_->filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    // Reads the first bytes once they come, then closes its end.
    std::thread readFirstBytes([reader] {
      char bytes[16];
      while (::read(reader, bytes, sizeof bytes) <= 0)
        ::usleep(1000);
      ::close(reader);
    });
    const QString message =
        FileErrorOf([&] { SaveFileBytes(fifo, std::string(std::size_t{4} << 20, 'n')); });
    readFirstBytes.join();
    QVERIFY2(message.startsWith(QStringLiteral("A fájl írása nem sikerült:\n") +
                                QDir::toNativeSeparators(fifo)),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("A csővezeték olvasója idő előtt bezárta.")),
             qPrintable(message));
  }

  // The save runs in a child, as in the window's own process, and is sent
  // `signal` as soon as the write shows: the file's first bytes change (in
  // place) or a temporary file appears beside it (rename). Whenever it
  // lands, the file is old or new, whole, with nothing beside it.
  void aSignalDuringTheSaveLeavesOneFileWhole_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("signal");
    QTest::newRow("in place, SIGTERM") << true << int(SIGTERM);
    QTest::newRow("in place, SIGHUP") << true << int(SIGHUP);
    QTest::newRow("by rename, SIGINT") << false << int(SIGINT);
  }
  void aSignalDuringTheSaveLeavesOneFileWhole() {
    QFETCH(bool, inPlace);
    QFETCH(int, signal);
    const QString file = dir_->filePath(QStringLiteral("out.ki"));
    const std::string old(1 << 20, 'o');
    const std::string text(std::size_t{48} << 20, 'n');
    Put(file, old);
    if (inPlace)
      HardLink(file, dir_->filePath(QStringLiteral("b.ki")));
    const QStringList names = Names(dir_->path());
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      // The test framework's own handlers are not the window's.
      for (const int ending : {SIGTERM, SIGINT, SIGHUP})
        std::signal(ending, SIG_DFL);
      try {
        SaveFileBytes(file, text);
      } catch (const FileError&) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    const auto writing = [&] {
      if (!inPlace)
        return Names(dir_->path()) != names;
      QFile read(file);
      return read.open(QIODevice::ReadOnly) && read.read(16) != QByteArray(16, 'o');
    };
    bool sent = false;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (!sent && writing()) {
        ::kill(child, signal);
        sent = true;
      }
      ::usleep(200);
    }
    QVERIFY2((WIFSIGNALED(status) && WTERMSIG(status) == signal && sent) ||
                 (WIFEXITED(status) && WEXITSTATUS(status) == 0),
             qPrintable(QString::number(status)));
    const std::string now = ContentOf(file);
    QVERIFY2(now == old || now == text, qPrintable(QString::number(now.size())));
    // In place the write goes on to its end before the signal is acted on.
    if (sent && inPlace)
      QVERIFY2(now == text, qPrintable(QString::number(now.size())));
    QCOMPARE(Names(dir_->path()), names);
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(WindowFileTest)
#include "window_file_test.moc"
