#include "startup.h"

// Qt
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QStyle>
#include <QTranslator>

namespace makro {

void PrepareToolkit(QApplication& application) {
  auto* translator = new QTranslator(&application);
  if (translator->load(QStringLiteral("qtbase_hu"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);

  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
  QFont::insertSubstitutions(QStringLiteral("Book Antiqua"),
                             {QStringLiteral("P052"), QStringLiteral("TeX Gyre Pagella")});
}

void ShowCentred(QWidget& window) {
  window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                         window.screen()->availableGeometry()));
  window.show();
}

}  // namespace makro
