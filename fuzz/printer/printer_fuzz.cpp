// Any bytes as printer text: the first byte chooses how the rest is cut into the pieces that the
// capture ticks find waiting. Whatever the cut, the lines are the same; no line is longer than the
// printer line or holds a CR or LF; every character can be saved as Windows-1251; and the lines,
// joined, are the text of every byte but CR and LF, less the line still waiting for its CR.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "common/textcodec.h"
#include "service/printer/printercapture.h"

namespace {

using kalvo::service::PrinterCapture;

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_printer: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t cut = data[0] % 17 + 1;  // piece size; 17: the whole input at once
  if (cut == 17) cut = std::max<std::size_t>(size - 1, 1);
  const std::span<const std::uint8_t> text(data + 1, size - 1);

  PrinterCapture whole;
  const QStringList lines = whole.take(text);
  PrinterCapture pieces;
  QStringList piecesLines;
  for (std::size_t at = 0; at < text.size(); at += cut) {
    const std::size_t n = std::min(cut, text.size() - at);
    piecesLines += pieces.take(text.subspan(at, n));
  }
  check(piecesLines == lines, "the lines depend on how the bytes were cut");
  check(pieces.PrinterLinePos() == whole.PrinterLinePos(), "the waiting line depends on the cut");
  check(whole.PrinterLinePos() >= 1 && whole.PrinterLinePos() <= PrinterCapture::kLineSize + 1,
        "the position left the printer line");

  QString shown;
  for (const QString& line : lines) {
    check(line.size() <= PrinterCapture::kLineSize, "a line longer than the printer line");
    check(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')),
          "a CR or LF in a line");
    check(kalvo::cp1251::canEncode(line), "a line that cannot be saved as Windows-1251");
    shown += line;
  }
  QString expected;
  for (const std::uint8_t b : text) {
    if (b != PrinterCapture::kCR && b != PrinterCapture::kLF) {
      expected += kalvo::service::printerChar(b);
    }
  }
  expected.chop(whole.PrinterLinePos() - 1);
  check(shown == expected, "the lines are not the text received");
  return 0;
}
