#include "cp1250.h"

#include <gtest/gtest.h>

#include <string>

namespace makro {
namespace {

TEST(Cp1250, EveryByteDecodesToOneCharacterAndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    all.push_back(static_cast<char>(b));
  const QString decoded = DecodeCp1250(all);
  ASSERT_EQ(decoded.size(), 256);
  EXPECT_TRUE(FitsCp1250(decoded));
  EXPECT_EQ(EncodeCp1250(decoded), all);
}

TEST(Cp1250, MapsTheCodePagesLetters) {
  const struct {
    unsigned char byte;
    char16_t unit;
  } cases[] = {{0xF5, u'ő'}, {0xFB, u'ű'},      {0xE9, u'é'},      {0x8A, u'Š'},
               {0x80, u'€'}, {0xA0, u'\u00A0'}, {0x81, u'\u0081'}, {'!', u'!'}};
  for (const auto& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(DecodeCp1250(byte), QString(QChar(c.unit))) << int(c.byte);
    EXPECT_EQ(EncodeCp1250(QString(QChar(c.unit))), byte) << int(c.byte);
  }
}

TEST(Cp1250, CharactersOutsideTheCodePageBecomeOneQuestionMark) {
  const QString text = QString::fromUtf8(
      "a\xE2\x98\x83"
      "b\xF0\x9F\x98\x80"
      "c");  // snowman, emoji
  EXPECT_FALSE(FitsCp1250(text));
  EXPECT_EQ(EncodeCp1250(text), "a?b?c");
  EXPECT_EQ(EncodeCp1250(QString(QChar(0xD83D))), "?");  // a lone surrogate
}

}  // namespace
}  // namespace makro
