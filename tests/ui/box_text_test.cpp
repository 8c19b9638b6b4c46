// The rule of a box's document (box_text.h) on every road: what each way in
// writes, each way out reads back byte for byte, and the writer lays it out
// as the rule says.

// ui
#include "ui/box_text.h"
#include "tests/ui/window_driver.h"
#include "ui/memo_box.h"
#include "ui/memo_box_accessible.h"

// common
#include "common/cp1250.h"

// Qt
#include <QPlainTextDocumentLayout>
#include <QTextBlock>

// std
#include <memory>
#include <string>
#include <vector>

using makro::ContinuesLine;
using makro::DecodeCp1250;
using makro::DocumentByteCount;
using makro::DocumentBytes;
using makro::kPieceLength;
using makro::LineBlocks;
using makro::SelectionBytes;

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(LineBlocks)

namespace {

constexpr std::size_t kPiece = kPieceLength;

// `count` bytes that differ from their neighbours, so a byte lost or doubled
// anywhere shows.
std::string Distinct(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<char>('a' + static_cast<char>(i % 26));
  return bytes;
}

std::string Repeated(std::string_view bytes, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i)
    repeated.append(bytes);
  return repeated;
}

// A document set up as a box's.
std::unique_ptr<QTextDocument> BoxDocument() {
  auto document = std::make_unique<QTextDocument>();
  document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
  return document;
}

// The continuations that `bytes` takes by the rule: a line between two CR LF
// goes in pieces of kPiece characters, a lone CR or LF being one of them.
int PiecesBeyondTheFirst(std::string_view bytes) {
  int continuations = 0;
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string_view::npos)
      end = bytes.size();
    if (end > start)
      continuations += static_cast<int>((end - start - 1) / kPiece);
    start = end + 2;
  }
  return continuations;
}

