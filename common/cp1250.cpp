/*
 * Puts Qt's string types in front of the code page table, which does the mapping both ways.
 */
#include "common/cp1250.h"

// common
#include "common/cp1250_table.h"

namespace makro {

QString DecodeCp1250(std::string_view bytes) {
  const auto& characters = Cp1250Characters();
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  // Unsigned, so that bytes from 0x80 up index places 128 to 255 rather than negative ones.
  for (unsigned char b : bytes)
    *out++ = QChar(characters[b]);
  return text;
}

std::string EncodeCp1250(QStringView text) {
  return EncodeCp1250Units(
      std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

bool FitsCp1250(QStringView text) {
  for (QChar c : text) {
    if (Cp1250Byte(c.unicode()) < 0)
      return false;
  }
  return true;
}

}  // namespace makro
