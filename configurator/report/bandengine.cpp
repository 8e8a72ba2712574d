/*
 * Turns a band template into prepared pages. BandPage starts the first page at the top margin and
 * stacks each band the build shows below the one before. When a band would reach into the page
 * footer's room, it closes the page and starts one that opens with the page header band. place
 * copies each of a band's text objects onto the current page, moved to the band's place, with
 * variables expanded and free room measured. Finish gives the last page its footer if missing,
 * then hands the pages over.
 */
#include "configurator/report/bandengine.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace kalvo {
namespace {

const QString kPageNumberVariable = QStringLiteral("page#");

// The room of an unframed text at one side of its box: on from the box's other side up to the
// nearest object of the band on the same height, else to the band's edge.
std::pair<int, int> roomOf(const Band& band, const TextObject& object, int bandWidth) {
  const QRect& box = object.rect;
  const Qt::Alignment side = object.style.alignment & (Qt::AlignLeft | Qt::AlignRight);
  int left = box.left();
  int right = box.right() + 1;
  if (object.style.framed || side == 0) return {left, right};
  // The room never shrinks below the box: a box 100 to 199 in a band 700 wide gets right edge 700,
  // or 300 if another object on its height starts at 300.
  if (side == Qt::AlignLeft) right = std::max(bandWidth, right);
  if (side == Qt::AlignRight) left = std::min(0, left);
  for (const TextObject& other : band.objects) {
    const QRect& o = other.rect;
    // Only objects that share some height with the box can narrow its room.
    if (&other == &object || o.top() > box.bottom() || o.bottom() < box.top()) continue;
    if (side == Qt::AlignLeft && o.left() > box.right()) right = std::min(right, o.left());
    if (side == Qt::AlignRight && o.right() < box.left()) left = std::max(left, o.right() + 1);
  }
  return {left, right};
}

}  // namespace

QSizeF ReportTemplate::paper() const {
  return pageSize.size(QPageSize::Inch) * kReportUnitsPerInch;
}

const Band* ReportTemplate::band(const QString& name) const {
  for (const Band& b : bands) {
    if (b.name.compare(name, Qt::CaseInsensitive) == 0) return &b;
  }
  return nullptr;
}

const Band* ReportTemplate::bandOfKind(BandKind kind) const {
  for (const Band& b : bands) {
    if (b.kind == kind) return &b;
  }
  return nullptr;
}

QString expandVariables(const QString& text,
                        const std::function<QString(const QString&)>& valueOf) {
  QString out;
  qsizetype from = 0;
  while (from < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('['), from);
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
    // An unclosed "[" ends the scan, and the rest is kept as written: "a[x]b[c" gives "a",
    // valueOf("x"), then "b[c".
    if (close < 0) break;
    out += text.mid(from, open - from);
    out += valueOf(text.mid(open + 1, close - open - 1));
    from = close + 1;
  }
  out += text.mid(from);
  return out;
}

BandPage::BandPage(const ReportTemplate& layout, GetValueHandler getValue)
    : layout_(layout),
      getValue_(std::move(getValue)),
      footer_(layout.bandOfKind(BandKind::PageFooter)) {
  startPage();
}

double BandPage::footerTop() const {
  const double bottom = layout_.paper().height() - layout_.bottomMargin;
  // Without a footer band, content may run down to the bottom margin.
  return footer_ != nullptr ? bottom - footer_->height : bottom;
}

void BandPage::startPage() {
  pages_.emplace_back();
  y_ = layout_.topMargin;
  footerPrinted_ = false;
  if (pages_.size() > 1) {
    if (const Band* header = layout_.bandOfKind(BandKind::PageHeader)) {
      place(*header, y_);
      y_ += header->height;
    }
  }
  contentTop_ = y_;
}

void BandPage::closePage() {
  if (footer_ != nullptr && !footerPrinted_) {
    // The footer always stands at the bottom of the page, however little the build printed.
    place(*footer_, static_cast<int>(footerTop()));
  }
}

void BandPage::ShowBandByName(const QString& name) {
  const Band* band = layout_.band(name);
  if (band == nullptr || finished_) return;
  // A band taller than a whole page goes where it is rather than starting page after page.
  if (y_ + band->height > footerTop() && y_ > contentTop_) {
    closePage();
    startPage();
  }
  place(*band, y_);
  y_ += band->height;
}

void BandPage::place(const Band& band, int y) {
  PreparedPage& page = pages_.back();
  page.bands << band.name;
  // Marking the footer here keeps closePage from adding a second one.
  if (band.kind == BandKind::PageFooter) footerPrinted_ = true;
  // The number is the count of pages so far, so it is the number of the page being filled.
  const QString pageNumber = QString::number(PageNumber());
  auto valueOf = [&](const QString& variable) {
    QString value = variable == kPageNumberVariable ? pageNumber : QString();
    // The handler sees the engine's value and may replace it.
    if (getValue_) getValue_(variable, value);
    return value;
  };
  for (const TextObject& object : band.objects) {
    PreparedText text;
    text.object = object.name;
    // Objects stand relative to the band's template top: with band top 200, object top 210 and y
    // 96, the text lands at 106.
    text.rect = object.rect.translated(0, y - band.top);
    std::tie(text.roomLeft, text.roomRight) = roomOf(band, object, layout_.bandWidth);
    text.text = expandVariables(object.text, valueOf);
    text.style = object.style;
    page.texts.push_back(std::move(text));
  }
}

PreparedReport BandPage::Finish() {
  // The pages were moved out by the first call, so a second call answers an empty report.
  if (finished_) return {};
  finished_ = true;
  closePage();
  PreparedReport report;
  report.pageSize = layout_.pageSize;
  report.paper = layout_.paper();
  report.pages = std::move(pages_);
  return report;
}

PreparedReport prepareReport(const ReportTemplate& layout,
                             const std::function<void(BandPage&)>& build,
                             const GetValueHandler& getValue) {
  BandPage page(layout, getValue);
  // With no build, the report is one page that holds only its footer.
  if (build) build(page);
  return page.Finish();
}

}  // namespace kalvo
