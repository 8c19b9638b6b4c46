#include "common/cp1250.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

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
  // The last five bytes are those the code page leaves undefined.
  const struct {
    unsigned char byte;
    char16_t unit;
  } cases[] = {{0xF5, u'ő'},      {0xFB, u'ű'},      {0xE9, u'é'},      {0x8A, u'Š'},
               {0x80, u'€'},      {0xA0, u'\u00A0'}, {'!', u'!'},       {0x81, u'\u0081'},
               {0x83, u'\u0083'}, {0x88, u'\u0088'}, {0x90, u'\u0090'}, {0x98, u'\u0098'}};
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

// The toolkit's own codec, where this build of it has one, is a second opinion
// on every defined byte and on which characters the code page holds.
class Cp1250AgainstTheToolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QStringDecoder("windows-1250").isValid() || !QStringEncoder("windows-1250").isValid())
      GTEST_SKIP() << "this Qt has no windows-1250 codec";
  }

  // A byte the code page leaves undefined, or its stand-in character, which
  // has the same number: codecs differ on these.
  static bool IsUndefined(char32_t code) {
    return code == 0x81 || code == 0x83 || code == 0x88 || code == 0x90 || code == 0x98;
  }
};

TEST_F(Cp1250AgainstTheToolkit, DecodesEveryDefinedByteAlike) {
  for (int b = 0; b < 256; ++b) {
    if (IsUndefined(b))
      continue;
    const QByteArray byte(1, static_cast<char>(b));
    QStringDecoder decoder("windows-1250");
    EXPECT_EQ(DecodeCp1250(byte.toStdString()), QString(decoder(byte))) << b;
  }
}

// A character is in the code page when the codec encodes it to one byte that
// decodes back to it; the codec's substitute for the others varies.
TEST_F(Cp1250AgainstTheToolkit, HoldsExactlyTheCharactersTheCodecRoundTrips) {
  int held = 0;
  for (char32_t u = 0; u < 0x10000; ++u) {
    if (QChar::isSurrogate(u) || IsUndefined(u))
      continue;
    const QChar c(static_cast<char16_t>(u));
    QStringEncoder encoder("windows-1250");
    const QByteArray byte = encoder.encode(QStringView(&c, 1));
    QStringDecoder decoder("windows-1250");
    const bool roundTrips = byte.size() == 1 && QString(decoder(byte)) == QString(c);
    ASSERT_EQ(FitsCp1250(QStringView(&c, 1)), roundTrips) << std::hex << static_cast<unsigned>(u);
    if (roundTrips) {
      ++held;
      ASSERT_EQ(EncodeCp1250(QStringView(&c, 1)), byte.toStdString())
          << std::hex << static_cast<unsigned>(u);
    }
  }
  EXPECT_EQ(held, 256 - 5);
}

}  // namespace
}  // namespace makro
