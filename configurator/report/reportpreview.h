#pragma once

#include <QPrintPreviewDialog>
#include <QString>
#include <memory>

#include "configurator/report/bandengine.h"

class QAction;
class QPrinter;

// The preview window of a prepared report, from which it is printed or saved as PDF.
namespace kalvo {

// Shows a prepared report. The real one runs the preview window modally; tests put their own in
// its place.
class ReportPreview {
 public:
  virtual ~ReportPreview() = default;
  // `pdfPath`: the file the PDF save offers first (the configuration's name, ".pdf").
  virtual void ShowPreparedReport(QWidget* parent, const PreparedReport& report,
                                  const QString& pdfPath) = 0;
};

// The preview in use; passing nullptr restores the real one.
ReportPreview& reportPreview();
void setReportPreview(ReportPreview* preview);

// Qt's print preview (zoom, page setup, print) on the report's printer, with one more button that
// saves the report as a PDF file.
class ReportPreviewDialog final : public QPrintPreviewDialog {
  Q_OBJECT
 public:
  ReportPreviewDialog(const PreparedReport& report, const QString& pdfPath,
                      QWidget* parent = nullptr);

  QAction* SavePdf = nullptr;  // "Сохранить в PDF"
  // Asks for a file name and writes the report there.
  void SavePdfExecute();

  QPrinter& ReportPrinter() { return *printer_; }

 private:
  ReportPreviewDialog(std::unique_ptr<QPrinter> printer, const PreparedReport& report,
                      const QString& pdfPath, QWidget* parent);

  QPrinter* printer_;  // owned by a child object: it outlives the preview widget
  PreparedReport report_;
  QString pdfPath_;
};

}  // namespace kalvo
