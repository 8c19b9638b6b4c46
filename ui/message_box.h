// The message box of the window.
#pragma once

// Qt
#include <QString>
#include <QWidget>

namespace makro {

// The application's title, which the message box and the error report show as
// their caption: the program file's name without its extension ("makrofeld"),
// since the program sets no title of its own.
[[nodiscard]] QString ApplicationTitle();

// Shows `text` in a modal box over `parent` with the application's title, an
// information symbol and one OK button; returns when the user closes it.
void ShowMessage(QWidget* parent, const QString& text);

// Shows `text`, with `detail` below it, in a modal box over `parent` with the
// application's title, the error symbol and one OK button; returns when the
// user closes it. For a failure the user caused and can mend; the program
// goes on.
void ShowErrorMessage(QWidget* parent, const QString& text, const QString& detail);

}  // namespace makro
