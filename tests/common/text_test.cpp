/*
 * Tests the Windows-1251 helpers and the integer parser. The codec is checked on a full 256-byte
 * round trip, on single bytes against known characters in both directions, on characters outside
 * the code page, and on upper-casing. The parser is checked on signs, spaces, hexadecimal, 32-bit
 * bounds, its error text and its default.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/textcodec.h"

namespace kalvo {
namespace {

// Each of the 256 bytes decodes to one character and encodes back to itself, so no two bytes share
// a character.
TEST(Cp1251, EveryByteRoundTrips) {
  QByteArray all(256, Qt::Uninitialized);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  const QString text = cp1251::decode(all);
  ASSERT_EQ(text.size(), 256);
  QByteArray back;
  ASSERT_TRUE(cp1251::tryEncode(text, back));
  EXPECT_EQ(back, all);
}

// Each pair is checked both ways, including 0x98, which is expected to pass through as U+0098.
TEST(Cp1251, KnownCodePoints) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {
      {0xC0, u'А'}, {0xDF, u'Я'}, {0xE0, u'а'},   {0xFF, u'я'},   {0xA8, u'Ё'},
      {0xB8, u'ё'}, {0xB9, u'№'}, {0x88, 0x20AC}, {0x98, 0x0098}, {0x41, u'A'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp1251::fromByte(c.byte).unicode(), c.unicode) << int(c.byte);
    EXPECT_EQ(cp1251::toByte(QChar(c.unicode)), c.byte) << int(c.byte);
  }
}

// tryEncode fails the whole string on one unencodable character, while encodeLossy writes '?' in
// its place.
TEST(Cp1251, RefusesCharactersOutsideTheCodePage) {
  QByteArray out;
  EXPECT_FALSE(cp1251::tryEncode(QStringLiteral("ЗОНА Ω"), out));
  EXPECT_FALSE(cp1251::canEncode(QString::fromUtf8("日本")));
  EXPECT_TRUE(cp1251::canEncode(QStringLiteral("ЛЕСТНИЦА №1 «А»")));
  EXPECT_EQ(cp1251::encodeLossy(QStringLiteral("AΩ")), QByteArray("A?"));
}

// Upper-casing keeps every result encodable: a letter whose capital lies outside the code page is
// left unchanged.
TEST(Cp1251, UpperCaseKeepsTheCodePage) {
  EXPECT_EQ(cp1251::toUpper(QStringLiteral("лестница ёж abc")), QStringLiteral("ЛЕСТНИЦА ЁЖ ABC"));
  // The micro sign's capital (Greek) is not in Windows-1251: it stays as it is.
  EXPECT_EQ(cp1251::toUpper(QChar(0x00B5)), QChar(0x00B5));
  EXPECT_EQ(cp1251::toUpper(QChar(u'ў')), QChar(u'Ў'));
}

// Hexadecimal reads as a 32-bit pattern, so "$FFFFFFFF" gives -1 and "-$FFFFFFFF" negates that to
// 1. A 33rd bit is refused. Leading spaces pass, but trailing ones do not.
TEST(StrToInt, AcceptsWhatTheFilesHold) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-8", true, -8},
      {"+7", true, 7},
      {"  12", true, 12},
      {"$1F", true, 31},
      {"0x1f", true, 31},
      // Hexadecimal fills 32 bits and wraps, as the class library reads it.
      {"$FFFFFFFF", true, -1},
      {"-$FFFFFFFF", true, 1},
      {"$80000000", true, -2147483647 - 1},
      {"0x0000000FF", true, 255},
      {"$100000000", false, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"", false, 0},
      {"12 ", false, 0},
      {"1.5", false, 0},
      {"НЕТ", false, 0},
      {"-", false, 0},
      {"0x", false, 0},
      {"$", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    int value = -1;
    EXPECT_EQ(tryStrToInt(QString::fromUtf8(c.text), value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// strToInt throws ConvertError quoting the input, and strToIntDef returns the given default
// instead.
TEST(StrToInt, ErrorTextNamesTheInput) {
  try {
    strToInt(QStringLiteral("ABC"));
    FAIL() << "no error raised";
  } catch (const ConvertError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("'ABC' is not a valid integer value"));
  }
  EXPECT_EQ(strToIntDef(QStringLiteral("x"), 255), 255);
}

}  // namespace
}  // namespace kalvo
