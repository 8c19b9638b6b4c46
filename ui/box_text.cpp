#include "box_text.h"

// common
#include "cp1250.h"

// Qt
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextFragment>

// std
#include <algorithm>

namespace makro {
namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

// Set on the format of a line separator that stands for a lone CR; a line
// separator without it stands for a lone LF.
constexpr int kLoneCrProperty = QTextFormat::UserProperty;

bool IsLoneCr(const QTextDocument& document, int position) {
  const QTextBlock block = document.findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (fragment.contains(position))
      return fragment.charFormat().boolProperty(kLoneCrProperty);
  }
  return false;
}

// The bytes of document positions `from` to `to`, whose raw text is `raw`.
std::string BytesBetween(const QTextDocument& document, const QString& raw, int from, int to) {
  const QStringView view = QStringView(raw).sliced(from, to - from);
  // One conversion for the whole range (a separator becomes an unmappable
  // "?"), then the lines copied between the separators: converting line by
  // line costs a string for every line.
  const std::string encoded = EncodeCp1250(view);
  std::string bytes;
  bytes.reserve(encoded.size() + static_cast<std::size_t>(document.blockCount()));
  const char16_t* const chars = view.utf16();
  const qsizetype size = view.size();
  std::size_t lineStart = 0;
  std::size_t at = 0;  // in `encoded`, where chars[i] went
  for (qsizetype i = 0; i < size; ++i, ++at) {
    const char16_t c = chars[i];
    if (c == kParagraphSeparator || c == kLineSeparator) {
      bytes.append(encoded, lineStart, at - lineStart);
      if (c == kParagraphSeparator)
        bytes.append("\r\n");
      else
        bytes.push_back(IsLoneCr(document, from + static_cast<int>(i)) ? '\r' : '\n');
      lineStart = at + 1;
    } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1])) {
      ++i;  // the pair became one "?"
    }
  }
  bytes.append(encoded, lineStart);
  return bytes;
}

}  // namespace

std::size_t DocumentByteCount(const QTextDocument& document) {
  // The raw text holds a separator between blocks but none after the last;
  // each of them stands for two bytes, every other character for one.
  const auto characters = static_cast<std::size_t>(document.characterCount() - 1);
  return characters + static_cast<std::size_t>(document.blockCount() - 1);
}

std::string DocumentBytes(const QTextDocument& document) {
  const QString raw = document.toRawText();
  return BytesBetween(document, raw, 0, static_cast<int>(raw.size()));
}

std::string SelectionBytes(const QTextCursor& cursor) {
  if (!cursor.hasSelection())
    return {};
  const QTextDocument& document = *cursor.document();
  const QString raw = document.toRawText();
  const int to = std::min(cursor.selectionEnd(), static_cast<int>(raw.size()));
  return BytesBetween(document, raw, cursor.selectionStart(), to);
}

void InsertBytes(QTextCursor& cursor, std::string_view bytes) {
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  QTextCharFormat plain = cursor.charFormat();
  plain.clearProperty(kLoneCrProperty);
  QTextCharFormat loneCr = plain;
  loneCr.setProperty(kLoneCrProperty, true);
  const QString lineSeparator(QChar{kLineSeparator});

  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    if (b != '\r' && b != '\n')
      continue;
    if (i > lineStart)
      cursor.insertText(DecodeCp1250(bytes.substr(lineStart, i - lineStart)), plain);
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      cursor.insertBlock();
      ++i;
    } else {
      cursor.insertText(lineSeparator, b == '\r' ? loneCr : plain);
    }
    lineStart = i + 1;
  }
  if (lineStart < bytes.size())
    cursor.insertText(DecodeCp1250(bytes.substr(lineStart)), plain);
  cursor.endEditBlock();
}

QString FittedToCp1250(const QString& text) {
  return FitsCp1250(text) ? text : DecodeCp1250(EncodeCp1250(text));
}

}  // namespace makro
