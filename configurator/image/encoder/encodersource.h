#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "complex/composition.h"
#include "complex/detectortable.h"

// What the encoder reads besides the configuration file: the composition boxes, the zone grid and
// the detector grid. The window supplies them from its widgets; FileEncoderSource from the files
// alone. Deliberately free of the image headers, so that a window can implement it beside its own.
namespace kalvo {

// The rows 1 to RowCount - 1 of a table as the detector-table reader reads it, in the form
// detectorRows answers.
std::vector<DetectorCells> detectorCellsOf(const DetectorTable& table);

class EncoderSource {
 public:
  virtual ~EncoderSource() = default;

  // The composition as the user set it. The encoder takes it once per build, for the layout and
  // the tables alike.
  virtual LineCountTexts lineCountTexts() = 0;

  // Names of the zones 1 to 256 (index 0 is zone 1), as the zone grid shows them, typed names not
  // yet saved included. Missing names count as empty.
  virtual QStringList zoneNames() = 0;

  // Device `device`'s detector table (0 the console, 1 to 8 the panels) for `lines` lines (4 or
  // 8): exactly 64 * lines rows, row r of the grid at index r - 1, so detector nn of line l at
  // index 64 * (l - 1) + nn - 1. The rows of slots 60 to 63 carry nothing and are not read.
  // The window loads the table as its table button does (detectorCellsOf(loadPanelTable(...)));
  // the encoder calls this once per present device, console first.
  virtual std::vector<DetectorCells> detectorRows(int device, int lines) = 0;
};

// The source of a configuration on disk: [ПРИБОРЫ] and [ЗОНА] of the configuration file and the
// detector tables beside it, read by the one detector-table reader. It only reads: a missing
// table reads as empty, as a table shown for the first time; a table that exists but cannot be
// read is refused (UnreadableTableError), never taken as an empty table.
class FileEncoderSource : public EncoderSource {
 public:
  explicit FileEncoderSource(QString configFile);

  LineCountTexts lineCountTexts() override;
  QStringList zoneNames() override;
  std::vector<DetectorCells> detectorRows(int device, int lines) override;

 private:
  QString configFile_;
};

// Everything a build reads from another source, taken before the build starts: the composition,
// the zone names and the tables of the devices the build encodes (the console and the panels up
// to the first absent one), each in the order the build asks for them. The build then reads
// nothing but this data, so a window's table loader never runs, and never writes the
// configuration, in the middle of an encoding.
class GatheredSource final : public EncoderSource {
 public:
  explicit GatheredSource(EncoderSource& source);

  LineCountTexts lineCountTexts() override { return composition_; }
  QStringList zoneNames() override { return zones_; }
  // Only a table that was gathered (std::logic_error else).
  std::vector<DetectorCells> detectorRows(int device, int lines) override;

 private:
  LineCountTexts composition_;
  QStringList zones_;
  std::map<int, std::vector<DetectorCells>> tables_;
};

}  // namespace kalvo
