/*
 * Drives the window and its dialogs from inside a UI test. A handler that opens a modal dialog
 * does not return until the dialog ends, so the test queues its answer first: WhenModal stores a
 * match and an action, and a shared timer runs them from the dialog's own event loop. The helpers
 * for file dialogs and message boxes are such pairs, which record what is shown, then click or
 * type. The state behind them is one queue for the whole process, so the order of the calls must
 * be the order in which the dialogs appear.
 */
#include "tests/ui/window_driver.h"

// common
#include "common/cp1250.h"

// Qt
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace makro::testing {
namespace {

// Modal watches in the order they were asked for; the first one waits until
// its widget shows, then the next one starts.
struct Watch {
  // Asked at each tick while the watch is first in the queue, so it should only look; it gets a
  // widget that is not null.
  std::function<bool(QWidget*)> match;
  std::function<void(QWidget*)> action;
};
std::vector<Watch>& Watches() {
  static std::vector<Watch> watches;
  return watches;
}

// Polls a watch waits at most, so that one whose widget never shows does not
// act in a later test. Generous: a handler that runs long before its dialog
// shows (an expansion under the sanitizers, say) lets few polls through.
constexpr int kPollsPerWatch = 6000;

// Starts the shared timer, or renews its count when it already runs: a further WhenModal call
// gives the watch in front its full 6000 polls again. The application object must exist by the
// first call, since it becomes the timer's parent.
void Poll() {
  static QTimer* timer = nullptr;
  static int ticksLeft = 0;
  if (timer == nullptr) {
    timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [] {
      // With 6000 polls at 10 ms this gives up after about a minute, and drops all waiting
      // watches, not just the first. The timer then rests until the next WhenModal.
      if (Watches().empty() || --ticksLeft < 0) {
        Watches().clear();
        timer->stop();
        return;
      }
      QWidget* modal = ShownDialog();
      // Only the first watch is asked. A dialog that just a later one would accept stays open,
      // using up polls.
      if (modal == nullptr || !Watches().front().match(modal))
        return;
      // Copied out and removed before it acts: an action may queue another watch, and the vector
      // could then move or free the function that is running.
      const Watch watch = Watches().front();
      Watches().erase(Watches().begin());
      ticksLeft = kPollsPerWatch;
      watch.action(modal);
    });
  }
  ticksLeft = kPollsPerWatch;
  if (!timer->isActive())
    timer->start();
}

QFileDialog* AsFileDialog(QWidget* widget) {
  return qobject_cast<QFileDialog*>(widget);
}

bool IsBoxWithIcon(QWidget* widget, QMessageBox::Icon icon) {
  auto* box = qobject_cast<QMessageBox*>(widget);
  return box != nullptr && box->icon() == icon;
}

// Needs Qt's own widget dialog, where the name field is a child called fileNameEdit; a platform's
// native dialog has no such child.
void Record(QFileDialog& dialog, SeenDialog* seen) {
  if (seen == nullptr)
    return;
  seen->seen = true;
  seen->title = dialog.windowTitle();
  const auto* nameField = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  seen->proposedName = nameField->text();
  seen->selectedName = nameField->selectedText();
  seen->nameHasFocus = nameField->hasFocus();
  seen->folder = dialog.directory().absolutePath();
}

void Record(QMessageBox& box, SeenBox& seen) {
  seen.seen = true;
  seen.title = box.windowTitle();
  seen.text = box.text();
  seen.informativeText = box.informativeText();
  seen.icon = box.icon();
  // Texts are appended, so each box needs a fresh SeenBox.
  for (QAbstractButton* button : box.buttons())
    seen.buttons << button->text();
}

// The widget that takes the keys in `dialog` once it is active, after the
// dialog is recorded in `seen` (when given); none, and the dialog cancelled,
// when nothing there has the focus.
QWidget* ActiveFocus(QFileDialog& dialog, SeenDialog* seen) {
  if (!QTest::qWaitForWindowActive(&dialog))
    qWarning("the file dialog did not become active");
  Record(dialog, seen);
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) {
    qWarning("the file dialog has no focus; cancelled");
    // Ends the dialog, so that the handler waiting on it returns and the test does not hang.
    dialog.reject();
  }
  return focus;
}

