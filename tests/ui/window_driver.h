// Helpers for the window's tests: a test main that starts the toolkit as the
// program does, the window opened as the program opens it, and a driver for
// the modal dialogs and boxes that a handler runs.
#pragma once

// ui
#include "ui/FoAblak.h"
#include "ui/application.h"
#include "ui/startup.h"

// Qt
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// std
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace makro::testing {

// The window as the program shows it: centred, active, the focus in mmBe.
[[nodiscard]] std::unique_ptr<TfmMakroFeld> OpenWindow();

// A test's window with a folder of its own beside it, for the files the test
// loads and saves: both new for each test (Open in init, Close in cleanup),
// so no test sees another's files or window. It stands for the window:
// fixture->btBe, *fixture.
class WindowInFolder {
 public:
  // Makes the folder, then opens the window (OpenWindow); false when the
  // folder cannot be made.
  [[nodiscard]] bool Open();
  // Closes the window, then removes the folder with all in it.
  void Close();

  [[nodiscard]] TfmMakroFeld* operator->() const { return window_.get(); }
  [[nodiscard]] TfmMakroFeld& operator*() const { return *window_; }

  [[nodiscard]] QString Folder() const;
  // The file or folder `name` (relative, "/" between folders) in the folder.
  [[nodiscard]] QString Path(const QString& name) const;
  [[nodiscard]] QString Path(const char* name) const { return Path(QString::fromUtf8(name)); }

 private:
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<TfmMakroFeld> window_;
};

// Shows `widget` at 400 x 160, the size of the window's boxes, and waits until
// it is exposed and active; false when it never gets there.
[[nodiscard]] bool ShowActive(QWidget& widget);

// A left click on `button`, as the user does it.
void Click(QWidget* button);

// The modal dialog or box shown now, or else a shown progress dialog (which
// is not modal: the window keeps itself from input meanwhile); null when
// there is none.
[[nodiscard]] QWidget* ShownDialog();

// Runs `action` on the first dialog (ShownDialog) that `match` accepts, as
// soon as it is shown (polled every 10 ms, 6000 times at most). Call before the handler
// that opens it; calls made in a row wait for their widgets one by one.
void WhenModal(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> action);

// Drops the watches of WhenModal that have not acted yet.
void ForgetWatches();

// What a message box or error report showed.
struct SeenBox {
  bool seen = false;
  QString title;
  QString text;
  QString informativeText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

// What a file dialog showed as it opened.
struct SeenDialog {
  bool seen = false;
  QString title;
  QString proposedName;
  QString selectedName;  // the part of the proposed name shown selected
  bool nameHasFocus = false;
  QString folder;
};

// The next file dialog is recorded in `seen` (when given); then `name`, unless
// it is null, is typed into its name field, and its accept button is clicked.
// `onConfirmed` (when given) runs once the dialog has taken the name, before
// the handler gets it: what changes there changes between the dialog and the
// handler's use of the file.
void AcceptNextFileDialog(const QString& name, SeenDialog* seen = nullptr,
                          std::function<void()> onConfirmed = {});

// Once the next file dialog is active, it is recorded in `seen` (when given),
// and `keys` (none, perhaps) are typed where its focus is, followed by Enter,
// as a user confirms a dialog from the keyboard.
void TypeIntoNextFileDialog(const QString& keys, SeenDialog* seen = nullptr);

// Once the next file dialog is active, it is recorded in `seen` (when given);
// then the path of `folder` is typed into it with Enter, which makes the dialog
// browse there, and the dialog is cancelled with Esc.
void BrowseThenCancelNextFileDialog(const QString& folder, SeenDialog* seen = nullptr);

// The next file dialog is cancelled with its Cancel button.
void CancelNextFileDialog(SeenDialog* seen = nullptr);

// The next message box (information symbol) is recorded and closed with OK.
void CloseNextMessage(SeenBox& seen);

// The next error report (error symbol) is recorded and answered with its
// "go on" button.
void GoOnFromNextReport(SeenBox& seen);

// The next box with the error symbol and an OK button (an error the user can
// mend, no report) is recorded and closed with OK.
void CloseNextErrorMessage(SeenBox& seen);

// The bytes of a file; empty when it cannot be read.
[[nodiscard]] std::string ReadBytes(const QString& fileName);

// Makes `fileName` hold `bytes`.
void WriteBytes(const QString& fileName, std::string_view bytes);

// The grid as the user sees it: row 0 is the heading row, column 0 the number
// column, exactly as the table's cells, in code page 1250.
[[nodiscard]] std::vector<std::vector<std::string>> ShownGrid(const TfmMakroFeld& window);

// The sample text the input box opens with.
inline constexpr std::string_view kSample =
    "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\n.... !!M1!! par !!M1!! p2 \r\n....\r\n";

}  // namespace makro::testing

// A test main that makes the application object the program makes, with its
// Hungarian texts and font stand-ins, and runs `TestClass`.
#define MAKRO_UI_TEST_MAIN(TestClass)                \
  int main(int argc, char* argv[]) {                 \
    makro::MakroApplication application(argc, argv); \
    makro::PrepareToolkit(application);              \
    TestClass test;                                  \
    return QTest::qExec(&test, argc, argv);          \
  }
