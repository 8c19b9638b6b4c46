// The window's two file dialogs: Qt's own (non-native) dialogs that offer
// every file, accept a name whether or not such a file exists, never ask
// before overwriting, and remember the last confirmed name.
#pragma once

// Qt
#include <QFileDialog>
#include <QString>
#include <QStringView>

namespace makro {

// A dialog captioned `title` for opening or for saving (`mode`), with an
// empty file name and the current folder as its start folder, wide enough to
// show its places and the sizes, types and dates of its files whole, which it
// names in Hungarian.
[[nodiscard]] QFileDialog* CreateFileDialog(QWidget* parent, const QString& title,
                                            QFileDialog::AcceptMode mode);

// Runs `dialog` modally. A proposed name opens selected, with the focus on it,
// so that what the user types replaces it and Enter alone takes it. On
// confirmation sets `fileName` to the chosen file's full name, with
// `defaultExtension` (".be") appended when the name has no extension and no
// file of exactly that name exists, keeps that name as the one proposed next
// time, and returns true. On cancel empties the proposed name, puts the dialog
// back in the folder it opened in, whatever folder the user browsed to, and
// returns false. The program's current folder never changes.
[[nodiscard]] bool RunFileDialog(QFileDialog& dialog, QStringView defaultExtension,
                                 QString& fileName);

// Makes `fileName` (a full name) the name `dialog` proposes next time, shown
// in its name field, with the dialog opening in that file's folder. An empty
// name empties the name field and keeps the folder.
void ProposeFileName(QFileDialog& dialog, const QString& fileName);

// `fileName` with `defaultExtension` appended when its last part has no dot
// and no file or folder of exactly that name exists; otherwise `fileName`.
//   "/tmp/probe" -> "/tmp/probe.be" unless "/tmp/probe" exists; "a.txt" stays
[[nodiscard]] QString WithDefaultExtension(const QString& fileName, QStringView defaultExtension);

}  // namespace makro
