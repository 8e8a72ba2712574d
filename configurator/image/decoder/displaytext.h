#pragma once

#include <QByteArray>

// Text read from the image (already through LcdToAnsi) on its way into a file.
namespace kalvo {

// Control bytes 0x00 to 0x1F become blanks: a line break would split an INI line or an archive
// line, a 0 byte would end a value, and none of them is a character of the display.
inline QByteArray blankControlBytes(QByteArray ansi) {
  for (char& c : ansi) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return ansi;
}

}  // namespace kalvo
