#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

#include "configurator/report/bandengine.h"

class QPainter;
class QPrinter;

// Painting a prepared report: on the preview's and the print dialog's printer, and into a PDF.
namespace kalvo {

// The report's typeface. Where Arial is not installed, Liberation Sans, which has Arial's
// metrics, stands in, so that texts keep the widths the template was drawn for.
QString reportFontFamily();

// Paints page `index` (0-based) on `painter`, scaled to fit `paper`, the paper's rectangle in the
// painter's device coordinates.
void paintReportPage(QPainter& painter, const PreparedReport& report, int index,
                     const QRectF& paper);

// A printer set up for the report: high resolution, the report's paper (A4 portrait), painted
// from the paper's corner (the template holds the margins).
void setUpReportPrinter(QPrinter& printer, const PreparedReport& report);

// Prints the report on `printer`, the pages the user chose in the print dialog (all by default).
// Throws kalvo::Error when the printer cannot start (FileWriteError for a file it prints to).
void printReport(const PreparedReport& report, QPrinter& printer);

// The report as a PDF document.
QByteArray reportPdf(const PreparedReport& report, const QString& title);
// Writes the PDF to `path` whole or not at all (FileWriteError "Unable to write to ...").
void writeReportPdf(const PreparedReport& report, const QString& path);

}  // namespace kalvo
