#pragma once

#include <QByteArray>
#include <QString>

// Windows-1251: the code page of every file and every text on the serial line.
// Every byte decodes to one character and encodes back to the same byte (the unassigned 0x98 is
// carried as U+0098), so text read from a file can always be written back unchanged.
namespace kalvo::cp1251 {

QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);

// Returns false (and leaves `out` unspecified) when a character has no Windows-1251 byte.
bool tryEncode(const QString& text, QByteArray& out);

// Encodes text known to be encodable; a character without a byte becomes '?'.
QByteArray encodeLossy(const QString& text);

bool canEncode(const QString& text);
bool canEncode(QChar c);

// One character as a byte; 0 when it has none.
unsigned char toByte(QChar c);
QChar fromByte(unsigned char b);

// Upper case under the code page's rules: a letter whose capital is not in Windows-1251 stays.
QChar toUpper(QChar c);
QString toUpper(const QString& text);

}  // namespace kalvo::cp1251
