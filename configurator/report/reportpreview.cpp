/*
 * Shows prepared reports in Qt's print preview. reportPreview returns either a ReportPreview
 * installed with setReportPreview or a static DialogPreview that runs ReportPreviewDialog modally.
 * The dialog is built on a high-resolution printer set up for the report, owned by a child
 * PrinterOwner, while printer_ keeps only a raw pointer. Whenever the preview or its print action
 * needs pages, paintRequested calls printReport with the stored copy of the report. A toolbar
 * action writes the same report to a PDF file chosen by the user.
 */
#include "configurator/report/reportpreview.h"

#include <QAction>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <utility>

#include "common/guard.h"
#include "common/paths.h"
#include "common/services.h"
#include "configurator/report/reportpaint.h"

namespace kalvo {
namespace {

// Keeps the preview's printer. As a child made after the preview widget it is deleted after it:
// the widget may use its printer until it goes.
class PrinterOwner final : public QObject {
 public:
  PrinterOwner(std::unique_ptr<QPrinter> printer, QObject* parent)
      : QObject(parent), printer_(std::move(printer)) {}

 private:
  std::unique_ptr<QPrinter> printer_;
};

// The document name is the PDF path's base name.
std::unique_ptr<QPrinter> makeReportPrinter(const PreparedReport& report, const QString& pdfPath) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  setUpReportPrinter(*printer, report);
  printer->setDocName(baseNameOf(pdfPath));
  return printer;
}

class DialogPreview final : public ReportPreview {
 public:
  void ShowPreparedReport(QWidget* parent, const PreparedReport& report,
                          const QString& pdfPath) override {
    ReportPreviewDialog dialog(report, pdfPath, parent);
    // Runs modally, so the dialog and its printer are gone when this returns.
    dialog.exec();
  }
};

DialogPreview& realPreview() {
  static DialogPreview instance;
  return instance;
}

ReportPreview* currentPreview = nullptr;

}  // namespace

// With nothing installed, or after nullptr is passed, the static real preview is used.
ReportPreview& reportPreview() { return currentPreview ? *currentPreview : realPreview(); }

void setReportPreview(ReportPreview* preview) { currentPreview = preview; }

// The printer is created before the base class is built, so QPrintPreviewDialog can receive its
// pointer.
ReportPreviewDialog::ReportPreviewDialog(const PreparedReport& report, const QString& pdfPath,
                                         QWidget* parent)
    : ReportPreviewDialog(makeReportPrinter(report, pdfPath), report, pdfPath, parent) {}

ReportPreviewDialog::ReportPreviewDialog(std::unique_ptr<QPrinter> printer,
                                         const PreparedReport& report, const QString& pdfPath,
                                         QWidget* parent)
    : QPrintPreviewDialog(printer.get(), parent),
      printer_(printer.get()),
      report_(report),
      pdfPath_(pdfPath) {
  // Ownership of the printer moves to the child here, and printer_ keeps a non-owning pointer.
  new PrinterOwner(std::move(printer), this);
  setObjectName(QStringLiteral("ReportPreview"));
  // The preview and the print dialog's printer alike ask for the pages here.
  connect(this, &QPrintPreviewDialog::paintRequested, this,
          guard(this, [this](QPrinter* target) { printReport(report_, *target); }));

  SavePdf = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                        QStringLiteral("Сохранить в PDF"), this);
  SavePdf->setObjectName(QStringLiteral("SavePdf"));
  connect(SavePdf, &QAction::triggered, this, guard(this, [this] { SavePdfExecute(); }));
  // Stays 0 when no toolbar is found, so the width then depends only on the screen.
  int toolbarWidth = 0;
  if (auto* toolbar = findChild<QToolBar*>()) {
    toolbar->addSeparator();
    toolbar->addAction(SavePdf);
    toolbarWidth = toolbar->sizeHint().width();
  }
  // Wide enough for every button of the toolbar, none folded away behind its arrow.
  if (const QScreen* shown = screen()) {
    const QRect room = shown->availableGeometry();
    // On a screen 1920 wide with a toolbar hint of 1500, the width is max(1440, 1532) = 1532,
    // capped at 1920. The height is 9/10 of the available height.
    resize(std::min(std::max(room.width() * 3 / 4, toolbarWidth + 32), room.width()),
           room.height() * 9 / 10);
  }
}

void ReportPreviewDialog::SavePdfExecute() {
  FileDialogOptions options;
  options.title = QStringLiteral("Сохранить в PDF");
  options.filter = QStringLiteral("PDF (*.pdf)");
  options.defaultSuffix = QStringLiteral("pdf");
  options.directory = pdfPath_;
  options.confirmOverwrite = true;
  const QString path = dialogs().saveFileName(this, options);
  // An empty path means the dialog was cancelled, so nothing is written.
  if (path.isEmpty()) return;
  // Write failures are thrown from writeReportPdf and are not caught here.
  writeReportPdf(report_, path);
}

}  // namespace kalvo
