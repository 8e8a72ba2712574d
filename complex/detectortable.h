#pragma once

#include <QString>
#include <vector>

#include "common/errors.h"
#include "complex/valueforms.h"

// The detector tables: one file per device beside the configuration file (".tb0" to ".tb8"),
// one section per detector named by its DetectorId. Both programs read them through here; the
// configurator writes whole detectors, the service console only their states.
namespace kalvo {

class IniFile;
struct ConfigState;

// Rows of the detector grid, the heading row included, for 4 and 8 lines.
inline constexpr int kFourLineRows = 4 * kSlotsPerLine + 1;   // 257
inline constexpr int kEightLineRows = 8 * kSlotsPerLine + 1;  // 513

// Rows of the detector grid for the text of a device's line-count box: 0 when the device is
// absent (nothing is shown), 513 for 8 lines, 257 for any other text. Blanks around the text do
// not count, as everywhere in the configurator ("-8" and " -8" are both 8 lines).
int panelTableRows(const QString& lineCountText);
// 4 for 257 rows, 8 for 513.
int lineCountOfRows(int rows);
// Grid row of detector `number` (1..60) of `line` (1..8): 64 x (line - 1) + number.
int detectorTableRow(int line, int number);

// One detector as its table holds it: the values of "ТИП", "ЗОНА", "ТЕКСТ" and "СОСТОЯНИЕ"
// exactly as read (empty where missing), which the detector grid shows in columns 1 to 4.
struct DetectorCells {
  QString type;   // "ТИП"
  QString zone;   // "ЗОНА"
  QString text;   // "ТЕКСТ"
  QString state;  // "СОСТОЯНИЕ"
  bool operator==(const DetectorCells&) const = default;
};

// A device's detector table as the detector grid shows it, in the grid's row numbers: rows[r]
// for r = 1..rowCount - 1; rows[0] stands for the heading and, like the rows of slots 60..63,
// is empty.
struct DetectorTable {
  int device = 0;
  int rowCount = 0;  // 257 or 513
  std::vector<DetectorCells> rows;

  int lineCount() const { return lineCountOfRows(rowCount); }
  // Column 0 of a row: the DetectorId of the detector in that row, empty for the heading and
  // the rows of slots 60..63.
  QString id(int row) const;
};

// A detector table that exists but cannot be read (a folder in its place, no read permission):
// taken as a device without detectors, it would empty that device in the console.
class UnreadableTableError : public Error {
 public:
  explicit UnreadableTableError(const QString& path);
};

// The one reader of detector tables. A table file that does not exist reads as empty (a device
// whose table was never shown); one that exists but cannot be read throws UnreadableTableError.
// Sections of lines beyond the count, of numbers above 60 and any other section are not looked
// at.
DetectorTable readDetectorTable(const QString& path, int device, int rows);
// One detector of a table file, by the same rule.
DetectorCells readTableDetector(const QString& path, const DetectorId& id);
// One detector of an open table.
DetectorCells readDetector(const IniFile& table, const DetectorId& id);

// The file work of showing a device's table: ConfigPath becomes the device's table; the table
// file is created empty when it does not exist (FileWriteError when it cannot be); [ПРИБОРЫ]
// records the device's line count ("-4" for 257 rows, "-8" for 513); then the table is read.
// Used by the detector grid and by whatever else reads every present device's table (the image
// build, the report), so that all of them have the same effect on the files.
DetectorTable loadPanelTable(ConfigState& state, int rows, int device);

// Writes "ТЕКСТ", "СОСТОЯНИЕ", "ТИП" and "ЗОНА", in this order.
void saveDetector(IniFile& table, const DetectorId& id, const DetectorCells& cells);
void deleteDetector(IniFile& table, const DetectorId& id);
// Switches one detector on or off: "СОСТОЯНИЕ" := "ВКЛ" or "ВЫКЛ", nothing else of the section
// changes. A detector that was never defined gets a section holding only its state. This is the
// only value of a table that the service console writes.
void writeDetectorState(IniFile& table, const DetectorId& id, bool on);

}  // namespace kalvo
