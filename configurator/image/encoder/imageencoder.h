#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

#include "configurator/image/configimage.h"
#include "configurator/image/encoder/encodeerror.h"
#include "configurator/image/encoder/encodersource.h"

// The encoder's entry points: the configuration bank for the write, and the scenario table
// patched into the menu-text bank. Errors are exceptions (kalvo::Error and its kinds) whose
// message the write shows as it stands; after one, nothing must be sent:
// - EncodeError: a configuration that must not reach the console (encodeerror.h);
// - ConvertError: a stored value whose digits are not digits;
// - FileWriteError: the ".bin" file could not be written;
// - kalvo::Error from FileEncoderSource: a detector table that cannot be read.
namespace kalvo {

class IniFile;

// What a build placed, for the caller and for tests.
struct EncodeSummary {
  int panelCount = 0;             // N, the panels of the composition encoded
  int lineCount = 0;              // L
  std::size_t textAreaStart = 0;  // first byte of the text area
  std::size_t textAreaNext = 0;   // first byte after the last text
  std::size_t textAreaEnd = 0;    // one past the last byte texts may use (0x8000)
  int storedTexts = 0;            // texts written, device names included
  int sharedTexts = 0;            // detector entries pointing at an earlier row's text
};

// The composition that a write may send, taken before anything else of the write: the console
// present, and no present panel after an absent one. The console holds the console and the panels
// up to the first absent one only, so a panel after it would be left out of the image without a
// word. Throws EncodeError (NoConsole, PanelAfterGap) naming the panels concerned.
void checkWritableComposition(const LineCountTexts& texts);

// Builds the configuration bank (image addresses 0x0000 to 0x7FFF) from the configuration file
// and the source. On success the whole image is replaced: the bank as built, 0xFF above it. On an
// error the image is left as it was.
EncodeSummary EncodeConfigBank(ConfigImage& image, const IniFile& config, EncoderSource& source);

// EncodeConfigBank, and the bank saved to `binPath` (32,768 bytes, the ".bin" beside the
// configuration file that was opened) through a temporary file renamed over the old one. The
// image is replaced only once the file is written; on any error neither changes.
EncodeSummary BuildConfigImage(ConfigImage& image, const IniFile& config, EncoderSource& source,
                               const QString& binPath);

// Writes the relay-scenario table ([СЦЕНАРИЙ 01] to [СЦЕНАРИЙ 64]) into the menu-text bank, the
// 32,768 bytes of the menu-text file, from bank offset 0x1300. Records and steps that the
// configuration leaves undefined keep the bank's bytes. All or nothing: on an error the bank is
// left as it was, so the write can encode it before it sends anything. `panelCount` is the N of
// the configuration bank built for the same write (EncodeSummary), which gives the relay units'
// output code.
void EncodeScenarios(std::span<std::uint8_t> menuBank, const IniFile& config, int panelCount);

// The configuration bank of a configuration on disk (its file and detector tables), as the write
// builds it; no ".bin" is written. For tests and tools.
ConfigImage encodeConfigFile(const QString& configFile, EncodeSummary* summary = nullptr);

}  // namespace kalvo
