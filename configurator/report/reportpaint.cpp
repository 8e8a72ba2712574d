/*
 * Paints prepared report pages onto any QPainter device: a printer, the preview's printer, or a
 * PDF writer. PaperMapping turns template units into device coordinates, and drawText draws each
 * text object's fill, frame and single-line text inside that mapping. paintReportPage paints one
 * page. printReport works out which pages and copies to print, in what order, while reportPdf
 * paints every page once into an in-memory PDF. Fonts always use the family from reportFontFamily,
 * and sizes are scaled with the mapping so that text keeps its place relative to the boxes.
 */
#include "configurator/report/reportpaint.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <vector>

#include "common/errors.h"
#include "common/paths.h"

namespace kalvo {
namespace {

constexpr double kFrameWidth = 1.0;    // units: the template's one-pixel frame
constexpr double kSidePadding = 2.0;   // units between a frame and its text
constexpr double kTopPadding = 1.0;    // units above a text at the top of its box
constexpr double kSmallestFont = 0.6;  // a text too long for its box shrinks this far, no more

// Template units onto the device: the paper scaled to fit `paper`, centred across.
class PaperMapping {
 public:
  // The smaller ratio makes the whole page fit. For example, paper 2000×3000 for units 1000×1400
  // gives scale min(2, 2.14) = 2 and a used width of 2000, so origin x equals paper.left(). The
  // page is centred across and kept at the top.
  PaperMapping(const QSizeF& paperUnits, const QRectF& paper) {
    scale_ = std::min(paper.width() / paperUnits.width(), paper.height() / paperUnits.height());
    origin_ =
        QPointF(paper.left() + (paper.width() - paperUnits.width() * scale_) / 2, paper.top());
  }
  double scale() const { return scale_; }
  QRectF map(const QRectF& units) const {
    return {origin_.x() + units.x() * scale_, origin_.y() + units.y() * scale_,
            units.width() * scale_, units.height() * scale_};
  }

 private:
  double scale_ = 1;
  QPointF origin_;
};

QFont textFont(const TextStyle& style, double pointSize) {
  QFont font(reportFontFamily());
  font.setBold(style.bold);
  font.setPointSizeF(pointSize);
  return font;
}

// Fill is painted first and the frame over it, then the text last, so the text is never covered.
void drawText(QPainter& painter, const PreparedText& text, const PaperMapping& mapping) {
  const QRectF box = mapping.map(QRectF(text.rect));
  if (text.style.fill) painter.fillRect(box, *text.style.fill);
  if (text.style.framed) {
    // The pen width is scaled with the page, so the frame stays one template unit thick at any
    // resolution.
    QPen pen(Qt::black, kFrameWidth * mapping.scale());
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
  }
  // An empty text still gets its fill and frame, which is how blank cells are drawn.
  if (text.text.isEmpty()) return;

  // Centred texts are centred vertically in the full box height, while other texts sit at its top
  // below kTopPadding.
  const bool centred = (text.style.alignment & Qt::AlignHCenter) != 0;
  const QRect& r = text.rect;
  const double top = centred ? r.top() : r.top() + kTopPadding;
  // The horizontal room comes from roomLeft and roomRight rather than from the box, inset by
  // kSidePadding on each side. The height runs to r.bottom() + 1 because QRect's bottom is
  // inclusive.
  const QRectF area =
      mapping.map(QRectF(text.roomLeft + kSidePadding, top,
                         text.roomRight - text.roomLeft - 2 * kSidePadding, r.bottom() + 1 - top));

  // A point on the device is its resolution / 72 pixels; the template's sizes are for its paper.
  const double dpi = painter.device()->logicalDpiY();
  // At scale 1, on a device whose dpi equals kReportUnitsPerInch, the template's point size is
  // kept, and doubling the scale doubles it.
  const double pointSize = text.style.pointSize * kReportUnitsPerInch * mapping.scale() / dpi;
  QFont font = textFont(text.style, pointSize);
  QString shown = text.text;
  const double width = QFontMetricsF(font, painter.device()).horizontalAdvance(shown);
  if (width > area.width() && width > 0) {
    // Shrink the text to its box rather than cut it; elide only what is still too long.
    font.setPointSizeF(std::max(pointSize * area.width() / width, pointSize * kSmallestFont));
    const QFontMetricsF metrics(font, painter.device());
    if (metrics.horizontalAdvance(shown) > area.width()) {
      shown = metrics.elidedText(shown, Qt::ElideRight, area.width());
    }
  }
  painter.setFont(font);
  painter.setPen(Qt::black);
  // TextDontClip keeps glyphs past the area visible. TextIncludeTrailingSpaces lets a trailing
  // space, as in the page footer text, shift right-aligned text.
  const int flags = static_cast<int>(text.style.alignment & Qt::AlignHorizontal_Mask) |
                    (centred ? Qt::AlignVCenter : Qt::AlignTop) | Qt::TextSingleLine |
                    Qt::TextIncludeTrailingSpaces | Qt::TextDontClip;
  painter.drawText(area, flags, shown);
}

}  // namespace

QString reportFontFamily() {
  // The check and substitution run once per process, on the first call. The returned family is
  // always "Arial", and Qt resolves it to the substitute where needed.
  static const bool substituted = [] {
    if (QFontDatabase::hasFamily(QStringLiteral("Arial"))) return false;
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    return true;
  }();
  (void)substituted;
  return QStringLiteral("Arial");
}

void paintReportPage(QPainter& painter, const PreparedReport& report, int index,
                     const QRectF& paper) {
  // An index outside the prepared pages paints nothing.
  if (index < 0 || index >= static_cast<int>(report.pages.size())) return;
  const PaperMapping mapping(report.paper, paper);
  // The caller's painter state is restored after the page, so pen, font and hints do not leak into
  // later drawing.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const PreparedText& text : report.pages[static_cast<std::size_t>(index)].texts) {
    drawText(painter, text, mapping);
  }
  painter.restore();
}

