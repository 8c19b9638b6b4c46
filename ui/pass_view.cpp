#include "ui/pass_view.h"

// ui
#include "ui/busy_cursor.h"

// common
#include "common/cp1250.h"

// Qt
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

// std
#include <algorithm>
#include <chrono>
#include <utility>

namespace makro {
namespace {

enum Column { kNumber, kMacro, kCalls, kColumnCount };

// A text this long loads at once; a longer one once the list has rested for
// kRestTime, as loading it takes a noticeable moment.
constexpr std::size_t kQuickLoadBytes = std::size_t{256} << 10;
constexpr std::chrono::milliseconds kRestTime{150};

// The colour of what the shown pass inserted: a light yellow behind the
// black text, apart from the selection's colour.
constexpr QRgb kInsertedColour = 0xffe680;

// The names of the first this many passes decide the width of their column.
constexpr std::int32_t kMeasuredNames = 1000;

// At most this many highlights in sight; more would slow every repaint, and
// would not fit in sight apart.
constexpr int kMaxHighlights = 8192;

QString MacroName(const PassRecord& pass) {
  return pass.name.empty() ? QStringLiteral("(üres név)") : DecodeCp1250(pass.name);
}

}  // namespace

PassListModel::PassListModel(std::vector<PassRecord> passes, QObject* parent)
    : QAbstractTableModel(parent), passes_(std::move(passes)) {}

int PassListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : PassCount() + 1;
}

int PassListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant PassListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() > PassCount())
    return {};
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(
        (index.column() == kMacro ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
  if (role != Qt::DisplayRole)
    return {};
  const std::int32_t k = index.row();
  if (k == 0) {
    switch (index.column()) {
      case kNumber:
        return QStringLiteral("0");
      case kMacro:
        return QStringLiteral("(a kifejtés előtt)");
      default:
        return QString();
    }
  }
  const PassRecord& pass = Pass(k);
  switch (index.column()) {
    case kNumber:
      return QString::number(pass.row);
    case kMacro:
      return MacroName(pass);
    case kCalls:
      return QString::number(pass.CallsReplaced());
    default:
      return {};
  }
}

QVariant PassListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case kNumber:
      return QStringLiteral("Menet");
    case kMacro:
      return QStringLiteral("Makró");
    case kCalls:
      return QStringLiteral("Cserélt hívások");
    default:
      return {};
  }
}

PassView::PassView(QWidget* parent, const QFont& textFont, const QFont& captionFont,
                   std::vector<PassRecord> passes, TextAfter textAfter)
    : QWidget(parent, Qt::Window),
      model_(std::move(passes)),
      textAfter_(std::move(textAfter)),
      list_(new QTreeView),
      caption_(new QLabel),
      box_(new MemoBox) {
  setObjectName(QStringLiteral("Menetek"));
  setWindowTitle(QStringLiteral("Menetek"));

  list_->setObjectName(QStringLiteral("lvMenetek"));
  list_->setModel(&model_);
  list_->setFont(textFont);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setAccessibleName(QStringLiteral("Menetek"));
  // The columns as wide as their headings, the macros' as the longest name
  // among the first passes (a long one is cut off with an ellipsis).
  const QFontMetrics metrics(textFont);
  const auto fitting = [&metrics](const QString& text) {
    return metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth();
  };
  int nameWidth = fitting(model_.data(model_.index(0, kMacro)).toString());
  for (std::int32_t k = 1; k <= std::min(model_.PassCount(), kMeasuredNames); ++k)
    nameWidth = std::max(nameWidth, fitting(MacroName(model_.Pass(k))));
  nameWidth = std::min(nameWidth, 32 * metrics.averageCharWidth());
  QHeaderView& header = *list_->header();
  header.setStretchLastSection(false);
  header.resizeSection(kNumber, fitting(QStringLiteral("Menet")));
  header.resizeSection(kMacro, nameWidth);
  header.resizeSection(kCalls, fitting(QStringLiteral("Cserélt hívások")));
  const int listWidth = header.sectionSize(kNumber) + nameWidth + header.sectionSize(kCalls) +
                        list_->frameWidth() * 2 +
                        list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);

  caption_->setObjectName(QStringLiteral("lbMenet"));
  caption_->setFont(captionFont);
  caption_->setWordWrap(true);

  box_->setObjectName(QStringLiteral("mmMenet"));
  box_->setReadOnly(true);
  box_->setLineWrapMode(QPlainTextEdit::NoWrap);
  box_->setFont(textFont);
  box_->setAccessibleName(QStringLiteral("A menet utáni szöveg"));
  caption_->setBuddy(box_);

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(caption_);
  rightLayout->addWidget(box_, 1);
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(list_);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);

  // Wide enough for eighty columns of text beside the list.
  const int textWidth = QFontMetrics(textFont).horizontalAdvance(QString(80, QLatin1Char('m')));
  splitter->setSizes({listWidth, textWidth + 40});
  resize(listWidth + textWidth + 80, 560);

  rest_.setSingleShot(true);
  rest_.setInterval(kRestTime);
  connect(&rest_, &QTimer::timeout, this, &PassView::LoadCurrent);
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { CurrentChanged(current.row()); });
  connect(box_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PassView::UpdateHighlights);
  box_->viewport()->installEventFilter(this);

  // Esc closes it, as it closes a dialog.
  new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
  list_->setFocus();
  ShowPass(model_.PassCount() > 0 ? 1 : 0);
}

void PassView::ShowPass(std::int32_t pass) {
  pass = std::clamp(pass, 0, model_.PassCount());
  const QModelIndex index = model_.index(pass, kNumber);
  list_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list_->scrollTo(index);
  if (shownPass_ != pass)
    CurrentChanged(pass);
}

