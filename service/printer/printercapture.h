#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <span>

// The printer mode's capture: the text that a console prints, as it comes off the serial line.
namespace kalvo::service {

// One printer byte as a character: 0x80 to 0x9F are the capitals "А" to "Я" of the console's
// printer (Windows-1251 puts them at 0xC0 to 0xDF); every other byte is its Windows-1251
// character.
QChar printerChar(std::uint8_t byte);

// Bytes gather in PrinterLine until a CR ends the line; LF is dropped; the CR is not part of the
// text. A line without its CR waits across calls. A line that fills the 128 bytes of PrinterLine
// before its CR ends there, and the bytes behind it start the next line.
class PrinterCapture {
 public:
  static constexpr int kLineSize = 128;
  static constexpr std::uint8_t kCR = 0x0D;
  static constexpr std::uint8_t kLF = 0x0A;

  // An empty line (PrinterLinePos 1); a line begun before is dropped.
  void reset() { PrinterLinePos_ = 1; }
  // Takes received bytes; returns the lines they complete, in order.
  QStringList take(std::span<const std::uint8_t> bytes);
  // The 1-based position where the next byte goes.
  int PrinterLinePos() const { return PrinterLinePos_; }

 private:
  QString lineText() const;

  std::array<std::uint8_t, kLineSize> PrinterLine_{};
  int PrinterLinePos_ = 1;
};

}  // namespace kalvo::service
