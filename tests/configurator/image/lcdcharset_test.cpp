#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>

#include "common/textcodec.h"
#include "configurator/image/lcdcharset.h"

namespace kalvo {
namespace {

// The display's code for each Cyrillic capital, by Unicode letter: the Latin capital for the
// letters that look like one (and the Latin small b for Ь), an own code for the others.
const std::map<char16_t, std::uint8_t>& displayCodeOfCapital() {
  static const std::map<char16_t, std::uint8_t> codes = {
      {0x0410, 'A'},  {0x0411, 0xA0}, {0x0412, 'B'},  {0x0413, 0xA1}, {0x0414, 0xE0},
      {0x0415, 'E'},  {0x0401, 0xA2}, {0x0416, 0xA3}, {0x0417, 0xA4}, {0x0418, 0xA5},
      {0x0419, 0xA6}, {0x041A, 'K'},  {0x041B, 0xA7}, {0x041C, 'M'},  {0x041D, 'H'},
      {0x041E, 'O'},  {0x041F, 0xA8}, {0x0420, 'P'},  {0x0421, 'C'},  {0x0422, 'T'},
      {0x0423, 0xA9}, {0x0424, 0xAA}, {0x0425, 'X'},  {0x0426, 0xE1}, {0x0427, 0xAB},
      {0x0428, 0xAC}, {0x0429, 0xE2}, {0x042A, 0xAD}, {0x042B, 0xAE}, {0x042C, 'b'},
      {0x042D, 0xAF}, {0x042E, 0xB0}, {0x042F, 0xB1},
  };
  return codes;
}

// AnsiToLcd derived from the character each byte stands for in Windows-1251: a Cyrillic letter
// of either case takes its capital's code; three signs are replaced; everything else passes.
std::uint8_t expectedLcd(std::uint8_t ansi) {
  const QChar c = cp1251::fromByte(ansi);
  const auto letter = displayCodeOfCapital().find(c.toUpper().unicode());
  if (letter != displayCodeOfCapital().end()) return letter->second;
  switch (c.unicode()) {
    case u'"':
      return 0xE7;
    case 0x2116:  // №
      return 0x20;
    case 0x0406:  // Ukrainian І
      return 0x49;
    default:
      return ansi;
  }
}

// LcdToAnsi derived the other way: only the codes that no Latin letter shares come back, as the
// Windows-1251 byte of their capital, and the display's double quote comes back as one.
std::uint8_t expectedAnsi(std::uint8_t lcd) {
  if (lcd < 0x80) return lcd;
  if (lcd == 0xE7) return '"';
  for (const auto& [capital, code] : displayCodeOfCapital()) {
    if (code == lcd) return cp1251::toByte(QChar(capital));
  }
  return lcd;
}

TEST(DisplayCharset, EveryWindows1251ByteHasItsDisplayCode) {
  for (int b = 0; b < 256; ++b) {
    const auto ansi = static_cast<std::uint8_t>(b);
    EXPECT_EQ(AnsiToLcd(ansi), expectedLcd(ansi)) << "Windows-1251 byte " << b;
  }
}

TEST(DisplayCharset, EveryDisplayCodeReadsBack) {
  for (int b = 0; b < 256; ++b) {
    const auto lcd = static_cast<std::uint8_t>(b);
    EXPECT_EQ(LcdToAnsi(lcd), expectedAnsi(lcd)) << "display code " << b;
  }
}

TEST(DisplayCharset, ReadBackTableAsListed) {
  const std::array<std::array<std::uint8_t, 2>, 21> listed = {{
      {0xA0, 0xC1}, {0xA1, 0xC3}, {0xA2, 0xA8}, {0xA3, 0xC6}, {0xA4, 0xC7}, {0xA5, 0xC8},
      {0xA6, 0xC9}, {0xA7, 0xCB}, {0xA8, 0xCF}, {0xA9, 0xD3}, {0xAA, 0xD4}, {0xAB, 0xD7},
      {0xAC, 0xD8}, {0xAD, 0xDA}, {0xAE, 0xDB}, {0xAF, 0xDD}, {0xB0, 0xDE}, {0xB1, 0xDF},
      {0xE0, 0xC4}, {0xE1, 0xD6}, {0xE2, 0xD9},
  }};
  int changed = 0;
  for (int b = 0; b < 256; ++b) changed += LcdToAnsi(static_cast<std::uint8_t>(b)) != b ? 1 : 0;
  EXPECT_EQ(changed, 22);  // the 21 letters and the double quote
  for (const auto& [lcd, ansi] : listed) EXPECT_EQ(LcdToAnsi(lcd), ansi) << int(lcd);
  // Look-alike codes stay Latin.
  for (const std::uint8_t lcd :
       {0x41, 0x42, 0x45, 0x4B, 0x4D, 0x48, 0x4F, 0x50, 0x43, 0x54, 0x58, 0x62, 0x49}) {
    EXPECT_EQ(LcdToAnsi(lcd), lcd) << int(lcd);
  }
}

TEST(DisplayCharset, DoubleQuoteSurvivesReadBack) {
  // 0xE7 is the display code of '"' and of nothing else, so reading it back as '"' (not as the
  // small з, whose own code is 0xA4) keeps a quoted text unchanged at every read-back.
  EXPECT_EQ(LcdToAnsi(0xE7), 0x22);
  for (int b = 0; b < 256; ++b) {
    const auto ansi = static_cast<std::uint8_t>(b);
    EXPECT_EQ(AnsiToLcd(ansi) == 0xE7, ansi == 0x22) << "Windows-1251 byte " << b;
  }
  EXPECT_EQ(LcdToAnsi(AnsiToLcd(0xE7)), 0xC7);  // small з comes back as the capital З
}

QByteArray toLcd(const QString& text) {
  QByteArray out;
  for (const char c : cp1251::encodeLossy(text)) {
    out.append(static_cast<char>(AnsiToLcd(static_cast<std::uint8_t>(c))));
  }
  return out;
}

QString fromLcd(const QByteArray& lcd) {
  QByteArray ansi;
  for (const char c : lcd) ansi.append(static_cast<char>(LcdToAnsi(static_cast<std::uint8_t>(c))));
  return cp1251::decode(ansi);
}

TEST(DisplayCharset, TextsAsTheConsoleShowsThem) {
  // "зона" and "ЗОНА" (Cyrillic) reach the display as the same bytes.
  const QByteArray zone("\xA4\x4F\x48\x41", 4);
  EXPECT_EQ(toLcd(QStringLiteral("\u0437\u043E\u043D\u0430")), zone);
  EXPECT_EQ(toLcd(QStringLiteral("\u0417\u041E\u041D\u0410")), zone);
  // Back from the display: З stays Cyrillic, О Н А come back as the Latin O H A.
  EXPECT_EQ(fromLcd(zone), QStringLiteral("\u0417OHA"));

  struct Case {
    const char16_t* typed;
    const char16_t* readBack;
  } cases[] = {
      // Look-alikes come back Latin (Ь as the small b); letters with own codes come back Cyrillic.
      {u"\u0410\u0412\u0415\u041A\u041C\u041D\u041E\u0420\u0421\u0422\u0425\u042C",
       u"ABEKMHOPCTXb"},
      {u"\u0431\u0433\u0434\u0451\u0436\u0437\u0438\u0439\u043B\u043F\u0443\u0444\u0446\u0447"
       u"\u0448\u0449\u044A\u044B\u044D\u044E\u044F",
       u"\u0411\u0413\u0414\u0401\u0416\u0417\u0418\u0419\u041B\u041F\u0423\u0424\u0426\u0427"
       u"\u0428\u0429\u042A\u042B\u042D\u042E\u042F"},
      {u"\u0401\u0451", u"\u0401\u0401"},  // Ё and ё both become 0xA2
      {u"\u2116", u" "},                   // № becomes a blank
      {u"\u0406", u"I"},                   // Ukrainian І becomes the Latin I
      {u"\"\u0437\"", u"\"\u0417\""},      // quotes come back as quotes, з as З
      {u"abc xyz 0-9.,!", u"abc xyz 0-9.,!"},
  };
  for (const Case& c : cases) {
    const QString typed = QString::fromUtf16(c.typed);
    EXPECT_EQ(fromLcd(toLcd(typed)), QString::fromUtf16(c.readBack)) << typed.toStdString();
  }
}

}  // namespace
}  // namespace kalvo
