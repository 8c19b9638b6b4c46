// What the program does around its main window at start: no settings files
// for Qt, Hungarian texts for Qt's own dialogs and buttons, free stand-ins for
// the window's fonts, and the window's place on the desktop.
#pragma once

// Qt
#include <QApplication>
#include <QWidget>

namespace makro {

// Keeps Qt from reading or writing any settings file (its file dialog's
// history, last folder and view among them), installs Qt's Hungarian
// translation (qtbase_hu from Qt's translations folder) and substitutes the
// window's fonts that Debian lacks: "Courier New" by the metric-compatible
// "Liberation Mono", "Book Antiqua" by its look-alikes "P052" or "TeX Gyre
// Pagella". Call before any window is created. Without the translation files
// Qt speaks English.
void PrepareToolkit(QApplication& application);

// Shows `window` centred on the desktop of its screen: its frame, once a
// window manager has put one around it, or else its client area.
void ShowCentred(QWidget& window);

}  // namespace makro
