// Loading and saving through the window's real dialogs: the bytes that reach
// the boxes and the files, the names the dialogs propose, and the message and
// error report when something goes wrong.

// ui
#include "tests/ui/window_driver.h"
#include "ui/message_box.h"

// tests
#include "tests/support/unprivileged_user.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QTreeView>

// std
#include <optional>
#include <string>

// POSIX
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

using makro::TfmMakroFeld;
using namespace makro::testing;

Q_DECLARE_METATYPE(std::string)

namespace {

constexpr std::string_view kExpandedSample = ".... | aaaa par | aaaa p2 \r\n....\r\n";
constexpr std::string_view kCollectedSample = ".... !!M1!! par !!M1!! p2 \r\n....\r\n";

// The size, type and date that `dialog` shows for `file`, once they are there:
// the dialog reads a folder's details in the background.
QStringList ShownDetails(QFileDialog& dialog, const QString& file) {
  const auto* model = qobject_cast<QFileSystemModel*>(
      dialog.findChild<QTreeView*>(QStringLiteral("treeView"))->model());
  const QModelIndex row = model->index(file);
  if (!QTest::qWaitFor([&] { return !row.siblingAtColumn(3).data().toString().isEmpty(); }))
    qWarning("the dialog did not show the details of %s", qPrintable(file));
  QStringList details;
  for (int column = 1; column <= 3; ++column)
    details << row.siblingAtColumn(column).data().toString();
  return details;
}

// What `dialog` shows cut short: the headings of the columns too narrow for
// their cells, the columns together when they are wider than their view, the
// places when the side bar is too narrow for them.
QStringList CutShort(QFileDialog& dialog) {
  const auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  const auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  const QAbstractItemView& cells = *view;  // where its size hint is public
  const QHeaderView& header = *view->header();
  QStringList cut;
  for (int column = 0; column < header.count(); ++column) {
    if (cells.sizeHintForColumn(column) > header.sectionSize(column))
      cut << view->model()->headerData(column, Qt::Horizontal).toString();
  }
  if (header.length() > view->viewport()->width())
    cut << QStringLiteral("the columns together");
  if (sidebar->sizeHintForColumn(0) > sidebar->viewport()->width())
    cut << QStringLiteral("the places");
  return cut;
}

// The rows of a test that runs once for each dialog, "saving" telling which.
void AddDialogRows() {
  QTest::addColumn<bool>("saving");
  QTest::newRow("open dialog") << false;
  QTest::newRow("save dialog") << true;
}

struct stat StatusOf(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0)
    qFatal("no file %s", qPrintable(path));
  return status;
}

