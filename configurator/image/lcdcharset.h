#pragma once

#include <cstdint>

// The console display's character set: ASCII at 0x20 to 0x7E and the Cyrillic capitals that have
// no Latin look-alike at 0xA0 to 0xB1 and 0xE0 to 0xE2. One character at a time; callers add the
// blank fill or the 0 terminator themselves.
namespace kalvo {

// Windows-1251 to display code: case folded, look-alike Cyrillic sent as the Latin capital.
std::uint8_t AnsiToLcd(std::uint8_t ansi);

// Display code to Windows-1251: only the codes that exist for Cyrillic alone map back.
std::uint8_t LcdToAnsi(std::uint8_t lcd);

}  // namespace kalvo
