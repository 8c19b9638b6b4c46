#include "common/cp1250_table.h"

// std
#include <cstddef>
#include <cstdint>

namespace makro {
namespace {

// The characters of bytes 0x80 to 0xFF; bytes below 0x80 are ASCII. The code
// page leaves 0x81, 0x83, 0x88, 0x90 and 0x98 undefined: each stands for the
// C1 control character of its own number, so that every byte value has a
// character of its own and survives a trip through a string of characters.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8
};

constexpr std::array<char16_t, 256> MakeToUnicode() {
  std::array<char16_t, 256> table{};
  for (std::size_t b = 0; b < 0x80; ++b)
    table[b] = static_cast<char16_t>(b);
  for (std::size_t b = 0x80; b < 256; ++b)
    table[b] = kUpperHalf[b - 0x80];
  return table;
}

constexpr std::array<char16_t, 256> kToUnicode = MakeToUnicode();

// Encoding gives back the byte a character was decoded from only when no two
// bytes share a character.
constexpr bool IsOneToOne(const std::array<char16_t, 256>& table) {
  for (std::size_t a = 0; a < table.size(); ++a) {
    for (std::size_t b = a + 1; b < table.size(); ++b) {
      if (table[a] == table[b])
        return false;
    }
  }
  return true;
}
static_assert(IsOneToOne(kToUnicode));

// The byte that stands for a UTF-16 unit that code page 1250 cannot hold.
constexpr std::int16_t kUnmapped = -1;

// The reverse of kToUnicode, flat over all UTF-16 units, so that encoding a
// text of many megabytes is one lookup a character. Its 128 KiB are filled at
// first use rather than stored in every program.
struct FromUnicodeTable {
  std::array<std::int16_t, 0x10000> bytes;

  FromUnicodeTable() {
    bytes.fill(kUnmapped);
    for (std::size_t b = 0; b < kToUnicode.size(); ++b)
      bytes[kToUnicode[b]] = static_cast<std::int16_t>(b);
  }
};

const std::array<std::int16_t, 0x10000>& FromUnicode() {
  static const FromUnicodeTable table;
  return table.bytes;
}

bool IsHighSurrogate(char16_t unit) {
  return (unit & 0xFC00) == 0xD800;
}

bool IsLowSurrogate(char16_t unit) {
  return (unit & 0xFC00) == 0xDC00;
}

}  // namespace

const std::array<char16_t, 256>& Cp1250Characters() {
  return kToUnicode;
}

int Cp1250Byte(char16_t unit) {
  return FromUnicode()[unit];
}

std::string EncodeCp1250Units(std::u16string_view units) {
  const auto& table = FromUnicode();
  std::string bytes(units.size(), '\0');
  std::size_t size = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    const std::int16_t byte = table[unit];
    bytes[size++] = byte == kUnmapped ? '?' : static_cast<char>(byte);
    // A character outside the basic plane is two units but one "?".
    if (byte == kUnmapped && IsHighSurrogate(unit) && i + 1 < units.size() &&
        IsLowSurrogate(units[i + 1]))
      ++i;
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace makro
