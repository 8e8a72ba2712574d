#include "configurator/image/encoder/encodersource.h"

#include <stdexcept>
#include <utility>

#include "common/inifile.h"
#include "complex/configfiles.h"
#include "configurator/image/encoder/bankencoder.h"

namespace kalvo {

std::vector<DetectorCells> detectorCellsOf(const DetectorTable& table) {
  if (table.rows.empty()) return {};
  return {table.rows.begin() + 1, table.rows.end()};
}

FileEncoderSource::FileEncoderSource(QString configFile) : configFile_(std::move(configFile)) {}

LineCountTexts FileEncoderSource::lineCountTexts() { return readComposition(IniFile(configFile_)); }

QStringList FileEncoderSource::zoneNames() { return readZoneNames(IniFile(configFile_)); }

std::vector<DetectorCells> FileEncoderSource::detectorRows(int device, int lines) {
  return detectorCellsOf(readDetectorTable(detectorTablePath(configFile_, device), device,
                                           lines == 8 ? kEightLineRows : kFourLineRows));
}

GatheredSource::GatheredSource(EncoderSource& source)
    : composition_(source.lineCountTexts()), zones_(source.zoneNames()) {
  // The devices and line counts the build will ask for, console first.
  const auto composition = compositionSnapshot(composition_);
  if (!composition) return;  // no console: the build refuses before it reads a table
  for (int device = 0; device < composition->deviceCount(); ++device) {
    tables_[device] = source.detectorRows(device, composition->linesOf(device));
  }
}

std::vector<DetectorCells> GatheredSource::detectorRows(int device, int /*lines*/) {
  // The build asks for exactly the tables gathered; it checks their sizes itself.
  const auto found = tables_.find(device);
  if (found == tables_.end()) {
    throw std::logic_error("a detector table that was not gathered before the build");
  }
  return found->second;
}

}  // namespace kalvo
