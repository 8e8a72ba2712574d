#include "configurator/report/bandengine.h"

#include <gtest/gtest.h>

#include <QMap>
#include <algorithm>

namespace kalvo {
namespace {

TEST(ExpandVariablesTest, ReplacesEachBracketedNameOnce) {
  const QMap<QString, QString> values = {{QStringLiteral("a"), QStringLiteral("1")},
                                         {QStringLiteral("b"), QStringLiteral("[a]")},
                                         {QStringLiteral("page#"), QStringLiteral("7")}};
  auto valueOf = [&](const QString& name) { return values.value(name, QStringLiteral("?")); };
  const struct {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"", ""},
      {"no variables", "no variables"},
      {"[a]", "1"},
      {"x[a]y[a]z", "x1y1z"},
      {"Страница [page#] ", "Страница 7 "},
      {"[b]", "[a]"},  // a value is put in as it stands
      {"[unknown]", "?"},
      {"open [a", "open [a"},
      {"[a] then [", "1 then ["},
      {"]", "]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expandVariables(QString::fromUtf8(c.text), valueOf), QString::fromUtf8(c.expanded))
        << c.text;
  }
}

TextObject object(const char* name, const char* text, QRect rect, bool framed = false) {
  TextStyle style;
  style.framed = framed;
  return {QString::fromUtf8(name), QString::fromUtf8(text), rect, style};
}

// A page of 100 units between the margins: a header of 20, rows of 10, a footer of 10, so the
// rows stand between 30 and 100 and seven of them fit on a following page.
ReportTemplate smallTemplate() {
  ReportTemplate layout;
  // 200 x 192 units
  layout.pageSize = QPageSize(QSizeF(150, 144), QPageSize::Point, QString(), QPageSize::ExactMatch);
  layout.topMargin = 10;
  layout.bottomMargin = 82;
  layout.bandWidth = 180;
  layout.bands = {
      {QStringLiteral("Head"),
       BandKind::PageHeader,
       0,
       20,
       {object("H", "page [page#]", {10, 5, 50, 10}), object("D", "[Date]", {120, 5, 40, 10})}},
      {QStringLiteral("Row"),
       BandKind::MasterData,
       40,
       10,
       {object("R", "[Row]", {10, 40, 30, 10}, true)}},
      {QStringLiteral("Row"), BandKind::MasterData, 60, 30, {}},  // never printed: not the first
      {QStringLiteral("Foot"),
       BandKind::PageFooter,
       80,
       10,
       {object("F", "- [page#] -", {10, 80, 100, 10})}},
      {QStringLiteral("Total"),
       BandKind::ReportSummary,
       100,
       10,
       {object("T", "total [Count]", {10, 100, 80, 10})}},
  };
  return layout;
}

class BandPageTest : public ::testing::Test {
 protected:
  // Prints the header, `rows` rows and the total, counting rows as the variables are asked for.
  PreparedReport build(int rows, bool footerAfterRows = false) {
    return prepareReport(
        layout,
        [&](BandPage& page) {
          page.ShowBandByName(QStringLiteral("head"));
          for (int i = 0; i < rows; ++i) page.ShowBandByName(QStringLiteral("ROW"));
          if (footerAfterRows) page.ShowBandByName(QStringLiteral("Foot"));
          page.ShowBandByName(QStringLiteral("no such band"));
          page.ShowBandByName(QStringLiteral("Total"));
        },
        [&](const QString& name, QString& value) {
          if (name == QStringLiteral("Row")) value = QString::number(++count);
          if (name == QStringLiteral("Count")) value = QString::number(count);
          if (name == QStringLiteral("Date")) value = date;
        });
  }
  static const PreparedText* find(const PreparedPage& page, const char* object) {
    const auto it = std::find_if(page.texts.begin(), page.texts.end(), [&](const PreparedText& t) {
      return t.object == QString::fromUtf8(object);
    });
    return it == page.texts.end() ? nullptr : &*it;
  }