bool PassView::SameText(std::int32_t a, std::int32_t b) const {
  // The text after a pass that replaced nothing is the text before it.
  for (std::int32_t k = std::min(a, b) + 1; k <= std::max(a, b); ++k) {
    if (model_.Pass(k).CallsReplaced() != 0)
      return false;
  }
  return true;
}

void PassView::CurrentChanged(int row) {
  if (row < 0)
    return;
  shownPass_ = row;
  pendingSelection_.reset();
  UpdateCaption();
  // What follows a short text is seldom long: loaded at once. Asking for
  // the text to see how long it is would cost as much as a pass.
  const bool quick = loadedPass_ < 0 || SameText(loadedPass_, shownPass_) ||
                     box_->document()->characterCount() <= static_cast<int>(kQuickLoadBytes);
  if (quick) {
    rest_.stop();
    LoadCurrent();
  } else {
    rest_.start();
  }
}

void PassView::LoadCurrent() {
  if (loading_) {
    // A long load shows its progress, and the notes may choose another
    // pass meanwhile: that one loads once this is done.
    rest_.start();
    return;
  }
  const std::int32_t pass = shownPass_;
  if (loadedPass_ < 0 || !SameText(loadedPass_, pass)) {
    BusyCursor busy;
    // Valid until the next call, which the guard keeps off until the box
    // holds it.
    const std::string_view text = textAfter_(pass);
    ShapedOffsets shaped(text);
    // The highlights' cursors are in the document the load replaces.
    box_->setExtraSelections({});
    loading_ = true;
    const bool loaded = box_->LoadText(text);
    loading_ = false;
    if (!loaded)
      return;  // the window is closing: the box keeps its text
    shaped_.emplace(std::move(shaped));
    places_.emplace(*box_->document());
  }
  loadedPass_ = pass;
  inserted_.clear();
  if (pass > 0) {
    for (const CallRecord& call : model_.Pass(pass).calls) {
      if (call.insertedLength == 0)
        continue;
      const std::size_t from = (*shaped_)(call.inserted);
      const std::size_t to = (*shaped_)(call.inserted + call.insertedLength);
      // Bodies inserted side by side are one run to the eye.
      if (!inserted_.empty() && inserted_.back().first + inserted_.back().second == from)
        inserted_.back().second += to - from;
      else
        inserted_.emplace_back(from, to - from);
    }
  }
  if (pendingSelection_ && pass == shownPass_) {
    const Selection selection = *pendingSelection_;
    pendingSelection_.reset();
    QTextCursor cursor(box_->document());
    cursor.setPosition(places_->PositionOf((*shaped_)(selection.offset)));
    cursor.setPosition(places_->PositionOf((*shaped_)(selection.offset + selection.length)),
                       QTextCursor::KeepAnchor);
    box_->setTextCursor(cursor);
    box_->ensureCursorVisible();
  }
  UpdateHighlights();
  emit TextShown(pass);
}

void PassView::SelectInText(std::int32_t pass, std::size_t offset, std::size_t length) {
  ShowPass(pass);
  pendingSelection_ = Selection{offset, length};
  if (!rest_.isActive())
    LoadCurrent();
}

void PassView::UpdateCaption() {
  if (shownPass_ == 0) {
    caption_->setText(QStringLiteral("A kifejtés előtt: ezt a szöveget olvasta az első menet."));
    return;
  }
  const PassRecord& pass = model_.Pass(shownPass_);
  const QString head = QStringLiteral("%1. menet (%2) után. Cserélt hívások: %3")
                           .arg(pass.row)
                           .arg(MacroName(pass))
                           .arg(pass.CallsReplaced());
  caption_->setText(pass.CallsReplaced() == 0
                        ? head + QStringLiteral(", a szöveg nem változott.")
                        : head + QStringLiteral(", a beillesztett szöveg kiemelve."));
}

void PassView::UpdateHighlights() {
  if (updatingHighlights_)
    return;
  updatingHighlights_ = true;
  QList<QTextEdit::ExtraSelection> marks;
  if (places_ && !inserted_.empty() && loadedPass_ == shownPass_) {
    const QRect sight = box_->viewport()->rect();
    const QTextBlock top = box_->cursorForPosition(sight.topLeft()).block();
    const QTextBlock bottom = box_->cursorForPosition(sight.bottomLeft()).block();
    const std::size_t from = places_->OffsetOf(top.position());
    const std::size_t to = places_->OffsetOf(bottom.position() + bottom.length() - 1) + 2;
    auto range = std::upper_bound(inserted_.begin(), inserted_.end(), from,
                                  [](std::size_t at, const auto& r) { return at < r.first; });
    if (range != inserted_.begin() && std::prev(range)->first + std::prev(range)->second > from)
      --range;
    QTextCharFormat format;
    format.setBackground(QColor(kInsertedColour));
    for (; range != inserted_.end() && range->first < to && marks.size() < kMaxHighlights;
         ++range) {
      QTextEdit::ExtraSelection mark;
      mark.format = format;
      mark.cursor = QTextCursor(box_->document());
      mark.cursor.setPosition(places_->PositionOf(range->first));
      mark.cursor.setPosition(places_->PositionOf(range->first + range->second),
                              QTextCursor::KeepAnchor);
      marks.push_back(mark);
    }
  }
  box_->setExtraSelections(marks);
  updatingHighlights_ = false;
}

bool PassView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_->viewport() && event->type() == QEvent::Resize)
    QTimer::singleShot(0, this, &PassView::UpdateHighlights);
  return QWidget::eventFilter(watched, event);
}

}  // namespace makro
