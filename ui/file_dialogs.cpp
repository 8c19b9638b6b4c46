#include "file_dialogs.h"

// Qt
#include <QFileInfo>
#include <QLineEdit>

namespace makro {

QFileDialog* CreateFileDialog(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog->setAcceptMode(mode);
  // AnyFile lets the open dialog confirm a name that no file has; the load
  // then reports the error, as it does for a file that cannot be read.
  dialog->setFileMode(QFileDialog::AnyFile);
  return dialog;
}

bool RunFileDialog(QFileDialog& dialog, QStringView defaultExtension, QString& fileName) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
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
  // selectFile ignores an empty name, so the name field is emptied directly;
  // it is the field Qt's own dialog form names "fileNameEdit".
  if (auto* nameField = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    nameField->clear();
}

QString WithDefaultExtension(const QString& fileName, QStringView defaultExtension) {
  const QFileInfo file(fileName);
  if (file.fileName().contains(QLatin1Char('.')) || file.exists())
    return fileName;
  return QString(fileName).append(defaultExtension);
}

}  // namespace makro
