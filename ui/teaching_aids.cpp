#include "ui/teaching_aids.h"

// ui
#include "ui/busy_cursor.h"

// Qt
#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>

// std
#include <algorithm>
#include <utility>

namespace makro {
namespace {

// A view beside the window is never narrower than this.
constexpr int kMinWidthBeside = 360;
// What a window manager's frame adds to a window's width, about: a view's
// frame is known only once it is shown.
constexpr int kFrameAllowance = 12;

}  // namespace

TeachingAids::TeachingAids(QWidget& window, MemoBox& input, MemoBox& output, const QWidget& caption,
                           Explain explain)
    : QObject(&window),
      window_(window),
      input_(input),
      output_(output),
      caption_(caption),
      explain_(std::move(explain)),
      passesAction_(new QAction(QStringLiteral("Mene&tek…"), &window)),
      notesAction_(new QAction(QStringLiteral("Megje&gyzések…"), &window)) {
  passesAction_->setObjectName(QStringLiteral("acMenetek"));
  notesAction_->setObjectName(QStringLiteral("acMegjegyzesek"));
  passesAction_->setEnabled(false);
  notesAction_->setEnabled(false);
}

TeachingAids::~TeachingAids() {
  Forget();
}

std::unique_ptr<QMenu> TeachingAids::OutputMenu(const QPoint& position) const {
  std::unique_ptr<QMenu> menu(output_.createStandardContextMenu(position));
  menu->addSeparator();
  menu->addAction(passesAction_);
  menu->addAction(notesAction_);
  return menu;
}

void TeachingAids::ExpansionDone() {
  Forget();
  passesAction_->setEnabled(true);
  notesAction_->setEnabled(true);
}

void TeachingAids::TextsChanged() {
  Forget();
  passesAction_->setEnabled(false);
  notesAction_->setEnabled(false);
}

void TeachingAids::Forget() {
  // Gone from the screen now, deleted once the event loop has them back:
  // this may run while a view's long load shows its progress, which lets
  // the window's buttons be clicked meanwhile. A view holds what it shows.
  for (QWidget* view : {static_cast<QWidget*>(passView_), static_cast<QWidget*>(notesView_)}) {
    if (view != nullptr) {
      view->hide();
      view->deleteLater();
    }
  }
  passView_ = nullptr;
  notesView_ = nullptr;
  notes_.reset();
  inputPlaces_.reset();
  outputPlaces_.reset();
}

bool TeachingAids::HaveNotes() {
  if (notes_)
    return true;
  std::optional<Explanation> made = explain_();
  if (made)
    notes_ = std::make_shared<Explanation>(std::move(*made));
  return notes_ != nullptr;
}

void TeachingAids::ShowPasses() {
  if (!passesAction_->isEnabled() || !HaveNotes())
    return;
  Present(OpenPasses(), Placing::kAtScreenEdge, Activation::kTake);
}

PassView& TeachingAids::OpenPasses() {
  if (passView_ == nullptr) {
    BusyCursor busy;
    passView_ =
        new PassView(&window_, output_.font(), caption_.font(), notes_->notes.passes,
                     [notes = notes_](std::int32_t pass) { return notes->passTexts.After(pass); });
  }
  return *passView_;
}

void TeachingAids::ShowNotes() {
  if (!notesAction_->isEnabled() || !HaveNotes())
    return;
  if (notesView_ == nullptr) {
    BusyCursor busy;
    notesView_ = new NotesView(&window_, output_.font(), caption_.font(), notes_->notes.notes);
    connect(notesView_, &NotesView::NoteChosen, this, &TeachingAids::Choose);
  }
  Present(*notesView_, Placing::kBeside, Activation::kTake);
}

void TeachingAids::Present(QWidget& view, Placing placing, Activation activation) const {
  if (!view.isVisible()) {
    const QRect frame = window_.frameGeometry();
    const QRect screen = window_.screen()->availableGeometry();
    const int rightRoom = screen.right() - frame.right();
    const int leftRoom = frame.left() - screen.left();
    // The notes go to the window's wider side; the passes to the side the
    // notes leave free, when they are shown.
    bool right = rightRoom >= leftRoom;
    if (placing == Placing::kAtScreenEdge && notesView_ != nullptr && notesView_->isVisible())
      right = notesView_->frameGeometry().center().x() < frame.center().x();
    const int room = right ? rightRoom : leftRoom;
    if (placing == Placing::kBeside && room >= kMinWidthBeside) {
      // Beside the window, so that the boxes where the places are selected
      // stay in sight: narrower where it must.
      view.resize(std::min(view.width(), room - kFrameAllowance),
                  std::max(view.height(), window_.height()));
      view.move(right ? frame.right() + 1 : frame.left() - kFrameAllowance - view.width(),
                frame.top());
    } else {
      // At the screen's edge, level with the window, over it where it must.
      view.move(right ? screen.right() + 1 - kFrameAllowance - view.width() : screen.left(),
                std::max(frame.top(), screen.top()));
    }
    view.setAttribute(Qt::WA_ShowWithoutActivating, activation == Activation::kKeep);
    view.show();
  }
  if (activation == Activation::kTake) {
    view.raise();
    view.activateWindow();
  }
}

void TeachingAids::Choose(const Note& note) {
  if (!notes_ || notesView_ == nullptr)
    return;  // a view on its way out
  const NotePlace& place = note.place;
  switch (place.text) {
    case NotedText::kInput:
    case NotedText::kOutput:
      // The window over a view that may cover its boxes, the notes over it.
      window_.raise();
      notesView_->raise();
      SelectInBox(place.text == NotedText::kInput ? input_ : output_,
                  place.text == NotedText::kInput ? inputPlaces_ : outputPlaces_, place.offset,
                  place.length);
      break;
    case NotedText::kPassText: {
      // The text pass k read is the one after pass k - 1. Shown, but the
      // notes keep the keyboard.
      PassView& passes = OpenPasses();
      passes.SelectInText(place.pass - 1, place.offset, place.length);
      Present(passes, Placing::kAtScreenEdge, Activation::kKeep);
      passes.raise();
      notesView_->raise();
      break;
    }
  }
}

void TeachingAids::SelectInBox(MemoBox& box, std::optional<BytePlaces>& places, std::size_t offset,
                               std::size_t length) {
  if (!places || !places->Describe(*box.document())) {
    BusyCursor busy;
    places.emplace(*box.document());
  }
  QTextCursor cursor(box.document());
  cursor.setPosition(places->PositionOf(offset));
  cursor.setPosition(places->PositionOf(offset + length), QTextCursor::KeepAnchor);
  box.setTextCursor(cursor);
  box.ensureCursorVisible();
}

}  // namespace makro
