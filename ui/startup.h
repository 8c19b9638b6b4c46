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

// Where a rectangle of `size` (a window's frame) has its top left corner
// when centred on `desktop`, the screen's area that panels leave free. A
// rectangle larger than the desktop starts at its left or top edge, so that
// the title bar stays on the screen and the window can be moved.
//   640 x 500 on (0, 0, 640, 480) -> (0, 0)   600 x 400 on it -> (20, 40)
[[nodiscard]] QPoint CentredTopLeft(const QSize& size, const QRect& desktop);

// Shows `window` centred on the desktop of its screen (CentredTopLeft): its
// frame, once a window manager has put one around it, or else its client
// area.
void ShowCentred(QWidget& window);

}  // namespace makro