QPushButton* DialogButton(QFileDialog& dialog, QDialogButtonBox::StandardButton which) {
  return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
}

}  // namespace

std::unique_ptr<TfmMakroFeld> OpenWindow() {
  auto window = std::make_unique<TfmMakroFeld>();
  ShowCentred(*window);
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get()))
    qWarning("the window did not become active");
  return window;
}

bool WindowInFolder::Open() {
  folder_ = std::make_unique<QTemporaryDir>();
  if (!folder_->isValid())
    return false;
  window_ = OpenWindow();
  return true;
}

void WindowInFolder::Close() {
  // The window goes while its folder still exists. After this, Folder, Path and the operators must
  // wait for the next Open.
  window_.reset();
  folder_.reset();
}

QString WindowInFolder::Folder() const {
  return folder_->path();
}

QString WindowInFolder::Path(const QString& name) const {
  return folder_->filePath(name);
}

bool ShowActive(QWidget& widget) {
  widget.resize(400, 160);
  widget.show();
  if (!QTest::qWaitForWindowExposed(&widget))
    return false;
  widget.activateWindow();
  return QTest::qWaitForWindowActive(&widget);
}

QWidget* ShownDialog() {
  QWidget* modal = QApplication::activeModalWidget();
  // A modal box over a progress dialog wins. A modal widget not yet visible is passed over, and
  // Poll looks again at its next tick.
  if (modal != nullptr && modal->isVisible())
    return modal;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QProgressDialog*>(widget) != nullptr && widget->isVisible())
      return widget;
  }
  return nullptr;
}

void ForgetWatches() {
  // The timer is left running; its next tick finds the queue empty and stops it.
  Watches().clear();
}

