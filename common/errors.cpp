/*
 * Builds the error classes' messages and converts text to int by hand, so only the forms
 * tryStrToInt accepts pass; strToInt throws on anything else and strToIntDef falls back on its
 * default.
 */
#include "errors.h"

#include <cstdint>
#include <limits>

namespace kalvo {

// what() carries the message as UTF-8, which the handler guard decodes back; message() returns the
// QString itself.
Error::Error(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

FileWriteError::FileWriteError(const QString& path)
    : Error(QStringLiteral("Unable to write to %1").arg(path)) {}

ConvertError::ConvertError(const QString& text)
    : Error(QStringLiteral("'%1' is not a valid integer value").arg(text)) {}

bool tryStrToInt(const QString& text, int& value) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  int base = 10;
  if (i < n && text[i] == QLatin1Char('$')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
             (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
    base = 16;
    i += 2;
  }
  // Empty text, or a sign or prefix with no digits after it, such as "$" or "-", fails here.
  if (i >= n) return false;
  // Accumulate as a magnitude and check the range of int, the negative side one larger. A
  // hexadecimal number fills 32 bits and wraps: "$FFFFFFFF" is -1, "-$FFFFFFFF" is 1.
  const unsigned long long limit =
      base == 16 ? std::numeric_limits<std::uint32_t>::max()
      : negative ? static_cast<unsigned long long>(std::numeric_limits<int>::max()) + 1
                 : static_cast<unsigned long long>(std::numeric_limits<int>::max());
  unsigned long long magnitude = 0;
  for (; i < n; ++i) {
    const char16_t c = text[i].unicode();
    int digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return false;
    }
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Checked after each digit, the magnitude stays below 0xFFFFFFFF times 16 plus 16, so it
    // cannot overflow.
    if (magnitude > limit) return false;
  }
  const auto bits = static_cast<std::uint32_t>(magnitude);
  // "-2147483648" gives bits 0x80000000; 0U minus that is 0x80000000 again, which is INT_MIN.
  value = static_cast<std::int32_t>(negative ? 0U - bits : bits);
  return true;
}

int strToInt(const QString& text) {
  int value = 0;
  if (!tryStrToInt(text, value)) throw ConvertError(text);
  return value;
}

int strToIntDef(const QString& text, int defaultValue) {
  int value = 0;
  return tryStrToInt(text, value) ? value : defaultValue;
}

}  // namespace kalvo
