/*
 * Builds test input bytes the way the programs write files: Windows-1251 text with CR LF line
 * ends. It also decodes a hand-made image into configuration files, running ValidateImage first
 * and feeding the decoder the layout that check returns.
 */
#include "tests/configurator/image/decoder/decodertest.h"

#include <gtest/gtest.h>

#include "common/inifile.h"
#include "common/textcodec.h"
#include "configurator/image/decoder/imagecheck.h"
#include "configurator/image/decoder/imagedecoder.h"

namespace kalvo::test {

QByteArray ansi(const QString& text) {
  QByteArray out;
  // EXPECT rather than ASSERT, because gtest's ASSERT cannot return a value. A text with a
  // character outside Windows-1251 fails the test and still returns whatever tryEncode left in
  // out.
  EXPECT_TRUE(cp1251::tryEncode(text, out)) << text.toStdString();
  return out;
}

QByteArray crlfLines(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) out += ansi(line) + "\r\n";
  return out;
}

QString padded(const QString& text, int width) {
  return text.leftJustified(width, QLatin1Char(' '));
}

void decodeImage(const ConfigImage& image, const QString& configFile) {
  const ImageCheck check = ValidateImage(image);
  // On failure, ASSERT_TRUE returns from this function, so the decoder is never reached with an
  // empty layout to dereference.
  ASSERT_TRUE(check.canDecode()) << check.message.toStdString();
  IniFile config(configFile);
  ImageDecoder(image, *check.layout, config).DecodeAll();
}

}  // namespace kalvo::test