void Click(QWidget* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

void WhenModal(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> action) {
  Watches().push_back({std::move(match), std::move(action)});
  Poll();
}

// The action runs after this returns, so what `seen` points to must live until then; `name` and
// `onConfirmed` are copied.
void AcceptNextFileDialog(const QString& name, SeenDialog* seen,
                          std::function<void()> onConfirmed) {
  WhenModal([](QWidget* w) { return AsFileDialog(w) != nullptr; },
            [name, seen, onConfirmed](QWidget* w) {
              QFileDialog& dialog = *AsFileDialog(w);
              Record(dialog, seen);
              // Null keeps the proposed name, while an empty string that is not null clears the
              // field.
              if (!name.isNull()) {
                // Typed by a user, the name has the focus, and that takes the
                // selection in the file list away (the proposed file's, say).
                auto* nameField = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                // At most 500 waits of 10 ms, about 5 seconds; after that the name is set even
                // without the focus.
                for (int tries = 0; tries < 500 && !nameField->hasFocus(); ++tries) {
                  dialog.activateWindow();
                  nameField->setFocus();
                  QTest::qWait(10);
                }
                if (!nameField->hasFocus())
                  qWarning("the file dialog's name field did not get the focus");
                nameField->setText(name);
              }
              if (onConfirmed) {
                // The slot needs its own connection to disconnect itself, but connect returns that
                // only after the slot is made; the shared pointer bridges this. Thus `onConfirmed`
                // runs once, even if the same dialog is accepted again.
                auto once = std::make_shared<QMetaObject::Connection>();
                *once = QObject::connect(&dialog, &QDialog::accepted, [once, onConfirmed] {
                  QObject::disconnect(*once);
                  onConfirmed();
                });
              }
              // The button box holds Open or Save according to the mode, and asking for the other
              // one would give null.
              const auto which = dialog.acceptMode() == QFileDialog::AcceptOpen
                                     ? QDialogButtonBox::Open
                                     : QDialogButtonBox::Save;
              Click(DialogButton(dialog, which));
            });
}

void TypeIntoNextFileDialog(const QString& keys, SeenDialog* seen) {
  WhenModal([](QWidget* w) { return AsFileDialog(w) != nullptr; },
            [keys, seen](QWidget* w) {
              QFileDialog& dialog = *AsFileDialog(w);
              // The keys go wherever the dialog put the focus, which is not moved here, so a wrong
              // initial focus shows up in the test.
              if (QWidget* focus = ActiveFocus(dialog, seen)) {
                QTest::keyClicks(focus, keys);
                QTest::keyClick(focus, Qt::Key_Return);
              }
            });
}

void BrowseThenCancelNextFileDialog(const QString& folder, SeenDialog* seen) {
  WhenModal([](QWidget* w) { return AsFileDialog(w) != nullptr; },
            [folder, seen](QWidget* w) {
              QFileDialog& dialog = *AsFileDialog(w);
              if (QWidget* focus = ActiveFocus(dialog, seen)) {
                QTest::keyClicks(focus, folder);
                QTest::keyClick(focus, Qt::Key_Return);
                // Compared as folders, not as strings, so a trailing slash makes no difference.
                // Esc is sent even when the wait runs out.
                if (!QTest::qWaitFor([&] { return dialog.directory() == QDir(folder); }))
                  qWarning("the file dialog did not browse to %s", qPrintable(folder));
                // The focus is asked for afresh, since browsing may have moved it.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
              }
            });
}

void CancelNextFileDialog(SeenDialog* seen) {
  WhenModal([](QWidget* w) { return AsFileDialog(w) != nullptr; },
            [seen](QWidget* w) {
              QFileDialog& dialog = *AsFileDialog(w);
              Record(dialog, seen);
              Click(DialogButton(dialog, QDialogButtonBox::Cancel));
            });
}

void CloseNextMessage(SeenBox& seen) {
  WhenModal([](QWidget* w) { return IsBoxWithIcon(w, QMessageBox::Information); },
            [&seen](QWidget* w) {
              auto& box = *qobject_cast<QMessageBox*>(w);
              Record(box, seen);
              Click(box.button(QMessageBox::Ok));
            });
}

void GoOnFromNextReport(SeenBox& seen) {
  WhenModal([](QWidget* w) { return IsBoxWithIcon(w, QMessageBox::Critical); },
            [&seen](QWidget* w) {
              auto& box = *qobject_cast<QMessageBox*>(w);
              Record(box, seen);
              for (QAbstractButton* button : box.buttons()) {
                // Found by role, so the button's wording does not matter. Without such a button
                // nothing is clicked and the box stays open.
                if (box.buttonRole(button) == QMessageBox::AcceptRole) {
                  Click(button);
                  return;
                }
              }
            });
}

void CloseNextErrorMessage(SeenBox& seen) {
  WhenModal(
      [](QWidget* w) {
        // The OK button tells this box from a report without one. The icon test comes first
        // because it also proves the cast on the right.
        return IsBoxWithIcon(w, QMessageBox::Critical) &&
               qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok) != nullptr;
      },
      [&seen](QWidget* w) {
        auto& box = *qobject_cast<QMessageBox*>(w);
        Record(box, seen);
        Click(box.button(QMessageBox::Ok));
      });
}

std::string ReadBytes(const QString& fileName) {
  QFile file(fileName);
  // No text mode, so CR LF comes back unchanged. An empty result can also mean an empty file.
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll().toStdString();
}

void WriteBytes(const QString& fileName, std::string_view bytes) {
  QFile file(fileName);
  // Opening empties an existing file. A short write counts as failure, and qFatal ends the whole
  // test program, not just one test.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()))
    qFatal("cannot write the test file %s", qPrintable(fileName));
}

std::vector<std::vector<std::string>> ShownGrid(const TfmMakroFeld& window) {
  const QAbstractItemModel& model = *window.sgMakrok->model();
  const auto text = [](const QVariant& value) { return EncodeCp1250(value.toString()); };
  std::vector<std::vector<std::string>> rows;
  // The corner cell is empty. A model of 3 rows and 2 columns thus gives 4 rows of 3 strings, and
  // its cell (0, 0) is at [1][1].
  std::vector<std::string> headings{""};
  for (int column = 0; column < model.columnCount(); ++column)
    headings.push_back(text(model.headerData(column, Qt::Horizontal)));
  rows.push_back(headings);
  for (int row = 0; row < model.rowCount(); ++row) {
    std::vector<std::string> cells{text(model.headerData(row, Qt::Vertical))};
    for (int column = 0; column < model.columnCount(); ++column)
      cells.push_back(text(model.data(model.index(row, column))));
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace makro::testing
