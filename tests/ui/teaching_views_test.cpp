// The two teaching views, reached from the output box's context menu: when
// they can be opened, what the list of passes and the text after each show,
// and where choosing a note leads.

// ui
#include "tests/ui/window_driver.h"
#include "ui/box_text.h"
#include "ui/byte_places.h"
#include "ui/notes_view.h"
#include "ui/pass_view.h"
#include "ui/teaching_aids.h"

// engine
#include "engine/line_rule.h"

// common
#include "common/cp1250.h"

// Qt
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

// std
#include <functional>
#include <set>
#include <string>
#include <vector>

using makro::BytePlaces;
using makro::Note;
using makro::NotedText;
using makro::NotesView;
using makro::PassView;
using makro::TfmMakroFeld;
using namespace makro::testing;

Q_DECLARE_METATYPE(std::string)

namespace {

// A calls B, which is defined after it; C takes an argument; D is nobody's.
constexpr std::string_view kExample =
    "!!DEF!! A\r\n[!!B!!]\r\n!!ENDDEF!!\r\n"
    "!!DEF!! B\r\nb\r\n!!ENDDEF!!\r\n"
    "!!DEF!! C x\r\n(x)\r\n!!ENDDEF!!\r\n"
    "!!A!! !!A!! !!C!! q !!D!!\r\n!!A!!\r\n";

// The texts after each of its passes, as the rules make them: pass 1 puts
// A's body in for its three calls, pass 2 B's into those, pass 3 C's.
const std::vector<std::string> kExampleTexts = {
    "!!A!! !!A!! !!C!! q !!D!!\r\n!!A!!\r\n",
    "[!!B!!] [!!B!!] !!C!! q !!D!!\r\n[!!B!!]\r\n",
    "[b] [b] !!C!! q !!D!!\r\n[b]\r\n",
    "[b] [b] (q) !!D!!\r\n[b]\r\n",
};

// What each pass inserted there: where, and the bytes (B's body is "b"
// alone, inside the brackets of A's).
struct Inserted {
  std::size_t offset;
  std::string bytes;
};
const std::vector<std::vector<Inserted>> kExampleInserted = {
    {},
    {{0, "[!!B!!]"}, {8, "[!!B!!]"}, {31, "[!!B!!]"}},
    {{1, "b"}, {5, "b"}, {24, "b"}},
    {{8, "(q)"}},
};

QAction* PassesAction(const TfmMakroFeld& window) {
  return window.findChild<QAction*>(QStringLiteral("acMenetek"));
}
QAction* NotesAction(const TfmMakroFeld& window) {
  return window.findChild<QAction*>(QStringLiteral("acMegjegyzesek"));
}

// Collects and expands `input` as the user does with the two buttons.
void CollectAndExpand(TfmMakroFeld& window, std::string_view input) {
  window.mmBe->SetText(input);
  Click(window.btFeldolg1);
  Click(window.btFeldolg2);
}

// Puts `bytes` in the input box as a paste does: lone CRs and LFs stay.
void PasteInput(TfmMakroFeld& window, std::string_view bytes) {
  window.mmBe->SetText("");
  QTextCursor cursor(window.mmBe->document());
  makro::InsertBytes(cursor, bytes);
}

// The bytes a box shows selected.
std::string SelectedBytes(const QPlainTextEdit& box) {
  return makro::SelectionBytes(box.textCursor());
}

// The highlights of `view`'s text: where each starts and its bytes.
std::vector<Inserted> Highlights(const PassView& view) {
  const BytePlaces places(*view.TextBox()->document());
  std::vector<Inserted> shown;
  for (const QTextEdit::ExtraSelection& mark : view.TextBox()->extraSelections())
    shown.push_back(
        {places.OffsetOf(mark.cursor.selectionStart()), makro::SelectionBytes(mark.cursor)});
  return shown;
}

QString Cell(const PassView& view, int row, int column) {
  return view.PassList()->model()->index(row, column).data().toString();
}

// The menu that a context-menu request on `box` shows: its entries' texts
// and whether each is enabled, read while it is open, then closed.
struct SeenEntry {
  QString text;
  bool enabled;
};
std::vector<SeenEntry> ContextMenuOf(QPlainTextEdit& box) {
  std::vector<SeenEntry> seen;
  QTimer::singleShot(0, [&seen] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr)
      return;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator())
        seen.push_back({QString(action->text()).remove(QLatin1Char('&')), action->isEnabled()});
    }
    menu->close();
  });
  const QPoint at = box.viewport()->rect().center();
  QContextMenuEvent request(QContextMenuEvent::Keyboard, at, box.viewport()->mapToGlobal(at));
  QApplication::sendEvent(box.viewport(), &request);
  return seen;
}

