/*
 * Turns the bytes a console prints into text lines: take gathers them in PrinterLine across calls,
 * ends a line at CR or when 128 bytes are held, and lineText maps the held bytes with printerChar.
 */
#include "service/printer/printercapture.h"

#include "common/textcodec.h"

namespace kalvo::service {

namespace {

constexpr std::uint8_t kFirstPrinterCapital = 0x80;
constexpr std::uint8_t kLastPrinterCapital = 0x9F;
constexpr char16_t kCapitalA = u'\u0410';

}  // namespace

QChar printerChar(std::uint8_t byte) {
  if (byte >= kFirstPrinterCapital && byte <= kLastPrinterCapital) {
    // Byte 0x85, for example, gives U+0410 + 5 = U+0415.
    return QChar(static_cast<char16_t>(kCapitalA + (byte - kFirstPrinterCapital)));
  }
  return cp1251::fromByte(byte);
}

QString PrinterCapture::lineText() const {
  QString text;
  text.reserve(PrinterLinePos_ - 1);
  // PrinterLinePos_ is 1-based, so PrinterLinePos_ - 1 bytes are held.
  for (int i = 0; i < PrinterLinePos_ - 1; ++i) {
    text += printerChar(PrinterLine_[static_cast<std::size_t>(i)]);
  }
  return text;
}

QStringList PrinterCapture::take(std::span<const std::uint8_t> bytes) {
  QStringList lines;
  for (const std::uint8_t b : bytes) {
    if (b == kLF) continue;
    if (b == kCR) {
      lines << lineText();
      reset();
      continue;
    }
    // A full line ends here rather than run past PrinterLine.
    if (PrinterLinePos_ > kLineSize) {
      lines << lineText();
      reset();
    }
    // After the check above, PrinterLinePos_ is at most 128, so the index stays within 0 to 127.
    PrinterLine_[static_cast<std::size_t>(PrinterLinePos_ - 1)] = b;
    ++PrinterLinePos_;
  }
  return lines;
}

}  // namespace kalvo::service