void setUpReportPrinter(QPrinter& printer, const PreparedReport& report) {
  printer.setPageSize(report.pageSize);
  printer.setPageOrientation(QPageLayout::Portrait);
  // Full-page mode puts device coordinate 0,0 at the paper's corner, which is what
  // paintReportPage's paper rectangle assumes.
  printer.setFullPage(true);
}

void printReport(const PreparedReport& report, QPrinter& printer) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    // A printer writing to a file is reported as a file write error, and any other printer as a
    // failure to start printing on it.
    if (!printer.outputFileName().isEmpty()) throw FileWriteError(printer.outputFileName());
    throw Error(
        QStringLiteral("Не удалось начать печать на принтере %1").arg(printer.printerName()));
  }
  const QPageRanges ranges =
      printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
  std::vector<int> chosen;
  for (int i = 0; i < static_cast<int>(report.pages.size()); ++i) {
    if (ranges.isEmpty() || ranges.contains(i + 1)) chosen.push_back(i);
  }
  // Copies that the printer does not make itself (printing to a file) are printed here.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  std::vector<int> order;
  // For 2 pages and 2 copies, collated output gives 0,1,0,1 and uncollated output gives 0,0,1,1.
  for (int outer = 0; outer < (printer.collateCopies() ? copies : 1); ++outer) {
    for (const int page : chosen) {
      for (int inner = 0; inner < (printer.collateCopies() ? 1 : copies); ++inner) {
        order.push_back(page);
      }
    }
  }
  bool first = true;
  for (const int page : order) {
    // A new page is started before every page except the first, since begin() already opened one.
    if (!first) printer.newPage();
    first = false;
    paintReportPage(painter, report, page, QRectF(0, 0, printer.width(), printer.height()));
  }
  painter.end();
}

QByteArray reportPdf(const PreparedReport& report, const QString& title) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(report.pageSize);
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(title);
    writer.setCreator(QCoreApplication::applicationName());
    QPainter painter(&writer);
    for (int i = 0; i < static_cast<int>(report.pages.size()); ++i) {
      if (i > 0) writer.newPage();
      paintReportPage(painter, report, i, QRectF(0, 0, writer.width(), writer.height()));
    }
  }
  return buffer.data();
}

void writeReportPdf(const PreparedReport& report, const QString& path) {
  // The PDF title is the file's base name.
  saveWholeFile(path, reportPdf(report, baseNameOf(path)));
}

}  // namespace kalvo