const SeenEntry* Entry(const std::vector<SeenEntry>& entries, const QString& text) {
  for (const SeenEntry& entry : entries) {
    if (entry.text == text)
      return &entry;
  }
  return nullptr;
}

}  // namespace

class TeachingViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { window_ = OpenWindow(); }
  void cleanup() { window_.reset(); }

  // The entries come with an expansion's result in mmKi and go with any
  // change that makes it another's: a collection, an edit, a load.
  void entriesFollowTheExpansion() {
    TfmMakroFeld& w = *window_;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sorrend.be"));
    WriteBytes(file, kExample);
    struct Step {
      const char* name;
      std::function<void()> act;
      bool enabled;
    };
    const std::vector<Step> steps = {
        {"at start", [] {}, false},
        {"collected", [&] { Click(w.btFeldolg1); }, false},
        {"expanded", [&] { Click(w.btFeldolg2); }, true},
        {"expanded again", [&] { Click(w.btFeldolg2); }, true},
        // "Fájl&ba" stays enabled here, but mmKi holds no expansion's result.
        {"collected again", [&] { Click(w.btFeldolg1); }, false},
        {"expanded after it", [&] { Click(w.btFeldolg2); }, true},
        {"a character typed", [&] { QTest::keyClicks(w.mmBe, "x"); }, false},
        {"collected and expanded",
         [&] {
           Click(w.btFeldolg1);
           Click(w.btFeldolg2);
         },
         true},
        {"skeleton", [&] { Click(w.btMakroSema); }, false},
        {"collected and expanded once more",
         [&] {
           Click(w.btFeldolg1);
           Click(w.btFeldolg2);
         },
         true},
        // A file dropped on the input box loads as one chosen in odBe.
        {"a file loaded", [&] { emit w.mmBe->FilesDropped({QUrl::fromLocalFile(file)}); }, false},
    };
    for (const Step& step : steps) {
      step.act();
      QVERIFY2(PassesAction(w)->isEnabled() == step.enabled, step.name);
      QVERIFY2(NotesAction(w)->isEnabled() == step.enabled, step.name);
      const std::vector<SeenEntry> menu = ContextMenuOf(*w.mmKi);
      const SeenEntry* passes = Entry(menu, QStringLiteral("Menetek…"));
      const SeenEntry* notes = Entry(menu, QStringLiteral("Megjegyzések…"));
      QVERIFY2(passes != nullptr && notes != nullptr, step.name);
      QVERIFY2(passes->enabled == step.enabled && notes->enabled == step.enabled, step.name);
      // The box's own entries stay.
      QVERIFY2(menu.size() > 2, step.name);
    }
    // The last step loaded the file.
    QCOMPARE(w.mmBe->Text(), std::string(kExample));
  }

  void disabledEntriesOpenNothing() {
    Click(window_->btFeldolg1);
    PassesAction(*window_)->trigger();
    NotesAction(*window_)->trigger();
    QVERIFY(window_->Aids().Passes() == nullptr);
    QVERIFY(window_->Aids().Notes() == nullptr);
  }

  void passListShowsEachPass() {
    CollectAndExpand(*window_, kExample);
    PassesAction(*window_)->trigger();
    PassView* view = window_->Aids().Passes();
    QVERIFY(view != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QCOMPARE(view->windowTitle(), QStringLiteral("Menetek"));

    struct Row {
      const char* number;
      const char* macro;
      const char* calls;
    };
    const std::vector<Row> rows = {
        {"0", "(a kifejtés előtt)", ""}, {"1", "A", "3"}, {"2", "B", "3"}, {"3", "C", "1"}};
    QCOMPARE(view->PassList()->model()->rowCount(), static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
      QCOMPARE(Cell(*view, row, 0), QString::fromUtf8(rows[row].number));
      QCOMPARE(Cell(*view, row, 1), QString::fromUtf8(rows[row].macro));
      QCOMPARE(Cell(*view, row, 2), QString::fromUtf8(rows[row].calls));
    }
    // It opens at the first pass, in the output box's font, wide enough
    // for eighty columns of it.
    QCOMPARE(view->ShownPass(), 1);
    QCOMPARE(view->TextBox()->Text(), kExampleTexts[1]);
    QCOMPARE(view->TextBox()->font(), window_->mmKi->font());
    QCOMPARE(view->PassList()->font(), window_->mmKi->font());
    QCOMPARE(view->Caption()->font(), window_->lbKifejtett->font());
    QVERIFY(view->TextBox()->viewport()->width() >=
            80 * QFontMetrics(view->TextBox()->font()).horizontalAdvance(QLatin1Char('m')));
    // The last pass's text is the output.
    view->ShowPass(3);
    QCOMPARE(view->TextBox()->Text(), window_->mmKi->Text());
  }

  void arrowKeysStepThroughThePasses() {
    CollectAndExpand(*window_, kExample);
    PassesAction(*window_)->trigger();
    PassView* view = window_->Aids().Passes();
    QVERIFY(view != nullptr);
    // It opens active, with the keyboard in the list.
    QTRY_COMPARE(QApplication::activeWindow(), view);
    QTRY_VERIFY(view->PassList()->hasFocus());
    struct Step {
      Qt::Key key;
      int pass;
    };
    // Down to the last, which it does not pass, and up to the text before
    // the first pass.
    const std::vector<Step> steps = {{Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Down, 3},
                                     {Qt::Key_Up, 2},   {Qt::Key_Up, 1},   {Qt::Key_Up, 0},
                                     {Qt::Key_Up, 0}};
    for (const Step& step : steps) {
      QTest::keyClick(view->PassList(), step.key);
      QCOMPARE(view->ShownPass(), step.pass);
      QCOMPARE(view->TextBox()->Text(), kExampleTexts[static_cast<std::size_t>(step.pass)]);
      QVERIFY(view->Caption()->text().startsWith(step.pass == 0
                                                     ? QStringLiteral("A kifejtés előtt")
                                                     : QStringLiteral("%1. menet").arg(step.pass)));
    }
  }

  void highlightsAreWhatThePassInserted() {
    CollectAndExpand(*window_, kExample);
    PassesAction(*window_)->trigger();
    PassView* view = window_->Aids().Passes();
    QVERIFY(view != nullptr);
    for (int pass = 0; pass < static_cast<int>(kExampleInserted.size()); ++pass) {
      view->ShowPass(pass);
      const std::vector<Inserted> shown = Highlights(*view);
      const std::vector<Inserted>& expected = kExampleInserted[static_cast<std::size_t>(pass)];
      QCOMPARE(shown.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(shown[i].offset, expected[i].offset);
        QCOMPARE(shown[i].bytes, expected[i].bytes);
      }
    }
  }

  // Every note of a text selects, in the box or the pass's text it names,
  // exactly the bytes its place gives; lone line breaks pasted into the
  // input shift what the boxes hold against the engine's texts.
  void choosingANoteSelectsItsPlace_data() {
    QTest::addColumn<std::string>("input");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("example") << std::string(kExample) << false;
    QTest::newRow("lone LF before a definition and a call")
        << std::string("a\nb\r\n!!DEF!! M p\r\n<p>\r\n!!ENDDEF!!\r\nx\ny !!M!! z !!Q!!\r\n")
        << true;
    // The second pass reads N's bodies, lone LFs and all.
    QTest::newRow("lone LF in a body")
        << std::string(
               "!!DEF!! N\r\n1\n2\r\n!!ENDDEF!!\r\n!!DEF!! P\r\np\r\n!!ENDDEF!!\r\n"
               "!!N!! !!N!! !!P!! !!R!!\r\n")
        << true;
    QTest::newRow("malformed definitions")
        << std::string(
               "!!DEF!!\r\n!!ENDDEF!!\r\n!!DEF!! K\r\nk\r\n!!ENDDEF!!\r\n"
               "!!DEF!! K\r\nl\r\n!!ENDDEF!!\r\n!!K!! !!!!\r\n!!ENDDEF!!\r\n"
               "!!DEF!! U\r\nu !!ENDDEF!! \r\n")
        << false;
  }
  void choosingANoteSelectsItsPlace() {
    QFETCH(std::string, input);
    QFETCH(bool, pasted);
    if (pasted)
      PasteInput(*window_, input);
    else
      window_->mmBe->SetText(input);
    QCOMPARE(window_->mmBe->Text(), input);
    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    const std::string output = window_->mmKi->Text();

    NotesAction(*window_)->trigger();
    NotesView* view = window_->Aids().Notes();
    QVERIFY(view != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    const int count = view->Model().rowCount();
    QVERIFY(count > 0);
    std::set<NotedText> kinds;
    for (int row = 0; row < count; ++row) {
      const Note& note = view->Model().NoteAt(row);
      const QString name = QStringLiteral("row %1: %2")
                               .arg(row)
                               .arg(view->List()->model()->index(row, 0).data().toString());
      const QModelIndex index = view->List()->model()->index(row, 0);
      view->List()->setCurrentIndex(index);
      kinds.insert(note.place.text);
      // No row is cut off: the list scrolls to the longest.
      QVERIFY2(view->List()->visualRect(index).width() >=
                   view->List()->fontMetrics().horizontalAdvance(index.data().toString()),
               qPrintable(name));
      switch (note.place.text) {
        case NotedText::kInput:
          QVERIFY2(
              SelectedBytes(*window_->mmBe) == input.substr(note.place.offset, note.place.length),
              qPrintable(name));
          break;
        case NotedText::kOutput:
          QVERIFY2(
              SelectedBytes(*window_->mmKi) == output.substr(note.place.offset, note.place.length),
              qPrintable(name));
          break;
        case NotedText::kPassText: {
          PassView* passes = window_->Aids().Passes();
          QVERIFY2(passes != nullptr && passes->isVisible(), qPrintable(name));
          QCOMPARE(passes->ShownPass(), note.place.pass - 1);
          // The text that pass read, as the box shows it: shaped.
          const std::string read(passes->TextAfterShownPass());
          const std::string shown = passes->TextBox()->Text();
          QCOMPARE(shown, makro::ShapeLines(read));
          const makro::ShapedOffsets shape(read);
          const std::size_t from = shape(note.place.offset);
          QVERIFY2(SelectedBytes(*passes->TextBox()) ==
                       shown.substr(from, shape(note.place.offset + note.place.length) - from),
                   qPrintable(name));
          break;
        }
      }
    }
    // Each example has places in all three.
    QCOMPARE(kinds.size(), std::size_t{3});
  }

  // A call left as text is found in the output where it stands.
  void aCallLeftAsTextIsSelectedInTheOutput() {
    CollectAndExpand(*window_, kExample);
    NotesAction(*window_)->trigger();
    NotesView* view = window_->Aids().Notes();
    QVERIFY(view != nullptr);
    bool found = false;
    for (int row = 0; row < view->Model().rowCount(); ++row) {
      const Note& note = view->Model().NoteAt(row);
      if (note.kind != makro::NoteKind::kCallLeftAsText)
        continue;
      view->List()->setCurrentIndex(view->List()->model()->index(row, 0));
      QCOMPARE(SelectedBytes(*window_->mmKi), std::string("!!D!!"));
      QCOMPARE(window_->mmKi->textCursor().selectionStart(), 12);
      found = true;
    }
    QVERIFY(found);
  }

  // What the views show is what the boxes held: once they change, the
  // views go, and the next expansion's notes are made anew.
  void viewsCloseWhenTheTextsChange() {
    CollectAndExpand(*window_, kExample);
    PassesAction(*window_)->trigger();
    NotesAction(*window_)->trigger();
    const QPointer<PassView> passes = window_->Aids().Passes();
    const QPointer<NotesView> notes = window_->Aids().Notes();
    QVERIFY(passes != nullptr && notes != nullptr);
    QTest::keyClicks(window_->mmBe, "x");
    QVERIFY(!passes->isVisible() && !notes->isVisible());
    QVERIFY(window_->Aids().Passes() == nullptr && window_->Aids().Notes() == nullptr);
    QTRY_VERIFY(passes == nullptr && notes == nullptr);

    Click(window_->btFeldolg1);
    Click(window_->btFeldolg2);
    PassesAction(*window_)->trigger();
    QVERIFY(window_->Aids().Passes() != nullptr);
    QCOMPARE(window_->Aids().Passes()->PassList()->model()->rowCount(), 4);
  }

  // Esc closes a view as it closes a dialog; the entry shows it again as it
  // was, its notes kept.
  void escClosesAView() {
    CollectAndExpand(*window_, kExample);
    PassesAction(*window_)->trigger();
    NotesAction(*window_)->trigger();
    const QPointer<PassView> passes = window_->Aids().Passes();
    const QPointer<NotesView> notes = window_->Aids().Notes();
    QVERIFY(passes != nullptr && notes != nullptr);
    passes->ShowPass(2);
    // The key reaches the view the user works in: the active one.
    for (QWidget* view :
         {static_cast<QWidget*>(passes.data()), static_cast<QWidget*>(notes.data())}) {
      view->activateWindow();
      QTRY_COMPARE(QApplication::activeWindow(), view);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(!view->isVisible());
    }
    PassesAction(*window_)->trigger();
    NotesAction(*window_)->trigger();
    QCOMPARE(window_->Aids().Passes(), passes.data());
    QCOMPARE(window_->Aids().Notes(), notes.data());
    QVERIFY(passes->isVisible() && notes->isVisible());
    QCOMPARE(passes->ShownPass(), 2);
  }

  // A hundred thousand notes: the list lays its rows out as one, and the
  // keys reach the last row and choose it.
  void aLongListScrollsToItsEnd() {
    constexpr int kCount = 100000;
    std::vector<Note> many(kCount);
    for (int i = 0; i < kCount; ++i) {
      Note& note = many[static_cast<std::size_t>(i)];
      note.kind = makro::NoteKind::kCallLeftAsText;
      note.place.text = NotedText::kOutput;
      note.place.offset = static_cast<std::size_t>(i) * 7;
      note.place.length = 5;
      note.place.line = i + 1;
      note.text = "a h\xedv\xe1s sz\xf6vegk\xe9nt maradt";
    }
    NotesView view(nullptr, window_->mmKi->font(), window_->lbKifejtett->font(), std::move(many));
    QSignalSpy chosen(&view, &NotesView::NoteChosen);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QVERIFY(view.List()->uniformRowHeights());
    QCOMPARE(view.List()->model()->rowCount(), kCount);

    view.List()->setCurrentIndex(view.List()->model()->index(0, 0));
    QTest::keyClick(view.List(), Qt::Key_End);
    const QModelIndex last = view.List()->currentIndex();
    QCOMPARE(last.row(), kCount - 1);
    QVERIFY(view.List()->viewport()->rect().intersects(view.List()->visualRect(last)));
    QVERIFY(last.data().toString().startsWith(QStringLiteral("kimenet 100000:1")));
    QVERIFY(last.data().toString().endsWith(QStringLiteral("a hívás szövegként maradt")));
    QVERIFY(!chosen.isEmpty());
    QCOMPARE(chosen.last().at(0).value<Note>().place.line, kCount);

    QTest::keyClick(view.List(), Qt::Key_PageUp);
    const int up = view.List()->currentIndex().row();
    QVERIFY(up < kCount - 1 && up > kCount - 200);
    QVERIFY(view.List()->viewport()->rect().intersects(
        view.List()->visualRect(view.List()->currentIndex())));
  }

 private:
  std::unique_ptr<TfmMakroFeld> window_;
};

MAKRO_UI_TEST_MAIN(TeachingViewsTest)
#include "teaching_views_test.moc"
