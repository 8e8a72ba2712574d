#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

#include "configurator/image/configimage.h"

// Test output shows texts as UTF-8 (found by argument-dependent lookup, so in Qt's namespace).
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{';
  for (const QString& text : list) *os << "\n  \"" << text.toStdString() << '"';
  *os << " }";
}

// Helpers of the decoder's tests.
namespace kalvo::test {

// Windows-1251 bytes of a text.
QByteArray ansi(const QString& text);
// The lines, each ended by CR LF, in Windows-1251: a file as the programs write it.
QByteArray crlfLines(const QStringList& lines);
// A text filled up with blanks to `width` characters.
QString padded(const QString& text, int width);
// Checks the image (it must be decodable) and decodes it into configFile and its tables.
void decodeImage(const ConfigImage& image, const QString& configFile);

}  // namespace kalvo::test