// The same text as a screen reader reads it: each line end one LF.
QString AsRead(std::string_view bytes) {
  QString text = DecodeCp1250(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

struct Case {
  const char* name;
  std::string bytes;
};

std::vector<Case> Cases() {
  return {
      // Line ends.
      {"empty", ""},
      {"short lines", "a\r\nb\r\n"},
      {"no final line end", "a\r\nb"},
      {"lone CR and lone LF", "a\rb\nc\r\n"},
      {"only line ends", "\r\n\r\n\n\r"},
      {"CR, CR LF, LF", "\r\r\n\n"},
      {"LF then CR", "x\n\ry"},
      {"high bytes, no-break space, tab, NUL",
       std::string("\xA0\xF5\t\x80 x\x8A\xFF\r\n") + std::string(1, '\0')},
      // Long lines.
      {"a line of one piece", Distinct(kPiece) + "\r\n"},
      {"a line of a piece and a byte", Distinct(kPiece + 1)},
      {"a long line among short ones", "a\r\n" + Distinct(3 * kPiece + 5) + "\r\nb\r\n"},
      {"a lone CR where a piece ends", Distinct(kPiece) + "\r" + Distinct(kPiece)},
      {"a lone LF after a piece and a CR LF",
       Distinct(kPiece) + "\r\n\n" + Distinct(kPiece - 1) + "\n"},
      {"short lines for several blocks", Repeated("abcdefgh\r\n", 300)},
      {"short lines, then a long one", Repeated("ab\r\n", 400) + Distinct(2 * kPiece)},
  };
}

// Every case, written each way.
void AddCasesOnBothRoads() {
  QTest::addColumn<std::string>("bytes");
  QTest::addColumn<LineBlocks>("blocks");
  for (const Case& c : Cases()) {
    QTest::addRow("%s, filled", c.name) << c.bytes << LineBlocks::kShared;
    QTest::addRow("%s, edited", c.name) << c.bytes << LineBlocks::kEachOwn;
  }
}

void AddCases() {
  QTest::addColumn<std::string>("bytes");
  for (const Case& c : Cases())
    QTest::newRow(c.name) << c.bytes;
}

// The blocks' texts, each line separator shown as "|".
QStringList BlockTexts(const QTextDocument& document) {
  QStringList texts;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    texts << block.text().replace(QChar(QChar::LineSeparator), QLatin1Char('|'));
  return texts;
}

}  // namespace

class BoxTextTest : public QObject {
  Q_OBJECT

 private slots:
  // Written into an empty document, the bytes read back whole and in any two
  // parts, and are counted right; the lines go in pieces as long as the
  // rule lets them be, and no piece is empty.
  void writtenBytesReadBack_data() { AddCasesOnBothRoads(); }
  void writtenBytesReadBack() {
    QFETCH(std::string, bytes);
    QFETCH(LineBlocks, blocks);
    const std::unique_ptr<QTextDocument> document = BoxDocument();
    QTextCursor cursor(document.get());
    QVERIFY(makro::WriteBytes(cursor, bytes, blocks));

    QVERIFY(DocumentBytes(*document) == bytes);
    QCOMPARE(DocumentByteCount(*document), bytes.size());
    const int end = document->characterCount() - 1;
    const int step = std::max(1, end / 300);
    for (int cut = 0; cut <= end; cut += step) {
      QTextCursor first(document.get());
      first.setPosition(cut, QTextCursor::KeepAnchor);
      QTextCursor second(document.get());
      second.setPosition(cut);
      second.setPosition(end, QTextCursor::KeepAnchor);
      QVERIFY2(SelectionBytes(first) + SelectionBytes(second) == bytes,
               qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }

    int continuations = 0;
    int crLfBlocks = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      QVERIFY(block.length() - 1 <= kPieceLength);
      if (ContinuesLine(block)) {
        ++continuations;
        QVERIFY2(block.length() > 1 && block.previous().length() > 1, "an empty piece");
      } else if (block.previous().isValid()) {
        ++crLfBlocks;
      }
    }
    QCOMPARE(continuations, PiecesBeyondTheFirst(bytes));
    const auto crLfs = static_cast<int>(QByteArray::fromStdString(bytes).count("\r\n"));
    if (blocks == LineBlocks::kEachOwn)
      QCOMPARE(crLfBlocks, crLfs);
    else
      QVERIFY(crLfBlocks <= crLfs);
  }

  // The layout the rule's examples show: a fill lets short lines share a
  // block, ending the text's last line with a block; an edit gives each CR LF
  // a block; a lone line end is a line separator either way.
  void theLayoutOfTheExamples_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<LineBlocks>("blocks");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("filled") << std::string("a\r\nb\r\n") << LineBlocks::kShared
                            << QStringList{"a|b", ""};
    QTest::newRow("edited") << std::string("a\r\nb\r\n") << LineBlocks::kEachOwn
                            << QStringList{"a", "b", ""};
    QTest::newRow("lone LF, edited")
        << std::string("a\r\nb\n") << LineBlocks::kEachOwn << QStringList{"a", "b|"};
    QTest::newRow("lone CR, filled")
        << std::string("a\rb\r\n") << LineBlocks::kShared << QStringList{"a|b", ""};
    QTest::newRow("a line too long to share, filled")
        << "a\r\n" + std::string(kPiece - 1, 'x') + "\r\n"
        << LineBlocks::kShared << QStringList{"a", QString(kPiece - 1, QLatin1Char('x')), ""};
  }
  void theLayoutOfTheExamples() {
    QFETCH(std::string, bytes);
    QFETCH(LineBlocks, blocks);
    QFETCH(QStringList, texts);
    const std::unique_ptr<QTextDocument> document = BoxDocument();
    QTextCursor cursor(document.get());
    QVERIFY(makro::WriteBytes(cursor, bytes, blocks));
    QCOMPARE(BlockTexts(*document), texts);
    QVERIFY(DocumentBytes(*document) == bytes);
  }

  // A paste between two characters holds every byte between them, as one
  // undo step that takes the document back to what it was.
  void aPasteReadsBackAndUndoesWhole_data() { AddCases(); }
  void aPasteReadsBackAndUndoesWhole() {
    QFETCH(std::string, bytes);
    const std::unique_ptr<QTextDocument> document = BoxDocument();
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("<>"));
    document->clearUndoRedoStacks();
    cursor.setPosition(1);
    makro::InsertBytes(cursor, bytes);
    QVERIFY(DocumentBytes(*document) == "<" + bytes + ">");
    QCOMPARE(DocumentByteCount(*document), bytes.size() + 2);
    document->undo();
    QVERIFY(DocumentBytes(*document) == "<>");
    document->redo();
    QVERIFY(DocumentBytes(*document) == "<" + bytes + ">");
  }

  // A screen reader gets the characters as written, each line end one LF
  // and no continuation at all, whole and from any offset.
  void aScreenReaderReadsEachLineEndAsOne_data() { AddCasesOnBothRoads(); }
  void aScreenReaderReadsEachLineEndAsOne() {
    QFETCH(std::string, bytes);
    QFETCH(LineBlocks, blocks);
    makro::MemoBox box;
    QTextCursor cursor(box.document());
    QVERIFY(makro::WriteBytes(cursor, bytes, blocks));
    makro::MemoBoxAccessible reader(&box);
    const QString expected = AsRead(bytes);
    QCOMPARE(reader.characterCount(), static_cast<int>(expected.size()));
    QCOMPARE(reader.text(QAccessible::Value), expected);
    const int step = std::max(1, static_cast<int>(expected.size()) / 50);
    for (int from = 0; from <= expected.size(); from += step)
      QCOMPARE(reader.text(from, static_cast<int>(expected.size())), expected.sliced(from));
  }
};

MAKRO_UI_TEST_MAIN(BoxTextTest)
#include "box_text_test.moc"
