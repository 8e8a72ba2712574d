#pragma once

#include <QColor>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// A small band report engine: a template of bands holding text objects, printed band by band by
// the program's own build into pages, then painted on a printer or a PDF. Positions and sizes are
// in the template's units of 1/96 inch, measured from the top left corner of the paper.
namespace kalvo {

inline constexpr double kReportUnitsPerInch = 96.0;

enum class BandKind { PageHeader, GroupHeader, MasterData, PageFooter, ReportSummary };

struct TextStyle {
  double pointSize = 10;
  bool bold = false;
  // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter; a centred text is centred vertically too,
  // the others stand at the top of their box.
  Qt::Alignment alignment = Qt::AlignLeft;
  std::optional<QColor> fill;  // none: the paper shows through
  bool framed = false;
  bool operator==(const TextStyle&) const = default;
};

struct TextObject {
  QString name;
  // Bracketed names ("[page#]") are variables, evaluated when the band is printed.
  QString text;
  QRect rect;  // in the template: the band's objects stand below its top
  TextStyle style;
};

struct Band {
  QString name;
  BandKind kind = BandKind::MasterData;
  int top = 0;  // where the band stands in the template; its objects' tops are measured from it
  int height = 0;
  std::vector<TextObject> objects;
};

struct ReportTemplate {
  QPageSize pageSize = QPageSize(QPageSize::A4);  // portrait
  int topMargin = 0;                              // the first band of a page starts here
  int bottomMargin = 0;  // the page footer ends here, above the paper's bottom edge
  int bandWidth = 0;
  std::vector<Band> bands;

  // The paper in template units.
  QSizeF paper() const;
  // The first band so named, without regard to case; nullptr when no band bears the name.
  const Band* band(const QString& name) const;
  const Band* bandOfKind(BandKind kind) const;
};

// One text object as printed: its box on the page and its evaluated text.
struct PreparedText {
  QString object;  // the template object's name
  QRect rect;
  // Where the text may run, left and right edge: its box, or, for an unframed text at one side
  // of its box, on to the next object of its band on the other side or the band's edge (a
  // configuration name, a date or the total is not cut at the box the template drew for it).
  int roomLeft = 0;
  int roomRight = 0;
  QString text;
  TextStyle style;
};

struct PreparedPage {
  std::vector<PreparedText> texts;
  QStringList bands;  // the names of the bands printed on the page, in order
};

// The report prepared once, painted as often as the preview, the printer or a PDF asks.
struct PreparedReport {
  QPageSize pageSize = QPageSize(QPageSize::A4);
  QSizeF paper;  // in template units
  std::vector<PreparedPage> pages;
};

// Asked for a variable's value at the moment its band is printed: `value` holds the engine's own
// value ([page#], the page number) or is empty; the handler replaces it or leaves it alone.
using GetValueHandler = std::function<void(const QString& name, QString& value)>;

// The report being built, handed to the program's build. The first page starts empty; every
// further page starts with the page header band. A band that does not fit above the page footer
// starts a new page. A page on which the build printed no page footer band gets it at its bottom
// when the page is closed, so that every page carries its number.
class BandPage {
 public:
  BandPage(const ReportTemplate& layout, GetValueHandler getValue);

  // Prints the template's band of that name (without regard to case; the first so named) at the
  // current place, its variables evaluated now. A name that no band bears does nothing.
  void ShowBandByName(const QString& name);
  int PageNumber() const { return static_cast<int>(pages_.size()); }

  // Closes the last page and hands the pages over; the page prints nothing after this.
  PreparedReport Finish();

 private:
  void startPage();
  void closePage();
  void place(const Band& band, int y);
  double footerTop() const;

  const ReportTemplate& layout_;
  GetValueHandler getValue_;
  const Band* footer_ = nullptr;
  std::vector<PreparedPage> pages_;
  int y_ = 0;
  int contentTop_ = 0;  // below the page header that the page started with
  bool footerPrinted_ = false;
  bool finished_ = false;
};

// Builds a report: calls `build` once with the page, then closes it.
PreparedReport prepareReport(const ReportTemplate& layout,
                             const std::function<void(BandPage&)>& build,
                             const GetValueHandler& getValue);

// `text` with each "[name]" replaced by valueOf(name), once: a value is put in as it stands, so a
// bracket inside a value is never evaluated. A "[" without its "]" stays as written.
QString expandVariables(const QString& text, const std::function<QString(const QString&)>& valueOf);

}  // namespace kalvo
