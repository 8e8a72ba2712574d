#include "configurator/image/lcdcharset.h"

#include <array>
#include <cstddef>

namespace kalvo {
namespace {

// Display codes of the Cyrillic capitals in Windows-1251 order, 0xC0 (А) to 0xDF (Я).
constexpr std::array<std::uint8_t, 32> kCapitals = {
    0x41, 0xA0, 0x42, 0xA1, 0xE0, 0x45, 0xA3, 0xA4,  // А Б В Г Д Е Ж З
    0xA5, 0xA6, 0x4B, 0xA7, 0x4D, 0x48, 0x4F, 0xA8,  // И Й К Л М Н О П
    0x50, 0x43, 0x54, 0xA9, 0xAA, 0x58, 0xE1, 0xAB,  // Р С Т У Ф Х Ц Ч
    0xAC, 0xE2, 0xAD, 0xAE, 0x62, 0xAF, 0xB0, 0xB1,  // Ш Щ Ъ Ы Ь Э Ю Я
};

constexpr std::uint8_t kCapitalA = 0xC0;
constexpr std::uint8_t kSmallA = 0xE0;
constexpr std::uint8_t kCapitalYo = 0xA8;
constexpr std::uint8_t kSmallYo = 0xB8;
constexpr std::uint8_t kYoCode = 0xA2;

constexpr std::array<std::uint8_t, 256> makeAnsiToLcd() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < kCapitals.size(); ++i) {
    table[kCapitalA + i] = kCapitals[i];
    table[kSmallA + i] = kCapitals[i];
  }
  table[kCapitalYo] = kYoCode;
  table[kSmallYo] = kYoCode;
  table[0x22] = 0xE7;  // the display has no double quote of its own
  table[0xB9] = 0x20;  // numero sign shown as a blank
  table[0xB2] = 0x49;  // Ukrainian І as the Latin I
  return table;
}

// Only the codes of letters that have no Latin look-alike come back as Cyrillic; the display's
// double quote comes back as a double quote.
constexpr std::array<std::uint8_t, 256> makeLcdToAnsi() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < kCapitals.size(); ++i) {
    if (kCapitals[i] >= 0x80) table[kCapitals[i]] = static_cast<std::uint8_t>(kCapitalA + i);
  }
  table[kYoCode] = kCapitalYo;
  table[0xE7] = 0x22;  // only a double quote is sent as 0xE7, so it comes back as one
  return table;
}

constexpr std::array<std::uint8_t, 256> kAnsiToLcd = makeAnsiToLcd();
constexpr std::array<std::uint8_t, 256> kLcdToAnsi = makeLcdToAnsi();

}  // namespace

std::uint8_t AnsiToLcd(std::uint8_t ansi) { return kAnsiToLcd[ansi]; }

std::uint8_t LcdToAnsi(std::uint8_t lcd) { return kLcdToAnsi[lcd]; }

}  // namespace kalvo
