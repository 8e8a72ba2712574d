#pragma once

#include <QString>
#include <vector>

#include "common/valueforms.h"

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

// One row of the detector grid: the detector's identifier and its four values exactly as the
// table file holds them ("ТИП", "ЗОНА", "ТЕКСТ", "СОСТОЯНИЕ"; empty where missing).
struct DetectorRow {
  QString id;
  QString type;
  QString zone;
  QString text;
  QString state;
  bool operator==(const DetectorRow&) const = default;
};

// A device's detector table as the detector grid shows it, in the grid's row numbers: rows[r]
// for r = 1..rowCount - 1; rows[0] stands for the heading and, like the rows of slots 60..63,
// is empty.
struct DetectorTable {
  int device = 0;
  int rowCount = 0;  // 257 or 513
  std::vector<DetectorRow> rows;

  int lineCount() const { return lineCountOfRows(rowCount); }
};

// Reads the table of device 0..8 with 257 or 513 rows from its detector table file. Sections of
// lines beyond the count, of numbers above 60 and any other section are not looked at.
DetectorTable readDetectorTable(const IniFile& table, int device, int rows);

// The file work of showing a device's table: ConfigPath becomes the device's table; the table
// file is created empty when it does not exist (FileWriteError when it cannot be); [ПРИБОРЫ]
// records the device's line count ("-4" for 257 rows, "-8" for 513); then the table is read.
// Used by the detector grid and by whatever else reads every present device's table (the image
// build, the report), so that all of them have the same effect on the files.
DetectorTable loadPanelTable(ConfigState& state, int rows, int device);

}  // namespace kalvo
