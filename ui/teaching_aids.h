// The window's two teaching views, reached from the output box's context
// menu once an expansion is done: "Menetek…" (PassView), the passes and the
// text after each, and "Megjegyzések…" (NotesView), the notes of the
// collection and the expansion, each of which selects its place in the
// input box, the output box or the text a pass read when chosen.
//
// The notes cost a noted expansion, which nobody pays for who does not open
// a view: they are made when a view first opens, and kept until the
// window's texts change. Then the views close, as what they show would no
// longer be what the boxes hold, and the menu entries stay disabled until
// the next expansion.
#pragma once

// ui
#include "ui/byte_places.h"
#include "ui/memo_box.h"
#include "ui/notes_view.h"
#include "ui/pass_view.h"

// engine
#include "engine/expansion_notes.h"

// session
#include "session/working_session.h"

// Qt
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>

// std
#include <functional>
#include <memory>
#include <optional>

namespace makro {

class TeachingAids : public QObject {
  Q_OBJECT

 public:
  // Makes the notes of the collection and the expansion the boxes show;
  // nothing when that was cancelled or could not be done.
  using Explain = std::function<std::optional<Explanation>()>;

  // For `window`, whose input box is `input`, output box `output`, and
  // whose captions are in the font of `caption`. The views take their fonts
  // as the window shows them, its style sheet applied.
  TeachingAids(QWidget& window, MemoBox& input, MemoBox& output, const QWidget& caption,
               Explain explain);
  ~TeachingAids() override;

  // "Menetek…" and "Megjegyzések…" (object names acMenetek, acMegjegyzesek),
  // disabled until ExpansionDone.
  [[nodiscard]] QAction* PassesAction() const { return passesAction_; }
  [[nodiscard]] QAction* NotesAction() const { return notesAction_; }

  // The output box's context menu at `position` (in its viewport): the
  // box's own entries, then the two views'.
  [[nodiscard]] std::unique_ptr<QMenu> OutputMenu(const QPoint& position) const;

  // An expansion is done and the output box shows its result: the entries
  // are enabled, the notes of an earlier one dropped and its views closed.
  void ExpansionDone();
  // The input changed, or a collection replaced the output: as after a
  // new expansion, but the entries are disabled. The views go from the
  // screen at once, and are deleted once the event loop has them back.
  void TextsChanged();

  // Opens the views, making the notes first when there are none yet. The
  // entries' handlers; each does nothing while its entry is disabled.
  void ShowPasses();
  void ShowNotes();

  // The views while they exist (they do once opened, until TextsChanged).
  [[nodiscard]] PassView* Passes() const { return passView_; }
  [[nodiscard]] NotesView* Notes() const { return notesView_; }

 private:
  // Makes the notes unless they are there; false when that did not finish.
  bool HaveNotes();
  void Forget();
  enum class Placing {
    kBeside,        // beside the window, narrowed to the room there
    kAtScreenEdge,  // at the screen's edge, over the window where it must
  };
  enum class Activation {
    kTake,  // raised and active
    kKeep,  // the active window stays so
  };
  // Shows `view`, placed so the first time.
  void Present(QWidget& view, Placing placing, Activation activation) const;
  PassView& OpenPasses();
  // Selects `note`'s place where it stands.
  void Choose(const Note& note);
  // Selects bytes `offset` to `offset + length` of `box`'s text.
  void SelectInBox(MemoBox& box, std::optional<BytePlaces>& places, std::size_t offset,
                   std::size_t length);

  QWidget& window_;
  MemoBox& input_;
  MemoBox& output_;
  const QWidget& caption_;
  Explain explain_;
  QAction* passesAction_;
  QAction* notesAction_;
  // Shared with the pass view, which reads the texts after the passes.
  std::shared_ptr<Explanation> notes_;
  std::optional<BytePlaces> inputPlaces_;
  std::optional<BytePlaces> outputPlaces_;
  QPointer<PassView> passView_;
  QPointer<NotesView> notesView_;
};

}  // namespace makro
