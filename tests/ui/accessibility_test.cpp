// What a screen reader gets from the window: the boxes and the grid named
// as their labels show them, and a box's text without the marks of its
// long lines.

// ui
#include "tests/ui/window_driver.h"
#include "ui/box_text.h"

// common
#include "common/cp1250.h"

// Qt
#include <QAccessible>
#include <QTextBlock>

// std
#include <string>

using makro::DecodeCp1250;
using makro::kPieceLength;
using makro::SelectionBytes;
using makro::TfmMakroFeld;
using namespace makro::testing;

namespace {

// Checks the window through Qt's accessibility interfaces, which are what a screen reader asks.
// One data-driven test follows each label to its control and back; the others check the read-only
// state and the text interface of a box that holds a line longer than one piece. The offsets in
// that last test are written relative to the piece length, so they stay on either side of the mark
// if the length changes.
constexpr int kPiece = kPieceLength;

// A line of words, one of which the first mark splits, then a short line.
std::string TwoLines() {
  // With P for the piece length, the space lands at P-4 and the word starts at P-3, so "STR" ends
  // the first piece and "ADDLE" begins the second.
  std::string line(kPiece - 4, 'a');
  line.append(" STRADDLE tail");
  return line + "\r\nx\r\n";
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  // QTest runs this before each data row too, so text typed by one test cannot reach the next.
  void init() { window_ = OpenWindow(); }
  void cleanup() { window_.reset(); }

  void controlsAreNamedAsTheirLabels_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    // The role goes in as an int because the column is declared as int, and QFETCH needs the same
    // type.
    QTest::newRow("mmBe") << "mmBe"
                          << "lbNyers" << QStringLiteral("Nyers szöveg")
                          << static_cast<int>(QAccessible::EditableText);
    QTest::newRow("sgMakrok") << "sgMakrok"
                              << "lbMakrok" << QStringLiteral("Makrók")
                              << static_cast<int>(QAccessible::Table);
    QTest::newRow("mmKi") << "mmKi"
                          << "lbKifejtett" << QStringLiteral("Kifejtett szöveg")
                          << static_cast<int>(QAccessible::EditableText);
  }
  void controlsAreNamedAsTheirLabels() {
    QFETCH(QString, control);
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(int, role);
    auto* widget = window_->findChild<QWidget*>(control);
    auto* caption = window_->findChild<QLabel*>(label);
    // QVERIFY returns from the method on failure, so neither pointer is dereferenced below when a
    // name finds no widget of that type.
    QVERIFY(widget != nullptr && caption != nullptr);
    QCOMPARE(caption->buddy(), widget);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(static_cast<int>(accessible->role()), role);
    // The label says whom it names.
    QAccessibleInterface* labelAccessible = QAccessible::queryAccessibleInterface(caption);
    bool labels = false;
    // A label may have several relations, so one that leads back to the control is enough.
    for (const auto& relation : labelAccessible->relations(QAccessible::Labelled))
      labels = labels || relation.first->object() == widget;
    QVERIFY(labels);
  }

  void theOutputBoxReadsAsReadOnly() {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window_->mmKi);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(!accessible->state().editable);
    QVERIFY(QAccessible::queryAccessibleInterface(window_->mmBe)->state().editable);
  }

  // The text holds every character once and no mark: offsets, the caret,
  // selections and words run across the mark as on one line.
  void aLongLineReadsWithoutItsMark() {
    const std::string text = TwoLines();
    window_->mmBe->LoadText(text);
    // The second block must continue the first; without a split the offsets below would cross no
    // mark and prove nothing.
    QVERIFY(makro::ContinuesLine(window_->mmBe->document()->findBlockByNumber(1)));
    QAccessibleTextInterface* read =
        QAccessible::queryAccessibleInterface(window_->mmBe)->textInterface();
    QVERIFY(read != nullptr);
    const std::string line = text.substr(0, text.find('\r'));
    // Each line end counts as one character here, though the bytes hold CR and LF.
    const QString expected = DecodeCp1250(line) + QStringLiteral("\nx\n");
    QCOMPARE(read->characterCount(), static_cast<int>(expected.size()));
    QCOMPARE(read->text(0, read->characterCount()), expected);
    // Two characters from either side of the mark: "TRAD".
    QCOMPARE(read->text(kPiece - 2, kPiece + 2), DecodeCp1250(line.substr(kPiece - 2, 4)));

    int start = -1;
    int end = -1;
    QCOMPARE(read->textAtOffset(kPiece + 1, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("STRADDLE"));
    QCOMPARE(start, kPiece - 3);

    // The caret goes between "A" and "D", just past the mark. After the key the bytes from P-1
    // read "RAQD", so an offset that counted the mark would put the Q elsewhere.
    read->setCursorPosition(kPiece + 1);
    QCOMPARE(read->cursorPosition(), kPiece + 1);
    QTest::keyClicks(window_->mmBe, "Q");
    QCOMPARE(window_->mmBe->Text().substr(kPiece - 1, 4),
             line.substr(kPiece - 1, 2) + "Q" + line.substr(kPiece + 1, 1));

    // The Q now stands at P+1, where this selection ends, so the selected bytes are still "RA" of
    // the original line.
    read->setSelection(0, kPiece - 1, kPiece + 1);
    QCOMPARE(SelectionBytes(window_->mmBe->textCursor()), line.substr(kPiece - 1, 2));
    QCOMPARE(read->selectionCount(), 1);
    read->selection(0, &start, &end);
    QCOMPARE(start, kPiece - 1);
    QCOMPARE(end, kPiece + 1);
  }

 private:
  std::unique_ptr<TfmMakroFeld> window_;
};

MAKRO_UI_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
