// Where a box's bytes stand in its document, and an engine's text's bytes in
// the box that shows it: every byte is found at the position whose reading
// gives the bytes before it.

// ui
#include "ui/byte_places.h"
#include "tests/ui/window_driver.h"
#include "ui/box_text.h"
#include "ui/memo_box.h"

// engine
#include "engine/line_rule.h"

// Qt
#include <QTextCursor>

// std
#include <string>

using makro::BytePlaces;
using makro::MemoBox;

Q_DECLARE_METATYPE(std::string)

namespace {

// How a case's bytes get into the box.
enum class Entry { kLoaded, kPasted };

std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i)
    text.append(piece);
  return text;
}

// The bytes of `box` from its start to `position`.
std::string BytesBefore(const MemoBox& box, int position) {
  QTextCursor cursor(box.document());
  cursor.setPosition(position, QTextCursor::KeepAnchor);
  return makro::SelectionBytes(cursor);
}

bool InsideCrLf(std::string_view text, std::size_t offset) {
  return offset > 0 && offset < text.size() && text[offset - 1] == '\r' && text[offset] == '\n';
}

}  // namespace

class BytePlacesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyByteIsFound_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<std::string>("text");
    const auto both = [](const char* name, const std::string& text) {
      QTest::newRow(qPrintable(QStringLiteral("loaded, %1").arg(name)))
          << static_cast<int>(Entry::kLoaded) << text;
      QTest::newRow(qPrintable(QStringLiteral("pasted, %1").arg(name)))
          << static_cast<int>(Entry::kPasted) << text;
    };
    // Short lines share a block when loaded, each has its own when pasted.
    both("short lines", "ab\r\nc\r\n\r\ndef\r\n");
    both("no line break at the end", "x\r\nyz");
    both("empty", "");
    // Pieces joined by boundaries that stand for no byte.
    both("a long line", Repeated("0123456789", 250) + "\r\nend\r\n");
    both("long and short lines",
         Repeated("k", 1024) + "\r\n" + Repeated("m", 2049) + "\r\na\r\nb\r\n");
    both("high bytes", "\xe1rv\xedzt\xfbr\xf5\r\n\xa0\r\n");
    // Only a paste keeps a lone CR or LF, each one byte.
    QTest::newRow("pasted lone CR and LF")
        << static_cast<int>(Entry::kPasted) << std::string("a\nb\rc\r\nd\n\ne\r");
    QTest::newRow("pasted lone LF in a long line")
        << static_cast<int>(Entry::kPasted) << Repeated("w", 1500) + "\n" + Repeated("v", 900);
  }
  void everyByteIsFound() {
    QFETCH(int, entry);
    QFETCH(std::string, text);
    MemoBox box;
    if (static_cast<Entry>(entry) == Entry::kLoaded) {
      QVERIFY(box.LoadText(text));
      text = makro::ShapeLines(text);
    } else {
      QTextCursor cursor(box.document());
      makro::InsertBytes(cursor, text);
    }
    QCOMPARE(box.Text(), text);

    const BytePlaces places(*box.document());
    QCOMPARE(places.ByteCount(), text.size());
    QVERIFY(places.Describe(*box.document()));
    int last = -1;
    for (std::size_t offset = 0; offset <= text.size(); ++offset) {
      const int position = places.PositionOf(offset);
      if (InsideCrLf(text, offset)) {
        // The LF of a CR LF stands where its CR does.
        QCOMPARE(position, last);
        continue;
      }
      QVERIFY2(position > last, qPrintable(QStringLiteral("offset %1").arg(offset)));
      QCOMPARE(BytesBefore(box, position), text.substr(0, offset));
      QCOMPARE(places.OffsetOf(position), offset);
      last = position;
    }
    QCOMPARE(places.PositionOf(text.size() + 5), box.document()->characterCount() - 1);
  }

  void placesNoLongerDescribeAChangedDocument() {
    MemoBox box;
    QVERIFY(box.LoadText("abc\r\n"));
    const BytePlaces places(*box.document());
    QTextCursor cursor(box.document());
    cursor.insertText(QStringLiteral("x"));
    QVERIFY(!places.Describe(*box.document()));
    MemoBox other;
    QVERIFY(!places.Describe(*other.document()));
  }
};

MAKRO_UI_TEST_MAIN(BytePlacesTest)
#include "byte_places_test.moc"
