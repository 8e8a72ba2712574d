#include "configurator/image/encoder/encodersource.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

#include "common/errors.h"
#include "common/inifile.h"
#include "configurator/files/configfiles.h"
#include "configurator/files/detectortable.h"

namespace kalvo {
namespace {

// An existing table that cannot be read would otherwise encode as a device without detectors.
void requireReadable(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return;
  QFile file(path);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    throw Error(QStringLiteral("Не удалось прочитать таблицу извещателей %1. Запись в ПУ-П "
                               "отменена.")
                    .arg(path));
  }
}

}  // namespace

std::vector<DetectorCells> detectorCellsOf(const DetectorTable& table) {
  std::vector<DetectorCells> cells;
  cells.reserve(table.rows.size());
  for (std::size_t row = 1; row < table.rows.size(); ++row) {
    const DetectorRow& r = table.rows[row];
    cells.push_back({r.type, r.zone, r.text, r.state});
  }
  return cells;
}

FileEncoderSource::FileEncoderSource(QString configFile) : configFile_(std::move(configFile)) {}

LineCountTexts FileEncoderSource::lineCountTexts() { return readComposition(IniFile(configFile_)); }

QStringList FileEncoderSource::zoneNames() { return readZoneNames(IniFile(configFile_)); }

std::vector<DetectorCells> FileEncoderSource::detectorRows(int device, int lines) {
  const QString path = detectorTablePath(configFile_, device);
  requireReadable(path);
  const IniFile table(path);
  const IniFile::Snapshot snapshot(table);
  return detectorCellsOf(
      readDetectorTable(table, device, lines == 8 ? kEightLineRows : kFourLineRows));
}

}  // namespace kalvo
