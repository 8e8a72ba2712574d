#pragma once

#include <QByteArray>
#include <algorithm>

// Text read from the image (already through LcdToAnsi) on its way into a file.
namespace kalvo {

// Control bytes 0x00 to 0x1F become blanks: a line break would split an INI line or an archive
// line, a 0 byte would end a value, and none of them is a character of the display.
inline bool isControlByte(unsigned char ansi) { return ansi < 0x20; }

inline QByteArray blankControlBytes(QByteArray ansi) {
  const auto control = [](char c) { return isControlByte(static_cast<unsigned char>(c)); };
  // Most texts have none: those are passed on without a copy.
  if (std::none_of(ansi.cbegin(), ansi.cend(), control)) return ansi;
  std::replace_if(ansi.begin(), ansi.end(), control, ' ');
  return ansi;
}

}  // namespace kalvo
