#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "complex/configstate.h"
#include "complex/detectortable.h"
#include "configurator/report/detectorreport.h"
#include "tests/support/testfiles.h"

// Configurations for the report on disk, a report source that reads them as the window does, and
// the text of a PDF as poppler reads it.
namespace kalvo::test {

// The detector grid over the files: composition boxes as given (the configuration's [ПРИБОРЫ]
// by default), each table loaded through the one table loader, with its effects on the files.
class FileGridSource final : public ReportSource {
 public:
  explicit FileGridSource(ConfigState& state);

  LineCountTexts boxes;
  std::vector<int> shown;  // the devices whose tables were loaded, in order

  LineCountTexts BoxTexts() override { return boxes; }
  void ShowPanelTable(int device) override;
  int RowCount() override { return table_.rowCount; }
  QString Cells(int col, int row) override;
  QString ConfigPath() override { return state_.ConfigPath; }

 private:
  ConfigState& state_;
  DetectorTable table_{0, 512, std::vector<DetectorCells>(512)};
};

// One detector of a table fixture.
struct FixtureDetector {
  int line;
  int number;
  const char* type;
  const char* zone;
  const char* text;  // "" for a detector without a message
  const char* state;
};

// A configuration "tower.cnf" in a temporary folder.
class ReportFolder {
 public:
  // `devices`: the [ПРИБОРЫ] lines, such as "ПУ-П=-8\nППКП1=-4\n".
  explicit ReportFolder(const char* devices);

  QString config() const { return folder_.file(QStringLiteral("tower.cnf")); }
  QString table(int device) const { return folder_.file(QStringLiteral("tower.tb%1").arg(device)); }
  QString file(const QString& name) const { return folder_.file(name); }
  void writeTable(int device, const std::vector<FixtureDetector>& detectors) const;
  // `count` detectors with messages on device's lines 1.., numbered from 1 on each line.
  void writeLongTable(int device, int count) const;

 private:
  TempFolder folder_;
};

// The PDF's text: pdftotext -layout, pages separated by form feeds.
QString pdfText(const QString& pdfPath);

// A word of a PDF page with its box, in points from the page's top left corner.
struct PdfWord {
  int page;  // 1-based
  double left, top, right, bottom;
  QString text;
};
std::vector<PdfWord> pdfWords(const QString& pdfPath);

}  // namespace kalvo::test
