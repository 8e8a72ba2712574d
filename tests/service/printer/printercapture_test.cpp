#include "service/printer/printercapture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "common/textcodec.h"

namespace kalvo::service::test {
namespace {

std::vector<std::uint8_t> bytesOf(const QByteArray& text) { return {text.begin(), text.end()}; }

QStringList take(PrinterCapture& capture, const QByteArray& bytes) {
  const std::vector<std::uint8_t> b = bytesOf(bytes);
  return capture.take(b);
}

// Bytes as they come off the line, and the lines they make; `pending`: the bytes of the line
// still waiting for its CR.
struct CaptureCase {
  const char* name;
  QByteArray bytes;
  QStringList lines;
  int pending = 0;
};

TEST(PrinterCaptureTest, BytesBecomeLinesAtTheirCr) {
  const QByteArray x300(300, 'x');
  const CaptureCase cases[] = {
      {"CR LF between lines", "ABC\r\nDEF\r", {"ABC", "DEF"}},
      {"LF CR", "ABC\n\rDEF\n\r", {"ABC", "DEF"}},
      {"a CR alone is an empty line", "\r\r", {"", ""}},
      {"printer capitals", "\x80\x9F\r", {QStringLiteral("АЯ")}},
      {"Windows-1251 capitals and small letters",
       "\xC0\xDF\xE0\xFF\xA8\r",
       {QStringLiteral("АЯаяЁ")}},
      {"0x98 is a printer capital too", "\x98\r", {QStringLiteral("Ш")}},
      {"other bytes as they are",
       QByteArray("\x00\x09\x1B@ 1~\x7F\r", 9),
       {QString::fromLatin1("\x00\x09\x1B@ 1~\x7F", 8)}},
      {"a line without its CR waits", "ABC\r\nDE", {"ABC"}, 2},
      {"LF alone starts nothing", "\n\n", {}, 0},
      // 128 bytes fill the line; the CR behind them ends it without an empty line after it.
      {"exactly a full line", QByteArray(128, 'y') + "\r", {QString(128, u'y')}},
      {"a full line and one byte",
       QByteArray(129, 'y') + "\r",
       {QString(128, u'y'), QStringLiteral("y")}},
      {"a 300-byte line",
       x300 + "\r\n",
       {QString(128, u'x'), QString(128, u'x'), QString(44, u'x')}},
      {"a full line still waiting", x300.left(128), {}, 128},
      // LF does not take room in the line.
      {"LF inside a long line",
       QByteArray(100, 'z') + "\n" + QByteArray(28, 'z') + "\r",
       {QString(128, u'z')}},
  };
  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterCapture whole;
    EXPECT_EQ(take(whole, c.bytes), c.lines);
    EXPECT_EQ(whole.PrinterLinePos(), c.pending + 1);
    // Byte by byte, across as many calls: the same lines.
    PrinterCapture split;
    QStringList lines;
    for (const char b : c.bytes) lines += take(split, QByteArray(1, b));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(split.PrinterLinePos(), c.pending + 1);
  }
}

TEST(PrinterCaptureTest, ResetDropsTheLineBegun) {
  PrinterCapture capture;
  EXPECT_EQ(take(capture, "HALF"), QStringList{});
  capture.reset();
  EXPECT_EQ(capture.PrinterLinePos(), 1);
  EXPECT_EQ(take(capture, "NEW\r"), QStringList{"NEW"});
}

TEST(PrinterCaptureTest, EveryByteHasOneCharacterThatWindows1251Holds) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const QChar c = printerChar(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(cp1251::canEncode(c));  // a saved printer line writes every character back
    if (b >= 0x80 && b <= 0x9F) {
      EXPECT_EQ(c.unicode(), 0x0410 + (b - 0x80));
    } else if (b >= 0xC0) {
      EXPECT_EQ(c.unicode(), 0x0410 + (b - 0xC0));
    } else if (b < 0x80) {
      EXPECT_EQ(c.unicode(), b);
    }
  }
}

}  // namespace
}  // namespace kalvo::service::test
