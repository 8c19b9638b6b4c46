#include "file_dialogs.h"

// Qt
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>

// std
#include <memory>

namespace makro {
namespace {

// The name field of Qt's own dialog form.
QLineEdit* NameField(QFileDialog& dialog) {
  return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Keeps a proposed name wholly selected until the user first types (keys or an
// input method) or presses a mouse button in the name field, so that what the user types replaces
// the name, Enter alone takes it and the arrow keys keep it. Selecting it once is not enough: until
// the field has the focus, Qt's dialog rewrites the name, leaving the caret after it, whenever its
// file list picks up the proposed file as the folder loads.
class NameSelection : public QObject {
 public:
  explicit NameSelection(QLineEdit& nameField) : field_(nameField) {
    field_.installEventFilter(this);
    connect(&field_, &QLineEdit::selectionChanged, this, &NameSelection::KeepSelected);
    field_.selectAll();
  }
  ~NameSelection() override { field_.removeEventFilter(this); }
  NameSelection(const NameSelection&) = delete;
  NameSelection& operator=(const NameSelection&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &field_)
      return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
        userActed_ = true;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void KeepSelected() {
    if (!userActed_ && field_.selectedText() != field_.text())
      field_.selectAll();
  }

  QLineEdit& field_;
  bool userActed_ = false;
};

// While the returned object lives, the next opening of `dialog` shows its
// proposed name selected, with the focus in the name field; none when the
// dialog proposes no name.
std::unique_ptr<NameSelection> SelectProposedName(QFileDialog& dialog) {
  QLineEdit* nameField = NameField(dialog);
  if (nameField == nullptr || nameField->text().isEmpty())
    return nullptr;
  nameField->setFocus();
  return std::make_unique<NameSelection>(*nameField);
}

}  // namespace

QFileDialog* CreateFileDialog(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog->setAcceptMode(mode);
  // AnyFile lets the open dialog confirm a name that no file has; the load
  // then reports the error, as it does for a file that cannot be read.
  dialog->setFileMode(QFileDialog::AnyFile);
  // Enter in the name field confirms the dialog but leaves the list of
  // matching names open, and that list would take the user's next key or
  // click in the window; it goes with the dialog.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
    const QLineEdit* nameField = NameField(*dialog);
    if (nameField != nullptr && nameField->completer() != nullptr)
      nameField->completer()->popup()->hide();
  });
  return dialog;
}

bool RunFileDialog(QFileDialog& dialog, QStringView defaultExtension, QString& fileName) {
  // Browsing moves the dialog's folder at once; a cancelled use puts back the
  // folder, and the folder list under "Look in", that it started with.
  const QDir startFolder = dialog.directory();
  const QStringList startHistory = dialog.history();
  const auto nameSelection = SelectProposedName(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    dialog.setDirectory(startFolder);
    dialog.setHistory(startHistory);
    ProposeFileName(dialog, QString());
    return false;
  }
  fileName = WithDefaultExtension(dialog.selectedFiles().constFirst(), defaultExtension);
  ProposeFileName(dialog, fileName);
  return true;
}

void ProposeFileName(QFileDialog& dialog, const QString& fileName) {
  if (!fileName.isEmpty()) {
    dialog.selectFile(fileName);
    return;
  }
  // selectFile ignores an empty name, so the name field is emptied directly.
  if (QLineEdit* nameField = NameField(dialog))
    nameField->clear();
}

QString WithDefaultExtension(const QString& fileName, QStringView defaultExtension) {
  const QFileInfo file(fileName);
  if (file.fileName().contains(QLatin1Char('.')) || file.exists())
    return fileName;
  return QString(fileName).append(defaultExtension);
}

}  // namespace makro
