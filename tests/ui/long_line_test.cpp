// Lines longer than a box's pieces: the window's road gives the bytes makro
// gives, and moving, typing, deleting and copying across a continuation work
// on the bytes as in one line.

// ui
#include "tests/ui/window_driver.h"
#include "ui/box_text.h"
#include "ui/memo_box.h"

// common
#include "common/cp1250.h"

// Qt
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTextBlock>

// std
#include <functional>
#include <string>

using makro::ContinuesLine;
using makro::DecodeCp1250;
using makro::kPieceLength;
using makro::MemoBox;
using makro::TfmMakroFeld;
using namespace makro::testing;

Q_DECLARE_METATYPE(std::string)
using Keys = std::function<void(QWidget*)>;
using Edit = std::function<void(std::string&)>;
Q_DECLARE_METATYPE(Keys)
Q_DECLARE_METATYPE(Edit)

namespace {

constexpr std::size_t kPiece = kPieceLength;

// `count` bytes that differ from their neighbours, so a byte lost or doubled
// anywhere shows.
std::string Distinct(std::size_t count, char first = 'a') {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<char>(first + static_cast<char>(i % 26));
  return bytes;
}

// A definition of M, whose body is its one parameter between brackets, and
// a long line of calls of it, so that collection and expansion both see and
// make lines longer than a piece.
std::string Calls(std::size_t count) {
  std::string line;
  for (std::size_t i = 0; i < count; ++i)
    line.append("!!M!! w").append(std::to_string(i)).append(" ");
  return line;
}
const std::string kDefinition = "!!DEF!! M p\r\n[p]\r\n!!ENDDEF!!\r\n";

// The longest block of `box` and whether some block continues a line.
struct Pieces {
  int longest = 0;
  bool continued = false;
};
Pieces PiecesOf(const MemoBox& box) {
  Pieces pieces;
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
    pieces.longest = std::max(pieces.longest, block.length() - 1);
    pieces.continued = pieces.continued || ContinuesLine(block);
  }
  return pieces;
}

// What makro makes of the file `input`.
std::string MakroOutput(const QString& input, const QString& output) {
  QProcess makro;
  makro.start(QStringLiteral(MAKRO_PROGRAM), {input, QStringLiteral("-o"), output});
  if (!makro.waitForFinished(60000) || makro.exitStatus() != QProcess::NormalExit ||
      makro.exitCode() != 0)
    return "<makro failed>";
  return ReadBytes(output);
}

}  // namespace

class LongLineTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    box_ = std::make_unique<MemoBox>();
    QVERIFY(ShowActive(*box_));
  }
  void cleanup() { box_.reset(); }

  void theRoadGivesWhatMakroGives_data() {
    QTest::addColumn<std::string>("file");
    const std::string calls = Calls(400);  // some 4 KB
    QTest::newRow("CR LF at a piece's end")
        << kDefinition + calls.substr(0, kPiece) + "\r\n" + calls + "\r\n";
    QTest::newRow("lone CR after a piece and a byte")
        << kDefinition + calls.substr(0, kPiece + 1) + "\r" + calls;
    QTest::newRow("lone LF before a piece's end")
        << kDefinition + calls.substr(0, kPiece - 1) + "\n" + calls + "\n";
    QTest::newRow("NUL at the boundaries")
        << kDefinition + std::string("x\0", 2) + calls.substr(0, kPiece - 3) +
               std::string("\0\0", 2) + calls + std::string("\0\r\n", 3);
    QTest::newRow("no line break at all") << std::string(3 * kPiece + 7, '\0');
    QTest::newRow("a definition split by nothing but length")
        << "!!DEF!! " + Distinct(2 * kPiece) + " p\r\np\r\n!!ENDDEF!!\r\n!!" +
               Distinct(2 * kPiece) + "!! q\r\n";
  }
  // Load, collect, expand and save through the window, as the user does.
  void theRoadGivesWhatMakroGives() {
    QFETCH(std::string, file);
    WindowInFolder window;
    QVERIFY(window.Open());
    const QString input = window.Path("in.be");
    WriteBytes(input, file);

    AcceptNextFileDialog(input);
    Click(window->btBe);
    const Pieces loaded = PiecesOf(*window->mmBe);
    QVERIFY(loaded.continued);
    QVERIFY(loaded.longest <= kPieceLength);
    Click(window->btFeldolg1);
    Click(window->btFeldolg2);
    QVERIFY(PiecesOf(*window->mmKi).longest <= kPieceLength);
    const QString saved = window.Path("out.ki");
    AcceptNextFileDialog(saved);
    Click(window->btKi);

    const std::string expected = MakroOutput(input, window.Path("makro.ki"));
    QCOMPARE(ReadBytes(saved), expected);
  }

  // Each edit at the continuation between the first two pieces of a line of
  // 2 pieces and 10 bytes; the caret on either side of the mark.
  void editingAcrossAContinuation_data() {
    QTest::addColumn<bool>("caretAfterTheMark");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<Edit>("edit");     // the same on the bytes
    QTest::addColumn<bool>("oneUndo");  // a single edit, that one Ctrl+Z takes back
    const Keys backspace = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); };
    const Keys del = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Delete); };
    const Keys type = [](QWidget* w) { QTest::keyClicks(w, "XY"); };
    const Keys enter = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); };
    const Keys rightThenType = [](QWidget* w) {
      QTest::keyClick(w, Qt::Key_Right);
      QTest::keyClicks(w, "X");
    };
    const Keys leftThenType = [](QWidget* w) {
      QTest::keyClick(w, Qt::Key_Left);
      QTest::keyClicks(w, "X");
    };
    const Keys wordBack = [](QWidget* w) {
      QTest::keyClick(w, Qt::Key_Backspace, Qt::ControlModifier);
    };
    const Edit removeWordBefore = [](std::string& s) { s.erase(0, kPiece); };
    const Edit removeBefore = [](std::string& s) { s.erase(kPiece - 1, 1); };
    const Edit removeAfter = [](std::string& s) { s.erase(kPiece, 1); };
    // (Built anew rather than by insert, which GCC 12 warns of wrongly.)
    const auto inserting = [](std::size_t at, const char* what) {
      return Edit([at, what](std::string& s) { s = s.substr(0, at) + what + s.substr(at); });
    };
    const Edit insertXy = inserting(kPiece, "XY");
    const Edit insertLineEnd = inserting(kPiece, "\r\n");
    const Edit xAfter = inserting(kPiece + 1, "X");
    const Edit xBefore = inserting(kPiece - 1, "X");
    for (const bool after : {false, true}) {
      const char* side = after ? ", caret after the mark" : ", caret before the mark";
      QTest::addRow("Backspace%s", side) << after << backspace << removeBefore << true;
      QTest::addRow("Delete%s", side) << after << del << removeAfter << true;
      QTest::addRow("Ctrl+Backspace%s", side) << after << wordBack << removeWordBefore << true;
      QTest::addRow("typing%s", side) << after << type << insertXy << false;
      QTest::addRow("Enter%s", side) << after << enter << insertLineEnd << true;
      QTest::addRow("Right%s", side) << after << rightThenType << xAfter << false;
      QTest::addRow("Left%s", side) << after << leftThenType << xBefore << false;
    }
  }
  void editingAcrossAContinuation() {
    QFETCH(bool, caretAfterTheMark);
    QFETCH(Keys, keys);
    QFETCH(Edit, edit);
    QFETCH(bool, oneUndo);
    std::string expected = Distinct(2 * kPiece + 10) + "\r\n";
    box_->LoadText(expected);
    QTextBlock second = box_->document()->findBlockByNumber(1);
    QVERIFY(ContinuesLine(second));
    QTextCursor cursor(second);
    if (!caretAfterTheMark)
      cursor.movePosition(QTextCursor::PreviousCharacter);
    box_->setTextCursor(cursor);

    keys(box_.get());
    edit(expected);
    QCOMPARE(box_->Text(), expected);
    // No empty piece is left to show as a row of its own.
    for (QTextBlock block = box_->document()->begin(); block.isValid(); block = block.next())
      QVERIFY(!(block.length() == 1 && (ContinuesLine(block) || ContinuesLine(block.next()))));
    if (oneUndo) {
      QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
      QCOMPARE(box_->Text(), Distinct(2 * kPiece + 10) + "\r\n");
    }
  }

  // Shift+Right over the mark selects one byte per key, and the copy holds
  // the bytes as in one line, as does cutting; pasting gives the same line.
  void copyingASelectionThatSpansAContinuation() {
    const std::string line = Distinct(3 * kPiece);
    box_->LoadText(line);
    QTextCursor cursor(box_->document());
    cursor.setPosition(static_cast<int>(kPiece) - 5);
    box_->setTextCursor(cursor);
    for (int i = 0; i < 10; ++i)
      QTest::keyClick(box_.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(box_.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), DecodeCp1250(line.substr(kPiece - 5, 10)));
    QTest::keyClick(box_.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(box_->Text(), line.substr(0, kPiece - 5) + line.substr(kPiece + 5) + "\r\n");
    QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);

    QTest::keyClick(box_.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box_.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(box_.get(), Qt::Key_Delete);
    QCOMPARE(box_->Text(), std::string());
    QTest::keyClick(box_.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box_->Text(), line + "\r\n");
    const Pieces pasted = PiecesOf(*box_);
    QVERIFY(pasted.continued);
    QVERIFY(pasted.longest <= kPieceLength);
  }

  // A line of a few MiB shows its text at once, its rows marked.
  void aLongLineShowsItsText() {
    box_->LoadText(std::string(std::size_t{4} << 20, 'W'));
    const QImage shown = box_->viewport()->grab().toImage();
    const QRgb base = box_->palette().base().color().rgb();
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x)
        inked += shown.pixel(x, y) != base ? 1 : 0;
    }
    QVERIFY2(inked > shown.width() * shown.height() / 20, qPrintable(QString::number(inked)));
  }

  // A row whose end is out of sight has its mark beside the text, not over
  // the character at the edge; a row that ends in sight has it after its
  // end.
  void marksAtTheEdgeCoverNoCharacter() {
    const auto bluish = [](const QImage& image) {
      int count = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          count += c.blue() > c.red() + 40 ? 1 : 0;
        }
      }
      return count;
    };
    box_->setLineWrapMode(QPlainTextEdit::NoWrap);  // as in the window
    box_->LoadText(std::string(2 * kPiece + 3, 'W'));
    QTest::keyClick(box_.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bluish(box_->viewport()->grab().toImage()), 0);
    QVERIFY(bluish(box_->grab().toImage()) > 0);
    // A first row shorter than the second: with the second's end at the
    // edge, the first's end is in sight, and so is its mark, after it.
    for (int i = 0; i < 50; ++i)
      QTest::keyClick(box_.get(), Qt::Key_Delete);
    QTextCursor secondEnd(box_->document()->findBlockByNumber(1));
    secondEnd.movePosition(QTextCursor::EndOfBlock);
    box_->setTextCursor(secondEnd);
    box_->ensureCursorVisible();
    QVERIFY(bluish(box_->viewport()->grab().toImage()) > 0);
    // No continued line: the text has the box's whole width.
    box_->LoadText("short\r\n");
    QCOMPARE(box_->viewport()->width(), box_->contentsRect().width());
  }

  // The output box is read-only, yet the keyboard selects in it.
  void theOutputBoxSelectsByKeyboard() {
    const std::unique_ptr<TfmMakroFeld> window = OpenWindow();
    Click(window->btFeldolg1);
    window->mmKi->setFocus();
    QTest::keyClick(window->mmKi, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window->mmKi, Qt::Key_Up);
    for (int i = 0; i < 4; ++i)
      QTest::keyClick(window->mmKi, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(window->mmKi->textCursor().selectedText(), QStringLiteral("...."));
    QVERIFY(window->mmKi->isReadOnly());
    QTest::keyClicks(window->mmKi, "x");
    QCOMPARE(window->mmKi->Text(), std::string(".... !!M1!! par !!M1!! p2 \r\n....\r\n"));
  }

 private:
  std::unique_ptr<MemoBox> box_;
};

MAKRO_UI_TEST_MAIN(LongLineTest)
#include "long_line_test.moc"
