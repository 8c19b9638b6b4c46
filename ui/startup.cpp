#include "ui/startup.h"

// Qt
#include <QEvent>
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTranslator>
#include <QWindow>

// std
#include <algorithm>

namespace makro {
namespace {

// Where a rectangle of `size` stands centred on the desktop of `window`'s
// screen, kept on it.
QRect CentredOnDesktop(const QWidget& window, const QSize& size) {
  return {CentredTopLeft(size, window.screen()->availableGeometry()), size};
}

// Centres the window's frame, title bar and borders included, once a window
// manager has put one around it. The frame exists only after the window is
// shown, and its size is known by the time the window is first exposed.
class FrameCentring : public QObject {
 public:
  explicit FrameCentring(QWidget& window) : QObject(&window), window_(window) {
    window.windowHandle()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && window_.windowHandle()->isExposed()) {
      window_.move(CentredOnDesktop(window_, window_.frameGeometry().size()).topLeft());
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget& window_;
};

}  // namespace

namespace {

// Qt keeps its own settings, above all its file dialog's history, last folder
// and view, which the dialog reads when it is made and writes when it goes;
// nothing turns that off. Pointing every settings location below the null
// device, where no file can be, keeps Qt from reading or writing any, and
// Qt reports nothing when it finds none or cannot write.
void KeepNoSettings() {
  const QString nowhere = QStringLiteral("/dev/null");
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(format, scope, nowhere);
  }
}

}  // namespace

void PrepareToolkit(QApplication& application) {
  KeepNoSettings();

  auto* translator = new QTranslator(&application);
  if (translator->load(QStringLiteral("qtbase_hu"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);

  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
  QFont::insertSubstitutions(QStringLiteral("Book Antiqua"),
                             {QStringLiteral("P052"), QStringLiteral("TeX Gyre Pagella")});
}

QPoint CentredTopLeft(const QSize& size, const QRect& desktop) {
  const QRect centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, desktop);
  return {std::max(centred.left(), desktop.left()), std::max(centred.top(), desktop.top())};
}

void ShowCentred(QWidget& window) {
  // Without a window manager, or until it frames the window, the client area
  // is the whole window.
  window.setGeometry(CentredOnDesktop(window, window.size()));
  window.show();
  new FrameCentring(window);
}

}  // namespace makro
