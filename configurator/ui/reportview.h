#pragma once

#include "configurator/report/detectorreport.h"

namespace kalvo {

class AlarmScreen;
class TForm1;

// The window as the report reads it: the composition boxes, each device's table loaded as its
// button loads it (with the same effects on the files), and the detector grid.
class ReportView final : public ReportSource {
 public:
  ReportView(TForm1& form, AlarmScreen& alarm) : form_(form), alarm_(alarm) {}

  LineCountTexts BoxTexts() override;
  void ShowPanelTable(int device) override;
  int RowCount() override;
  QString Cells(int col, int row) override;
  QString ConfigPath() override;

 private:
  TForm1& form_;
  AlarmScreen& alarm_;
};

}  // namespace kalvo
