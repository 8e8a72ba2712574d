/*
 * Answers each report query by forwarding it: box texts, the row count and cells come from the
 * alarm screen, device tables and the path from the window.
 */
#include "configurator/ui/reportview.h"

#include "configurator/ui/alarmscreen.h"
#include "configurator/ui/mainwindow.h"

namespace kalvo {

LineCountTexts ReportView::BoxTexts() { return alarm_.BoxTexts(); }

void ReportView::ShowPanelTable(int device) { form_.ShowPanelTable(device); }

int ReportView::RowCount() { return alarm_.DetectorRowCount(); }

QString ReportView::Cells(int col, int row) { return alarm_.DetectorCell(col, row); }

QString ReportView::ConfigPath() { return form_.State().ConfigPath; }

}  // namespace kalvo
