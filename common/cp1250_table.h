// Code page 1250 itself, without any toolkit: the character of each byte and
// the byte of each character, for every front end that turns bytes into
// characters and back (the window and the batch command through Qt's
// strings, the page through JavaScript's).
//
// Every one of the 256 byte values has a character of its own and encodes
// back to the same byte.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace makro {

// The UTF-16 unit of each byte. Bytes below 0x80 are ASCII; the five bytes
// the code page leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) stand for
// the C1 control character of their own number.
[[nodiscard]] const std::array<char16_t, 256>& Cp1250Characters();

// The byte of a UTF-16 unit, or -1 when code page 1250 has none for it.
[[nodiscard]] int Cp1250Byte(char16_t unit);

// `units` (UTF-16) in code page 1250. A unit the code page cannot hold
// becomes "?", and a character outside the basic plane (a surrogate pair)
// one "?".
[[nodiscard]] std::string EncodeCp1250Units(std::u16string_view units);

}  // namespace makro