  ReportTemplate layout = smallTemplate();
  int count = 0;
  QString date = QStringLiteral("d1");
};

TEST_F(BandPageTest, FullPagesContinueOnNewPagesUnderTheHeader) {
  // Every page: the header at 10, seven rows from 30 up to the footer at 100.
  const PreparedReport report = build(16);
  ASSERT_EQ(report.pages.size(), 3u);
  const QStringList rows7 = QStringList(7, QStringLiteral("Row"));
  EXPECT_EQ(report.pages[0].bands,
            QStringList{QStringLiteral("Head")} + rows7 + QStringList{QStringLiteral("Foot")});
  EXPECT_EQ(report.pages[1].bands,
            QStringList{QStringLiteral("Head")} + rows7 + QStringList{QStringLiteral("Foot")});
  EXPECT_EQ(report.pages[2].bands,
            (QStringList{QStringLiteral("Head"), QStringLiteral("Row"), QStringLiteral("Row"),
                         QStringLiteral("Total"), QStringLiteral("Foot")}));

  for (std::size_t p = 0; p < report.pages.size(); ++p) {
    const PreparedPage& page = report.pages[p];
    const QString number = QString::number(p + 1);
    ASSERT_NE(find(page, "H"), nullptr);
    EXPECT_EQ(find(page, "H")->text, QStringLiteral("page ") + number);
    EXPECT_EQ(find(page, "H")->rect.top(), 15);  // the header's object, 5 below the band top
    ASSERT_NE(find(page, "F"), nullptr);
    EXPECT_EQ(find(page, "F")->text, QStringLiteral("- ") + number + QStringLiteral(" -"));
    EXPECT_EQ(find(page, "F")->rect.top(), 100);  // the footer ends at the bottom margin
    for (const PreparedText& text : page.texts) {
      if (text.object == QStringLiteral("R")) {
        EXPECT_GE(text.rect.top(), 30);
        EXPECT_LE(text.rect.bottom() + 1, 100) << "a row crosses the footer";
      }
    }
  }
  // Each row evaluated once, in order, also those that moved to the next page.
  EXPECT_EQ(count, 16);
  EXPECT_EQ(find(report.pages[1], "R")->text, QStringLiteral("8"));
  EXPECT_EQ(find(report.pages[2], "T")->text, QStringLiteral("total 16"));
}

TEST_F(BandPageTest, AFooterPrintedByTheBuildIsNotRepeatedAtTheBottom) {
  const PreparedReport report = build(2, true);
  ASSERT_EQ(report.pages.size(), 1u);
  EXPECT_EQ(report.pages[0].bands,
            (QStringList{QStringLiteral("Head"), QStringLiteral("Row"), QStringLiteral("Row"),
                         QStringLiteral("Foot"), QStringLiteral("Total")}));
  EXPECT_EQ(find(report.pages[0], "F")->rect.top(), 50);  // where the build printed it
}

TEST_F(BandPageTest, VariablesAreAskedForWhenTheirBandIsPrinted) {
  // The header of a later page shows the value of that moment.
  PreparedReport report = prepareReport(
      layout,
      [&](BandPage& page) {
        page.ShowBandByName(QStringLiteral("Head"));
        for (int i = 0; i < 10; ++i) {
          if (i == 5) date = QStringLiteral("d2");
          page.ShowBandByName(QStringLiteral("Row"));
        }
      },
      [&](const QString& name, QString& value) {
        if (name == QStringLiteral("Date")) value = date;
      });
  ASSERT_EQ(report.pages.size(), 2u);
  EXPECT_EQ(find(report.pages[0], "D")->text, QStringLiteral("d1"));
  EXPECT_EQ(find(report.pages[1], "D")->text, QStringLiteral("d2"));
  // Names the handler leaves alone keep the engine's value: empty, or the page number.
  EXPECT_EQ(find(report.pages[0], "R")->text, QString());
}

TEST_F(BandPageTest, ABandTallerThanAPageIsPrintedOnce) {
  layout.bands[1].height = 500;
  const PreparedReport report = build(2);
  ASSERT_EQ(report.pages.size(), 4u);
  for (std::size_t p : {1u, 2u}) {
    EXPECT_EQ(report.pages[p].bands,
              (QStringList{QStringLiteral("Head"), QStringLiteral("Row"), QStringLiteral("Foot")}));
  }
  EXPECT_EQ(report.pages[3].bands,
            (QStringList{QStringLiteral("Head"), QStringLiteral("Total"), QStringLiteral("Foot")}));
}

TEST_F(BandPageTest, NothingPrintedGivesOneEmptyPageWithItsFooter) {
  const PreparedReport report = prepareReport(layout, nullptr, nullptr);
  ASSERT_EQ(report.pages.size(), 1u);
  EXPECT_EQ(report.pages[0].bands, QStringList{QStringLiteral("Foot")});
  EXPECT_EQ(find(report.pages[0], "F")->text, QStringLiteral("- 1 -"));
}

TEST(ReportTemplateTest, UnframedTextsMayRunOnToTheNextObject) {
  ReportTemplate layout = smallTemplate();
  layout.bands[0].objects[1].style.alignment = Qt::AlignRight;
  const PreparedReport report = prepareReport(
      layout, [](BandPage& page) { page.ShowBandByName(QStringLiteral("Head")); }, nullptr);
  const auto& texts = report.pages[0].texts;
  ASSERT_EQ(texts.size(), 3u);
  // "H" at the left of its box runs on up to "D", "D" at the right of its box back to "H".
  EXPECT_EQ(std::pair(texts[0].roomLeft, texts[0].roomRight), std::pair(10, 120));
  EXPECT_EQ(std::pair(texts[1].roomLeft, texts[1].roomRight), std::pair(60, 160));
  // The footer's text runs on to the band's end.
  EXPECT_EQ(std::pair(texts[2].roomLeft, texts[2].roomRight), std::pair(10, 180));
  // A framed cell keeps its box.
  const PreparedReport rows = prepareReport(
      layout, [](BandPage& page) { page.ShowBandByName(QStringLiteral("Row")); }, nullptr);
  EXPECT_EQ(std::pair(rows.pages[0].texts[0].roomLeft, rows.pages[0].texts[0].roomRight),
            std::pair(10, 40));
}

}  // namespace
}  // namespace kalvo
