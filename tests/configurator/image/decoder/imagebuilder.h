#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "configurator/image/configimage.h"
#include "configurator/image/imagelayout.h"
#include "configurator/image/imagerecords.h"

// Hand-made console images for the decoder's tests, its benchmark and its fuzz seeds: the
// configuration bank of one composition as the console holds it after a write (line tables,
// header, fixed bytes, empty slots, no relays, blank zone names), filled record by record.
// The menu bank stays 0xFF: no scenarios, empty archives.
namespace kalvo::test {

class ImageBuilder {
 public:
  explicit ImageBuilder(const Composition& composition);

  ConfigImage& image() { return image_; }
  const ImageLayout& layout() const { return layout_; }

  // Display bytes written as they stand, then a 0 byte, at the text cursor; its address.
  std::uint16_t text(const QByteArray& display);
  // A Windows-1251 text through AnsiToLcd, as the encoder writes it.
  std::uint16_t ansiText(const QByteArray& ansi);

  void zoneName(int zone, const QByteArray& ansi);  // through AnsiToLcd, blank-filled
  void detector(int device, int line, int number, const TDetectorEntry& entry);
  // An on detector of a type with a zone value and a Windows-1251 text.
  void detector(int device, int line, int number, int type, int zoneValue, const QByteArray& ansi);
  void lineRelay(int device, int line, const TRelayRecord& record);
  void unitRelay(int unit, int relay, const TRelayRecord& record);
  void module(int slot, const TModuleRecord& record);
  void direction(int number, const TDirectionRecord& record);
  void smokeOutput(int slot, int index, const TOutputAddress& output);  // index 0 to 63
  void scenario(int number, const TScenarioRecord& record);
  void bytes(std::size_t address, std::initializer_list<std::uint8_t> values);

 private:
  ConfigImage image_;
  ImageLayout layout_;
  std::size_t textCursor_;
};

// A configuration of every kind of record on console "-8", "ППКП1" "-4", "ППКП2" "-8": named
// zones, detectors with texts, relays in every mode, modules, directions, both smoke sections,
// scenarios with their valves, and both archives with records.
ConfigImage sampleImage();

// The largest configuration: the console and eight panels of 8 lines, every detector with a
// text, every zone named, every relay, module, direction, smoke output and scenario step set,
// both archives full.
ConfigImage fullImage();

// A record from its four bytes, as the tables of the format give them.
TRelayRecord relayFromBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

}  // namespace kalvo::test
