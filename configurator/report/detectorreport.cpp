/*
 * Builds the printed detector report from a fixed band template and two handlers that a band
 * engine calls. PrepareReport passes the template to prepareReport together with
 * frReport1ManualBuild, which chooses which bands to show, and frReport1GetValue, which fills
 * their bracketed variables. The build and the value handler share ReportRow, ReportDevice and
 * ReportCount, so the build must set each one before it shows a band that reads it. Each device's
 * table is loaded into the detector grid through the ReportSource before its rows are walked, and
 * data values are read from the grid row that ReportRow holds when the band is shown.
 */
#include "configurator/report/detectorreport.h"

#include <QDateTime>
#include <QFileInfo>
#include <array>

#include "common/dates.h"
#include "common/paths.h"
#include "complex/detectortable.h"

namespace kalvo {
namespace {

const QString kPageHeader = QStringLiteral("PageHeader1");
const QString kGroupHeader = QStringLiteral("GroupHeader1");
const QString kMasterData = QStringLiteral("MasterData1");
const QString kPageFooter = QStringLiteral("PageFooter1");
const QString kReportSummary = QStringLiteral("ReportSummary1");

// Detector grid columns.
constexpr int kAddressColumn = 0;
constexpr int kTypeColumn = 1;
constexpr int kZoneColumn = 2;
constexpr int kMessageColumn = 3;
constexpr int kStateColumn = 4;

// The variables of a data row and the detector grid columns they show.
struct GridVariable {
  QString name;
  int column;
};
const std::array<GridVariable, 5> kGridVariables = {{
    {QStringLiteral("АДРЕС"), kAddressColumn},
    {QStringLiteral("ТИП"), kTypeColumn},
    {QStringLiteral("ЗОНА"), kZoneColumn},
    {QStringLiteral("СООБЩЕНИЕ"), kMessageColumn},
    {QStringLiteral("СОСТ"), kStateColumn},
}};

enum class Fill { None, White, Silver };

// Builds one text object from UTF-8 literals. Fill::None leaves style.fill unset, so the painter
// draws no background for that box.
TextObject memo(const char* name, const char* text, QRect rect, double pointSize, bool bold,
                Qt::Alignment alignment, Fill fill, bool framed) {
  TextStyle style;
  style.pointSize = pointSize;
  style.bold = bold;
  style.alignment = alignment;
  if (fill == Fill::White) style.fill = QColor(Qt::white);
  if (fill == Fill::Silver) style.fill = QColor(0xC0, 0xC0, 0xC0);
  style.framed = framed;
  return {QString::fromUtf8(name), QString::fromUtf8(text), rect, style};
}

}  // namespace

ReportTemplate detectorReportTemplate() {
  constexpr Qt::Alignment left = Qt::AlignLeft;
  constexpr Qt::Alignment right = Qt::AlignRight;
  constexpr Qt::Alignment centred = Qt::AlignHCenter;
  constexpr bool bold = true;
  constexpr bool framed = true;

  ReportTemplate layout;
  layout.pageSize = QPageSize(QPageSize::A4);
  // The page header stands where the template puts it; the page ends as far above the bottom.
  layout.topMargin = 79;
  layout.bottomMargin = 79;
  layout.bandWidth = 758;

  Band pageHeader{kPageHeader, BandKind::PageHeader, 79, 63, {}};
  pageHeader.objects = {
      memo("Memo16", "[FileName]", {73, 87, 96, 22}, 12, bold, left, Fill::White, !framed),
      memo("Memo17", "[FileDate]", {621, 86, 86, 22}, 12, bold, right, Fill::White, !framed),
      memo("Memo3", "АДРЕС", {74, 117, 84, 24}, 12, bold, centred, Fill::Silver, framed),
      memo("Memo4", "ТИП", {159, 117, 94, 24}, 12, bold, centred, Fill::Silver, framed),
      memo("Memo2", "ЗОНА", {254, 117, 108, 24}, 12, bold, centred, Fill::Silver, framed),
      memo("Memo5", "СООБЩЕНИЕ", {363, 117, 198, 24}, 12, bold, centred, Fill::Silver, framed),
      memo("Memo6", "СОСТ.", {562, 117, 60, 24}, 12, bold, centred, Fill::Silver, framed),
      memo("Memo14", "ПРИМ.", {623, 117, 85, 24}, 12, bold, centred, Fill::Silver, framed),
  };
  // Holds only the device heading; [ПРИБОР] is read from ReportDevice when this band is shown.
  Band groupHeader{kGroupHeader, BandKind::GroupHeader, 173, 26, {}};
  groupHeader.objects = {
      memo("Memo13", "    [ПРИБОР]", {74, 173, 634, 25}, 12, bold, left, Fill::None, framed),
  };
  // One instance is shown per grid row that has a message. The last box has empty text, so it is
  // painted as a framed blank cell.
  Band masterData{kMasterData, BandKind::MasterData, 220, 25, {}};
  masterData.objects = {
      memo("Memo8", "[АДРЕС]", {74, 220, 84, 24}, 10, bold, centred, Fill::White, framed),
      memo("Memo1", "[ТИП]", {159, 220, 95, 24}, 10, bold, centred, Fill::White, framed),
      memo("Memo7", "[ЗОНА]", {254, 220, 108, 24}, 10, bold, centred, Fill::White, framed),
      memo("Memo9", "[СООБЩЕНИЕ]", {363, 220, 199, 24}, 10, bold, centred, Fill::White, framed),
      memo("Memo10", "[СОСТ]", {563, 220, 59, 24}, 10, bold, centred, Fill::White, framed),
      memo("Memo15", "", {623, 220, 85, 24}, 10, !bold, centred, Fill::White, framed),
  };
  Band pageFooter{kPageFooter, BandKind::PageFooter, 267, 24, {}};
  pageFooter.objects = {
      memo("Memo11", "Страница [page#] ", {73, 270, 626, 18}, 10, !bold, right, Fill::White,
           !framed),
  };
  Band summary{kReportSummary, BandKind::ReportSummary, 316, 58, {}};
  summary.objects = {
      memo("Memo12", "Общее количество датчиков : [GlobalDat]", {72, 346, 319, 18}, 12, bold, left,
           Fill::None, !framed),
  };
  // The build shows bands by name through kPageHeader and the other constants, so a renamed band
  // here must match those constants.
  layout.bands = {pageHeader, groupHeader, masterData, pageFooter, summary};
  return layout;
}

// The template is built once per component, and source_ is held by reference, so the source must
// outlive this object.
DetectorReport::DetectorReport(ReportSource& source)
    : source_(source), template_(detectorReportTemplate()) {}

// Both handlers capture this and run only inside the prepareReport call, so the run state is
// mutated there.
PreparedReport DetectorReport::PrepareReport() {
  return prepareReport(
      template_, [this](BandPage& page) { frReport1ManualBuild(page); },
      [this](const QString& name, QString& value) { frReport1GetValue(name, value); });
}

void DetectorReport::frReport1ManualBuild(BandPage& page) {
  page.ShowBandByName(kPageHeader);
  const LineCountTexts boxes = source_.BoxTexts();
  // Present is what the device's button loads a table for, so a heading never stands over
  // another device's rows.
  if (panelTableRows(boxes[0]) != 0) printDevice(page, 0, QStringLiteral("ПРИБОР ПУ-П"));
  // Devices 1 to kDeviceCount-1 are handled here, and device 0 above, because the console takes a
  // fixed heading instead of a model chosen by line count.
  for (int panel = 1; panel < kDeviceCount; ++panel) {
    const int rows = panelTableRows(boxes[static_cast<std::size_t>(panel)]);
    // A zero row count marks a device with no table, which gets no heading, rows or footer.
    if (rows == 0) continue;
    // Headed by the line count the table is loaded (and [ПРИБОРЫ] written) with.
    const QString model =
        rows == kFourLineRows ? QStringLiteral("ППКП-4") : QStringLiteral("ППКП-8");
    printDevice(page, panel, QStringLiteral("ПРИБОР №%1 %2").arg(panel).arg(model));
  }
  // The summary is shown last, so [GlobalDat] reads ReportCount after every device's rows have
  // been counted.
  page.ShowBandByName(kReportSummary);
}

void DetectorReport::printDevice(BandPage& page, int device, const QString& heading) {
  // The heading must be set before the group header is shown, because that band reads it through
  // [ПРИБОР].
  ReportDevice = heading;
  page.ShowBandByName(kGroupHeader);
  // The console's rows start where PrintConfigExecute left ReportRow.
  if (device > 0) ReportRow = 1;
  // The grid must hold this device's table before printRows reads RowCount and Cells.
  source_.ShowPanelTable(device);
  printRows(page);
  page.ShowBandByName(kPageFooter);
}

void DetectorReport::printRows(BandPage& page) {
  const int rows = source_.RowCount();
  // RowCount includes the heading row, so a grid of 9 rows moves ReportRow through 8 data rows.
  // ReportRow advances on skipped rows too, so that it always names the next grid row.
  for (int i = 0; i < rows - 1; ++i) {
    // Only rows with a message get a data band, and so only those reach frReport1GetValue and the
    // count.
    if (!source_.Cells(kMessageColumn, ReportRow).isEmpty()) page.ShowBandByName(kMasterData);
    ++ReportRow;
  }
}

void DetectorReport::frReport1GetValue(const QString& name, QString& value) {
  for (const GridVariable& variable : kGridVariables) {
    if (name != variable.name) continue;
    // Rows without a message supply nothing.
    if (source_.Cells(kMessageColumn, ReportRow).isEmpty()) return;
    value = source_.Cells(variable.column, ReportRow);
    // [СОСТ] appears in one object of the data band, so each printed row adds one to ReportCount.
    if (variable.column == kStateColumn) ++ReportCount;
    return;
  }
  // Names outside the grid are matched here, and any other name leaves value as the engine passed
  // it.
  if (name == QStringLiteral("GlobalDat")) {
    value = QString::number(ReportCount);
  } else if (name == QStringLiteral("ПРИБОР")) {
    value = ReportDevice;
  } else if (name == QStringLiteral("FileName")) {
    value = baseNameOf(source_.ConfigPath());
  } else if (name == QStringLiteral("FileDate")) {
    // The file ConfigPath names now: the table loaded last.
    const QFileInfo file(source_.ConfigPath());
    // When the file does not exist, value is left as it was given.
    if (file.exists()) value = russianDate(file.lastModified().date());
  }
}

}  // namespace kalvo
