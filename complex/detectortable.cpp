/*
 * Maps line counts to detector-grid row counts, and reads and writes the detector sections of the
 * per-device table files. readDetectorTable and readTableDetector first check that an existing
 * table can be read. They then read each detector's four values through readDetector.
 * loadPanelTable is the path the screens take: it needs an open configuration, points ConfigPath
 * at the device's table, creates a missing table file and records the line count in the
 * configuration. Only then does it read the table. The writers take an IniFile that is already
 * open and touch only the section named by the DetectorId.
 */
#include "complex/detectortable.h"

#include <QFile>
#include <QFileInfo>

#include "common/errors.h"
#include "common/inifile.h"
#include "complex/configkeys.h"
#include "complex/configstate.h"
#include "complex/valueforms.h"

namespace kalvo {

int panelTableRows(const QString& lineCountText) {
  const LineCountValue value = LineCountValue::read(lineCountText);
  if (!value.isPresent()) return 0;
  // Any present count other than 8 falls back to the four-line grid of 257 rows.
  return value.lineCount() == 8 ? kEightLineRows : kFourLineRows;
}

int lineCountOfRows(int rows) { return rows == kEightLineRows ? 8 : 4; }

int detectorTableRow(int line, int number) { return kSlotsPerLine * (line - 1) + number; }

QString DetectorTable::id(int row) const {
  if (row < 1 || row >= rowCount) return {};
  const int line = (row - 1) / kSlotsPerLine + 1;
  const int number = (row - 1) % kSlotsPerLine + 1;
  const auto detector = DetectorId::make(device, line, number);
  // Empty whenever DetectorId::make yields no id, as for the unused slots at the end of each line.
  return detector ? detector->text() : QString();
}

UnreadableTableError::UnreadableTableError(const QString& path)
    : Error(QStringLiteral("Не удалось прочитать таблицу извещателей %1.").arg(path)) {}

namespace {

// A missing table is a table never shown; anything else that cannot be opened for reading is
// refused.
void requireReadable(const QString& path) {
  const QFileInfo info(path);
  // A missing file returns quietly, and the caller then reads it as an empty table.
  if (!info.exists()) return;
  QFile file(path);
  // The open only tests readability; the file closes again when `file` leaves scope.
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) throw UnreadableTableError(path);
}

}  // namespace

DetectorCells readDetector(const IniFile& table, const DetectorId& id) {
  const QString section = id.text();
  DetectorCells cells;
  cells.type = table.ReadString(section, kDetectorTypeKey, QString());
  cells.zone = table.ReadString(section, kDetectorZoneKey, QString());
  cells.text = table.ReadString(section, kDetectorTextKey, QString());
  cells.state = table.ReadString(section, kDetectorStateKey, QString());
  return cells;
}

DetectorTable readDetectorTable(const QString& path, int device, int rows) {
  requireReadable(path);
  const IniFile table(path);
  const IniFile::Snapshot snapshot(table);  // one look at the disk for the whole table
  DetectorTable out;
  out.device = device;
  // Any row count other than 513 becomes the four-line grid, so rows, rowCount and lineCount
  // always agree.
  out.rowCount = rows == kEightLineRows ? kEightLineRows : kFourLineRows;
  out.rows.resize(static_cast<std::size_t>(out.rowCount));
  for (int line = 1; line <= out.lineCount(); ++line) {
    for (int number = 1; number <= kDetectorsPerLine; ++number) {
      const auto id = DetectorId::make(device, line, number);
      if (!id) continue;  // a device digit outside 0..8 has no detectors
      // Rows are indexed by grid row, so row 0 and the unused slots keep default, empty cells.
      out.rows[static_cast<std::size_t>(detectorTableRow(line, number))] = readDetector(table, *id);
    }
  }
  return out;
}

DetectorCells readTableDetector(const QString& path, const DetectorId& id) {
  requireReadable(path);
  return readDetector(IniFile(path), id);
}

DetectorTable loadPanelTable(ConfigState& state, int rows, int device) {
  if (!state.HasConfig()) throw Error(QStringLiteral("Конфигурация не открыта"));
  const QString tablePath = state.TablePath(device);
  // ConfigPath changes before any file work, so it stays on the table even if a later step throws.
  state.ConfigPath = tablePath;

  const QFileInfo info(tablePath);
  // A broken symlink is left as it is; requireReadable then finds it missing and the table reads
  // as empty.
  if (!info.exists() && !info.isSymLink()) {
    QFile created(tablePath);
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw FileWriteError(tablePath);
  }

  const LineCountValue lines =
      rows == kEightLineRows ? LineCountValue::eightLines() : LineCountValue::fourLines();
  // Written to the configuration, not the table: it overwrites the device's previous line-count
  // text with "-4" or "-8".
  state.ConfigIni->WriteString(kDevicesSection, deviceKey(device), lines.text());

  return readDetectorTable(tablePath, device, rows);
}

void saveDetector(IniFile& table, const DetectorId& id, const DetectorCells& cells) {
  const QString section = id.text();
  table.WriteString(section, kDetectorTextKey, cells.text);
  table.WriteString(section, kDetectorStateKey, cells.state);
  table.WriteString(section, kDetectorTypeKey, cells.type);
  table.WriteString(section, kDetectorZoneKey, cells.zone);
}

// Removes the detector's whole section, all four values at once.
void deleteDetector(IniFile& table, const DetectorId& id) { table.EraseSection(id.text()); }

void writeDetectorState(IniFile& table, const DetectorId& id, bool on) {
  table.WriteString(id.text(), kDetectorStateKey, detectorStateText(on));
}

}  // namespace kalvo
