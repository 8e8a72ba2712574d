#include "configurator/ui/reportview.h"

#include "configurator/ui/alarmscreen.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/stringgrid.h"

namespace kalvo {

LineCountTexts ReportView::BoxTexts() { return form_.Alarm->BoxTexts(); }

void ReportView::ShowPanelTable(int device) { form_.ShowPanelTable(device); }

int ReportView::RowCount() { return form_.Alarm->StringGrid2->RowCount(); }

QString ReportView::Cells(int col, int row) { return form_.Alarm->StringGrid2->Cells(col, row); }

QString ReportView::ConfigPath() { return form_.State().ConfigPath; }

}  // namespace kalvo
