// The text box: what it gives the engine is exactly what it shows.

// ui
#include "ui/memo_box.h"
#include "tests/ui/window_driver.h"

// common
#include "common/cp1250.h"

// Qt
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

// std
#include <string>

using makro::DecodeCp1250;
using makro::MemoBox;

// Lets the data tables hold std::string columns, so that expected values are compared as bytes,
// NUL included.
Q_DECLARE_METATYPE(std::string)

namespace {

// Turns code page bytes into the QString that the key functions take.
QString Latin(std::string_view bytes) {
  return DecodeCp1250(bytes);
}

// Every byte value but CR and LF, which are the line rule's.
std::string AllButLineEnds() {
  std::string bytes;
  // The counter is an int because a char could not reach 256 and the loop would not end. The
  // result has 254 bytes, NUL among them.
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n')
      bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

}  // namespace

// Two rules for line ends run through these tests. LoadText and SetText shape a text: every line
// end becomes CR LF and an unfinished last line gets one. Typing and pasting add nothing, so a
// lone CR or LF stays lone and the last line may stay open.
class MemoBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // A failed QVERIFY here makes Qt Test skip the test function, so no keys go to a box that was
  // not shown.
  void init() {
    box_ = std::make_unique<MemoBox>();
    QVERIFY(makro::testing::ShowActive(*box_));
  }
  void cleanup() { box_.reset(); }

