#include "ui/file_dialogs.h"

// Qt
#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>

// std
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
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

// The file types the dialogs show. Qt names a file's type by its content, in
// the program's locale and in lower case, but has no Hungarian for its own
// few words: folders, drives, links to nothing and the rest would show in
// English. They are given here, in lower case too.
class HungarianFileTypes : public QFileIconProvider {
 public:
  static constexpr const char* kFolder = "mappa";

  QString type(const QFileInfo& info) const override {
    if (info.isRoot())
      return QStringLiteral("meghajtó");
    if (info.isFile())
      return QFileIconProvider::type(info);
    if (info.isDir())
      return QString::fromUtf8(kFolder);
    if (info.isSymLink())
      return QStringLiteral("hivatkozás");
    return QStringLiteral("ismeretlen");
  }
};

// The widest of `texts` in `view`'s cells, with the margins its cells keep.
int CellWidth(const QAbstractItemView& view, const QStringList& texts) {
  const int margins =
      2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
  const QFontMetricsF metrics(view.font());
  qreal widest = 0;
  for (const QString& text : texts)
    widest = std::max(widest, metrics.horizontalAdvance(text));
  return static_cast<int>(std::ceil(widest)) + margins;
}

// Qt sizes the detail view's columns for short English texts and its side bar
// for a short place name. Widens the size, type and date columns to the widest
// such text in the program's locale (the types of the files this program
// reads and writes, and of folders), the side bar to its places (the user's
// home folder's name among them), and the dialog to hold them side by side.
void WidenToShowWhole(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
  if (view == nullptr || sidebar == nullptr || splitter == nullptr || dialog.layout() == nullptr)
    return;

  const QLocale locale;
  const QMimeDatabase types;
  const QDateTime late(QDate(2000, 12, 28), QTime(23, 58));
  const QStringList kinds[] = {
      {},
      {locale.formattedDataSize(1023), locale.formattedDataSize(1023 * 1024 + 1023),
       locale.formattedDataSize(std::int64_t{1023} << 30)},
      {types.mimeTypeForName(QStringLiteral("text/plain")).comment(),
       types.mimeTypeForName(QStringLiteral("application/octet-stream")).comment(),
       QString::fromUtf8(HungarianFileTypes::kFolder)},
      {locale.toString(late, QLocale::ShortFormat)},
  };
  QHeaderView& header = *view->header();
  for (int column = 1; column < header.count() && column < std::ssize(kinds); ++column) {
    header.resizeSection(column,
                         std::max({header.sectionSize(column), header.sectionSizeHint(column),
                                   CellWidth(*view, kinds[column])}));
  }

  // The dialog's layout gives its parts their widths only once it is active.
  dialog.layout()->activate();
  const int around = dialog.width() - splitter->width();
  const int sidebarWidth = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth();
  const int viewWidth = header.length() + 2 * view->frameWidth() +
                        view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  dialog.resize(
      std::max(dialog.width(), around + sidebarWidth + splitter->handleWidth() + viewWidth),
      dialog.height());
  splitter->setSizes({sidebarWidth, viewWidth});
}

}  // namespace

QFileDialog* CreateFileDialog(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog->setAcceptMode(mode);
  // AnyFile lets the open dialog confirm a name that no file has; the load
  // then reports the error, as it does for a file that cannot be read.
  dialog->setFileMode(QFileDialog::AnyFile);
  static HungarianFileTypes fileTypes;  // outlives every dialog
  dialog->setIconProvider(&fileTypes);
  WidenToShowWhole(*dialog);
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
