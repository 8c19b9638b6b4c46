// Word-wise keys and double-clicks on a line longer than a box's pieces give
// the bytes that the same keys give on the same line held in one block: a
// continuation mark is no word boundary at all.

// ui
#include "tests/ui/window_driver.h"
#include "ui/box_text.h"
#include "ui/memo_box.h"

// common
#include "common/cp1250.h"

// Qt
#include <QPlainTextEdit>
#include <QTextBlock>

// std
#include <functional>
#include <string>
#include <vector>

using makro::ContinuesLine;
using makro::DecodeCp1250;
using makro::EncodeCp1250;
using makro::kPieceLength;
using makro::MemoBox;
using makro::SelectionBytes;
using namespace makro::testing;

namespace {

constexpr std::size_t kPiece = kPieceLength;

// Words, separators, spaces of several kinds (a tab, a no-break space) and
// their mixtures, for the mark to fall at every place among them.
const std::string kProbe = "ab.,;  cd!!e  f\tgh \xA0ij?-k";

// A line whose first piece ends `shift` bytes into kProbe.
std::string LineWithMarkAt(std::size_t shift) {
  return std::string(kPiece - shift, 'w') + kProbe + " tail";
}

struct KeyCase {
  const char* name;
  std::function<void(QWidget*)> keys;
};

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(w, key, modifiers);
}

const std::vector<KeyCase>& KeyCases() {
  const auto ctrl = Qt::ControlModifier;
  const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  static const std::vector<KeyCase> cases{
      {"Ctrl+Delete", [=](QWidget* w) { Key(w, Qt::Key_Delete, ctrl); }},
      {"Ctrl+Backspace", [=](QWidget* w) { Key(w, Qt::Key_Backspace, ctrl); }},
      {"Ctrl+Right", [=](QWidget* w) { Key(w, Qt::Key_Right, ctrl); }},
      {"Ctrl+Left", [=](QWidget* w) { Key(w, Qt::Key_Left, ctrl); }},
      {"Ctrl+Shift+Right", [=](QWidget* w) { Key(w, Qt::Key_Right, ctrlShift); }},
      {"Ctrl+Shift+Left", [=](QWidget* w) { Key(w, Qt::Key_Left, ctrlShift); }},
      {"Ctrl+Shift+Right twice, Ctrl+Shift+Left",
       [=](QWidget* w) {
         Key(w, Qt::Key_Right, ctrlShift);
         Key(w, Qt::Key_Right, ctrlShift);
         Key(w, Qt::Key_Left, ctrlShift);
       }},
      {"Shift+Right, then Ctrl+Right",
       [=](QWidget* w) {
         Key(w, Qt::Key_Right, Qt::ShiftModifier);
         Key(w, Qt::Key_Right, ctrl);
       }},
      {"Ctrl+Shift+Left, then Ctrl+Delete",
       [=](QWidget* w) {
         Key(w, Qt::Key_Left, ctrlShift);
         Key(w, Qt::Key_Delete, ctrl);
       }},
  };
  return cases;
}

// The document position of byte `at` of the box's first line, which holds
// no line break: before the mark where `at` falls on one, unless `afterMark`.
int PositionOfByte(const MemoBox& box, std::size_t at, bool afterMark) {
  int bytes = 0;
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
    const int length = block.length() - 1;
    const int rest = static_cast<int>(at) - bytes;
    if (rest < length || (rest == length && !(afterMark && ContinuesLine(block.next()))))
      return block.position() + rest;
    bytes += length;
  }
  return -1;
}

// What a line holds near the mark, for a message.
std::string Around(const std::string& line) {
  std::string shown(1, '"');
  shown.append(line, std::min(line.size(), kPiece - 12)).push_back('"');
  return shown;
}

// The bytes of a plain box's text read as a MemoBox reads its own: blocks
// joined by CR LF, a no-break space as itself.
std::string BytesOf(const QPlainTextEdit& edit) {
  std::string bytes;
  for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
    bytes.append(block == edit.document()->begin() ? "" : "\r\n")
        .append(EncodeCp1250(block.text()));
  return bytes;
}

}  // namespace

class WordStepsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    box_ = std::make_unique<MemoBox>();
    QVERIFY(ShowActive(*box_));
    oneBlock_ = std::make_unique<QPlainTextEdit>();
    oneBlock_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QVERIFY(ShowActive(*oneBlock_));
  }
  void cleanup() {
    box_.reset();
    oneBlock_.reset();
  }

  // The line of the report: 1015 bytes "a", then " STRADDLEWORDX tail",
  // the first row ending after "STRADDLE"; the keys from the report.
  void theReportedKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("keys");
    QTest::newRow("Ctrl+Delete after STRA") << 1020 << "delete";
    QTest::newRow("Ctrl+Backspace after WO") << 1026 << "backspace";
    QTest::newRow("Ctrl+Right after STRADD") << 1022 << "right";
  }
  void theReportedKeys() {
    QFETCH(int, start);
    QFETCH(QString, keys);
    const std::string line = std::string(1015, 'a') + " STRADDLEWORDX tail";
    const auto press = [&](QWidget* w) {
      if (keys == QLatin1String("delete"))
        QTest::keyClick(w, Qt::Key_Delete, Qt::ControlModifier);
      else if (keys == QLatin1String("backspace"))
        QTest::keyClick(w, Qt::Key_Backspace, Qt::ControlModifier);
      else
        QTest::keyClick(w, Qt::Key_Right, Qt::ControlModifier);
      QTest::keyClicks(w, "Q");
    };
    for (const bool afterMark : {false, true}) {
      ExpectSameBytes(line, static_cast<std::size_t>(start), afterMark,
                      {keys.toLatin1().constData(), press});
    }
  }

  // Every key of the table from either side of the mark and the places
  // next to it, the mark at every place in a mixture of words, separators
  // and spaces.
  void everyWordKeyIgnoresTheMark() {
    for (std::size_t shift = 0; shift <= kProbe.size(); ++shift) {
      const std::string line = LineWithMarkAt(shift);
      for (std::size_t at = kPiece - 1; at <= kPiece + 1; ++at) {
        for (const KeyCase& keyCase : KeyCases()) {
          const KeyCase typed{keyCase.name, [&keyCase](QWidget* w) {
                                keyCase.keys(w);
                                QTest::keyClicks(w, "Q");
                              }};
          for (const bool afterMark : {false, at == kPiece}) {
            ExpectSameBytes(line, at, afterMark, typed);
            if (QTest::currentTestFailed())
              return;
          }
        }
      }
    }
  }

  // A selection made by the keys holds the bytes the one block selects.
  void aWordSelectionHoldsTheSameBytes() {
    const std::string line = LineWithMarkAt(1);  // the mark inside "ab"
    for (std::size_t at = kPiece - 4; at <= kPiece + 4; ++at) {
      for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
        Load(line, at, false);
        QTest::keyClick(box_.get(), key, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(oneBlock_.get(), key, Qt::ControlModifier | Qt::ShiftModifier);
        const QByteArray where = QByteArray::number(static_cast<qulonglong>(at));
        QVERIFY2(SelectionBytes(box_->textCursor()) ==
                     EncodeCp1250(oneBlock_->textCursor().selectedText()),
                 where.constData());
      }
    }
  }

  // A double-click on either part of a word split by the mark selects the
  // whole word, as on the one block; so it does on words near the mark.
  void aDoubleClickSelectsTheWholeWord() {
    for (const std::size_t shift : {std::size_t{1}, std::size_t{8}, std::size_t{12}}) {
      const std::string line = LineWithMarkAt(shift);
      for (std::size_t at = kPiece - 3; at <= kPiece + 3; ++at) {
        // Fresh boxes: a click soon after a double-click near it is a
        // triple-click.
        init();
        Load(line, at, true);
        DoubleClickAtCaret(*box_);
        DoubleClickAtCaret(*oneBlock_);
        const std::string where = "mark " + std::to_string(shift) + ", byte " + std::to_string(at);
        QVERIFY2(SelectionBytes(box_->textCursor()) ==
                     EncodeCp1250(oneBlock_->textCursor().selectedText()),
                 where.c_str());
        QTest::keyClicks(box_.get(), "Q");
        QTest::keyClicks(oneBlock_.get(), "Q");
        QVERIFY2(box_->Text() == BytesOf(*oneBlock_), (where + ": " + Around(box_->Text()) +
                                                       " instead of " + Around(BytesOf(*oneBlock_)))
                                                          .c_str());
      }
    }
  }

 private:
  // Both boxes hold `line`, the caret at byte `at`.
  void Load(const std::string& line, std::size_t at, bool afterMark) {
    box_->LoadText(line);
    QTextCursor cursor(box_->document());
    cursor.setPosition(PositionOfByte(*box_, at, afterMark));
    box_->setTextCursor(cursor);
    // The line break after the line, as the box holds it.
    oneBlock_->setPlainText(DecodeCp1250(line) + QLatin1Char('\n'));
    QTextCursor plain(oneBlock_->document());
    plain.setPosition(static_cast<int>(at));
    oneBlock_->setTextCursor(plain);
  }

  void ExpectSameBytes(const std::string& line, std::size_t at, bool afterMark,
                       const KeyCase& keyCase) {
    Load(line, at, afterMark);
    QVERIFY(ContinuesLine(box_->document()->findBlockByNumber(1)));
    keyCase.keys(box_.get());
    keyCase.keys(oneBlock_.get());
    const std::string where = std::string(keyCase.name) + " from byte " + std::to_string(at) +
                              (afterMark ? " after" : " before") +
                              " the mark: " + Around(box_->Text()) + " instead of " +
                              Around(BytesOf(*oneBlock_));
    QVERIFY2(box_->Text() == BytesOf(*oneBlock_), where.c_str());
  }

  static void DoubleClickAtCaret(QPlainTextEdit& edit) {
    edit.ensureCursorVisible();
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, edit.cursorRect().center());
  }

  std::unique_ptr<MemoBox> box_;
  std::unique_ptr<QPlainTextEdit> oneBlock_;
};

MAKRO_UI_TEST_MAIN(WordStepsTest)
#include "word_steps_test.moc"
