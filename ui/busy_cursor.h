// The busy cursor over long work.
#pragma once

// Qt
#include <QGuiApplication>

namespace makro {

// Shows the wait cursor over the whole application while it lives, and
// restores the cursor when it ends, also through an exception.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace makro
