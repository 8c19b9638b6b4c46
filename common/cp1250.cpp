#include "cp1250.h"

// Qt
#include <QHash>
#include <QStringDecoder>

// std
#include <array>

namespace makro {
namespace {

// Tables taken once from Qt's own "windows-1250" codec, which maps all 256
// byte values; a table lookup per character keeps multi-megabyte texts fast.
struct Cp1250Tables {
  std::array<char16_t, 256> toUnicode{};
  QHash<char16_t, char> fromUnicode;

  Cp1250Tables() {
    QByteArray allBytes(256, '\0');
    for (int b = 0; b < 256; ++b)
      allBytes[b] = static_cast<char>(b);
    QStringDecoder decoder("windows-1250");
    const QString decoded = decoder(allBytes);
    Q_ASSERT(decoder.isValid() && decoded.size() == 256);
    for (int b = 0; b < 256; ++b) {
      toUnicode[b] = decoded.at(b).unicode();
      fromUnicode.insert(toUnicode[b], static_cast<char>(b));
    }
  }
};

const Cp1250Tables& Tables() {
  static const Cp1250Tables tables;
  return tables;
}

}  // namespace

QString DecodeCp1250(std::string_view bytes) {
  const auto& table = Tables().toUnicode;
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (unsigned char b : bytes)
    *out++ = QChar(table[b]);
  return text;
}

std::string EncodeCp1250(QStringView text) {
  const auto& table = Tables();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (unit < 0x80) {
      bytes.push_back(static_cast<char>(unit));
      continue;
    }
    const auto found = table.fromUnicode.constFind(unit);
    if (found != table.fromUnicode.cend()) {
      bytes.push_back(*found);
      continue;
    }
    bytes.push_back('?');
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
  }
  return bytes;
}

bool FitsCp1250(QStringView text) {
  const auto& table = Tables().fromUnicode;
  for (QChar c : text) {
    if (c.unicode() >= 0x80 && !table.contains(c.unicode()))
      return false;
  }
  return true;
}

}  // namespace makro
