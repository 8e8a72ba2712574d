/*
 * Converts between Windows-1251 bytes and QString one character per byte, so a text and its bytes
 * always have the same length. Decoding reads kHighHalf directly for bytes from 0x80. Every
 * encoding path goes through byteOf, which uses a dense reverse array, built on first use, for the
 * Cyrillic block and a scan of kHighHalf for everything else. The upper-case helpers keep a
 * capital only when the code page can encode it.
 */
#include "textcodec.h"

#include <array>

namespace kalvo::cp1251 {
namespace {

// Entry i is the UTF-16 unit of byte 0x80 + i; all 128 high bytes have an entry, so decoding never
// fails.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Reverse lookup: the Cyrillic block U+0400..U+045F is dense; the rest is a short scan.
struct Reverse {
  // Zero means the Cyrillic code point has no byte; every real entry is 0x80 or more, so zero
  // never collides with one.
  std::array<unsigned char, 0x60> cyrillic{};
  Reverse() {
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
      const char16_t u = kHighHalf[i];
      if (u >= 0x0400 && u < 0x0460) {
        cyrillic[static_cast<std::size_t>(u - 0x0400)] = static_cast<unsigned char>(0x80 + i);
      }
    }
  }
};

// Built once, on the first encode; initialising a function-local static is thread-safe in C++11
// and later.
const Reverse& reverse() {
  static const Reverse table;
  return table;
}

// Byte for c, or -1.
int byteOf(char16_t u) {
  // The lower half is ASCII: the code point is the byte itself, e.g. U+0041 gives 0x41.
  if (u < 0x80) return u;
  if (u >= 0x0400 && u < 0x0460) {
    const unsigned char b = reverse().cyrillic[static_cast<std::size_t>(u - 0x0400)];
    return b != 0 ? b : -1;
  }
  // Characters outside the Cyrillic block are found by their position: a match at index i is byte
  // 0x80 + i.
  for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
    if (kHighHalf[i] == u) return static_cast<int>(0x80 + i);
  }
  return -1;
}

}  // namespace

QChar fromByte(unsigned char b) {
  return b < 0x80 ? QChar(static_cast<char16_t>(b)) : QChar(kHighHalf[b - 0x80u]);
}

QString decode(const char* data, qsizetype size) {
  // Filled in full by the loop, so the uninitialised start is never seen.
  QString text(size, Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < size; ++i) {
    out[i] = fromByte(static_cast<unsigned char>(data[i]));
  }
  return text;
}

QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

bool tryEncode(const QString& text, QByteArray& out) {
  // One byte per character; the loop stops at the first character without a byte.
  out.resize(text.size());
  char* dst = out.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int b = byteOf(text[i].unicode());
    if (b < 0) return false;
    dst[i] = static_cast<char>(b);
  }
  return true;
}

QByteArray encodeLossy(const QString& text) {
  QByteArray out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int b = byteOf(text[i].unicode());
    out[i] = static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

bool canEncode(QChar c) { return byteOf(c.unicode()) >= 0; }

bool canEncode(const QString& text) {
  for (const QChar c : text) {
    if (!canEncode(c)) return false;
  }
  return true;
}

// Zero is ambiguous here: U+0000 also encodes to byte 0, so callers cannot tell it from a
// character without a byte.
unsigned char toByte(QChar c) {
  const int b = byteOf(c.unicode());
  return b < 0 ? 0 : static_cast<unsigned char>(b);
}

QChar toUpper(QChar c) {
  // QChar::toUpper follows Unicode; a capital outside the code page is dropped and the original
  // kept, so encoding the result cannot fail where the input did not.
  const QChar upper = c.toUpper();
  return canEncode(upper) ? upper : c;
}

QString toUpper(const QString& text) {
  QString out = text;
  for (QChar& c : out) c = toUpper(c);
  return out;
}

}  // namespace kalvo::cp1251
