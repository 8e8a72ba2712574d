#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/inifile.h"
#include "configurator/image/configimage.h"
#include "configurator/image/imagelayout.h"

// Turns an image read from the console into a configuration file and its detector tables.
//
// Every place is found through the one layout that ValidateImage (imagecheck.h) accepted; every
// number read from the image is bounded before it is used: a record that points outside the
// composition, the text area or its value form's domain is skipped, never followed, so the files
// hold only values that parse as their forms. The group byte of a relay or a scenario is the one
// value kept as read whatever it holds: the encoder writes it back byte for byte.
namespace kalvo {

// Texts that a read writes into the new configuration before the decoders run.
inline const QString kReadSystemName = QStringLiteral("КАЛВО");
inline const QString kReadConsoleAddress = QStringLiteral("-1");

class ImageDecoder {
 public:
  // The image and the layout must outlive the decoder; configIni is the new configuration file.
  ImageDecoder(const ConfigImage& image, const ImageLayout& layout, IniFile& configIni);

  // The whole decoding of a read: a new configuration in configIni's file, from nothing:
  // [СИСТЕМА] "НАИМЕНОВАНИЕ" and [АДРЕС ПУ-П] "АДРЕС", then the six decoders below in this order.
  // The files are built in memory and each replaces the old one in one step once the whole image
  // is decoded: the detector tables, then the configuration file; then the tables of devices
  // that the image does not hold are removed. A failure on the way (Error for a detector table
  // named like the configuration file) leaves every file as it was; a write that fails throws
  // FileWriteError, and the files replaced before it stay replaced.
  void DecodeAll();

  // [ПРИБОРЫ]: the console and the present panels, " -4" or " -8".
  void DecodeDeviceList();
  // [ЗОНА] "1" to "256" (16 characters, trailing blanks kept), then the empty [ОБЩИЙ ПЛАН],
  // [ПЛАН ЗОНЫ ] and [БКА] keys.
  void DecodeZoneNames();
  // One detector table per device (".tb" and the device digit beside the configuration file, in
  // its store, each replaced whole at the end, or at the end of DecodeAll when that runs it), the
  // line relays, the relay-unit relays, the address modules and the older smoke links.
  void DecodeLinesAndOutputs();
  // [СЦЕНАРИЙ nn] from the menu bank's scenario table.
  void DecodeScenarios();
  // [НАПРАВЛЕНИЕ k], the "ТУШЕНИЕ" back-links of scenario targets, and "КОНТРОЛЬ" deleted from
  // the relays a direction drives.
  void DecodeDirections();
  // [СЕКЦИЯ 1] and [СЕКЦИЯ 2], and the "СЕКЦИЯ" of the scenarios that drive their valves.
  void DecodeSmokeSections();

  // The `OutputAddressText` of the `TOutputAddress` at an image address; empty for a missing
  // output, and for one outside the form's domain or outside the image.
  QString OutputAddressToText(std::size_t address) const;

 private:
  using ZoneNames = std::array<QString, kZoneCount>;
  // The zone names as [ЗОНА] holds them: kept by DecodeZoneNames as it writes them, or read
  // back once; no decoder after DecodeZoneNames changes them.
  const ZoneNames& zoneNames();
  QString zoneName(int index);  // of zone number index + 1; empty outside 0 to 255

  // A detector table being built, until it replaces its file.
  struct Table {
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<IniFile::Replacement> replacement;
  };
  // The detector tables of the present devices (into the files at `paths`, one per device) into
  // tables_; the line relays into the file.
  void decodeTables(const std::function<QString(int)>& zoneName, const QStringList& paths);
  void commitTables();

  const ConfigImage& image_;
  const ImageLayout& layout_;
  IniFile& config_;
  std::optional<ZoneNames> zoneNames_;
  std::vector<Table> tables_;
  bool keepTables_ = false;  // DecodeAll replaces the tables with the configuration file
};

// Image address of the scenario table in an image read from the console (0x9300).
inline constexpr std::size_t kReadScenarioTable = MenuBank.start + kScenarioTableOffset;

}  // namespace kalvo
