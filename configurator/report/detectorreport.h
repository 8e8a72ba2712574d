#pragma once

#include <QString>

#include "complex/composition.h"
#include "configurator/report/bandengine.h"

// The printed detector report: for each present device a heading and one row per detector with a
// message, closed by the page footer, and at the end the number of detectors printed.
namespace kalvo {

// The report's template: five bands and seventeen text objects on A4 portrait.
ReportTemplate detectorReportTemplate();

// What the report reads of the window: the composition boxes, and the detector grid after each
// device's table has been loaded into it as the device's button loads it.
class ReportSource {
 public:
  virtual ~ReportSource() = default;
  // The texts of the nine line-count boxes, index = device digit.
  virtual LineCountTexts BoxTexts() = 0;
  // Loads device 0..8's table into the detector grid, with every effect of the device's button:
  // [ПРИБОРЫ] written again, a missing table created, ConfigPath naming the table.
  virtual void ShowPanelTable(int device) = 0;
  // The detector grid: row count (heading row included) and cells.
  virtual int RowCount() = 0;
  virtual QString Cells(int col, int row) = 0;
  // ConfigPath at this moment.
  virtual QString ConfigPath() = 0;
};

// The report component of the main window: its template, the state of a run and the two handlers
// the engine calls.
class DetectorReport {
 public:
  explicit DetectorReport(ReportSource& source);

  // The detector grid row that the data band being printed stands for.
  int ReportRow = 0;
  // Detector rows printed so far; printed as [GlobalDat].
  int ReportCount = 0;
  // The heading of the device group being printed; printed as [ПРИБОР].
  QString ReportDevice;

  // Builds the report from the template, loading each present device's table in turn. An error
  // while a table is loaded leaves the build with it: nothing half built is shown.
  PreparedReport PrepareReport();

  // Prints the bands: the page header, a group per present device, the summary.
  void frReport1ManualBuild(BandPage& page);
  // Supplies the template's variables; names it does not know keep the value it was given.
  void frReport1GetValue(const QString& name, QString& value);

 private:
  void printDevice(BandPage& page, int device, const QString& heading);
  void printRows(BandPage& page);

  ReportSource& source_;
  ReportTemplate template_;
};

}  // namespace kalvo
