#include "ui/notes_view.h"

// Qt
#include <QHeaderView>
#include <QShortcut>
#include <QVBoxLayout>

// std
#include <utility>

namespace makro {

NotesView::NotesView(QWidget* parent, const QFont& font, const QFont& captionFont,
                     std::vector<Note> notes)
    : QWidget(parent, Qt::Window),
      model_(std::move(notes)),
      caption_(new QLabel),
      list_(new QTreeView) {
  setObjectName(QStringLiteral("Megjegyzesek"));
  setWindowTitle(QStringLiteral("Megjegyzések"));

  caption_->setObjectName(QStringLiteral("lbMegjegyzesek"));
  caption_->setWordWrap(true);
  caption_->setFont(captionFont);
  caption_->setText(
      model_.rowCount() == 0
          ? QStringLiteral("Nincs megjegyzés.")
          : QStringLiteral("%1 megjegyzés. A kiválasztott megjegyzés helye kijelölődik a "
                           "nyers szövegben, a kifejtett szövegben vagy a Menetek ablakban.")
                .arg(model_.rowCount()));
  caption_->setBuddy(list_);

  list_->setObjectName(QStringLiteral("lvMegjegyzesek"));
  list_->setModel(&model_);
  list_->setFont(font);
  // One row's height for all: a long list is laid out without measuring
  // every row. A list of one column without a heading.
  list_->setUniformRowHeights(true);
  list_->setRootIsDecorated(false);
  list_->setHeaderHidden(true);
  list_->setItemsExpandable(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setAccessibleName(QStringLiteral("Megjegyzések"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption_);
  layout->addWidget(list_, 1);

  // The column as wide as the longest row, which the list scrolls to: the
  // font is of fixed pitch, and measuring every row would take long.
  const QFontMetrics metrics(font);
  list_->header()->setStretchLastSection(false);
  list_->header()->resizeSection(
      0, metrics.horizontalAdvance(QLatin1Char('m')) * (model_.LongestRow() + 2));

  // Wide enough for a hundred columns, high enough for twenty-odd rows.
  resize(metrics.horizontalAdvance(QString(100, QLatin1Char('m'))) + 40,
         metrics.height() * 24 + 80);

  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid())
              emit NoteChosen(model_.NoteAt(current.row()));
          });
  // Esc closes it, as it closes a dialog.
  new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
  // A second click on the note chosen last selects its place again, where
  // the user may have moved the cursor away.
  connect(list_, &QTreeView::clicked, this,
          [this](const QModelIndex& index) { emit NoteChosen(model_.NoteAt(index.row())); });
  connect(list_, &QTreeView::activated, this,
          [this](const QModelIndex& index) { emit NoteChosen(model_.NoteAt(index.row())); });
  list_->setFocus();
}

}  // namespace makro