// Whether this process may write `path`, by its effective user.
bool MayWrite(const QString& path) {
  return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

class FileTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(window_.Open()); }
  void cleanup() { window_.Close(); }

  void loadCutsTheFileIntoLines_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::string>("held");
    QTest::newRow("lone LF, no final line break")
        << std::string("a\nb") << std::string("a\r\nb\r\n");
    QTest::newRow("lone CR") << std::string("x\ry\r\n") << std::string("x\r\ny\r\n");
    QTest::newRow("empty file") << std::string() << std::string();
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
      everyByte.push_back(static_cast<char>(b));
    // LF ends the first line, CR the second.
    QTest::newRow("every byte value") << everyByte
                                      << everyByte.substr(0, 10)
                                             .append("\r\n\x0B\x0C\r\n")
                                             .append(everyByte.substr(14))
                                             .append("\r\n");
  }
  void loadCutsTheFileIntoLines() {
    QFETCH(std::string, bytes);
    QFETCH(std::string, held);
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    const auto grid = ShownGrid(*window_);

    WriteBytes(window_.Path("in.be"), bytes);
    AcceptNextFileDialog(window_.Path("in.be"));
    Click(window_->btBe);
    QCOMPARE(window_->mmBe->Text(), held);
    QVERIFY(!window_->btFeldolg2->isEnabled());
    QVERIFY(!window_->btKi->isEnabled());
    QCOMPARE(window_->Macros().MacroCount(), 0);
    QCOMPARE(ShownGrid(*window_), grid);
    QCOMPARE(window_->mmKi->Text(), std::string(kExpandedSample));
  }

  void everyByteButTheLineEndsSurvivesLoadAndSave() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
      if (b != '\r' && b != '\n')
        bytes.push_back(static_cast<char>(b));
    }
    // No "!!DEF!!" and no call: collection and expansion pass the text on.
    WriteBytes(window_.Path("all.be"), bytes);
    AcceptNextFileDialog(window_.Path("all.be"));
    Click(window_->btBe);
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    AcceptNextFileDialog(window_.Path("all.ki"));
    Click(window_->btKi);
    QCOMPARE(ReadBytes(window_.Path("all.ki")), bytes + "\r\n");
  }

  void savingTheExpandedSampleWrites34Bytes() {
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    AcceptNextFileDialog(window_.Path("minta.ki"));
    Click(window_->btKi);
    const std::string saved = ReadBytes(window_.Path("minta.ki"));
    QCOMPARE(saved, std::string(kExpandedSample));
    QCOMPARE(saved.size(), std::size_t{34});
  }

  void definitionsOnlySaveAnEmptyFile() {
    WriteBytes(window_.Path("defs.be"), "!!DEF!! A\r\na\r\n!!ENDDEF!!\r\n");
    AcceptNextFileDialog(window_.Path("defs.be"));
    Click(window_->btBe);
    Click(window_->btFeldolg1);
    QCOMPARE(window_->mmKi->Text(), std::string());
    QVERIFY(window_->btFeldolg2->isEnabled());
    Click(window_->btFeldolg2);
    QVERIFY(window_->btKi->isEnabled());
    WriteBytes(window_.Path("out.ki"), "old");
    AcceptNextFileDialog(window_.Path("out.ki"));
    Click(window_->btKi);
    QVERIFY(QFileInfo::exists(window_.Path("out.ki")));
    QCOMPARE(ReadBytes(window_.Path("out.ki")), std::string());
  }

  void collectingAgainSavesTheCollectedText() {
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    Click(window_->btFeldolg1);
    QVERIFY(window_->btKi->isEnabled());
    AcceptNextFileDialog(window_.Path("out.ki"));
    Click(window_->btKi);
    QCOMPARE(ReadBytes(window_.Path("out.ki")), std::string(kCollectedSample));
  }

  void saveProposesAndOverwritesTheLoadedFile() {
    QDir(window_.Folder()).mkdir(QStringLiteral("sub"));
    const QString loaded = window_.Path("sub/in.be");
    const QString workingFolder = QDir::currentPath();
    WriteBytes(loaded, std::string(kSample));
    AcceptNextFileDialog(loaded);
    Click(window_->btBe);
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);

    SeenDialog save;
    AcceptNextFileDialog(QString(), &save);  // confirmed as proposed
    Click(window_->btKi);
    QCOMPARE(save.proposedName, QStringLiteral("in.be"));
    QCOMPARE(save.folder, QFileInfo(loaded).absolutePath());
    QCOMPARE(ReadBytes(loaded), std::string(kExpandedSample));

    // The open dialog starts in the folder of the file it loaded.
    SeenDialog open;
    CancelNextFileDialog(&open);
    SeenBox message;
    CloseNextMessage(message);
    Click(window_->btBe);
    QCOMPARE(open.proposedName, QStringLiteral("in.be"));
    QCOMPARE(open.folder, QFileInfo(loaded).absolutePath());
    QCOMPARE(QDir::currentPath(), workingFolder);  // the dialogs never change it
  }

  // After a confirmed use a dialog opens with the chosen name selected and the
  // focus on it: what the user types replaces the name, Enter alone takes it.
  void aProposedNameIsSelectedSoTypingReplacesIt_data() { AddDialogRows(); }
  void aProposedNameIsSelectedSoTypingReplacesIt() {
    QFETCH(bool, saving);
    QPushButton* button = saving ? window_->btKi : window_->btBe;
    const QString extension = saving ? ".ki" : ".be";
    const QString first = window_.Path("first" + extension);
    const QString second = window_.Path("second" + extension);
    if (saving) {
      Click(window_->btFeldolg1);
      Click(window_->btFeldolg2);
    } else {
      WriteBytes(first, "first\r\n");
      WriteBytes(second, "second\r\n");
    }
    AcceptNextFileDialog(first);
    Click(button);

    SeenDialog typed;
    TypeIntoNextFileDialog(QStringLiteral("second"), &typed);  // the extension is added
    Click(button);
    QCOMPARE(typed.proposedName, QFileInfo(first).fileName());
    QCOMPARE(typed.selectedName, typed.proposedName);
    QVERIFY(typed.nameHasFocus);
    // The names the field offered while typing went with the dialog; left
    // open, they would take the user's next key or click.
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    if (saving)
      QCOMPARE(ReadBytes(second), std::string(kExpandedSample));
    else
      QCOMPARE(window_->mmBe->Text(), std::string("second\r\n"));
    QCOMPARE(QDir(window_.Folder()).entryList(QDir::Files),
             (QStringList{QFileInfo(first).fileName(), QFileInfo(second).fileName()}));

    // Enter alone takes the proposed name.
    WriteBytes(second, "again\r\n");
    SeenDialog taken;
    TypeIntoNextFileDialog(QString(), &taken);
    Click(button);
    QCOMPARE(taken.proposedName, QFileInfo(second).fileName());
    QCOMPARE(taken.selectedName, taken.proposedName);
    QVERIFY(taken.nameHasFocus);
    if (saving)
      QCOMPARE(ReadBytes(second), std::string(kExpandedSample));
    else
      QCOMPARE(window_->mmBe->Text(), std::string("again\r\n"));
  }

  void cancellingShowsTheMessageAndEmptiesTheName_data() { AddDialogRows(); }
  void cancellingShowsTheMessageAndEmptiesTheName() {
    QFETCH(bool, saving);
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    QPushButton* button = saving ? window_->btKi : window_->btBe;
    WriteBytes(window_.Path("in.be"), std::string(kSample));
    AcceptNextFileDialog(window_.Path(saving ? "out.ki" : "in.be"));
    Click(button);
    if (!saving) {  // a load takes saving away again
      Click(window_->btFeldolg1);
      Click(window_->btFeldolg2);
    }
    const std::string input = window_->mmBe->Text();
    const std::string output = window_->mmKi->Text();

    SeenDialog first;
    CancelNextFileDialog(&first);
    SeenBox message;
    CloseNextMessage(message);
    Click(button);
    QCOMPARE(first.proposedName, QString(saving ? "out.ki" : "in.be"));
    QVERIFY(message.seen);
    QCOMPARE(message.title, makro::ApplicationTitle());
    QCOMPARE(message.text, QStringLiteral("A fájlmegnyitás sikertelen."));
    QCOMPARE(message.icon, QMessageBox::Information);
    QCOMPARE(message.buttons.size(), 1);
    QCOMPARE(window_->mmBe->Text(), input);
    QCOMPARE(window_->mmKi->Text(), output);
    QVERIFY(window_->btFeldolg2->isEnabled());
    QVERIFY(window_->btKi->isEnabled());

    SeenDialog second;
    CancelNextFileDialog(&second);
    CloseNextMessage(message);
    Click(button);
    QCOMPARE(second.proposedName, QString());
  }

  // A cancelled dialog forgets the folder the user browsed to in it: it opens
  // next in the folder it had, with no name.
  void aCancelledDialogKeepsItsStartFolder_data() { AddDialogRows(); }
  void aCancelledDialogKeepsItsStartFolder() {
    QFETCH(bool, saving);
    QPushButton* button = saving ? window_->btKi : window_->btBe;
    QVERIFY(QDir(window_.Folder()).mkdir(QStringLiteral("start")));
    QVERIFY(QDir(window_.Folder()).mkdir(QStringLiteral("elsewhere")));
    const QString chosen = window_.Path(saving ? "start/out.ki" : "start/in.be");
    if (saving) {
      Click(window_->btFeldolg1);
      Click(window_->btFeldolg2);
    } else {
      WriteBytes(chosen, std::string(kSample));
    }
    AcceptNextFileDialog(chosen);
    Click(button);

    SeenDialog browsed;
    BrowseThenCancelNextFileDialog(window_.Path("elsewhere"), &browsed);
    SeenBox message;
    CloseNextMessage(message);
    Click(button);
    QCOMPARE(browsed.folder, window_.Path("start"));
    QVERIFY(message.seen);

    SeenDialog next;
    CancelNextFileDialog(&next);
    CloseNextMessage(message);
    Click(button);
    QCOMPARE(next.folder, window_.Path("start"));
    QCOMPARE(next.proposedName, QString());
  }

  // Under any locale (the tests run under an English one) the dialogs show
  // sizes, types and dates in Hungarian, and they open wide enough to show
  // their places and every column whole.
  void theDialogsAreHungarianAndShowTheirColumnsWhole_data() { AddDialogRows(); }
  void theDialogsAreHungarianAndShowTheirColumnsWhole() {
    QFETCH(bool, saving);
    QCOMPARE(QLocale::system().name(), QStringLiteral("hu_HU"));
    QCOMPARE(QLocale().name(), QStringLiteral("hu_HU"));
    // The C library keeps UTF-8 characters, Hungarian locale installed or not.
    QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("UTF-8"));
    const QString file = window_.Path("first.be");
    WriteBytes(file, "first\r\n");
    QVERIFY(QDir(window_.Folder()).mkdir(QStringLiteral("sub")));
    AcceptNextFileDialog(file);  // both dialogs then open in its folder
    Click(window_->btBe);
    if (saving) {
      Click(window_->btFeldolg1);
      Click(window_->btFeldolg2);
    }

    QStringList shown;  // the file's size, type and date
    QString folderType;
    QStringList cut;  // what does not fit
    WhenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
              [&](QWidget* w) {
                auto& dialog = *qobject_cast<QFileDialog*>(w);
                shown = ShownDetails(dialog, file);
                folderType = ShownDetails(dialog, window_.Path("sub")).value(1);
                cut = CutShort(dialog);
                dialog.reject();
              });
    SeenBox message;
    CloseNextMessage(message);
    Click(saving ? window_->btKi : window_->btBe);
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    QCOMPARE(shown, (QStringList{
                        QStringLiteral("7 bájt"), QStringLiteral("egyszerű szöveg"),
                        hungarian.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat)}));
    QCOMPARE(folderType, QStringLiteral("mappa"));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
  }

  // The open dialog's name without an extension gets ".be" only when no file
  // has exactly that name.
  void loadAppliesTheDefaultExtension_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("loaded");  // null: the error report names `reported`
    QTest::addColumn<QString>("reported");
    QTest::newRow("only probe.be") << QStringList{"probe.be"} << "probe.be" << QString();
    QTest::newRow("probe and probe.be") << QStringList{"probe", "probe.be"} << "probe" << QString();
    QTest::newRow("neither") << QStringList{} << QString() << "probe.be";
  }
  void loadAppliesTheDefaultExtension() {
    QFETCH(QStringList, existing);
    QFETCH(QString, loaded);
    QFETCH(QString, reported);
    for (const QString& name : existing)
      WriteBytes(window_.Path(name), name.toStdString());
    AcceptNextFileDialog(window_.Path("probe"));
    SeenBox report;
    if (loaded.isNull())
      GoOnFromNextReport(report);
    Click(window_->btBe);
    if (loaded.isNull()) {
      QVERIFY(report.seen);
      QVERIFY2(report.text.contains(QDir::toNativeSeparators(window_.Path(reported))),
               qPrintable(report.text));
      QCOMPARE(window_->mmBe->Text(), std::string(kSample));
    } else {
      QCOMPARE(window_->mmBe->Text(), loaded.toStdString() + "\r\n");
    }
  }

  void saveAppliesTheDefaultExtension_data() {
    QTest::addColumn<bool>("outExists");
    QTest::addColumn<QString>("written");
    QTest::newRow("no file out") << false << "out.ki";
    QTest::newRow("a file out") << true << "out";
  }
  void saveAppliesTheDefaultExtension() {
    QFETCH(bool, outExists);
    QFETCH(QString, written);
    if (outExists)
      WriteBytes(window_.Path("out"), "old");
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    AcceptNextFileDialog(window_.Path("out"));
    Click(window_->btKi);
    QCOMPARE(ReadBytes(window_.Path(written)), std::string(kExpandedSample));
    QCOMPARE(QDir(window_.Folder()).entryList(QDir::Files), QStringList{written});
  }

  void aMissingFileIsReportedAndNothingChanges() {
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    Click(window_->btFeldolg1);  // collected again: save stays available
    const std::string input = window_->mmBe->Text();

    AcceptNextFileDialog(window_.Path("missing.be"));
    SeenBox report;
    GoOnFromNextReport(report);
    Click(window_->btBe);
    QVERIFY(report.seen);
    QCOMPARE(report.title, makro::ApplicationTitle());
    QCOMPARE(report.icon, QMessageBox::Critical);
    QVERIFY2(report.text.contains(QDir::toNativeSeparators(window_.Path("missing.be"))),
             qPrintable(report.text));
    QVERIFY2(report.text.contains(QStringLiteral("Nincs ilyen fájl.")), qPrintable(report.text));
    QCOMPARE(report.buttons, (QStringList{"F&olytatás", "B&efejezés"}));
    QVERIFY(!report.informativeText.isEmpty());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    QCOMPARE(window_->mmBe->Text(), input);
    QVERIFY(window_->btFeldolg2->isEnabled());
    QVERIFY(window_->btKi->isEnabled());
    QCOMPARE(window_->Macros().MacroCount(), 1);

    // The save dialog kept its name (none), and every button still works.
    SeenDialog save;
    AcceptNextFileDialog(window_.Path("out.ki"), &save);
    Click(window_->btKi);
    QCOMPARE(save.proposedName, QString());
    QCOMPARE(ReadBytes(window_.Path("out.ki")), std::string(kCollectedSample));
    Click(window_->btFeldolg2);
    QCOMPARE(window_->mmKi->Text(), std::string(kExpandedSample));
  }

  // Saves that a rename would turn into another file write into the file
  // itself; a read-only file is refused though its folder would allow the
  // rename. The permission rows save as an ordinary user (nobody under root).
  void saveKeepsTheFilesIdentity_data() {
    QTest::addColumn<QString>("chosen");  // the name given to the save dialog
    QTest::addColumn<QString>("reason");  // null: the save succeeds
    QTest::newRow("a hard link") << "a.ki" << QString();
    QTest::newRow("a symbolic link") << "link.ki" << QString();
    QTest::newRow("a writable file in a read-only folder") << "closed/out.ki" << QString();
    QTest::newRow("a read-only file in a writable folder")
        << "open/out.ki" << QStringLiteral("Nincs jog a fájl írására.");
  }
  void saveKeepsTheFilesIdentity() {
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    const std::string old = "the old text\r\n";
    QVERIFY(QFile::setPermissions(window_.Folder(), QFile::permissions(window_.Folder()) |
                                                        QFile::ExeOther | QFile::ReadOther));
    QVERIFY(QDir(window_.Folder()).mkdir(QStringLiteral("real")));
    WriteBytes(window_.Path("real/out.ki"), old);
    QVERIFY(QFile::link(QStringLiteral("real/out.ki"), window_.Path("link.ki")));
    WriteBytes(window_.Path("a.ki"), old);
    QCOMPARE(::link(QFile::encodeName(window_.Path("a.ki")).constData(),
                    QFile::encodeName(window_.Path("b.ki")).constData()),
             0);
    for (const char* folder : {"closed", "open"}) {
      QVERIFY(QDir(window_.Folder()).mkdir(QString::fromUtf8(folder)));
      const QString file = window_.Path(folder) + QStringLiteral("/out.ki");
      WriteBytes(file, old);
      QCOMPARE(::chown(QFile::encodeName(window_.Path(folder)).constData(), TestUser(), gid_t(-1)),
               0);
      QCOMPARE(::chown(QFile::encodeName(file).constData(), TestUser(), gid_t(-1)), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(window_.Path("open/out.ki")).constData(), 0444), 0);
    QCOMPARE(::chmod(QFile::encodeName(window_.Path("closed")).constData(), 0555), 0);
    const QString saved =
        chosen == QLatin1String("link.ki") ? window_.Path("real/out.ki") : window_.Path(chosen);
    const bool asUser = chosen.contains(QLatin1Char('/'));
    if (asUser) {
      const UnprivilegedUser user;
      if (MayWrite(window_.Path("closed")) || MayWrite(window_.Path("open/out.ki")))
        QSKIP("permissions are not in force for this user");
    }
    const struct stat before = StatusOf(saved);
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);

    AcceptNextFileDialog(window_.Path(chosen));
    SeenBox report;
    if (!reason.isNull())
      GoOnFromNextReport(report);
    {
      std::optional<UnprivilegedUser> user;
      if (asUser)
        user.emplace();
      Click(window_->btKi);
    }
    if (reason.isNull()) {
      QVERIFY2(!report.seen, qPrintable(report.text));
      QCOMPARE(ReadBytes(saved), std::string(kExpandedSample));
      QCOMPARE(ReadBytes(window_.Path("b.ki")),
               ReadBytes(window_.Path("a.ki")));  // one file, two names
    } else {
      QVERIFY(report.seen);
      QVERIFY2(report.text.startsWith(QStringLiteral("A fájl nem hozható létre:\n") +
                                      QDir::toNativeSeparators(saved)),
               qPrintable(report.text));
      QVERIFY2(report.text.contains(reason), qPrintable(report.text));
      QCOMPARE(ReadBytes(saved), old);
    }
    // The same file, unless it was safely replaced behind its link.
    const struct stat after = StatusOf(saved);
    if (chosen != QLatin1String("link.ki"))
      QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, before.st_uid);
    QVERIFY(QFileInfo(window_.Path("link.ki")).isSymLink());
    for (const char* folder : {"closed", "open", "real"})
      QCOMPARE(QDir(window_.Path(folder))
                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
               QStringList{"out.ki"});
  }

  void savingIntoAMissingFolderIsReported() {
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    AcceptNextFileDialog(window_.Path("nowhere/out.ki"));
    SeenBox report;
    GoOnFromNextReport(report);
    Click(window_->btKi);
    QVERIFY(report.seen);
    QVERIFY2(report.text.contains(QDir::toNativeSeparators(window_.Path("nowhere/out.ki"))),
             qPrintable(report.text));
    QVERIFY(!QFileInfo::exists(window_.Path("nowhere")));
    QVERIFY(window_->btKi->isEnabled());
  }

 private:
  WindowInFolder window_;
};

MAKRO_UI_TEST_MAIN(FileTest)
#include "file_test.moc"