  void loadShapesAndReadsBack_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::string>("held");
    QTest::newRow("lone LF") << std::string("a\nb") << std::string("a\r\nb\r\n");
    QTest::newRow("lone CR") << std::string("x\ry\r\n") << std::string("x\r\ny\r\n");
    // No text is no line, so no CR LF is added, unlike for an unfinished line.
    QTest::newRow("empty") << std::string() << std::string();
    QTest::newRow("empty lines") << std::string("\r\n\r\n") << std::string("\r\n\r\n");
    // The literals are split because \xA0 followed by b would be read as one longer hex escape.
    // The byte matters because Qt's toPlainText gives a plain space for a no-break space, which
    // Text() must not do.
    QTest::newRow("no-break space") << std::string(
                                           "a\xA0"
                                           "b")
                                    << std::string(
                                           "a\xA0"
                                           "b\r\n");
    QTest::newRow("every other byte") << AllButLineEnds() << AllButLineEnds() + "\r\n";
  }
  void loadShapesAndReadsBack() {
    QFETCH(std::string, bytes);
    QFETCH(std::string, held);
    box_->LoadText(bytes);
    QCOMPARE(box_->Text(), held);
  }

  void loadRefillsEvenAnEqualText() {
    box_->LoadText("a\r\n");
    // The spy starts after the first load, so the signal it sees can only come from the second,
    // equal one. SetText behaves the other way, as tested further down.
    QSignalSpy changes(box_.get(), &QPlainTextEdit::textChanged);
    box_->LoadText("a\r\n");
    QVERIFY(!changes.isEmpty());
  }

  // A load is no edit: it cannot be undone, and typing goes to its start.
  void loadLeavesNoUndoAndTheCursorAtTheStart() {
    // Typing first leaves something to undo, so the check below shows that the load drops the
    // earlier history.
    QTest::keyClicks(box_.get(), "typed");
    box_->LoadText("one\r\ntwo\r\n");
    QVERIFY(!box_->document()->isUndoAvailable());
    QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box_->Text(), std::string("one\r\ntwo\r\n"));
    QTest::keyClicks(box_.get(), "x");
    QCOMPARE(box_->Text(), std::string("xone\r\ntwo\r\n"));
    // This takes back the "x" alone and stops at the loaded text.
    QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box_->Text(), std::string("one\r\ntwo\r\n"));
  }

  void replacingByAnEqualTextDoesNothing() {
    box_->LoadText("ab\r\n");
    QTextCursor cursor = box_->textCursor();
    // The caret is moved off the start because a refill would be likely to move it; finding it
    // still at 1 shows the text was left alone.
    cursor.setPosition(1);
    box_->setTextCursor(cursor);
    QSignalSpy changes(box_.get(), &QPlainTextEdit::textChanged);

    box_->SetText("ab\r\n");
    QCOMPARE(changes.count(), 0);
    QCOMPARE(box_->textCursor().position(), 1);

    // A text that differs is shaped, even when shaping makes it equal.
    box_->SetText("ab");
    // "ab" is compared with the held "ab\r\n" before it is shaped, so it counts as different and
    // the box is filled again.
    QVERIFY(!changes.isEmpty());
    QCOMPARE(box_->Text(), std::string("ab\r\n"));
  }

  void typedTextArrivesAsTyped() {
    QTest::keyClicks(box_.get(), "ab");
    QTest::keyClick(box_.get(), Qt::Key_Return);
    QTest::keyClicks(box_.get(), Latin("c\xA0"
                                       "d"));
    // Only the Return key made a CR LF; the last line stays open, as the text was typed and not
    // loaded.
    QCOMPARE(box_->Text(), std::string("ab\r\nc\xA0"
                                       "d"));
  }

  void shiftEnterIsACrLf() {
    QTest::keyClicks(box_.get(), "a");
    // By default Qt puts a line separator, U+2028, into the block for this key. That character has
    // no byte in the code page, so the box has to treat the key as a plain Enter.
    QTest::keyClick(box_.get(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(box_.get(), "b");
    QCOMPARE(box_->Text(), std::string("a\r\nb"));
  }

  void typedCharactersOutsideTheCodePageBecomeQuestionMarks() {
    // QTest::keyClicks knows Latin-1 only; a keyboard sends any text.
    for (const char* typed : {"\xC5\xB1", "\xE4\xB8\xAD", "\xE2\x82\xAC"})  // ű 中 €
      QTest::sendKeyEvent(QTest::Click, box_.get(), Qt::Key_unknown, QString::fromUtf8(typed),
                          Qt::NoModifier);
    // ű is \xFB and € is \x80 in the code page; 中 is not in it and gives one question mark.
    QCOMPARE(box_->Text(), std::string("\xFB?\x80"));
  }

  void pasteKeepsLoneLineEnds_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<std::string>("held");
    QTest::addColumn<int>("shownLines");
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << std::string("a\nb") << 2;
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << std::string("a\rb") << 2;
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << std::string("a\r\nb") << 2;
    // In this order the two do not pair up: two line ends, so three lines with an empty one in the
    // middle.
    QTest::newRow("LF then CR") << QStringLiteral("a\n\rb") << std::string("a\n\rb") << 3;
    // The first CR stands alone and the second pairs with the LF, so this is two line ends and not
    // three.
    QTest::newRow("CR then CR LF") << QStringLiteral("a\r\r\nb") << std::string("a\r\r\nb") << 3;
    QTest::newRow("ends with LF") << QStringLiteral("a\n") << std::string("a\n") << 2;
    // ő is \xF5. The line separator U+2028 becomes a question mark and breaks no line, and the
    // last character, two UTF-16 units long, gives one question mark rather than two.
    QTest::newRow("outside the code page")
        << QString::fromUtf8("\xC5\x91\xE2\x80\xA8\xF0\x9F\x98\x80") << std::string("\xF5??") << 1;
  }
  void pasteKeepsLoneLineEnds() {
    QFETCH(QString, clipboard);
    QFETCH(std::string, held);
    QFETCH(int, shownLines);
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keyClick(box_.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box_->Text(), held);

    // Every line end shows as a line break.
    QCOMPARE(ShownLines(), shownLines);
  }

  // Texts pasted one after the other, each at the end: a lone CR that meets
  // a lone LF is a CR LF, and shows as one line end.
  void pastesInTurnShowWhatTheyHold_data() {
    QTest::addColumn<QStringList>("pastes");
    QTest::addColumn<std::string>("held");
    QTest::addColumn<int>("shownLines");
    // The CR already shows as a break when the LF arrives; the two must then merge, giving two
    // lines and not three.
    QTest::newRow("CR, then LF") << QStringList{"a\r", "\nb"} << std::string("a\r\nb") << 2;
    QTest::newRow("LF, then CR") << QStringList{"a\n", "\rb"} << std::string("a\n\rb") << 3;
    QTest::newRow("CR, then CR LF") << QStringList{"a\r", "\r\nb"} << std::string("a\r\r\nb") << 3;
    // The first LF completes the CR LF and the second is a line end of its own: "a" and two empty
    // lines.
    QTest::newRow("CR, LF, LF") << QStringList{"a\r", "\n", "\n"} << std::string("a\r\n\n") << 3;
  }
  void pastesInTurnShowWhatTheyHold() {
    QFETCH(QStringList, pastes);
    QFETCH(std::string, held);
    QFETCH(int, shownLines);
    for (const QString& paste : pastes) {
      QGuiApplication::clipboard()->setText(paste);
      // Goes to the end before each paste, so the new text meets the last byte of the one before.
      QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier);
      QTest::keyClick(box_.get(), Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(box_->Text(), held);
    QCOMPARE(ShownLines(), shownLines);
  }

  // Deleting what stood between a lone CR and a lone LF joins them too.
  void aCrAndALfThatMeetShowAsOneLineEnd() {
    QGuiApplication::clipboard()->setText(QStringLiteral("a\rx\nb"));
    QTest::keyClick(box_.get(), Qt::Key_V, Qt::ControlModifier);
    // From the end, the first Left passes the "b" and the second the LF.
    QTest::keyClick(box_.get(), Qt::Key_Left);
    QTest::keyClick(box_.get(), Qt::Key_Left);  // after the "x"
    QTest::keyClick(box_.get(), Qt::Key_Backspace);
    QCOMPARE(box_->Text(), std::string("a\r\nb"));
    QCOMPARE(ShownLines(), 2);
    // One undo brings back the "x" and also parts the CR LF into two line ends, so three lines
    // show again.
    QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box_->Text(), std::string("a\rx\nb"));
    QCOMPARE(ShownLines(), 3);
  }

  // A tab reaches the next multiple of eight columns.
  void tabsAreEightColumnsWide() {
    // The "x" follows a tab from column 0 and the "y" a tab from column 3, after "abc"; both must
    // stand at column 8.
    box_->LoadText("\tx\r\nabc\ty\r\n");
    const qreal column = QFontMetricsF(box_->font()).horizontalAdvance(QLatin1Char(' '));
    QTextCursor cursor(box_->document());
    for (const char* after : {"x", "y"}) {
      cursor = box_->document()->find(QString::fromLatin1(after), cursor);
      const QTextBlock block = cursor.block();
      // Called for its effect: it makes the plain text layout lay the block out, without which the
      // block may have no lines to ask about.
      box_->document()->documentLayout()->blockBoundingRect(block);
      // A block's layout counts positions from the block's own start, while the cursor counts from
      // the document's.
      const QTextLine line =
          block.layout()->lineForTextPosition(cursor.selectionStart() - block.position());
      QCOMPARE(qRound(line.cursorToX(cursor.selectionStart() - block.position()) - line.x()),
               qRound(8 * column));
    }
  }

  void pasteReplacesTheSelection() {
    box_->LoadText("one two\r\n");
    QTextCursor cursor = box_->textCursor();
    // Positions 4 to 7 hold "two". The loaded CR LF after it is outside the selection and stays,
    // next to the lone LF that the paste brings.
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    box_->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
    QTest::keyClick(box_.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box_->Text(), std::string("one x\ny\r\n"));
  }

  // A paste is an undo step of its own, and the typing after it another,
  // whatever the paste holds and whatever it replaces.
  void aPasteAndTheTypingAfterItAreTwoUndoSteps_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("selectAll");
    QTest::newRow("no line break, over the whole text") << "P1" << true;
    QTest::newRow("no line break, at the caret") << "P1" << false;
    QTest::newRow("ending with a line break") << "P1\r\n" << true;
    QTest::newRow("a lone LF inside") << "a\nb" << true;
    QTest::newRow("a lone CR at the end") << "a\r" << false;
    QTest::newRow("longer than a piece") << QString(3000, QLatin1Char('p')) << true;
  }
  void aPasteAndTheTypingAfterItAreTwoUndoSteps() {
    QFETCH(QString, pasted);
    QFETCH(bool, selectAll);
    const std::string before(makro::testing::kSample);
    box_->LoadText(before);
    if (selectAll)
      QTest::keyClick(box_.get(), Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(box_.get(), Qt::Key_V, Qt::ControlModifier);
    // The text is read back rather than predicted, so the same steps serve every row. The two
    // checks that it changed keep the undo comparisons from passing on a paste or typing that did
    // nothing.
    const std::string afterPaste = box_->Text();
    QVERIFY(afterPaste != before);
    QTest::keyClicks(box_.get(), "zy");
    QVERIFY(box_->Text() != afterPaste);

    // The first undo must take both typed letters and nothing of the paste; the second must take
    // the whole paste and restore what it replaced.
    QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box_->Text(), afterPaste);
    QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box_->Text(), before);
  }

  void copyAndPasteKeepEveryByte() {
    const std::string text =
        "a\xA0"
        "b\r\nc";
    box_->LoadText(text);
    // Adds an LF and a CR that do not pair, so the held text has a no-break space, CR LFs and both
    // lone line ends at once.
    QGuiApplication::clipboard()->setText(QStringLiteral("\n\r"));
    QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box_.get(), Qt::Key_V, Qt::ControlModifier);
    const std::string held = box_->Text();
    QCOMPARE(held, text + "\r\n\n\r");

    QTest::keyClick(box_.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box_.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), DecodeCp1250(held));
    // The box is emptied first, so what it holds after the paste comes from the clipboard alone.
    QTest::keyClick(box_.get(), Qt::Key_Delete);
    QCOMPARE(box_->Text(), std::string());
    QTest::keyClick(box_.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box_->Text(), held);
  }

  void aLoneLineEndCanBeDeleted() {
    QGuiApplication::clipboard()->setText(QStringLiteral("a\rb"));
    QTest::keyClick(box_.get(), Qt::Key_V, Qt::ControlModifier);
    // Left passes the "b", so Backspace meets the lone CR and removes it as one character, joining
    // the two lines.
    QTest::keyClick(box_.get(), Qt::Key_Left);
    QTest::keyClick(box_.get(), Qt::Key_Backspace);
    QCOMPARE(box_->Text(), std::string("ab"));
  }

 private:
  // The rows the box lays its text out in.
  int ShownLines() const {
    int lines = 0;
    for (QTextBlock block = box_->document()->begin(); block.isValid(); block = block.next()) {
      // Blocks are laid out on demand, so this call comes before lineCount, which could otherwise
      // count too few. A block can have several rows, which is why rows are summed instead of
      // blocks.
      box_->document()->documentLayout()->blockBoundingRect(block);
      lines += block.layout()->lineCount();
    }
    return lines;
  }

  std::unique_ptr<MemoBox> box_;
};

MAKRO_UI_TEST_MAIN(MemoBoxTest)
#include "memo_box_test.moc"
