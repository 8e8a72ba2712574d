/*
 * Opens and reads a device's detector table. panelTableRows turns a stored line count into a row
 * count, and detectorTableRow places each detector in the row list by line and number.
 * readDetectorTable fills one row per DetectorId with the table's four key texts. loadPanelTable
 * first points state.ConfigPath at the table, creates the file if it is missing and writes the
 * device's line count to the configuration, then reads the table.
 */
#include "configurator/files/detectortable.h"

#include <QFile>
#include <QFileInfo>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/valueforms.h"
#include "configurator/files/configstate.h"

namespace kalvo {

// "НЕТ" gives 0 rows, exactly "-8" the eight-line count, and any other text the four-line count.
int panelTableRows(const QString& lineCountText) {
  const LineCountValue value = LineCountValue::read(lineCountText);
  if (!value.isPresent()) return 0;
  return value.lineCount() == 8 ? kEightLineRows : kFourLineRows;
}

int lineCountOfRows(int rows) { return rows == kEightLineRows ? 8 : 4; }

int detectorTableRow(int line, int number) { return kSlotsPerLine * (line - 1) + number; }

DetectorTable readDetectorTable(const IniFile& table, int device, int rows) {
  DetectorTable out;
  out.device = device;
  // Any row count other than kEightLineRows is read as four lines.
  out.rowCount = rows == kEightLineRows ? kEightLineRows : kFourLineRows;
  out.rows.resize(static_cast<std::size_t>(out.rowCount));
  for (int line = 1; line <= out.lineCount(); ++line) {
    for (int number = 1; number <= kDetectorsPerLine; ++number) {
      const auto id = DetectorId::make(device, line, number);
      if (!id) continue;  // a device digit outside 0..8 has no detectors
      DetectorRow& row = out.rows[static_cast<std::size_t>(detectorTableRow(line, number))];
      row.id = id->text();
      // A missing section or key reads as empty text.
      row.type = table.ReadString(row.id, kDetectorTypeKey, QString());
      row.zone = table.ReadString(row.id, kDetectorZoneKey, QString());
      row.text = table.ReadString(row.id, kDetectorTextKey, QString());
      row.state = table.ReadString(row.id, kDetectorStateKey, QString());
    }
  }
  return out;
}

DetectorTable loadPanelTable(ConfigState& state, int rows, int device) {
  if (!state.HasConfig()) throw Error(QStringLiteral("Конфигурация не открыта"));
  const QString tablePath = state.TablePath(device);
  state.ConfigPath = tablePath;

  const QFileInfo info(tablePath);
  // A dangling symlink is not replaced; NewOnly makes the open fail, and throw, if the file
  // already exists.
  if (!info.exists() && !info.isSymLink()) {
    QFile created(tablePath);
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw FileWriteError(tablePath);
  }

  const LineCountValue lines =
      rows == kEightLineRows ? LineCountValue::eightLines() : LineCountValue::fourLines();
  state.ConfigIni->WriteString(kDevicesSection, deviceKey(device), lines.text());

  const IniFile table(tablePath);
  return readDetectorTable(table, device, rows);
}

}  // namespace kalvo
