// The main window of makrofeld: the input box, the macro grid, the output box,
// six buttons and two file dialogs. The user writes or loads a raw text,
// collects its macro definitions into the grid ("Makró&gyűjtés"), expands the
// calls of what remains ("Makró&szűrés") and saves the result ("Fájl&ba").
//
// The layout, captions, fonts, tab order and initial contents live in the
// form FoAblak.ui; this class binds the handlers and owns the working session,
// which holds the macro table the grid shows. An error that escapes a handler
// (a file that cannot be read or written) shows the error report, which lets
// the user go on or end the program. The output box's context menu also
// opens the two teaching views of the last expansion (TeachingAids).
#pragma once

// ui
#include "ui/macro_table_model.h"
#include "ui/memo_box.h"

// engine
#include "engine/macro_table.h"

// session
#include "session/working_session.h"

// Qt
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QWidget>

// std
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfmMakroFeld;
}

namespace makro {

class TeachingAids;

class TfmMakroFeld : public QWidget {
  Q_OBJECT

  // Declared first: the controls below are taken from it as they are built.
  std::unique_ptr<Ui::TfmMakroFeld> form_;

 public:
  // The window as its form describes it, with the sample text in mmBe, the
  // initial macro table in sgMakrok, both later buttons disabled and the focus
  // in mmBe. Makes fmMakroFeld refer to it.
  explicit TfmMakroFeld(QWidget* parent = nullptr);
  ~TfmMakroFeld() override;

  QPushButton* const bbVege;       // "&Vége": closes the window
  QPushButton* const btKi;         // "Fájl&ba": saves mmKi
  QPushButton* const btMakroSema;  // "Makróséma": puts a definition skeleton before the input
  QPushButton* const btFeldolg1;   // "Makró&gyűjtés": collection
  QPushButton* const btFeldolg2;   // "Makró&szűrés": expansion
  QPushButton* const btBe;         // "&Fájlból": loads mmBe
  QLabel* const lbKifejtett;
  QLabel* const lbNyers;
  QLabel* const lbCim;
  QLabel* const lbMakrok;
  MemoBox* const mmBe;      // the raw input text
  MemoBox* const mmKi;      // the output text, read-only for the user
  QFileDialog* const odBe;  // "Létező fájl megnyitása"
  QFileDialog* const sdKi;  // "Fájlmentés mint..."
  QTableView* const sgMakrok;

  // The macro table the grid shows, with MacroCount().
  [[nodiscard]] const MacroTable& Macros() const { return session_.Table(); }

  // The views of the passes and the notes, from mmKi's context menu.
  [[nodiscard]] TeachingAids& Aids() const { return *aids_; }

 public slots:
  // The handlers hand the boxes' texts to the session and show what it gives
  // back: its output in mmKi, its two states on btFeldolg2 and btKi.
  //
  // Collection: MacroCount to 0, mmBe collected into the table, the rest into
  // mmKi; enables btFeldolg2, btKi keeps its state.
  void btFeldolg1Click();
  // Expansion of mmKi in place, bounded by kMaxExpandedTextBytes; enables
  // btKi. After kProgressDelay a progress dialog shows the passes done and
  // can cancel, while the window takes no input. A text that would pass the bound (a macro that
  // calls itself) gets an error box instead; then, as after cancelling, mmKi and the buttons stay
  // as they were.
  void btFeldolg2Click();
  // Any change of mmBe: disables btFeldolg2 and btKi.
  void mmBeChange();
  // Load: odBe, then the chosen file into mmBe (an error report when it cannot
  // be read, and nothing changes); both later buttons disabled, sdKi proposes
  // the same name, MacroCount to 0. A cancelled dialog gives a message only.
  void btBeClick();
  // Save: sdKi, then the output mmKi shows into the chosen file, overwriting it (an
  // error report when it cannot be written). A cancelled dialog gives a
  // message only.
  void btKiClick();
  // Puts "!!DEF!!" CR LF " " CR LF "!!ENDDEF!!" CR LF in front of mmBe.
  void btMakroSemaClick();

 protected:
  // lbCim alone follows the window's width.
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Loads the file `fileName` into mmBe, as btBeClick once it is chosen.
  void LoadFile(const QString& fileName);
  // A drop of files on mmBe: one local file is loaded as if chosen in odBe,
  // which proposes it next time; anything else gets a message.
  void LoadDropped(const QList<QUrl>& urls);

  // Makes a click on `button` run `handler` through Run, but only while the
  // button is enabled when the click arrives: an accelerator clicks its
  // button a moment after the key, and a key typed in between may have
  // disabled it.
  void Bind(QPushButton* button, void (TfmMakroFeld::*handler)());

  // Runs `handler` for a button's click. An error that escapes it goes to the
  // error report right here, before it could pass through Qt's code. A click
  // that arrives while a handler runs (from the events a dialog or the
  // expansion's progress processes, such as an accelerator's delayed click)
  // is dropped: no handler ever starts inside another.
  void Run(const std::function<void()>& handler);

  // Enables btFeldolg2 and btKi as the session allows.
  void ShowSessionState();

  // The notes of the collection and the expansion mmBe and mmKi show, made
  // on a thread of their own with the expansion's progress, as
  // btFeldolg2Click makes the expansion; nothing when cancelled.
  std::optional<Explanation> ExplainExpansion();

  bool handlerRunning_ = false;
  WorkingSession session_;
  MacroTableModel tableModel_;
  TeachingAids* aids_;  // a child of the window
};

// The one main window, once it exists.
extern TfmMakroFeld* fmMakroFeld;

}  // namespace makro
