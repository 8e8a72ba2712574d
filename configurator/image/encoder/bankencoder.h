#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "configurator/image/encoder/encodersource.h"
#include "configurator/image/encoder/encodervalues.h"
#include "configurator/image/imagelayout.h"
#include "configurator/image/imagerecords.h"

// The steps of building the configuration bank. BuildConfigImage (imageencoder.h) runs them in
// order; they are public so that each can be looked at on its own.
namespace kalvo {

class IniFile;

// The composition a build works from, taken once for the layout and the tables alike: the console
// and the panels up to the first "НЕТ", exactly "-8" eight lines and any other value four (the
// configurator's one reading, by which the tables are loaded too). None when the console is "НЕТ".
std::optional<Composition> compositionSnapshot(const LineCountTexts& texts);

// The name a device's last line shows in slot 60: "ПУ-П", "ППКОП 1" to "ППКОП 8".
QString deviceNameText(int device);

// The 256 zone names, matched exactly (case and blanks count).
class ZoneNameIndex {
 public:
  explicit ZoneNameIndex(const QStringList& names);  // zone 1 first; missing names are empty

  const QString& name(int zone) const;  // 1 to 256
  // Zone number - 1 of the first zone with this name (detectors, relays); none when no zone, and
  // none for the empty name, whatever zones have no name.
  std::optional<int> firstIndex(const QString& name) const;
  // Zone number - 1 of the last zone with this name; 255 when none (directions).
  std::uint8_t ZoneIndexByName(const QString& name) const;

 private:
  struct Matches {
    int first = 0;
    int last = 0;
  };
  std::array<QString, kZoneCount> names_;
  QHash<QString, Matches> matches_;
};

// One device's detector table while its line pages are written.
struct DeviceEncoding {
  int device = 0;
  int lines = 0;
  std::size_t base = 0;  // its first line page
  std::span<const DetectorCells> rows;
  // The texts placed for this device so far, by their bytes with Latin a-z taken as capitals:
  // an equal text later in the table points at the same copy. Texts are never shared across
  // devices.
  QHash<QByteArray, std::uint16_t> placed;
};

class ConfigBankEncoder {
 public:
  // `bank` is the configuration bank being built (32,768 bytes, all 0xFF at the start).
  ConfigBankEncoder(std::span<std::uint8_t> bank, const IniFile& config, const ImageLayout& layout,
                    const ZoneNameIndex& zones);

  // The `TRelayRecord` of a relay section ([РЕЛЕ dl], [БРВУ ur], a module's section).
  TRelayRecord relayRecord(const QString& section) const;
  // Writes it at the cursor; the cursor advances by 4.
  void EncodeRelay(std::size_t& cursor, const QString& section);

  void EncodeLineTables();  // both `LineTable` copies
  void EncodeRelayUnits();  // the 48 relay-unit relays from A
  void EncodeModules();     // the 64 module slots at ImageCursor, which advances past them
  void EncodeDirections();  // the 8 directions at ImageCursor, which advances past them
  void EncodeZoneNames();   // 256 names of 16 bytes; a longer name is cut to 16 characters
  // The line pages of one present device, from EntryCursor (which must be the device's base).
  // Throws EncodeError (TableSize) unless `rows` holds exactly 64 rows per line.
  void EncodeDevice(int device, std::span<const DetectorCells> rows);
  // One row (1-based) of the table: the slot at EntryCursor, which advances by 4. Throws
  // EncodeError (TextAreaFull) when its text does not fit.
  void EncodeDetectorRow(DeviceEncoding& table, int row);
  void EncodeHeaderAndFixedBytes();  // `ImageHeader` and the bytes written over the line pages
  // The present smoke sections one after the other from `start`.
  void EncodeSmokeSections(std::size_t start);
  // One `TOutputAddress` at the cursor (nothing for a text of no known kind); advances by 2.
  void TextToOutputAddress(std::size_t& cursor, const QString& text, const ValuePlace& place);

  std::size_t ImageCursor = 0;       // next module record, then next direction record
  std::size_t SmokeTableOffset = 0;  // A + 0x300
  std::size_t EntryCursor = 0;       // next `TDetectorEntry`, runs on over all devices
  std::size_t TextCursor = 0;        // next free byte of the text area

  int storedTexts = 0;  // texts written into the text area, device names included
  int sharedTexts = 0;  // entries pointing at a text of an earlier row

 private:
  std::uint16_t placeText(const QString& text, const QByteArray& bytes, const QString& owner);

  std::span<std::uint8_t> bank_;
  const IniFile& config_;
  const ImageLayout& layout_;
  const ZoneNameIndex& zones_;
};

}  // namespace kalvo
