#include "cp1250.h"

// Qt
#include <QStringDecoder>

// std
#include <array>
#include <cstdint>

namespace makro {
namespace {

// The byte that stands for a UTF-16 unit that code page 1250 cannot hold.
constexpr std::int16_t kUnmapped = -1;

// Tables taken once from Qt's own "windows-1250" codec, which maps all 256
// byte values. Both directions are flat arrays, so converting a text of many
// megabytes is one lookup a character.
struct Cp1250Tables {
  std::array<char16_t, 256> toUnicode{};
  std::array<std::int16_t, 0x10000> fromUnicode;

  Cp1250Tables() {
    fromUnicode.fill(kUnmapped);
    QByteArray allBytes(256, '\0');
    for (int b = 0; b < 256; ++b)
      allBytes[b] = static_cast<char>(b);
    QStringDecoder decoder("windows-1250");
    const QString decoded = decoder(allBytes);
    Q_ASSERT(decoder.isValid() && decoded.size() == 256);
    for (int b = 0; b < 256; ++b) {
      toUnicode[b] = decoded.at(b).unicode();
      fromUnicode[toUnicode[b]] = static_cast<std::int16_t>(b);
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
  const auto& table = Tables().fromUnicode;
  std::string bytes(static_cast<std::size_t>(text.size()), '\0');
  std::size_t size = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    const std::int16_t byte = table[unit];
    bytes[size++] = byte == kUnmapped ? '?' : static_cast<char>(byte);
    // A character outside the basic plane is two units but one "?".
    if (byte == kUnmapped && QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
        text[i + 1].isLowSurrogate())
      ++i;
  }
  bytes.resize(size);
  return bytes;
}

bool FitsCp1250(QStringView text) {
  const auto& table = Tables().fromUnicode;
  for (QChar c : text) {
    if (table[c.unicode()] == kUnmapped)
      return false;
  }
  return true;
}

}  // namespace makro
