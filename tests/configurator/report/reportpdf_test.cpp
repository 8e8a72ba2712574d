/*
 * Tests the detector report's PDF, as written and as printed, by reading its text back through
 * pdftotext. It checks that headings, rows, page numbers and totals appear, that the date takes
 * the Russian form under foreign locales, and that columns line up under their captions. It also
 * checks that the printer honours page ranges and copies, and that write failures throw
 * FileWriteError. The fixture's write() prepares and writes the PDF before it returns, so each
 * test reads the file only after calling it. Setting KALVO_RENDER_DIR keeps a copy of every PDF,
 * named after the test.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QPageRanges>
#include <QPrinter>
#include <QRegularExpression>
#include <memory>

#include "common/errors.h"
#include "configurator/report/detectorreport.h"
#include "configurator/report/reportpaint.h"
#include "tests/configurator/report/reportfixture.h"
#include "tests/support/scopedlocale.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::ReportFolder;

// The PDF's text with each run of blanks made one blank, pages split at their form feeds.
QStringList pagesOf(const QString& text) {
  QString flat = text;
  // Collapsing blanks lets expected lines be written with single spaces, however wide -layout
  // padded them.
  flat.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
  QStringList pages = flat.split(QLatin1Char('\f'));
  // A trailing form feed leaves a blank last piece; dropping it makes the list length the page
  // count.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

class ReportPdfTest : public ::testing::Test {
 protected:
  // Prepares the report of a configuration and writes it as tower.pdf beside it.
  PreparedReport write(const char* devices, const std::function<void(ReportFolder&)>& tables) {
    folder = std::make_unique<ReportFolder>(devices);
    // The tables callback runs before the state is bound, so its table files and file times are in
    // place when the run reads them.
    tables(*folder);
    state.Bind(folder->config());
    test::FileGridSource source(state);
    DetectorReport report(source);
    // ReportRow starts at 1, as a real run starts it.
    report.ReportRow = 1;
    PreparedReport prepared = report.PrepareReport();
    writeReportPdf(prepared, pdf());
    // To look at: KALVO_RENDER_DIR keeps a copy named after the test.
    const QString keep = qEnvironmentVariable("KALVO_RENDER_DIR");
    if (!keep.isEmpty()) {
      const QString name =
          QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
      // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
      QFile::remove(keep + QLatin1Char('/') + name + QStringLiteral(".pdf"));
      QFile::copy(pdf(), keep + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    }
    return prepared;
  }
  QString pdf() const { return folder->file(QStringLiteral("tower.pdf")); }

  std::unique_ptr<ReportFolder> folder;
  ConfigState state;
};

// Only the console and panel 3 are present. ППКП1 and ППКП2 must not appear, and neither may
// И01-02 or И31-01, the rows without a message.
TEST_F(ReportPdfTest, HoldsTheHeadingsTheRowsWithAMessageThePageNumberAndTheTotal) {
  write("ПУ-П=-8\nППКП1=НЕТ\nППКП2=НЕТ\nППКП3=-4\n", [](ReportFolder& f) {
    f.writeTable(0, {{1, 1, "ДЫМОВОЙ", "ХОЛЛ", "КОРИДОР 1", "ВКЛ"},
                     {1, 2, "ТЕПЛОВОЙ", "ХОЛЛ", "", "ВКЛ"},
                     // The longest zone name and message: shrunk into their cells, not cut.
                     {2, 3, "ТЕХНОЛОГ", "ЛЕСТНИЧН.КЛЕТКА2", "ЭЛЕКТРОЩИТОВАЯ ЭТ.12", "ВЫКЛ"},
                     {8, 60, "РУЧНОЙ", "ЛЕСТНИЦА 1", "ВЫХОД", "ВЫКЛ"}});
    f.writeTable(3, {{2, 5, "ТЕПЛОВОЙ", "ЛЕСТНИЦА 1", "ЩИТОВАЯ", "ВКЛ"},
                     {1, 1, "ДЫМОВОЙ", "ХОЛЛ", "", "ВКЛ"}});
  });
  const QStringList pages = pagesOf(test::pdfText(pdf()));
  ASSERT_EQ(pages.size(), 1);
  const QString& page = pages[0];
  for (const char* expected :
       {"tower", "АДРЕС ТИП ЗОНА СООБЩЕНИЕ СОСТ. ПРИМ.", "ПРИБОР ПУ-П",
        "И01-01 ДЫМОВОЙ ХОЛЛ КОРИДОР 1 ВКЛ",
        "И02-03 ТЕХНОЛОГ ЛЕСТНИЧН.КЛЕТКА2 ЭЛЕКТРОЩИТОВАЯ ЭТ.12 ВЫКЛ",
        "И08-60 РУЧНОЙ ЛЕСТНИЦА 1 ВЫХОД ВЫКЛ", "ПРИБОР №3 ППКП-4",
        "И32-05 ТЕПЛОВОЙ ЛЕСТНИЦА 1 ЩИТОВАЯ ВКЛ", "Страница 1", "Общее количество датчиков : 4"}) {
    EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                            << page.toStdString();
  }
  // И01-02 has an empty message, so it never reaches the page.
  EXPECT_FALSE(page.contains(QStringLiteral("И01-02")));
  EXPECT_FALSE(page.contains(QStringLiteral("И31-01")));
  EXPECT_FALSE(page.contains(QStringLiteral("ППКП1")));
}

// The printed date (of the configuration file, which ConfigPath names when the page starts) in
// the Russian form on a machine of any locale.
TEST_F(ReportPdfTest, TheDatePrintsInTheRussianFormWhateverTheLocale) {
  // Each locale is in force for one iteration only, and write() makes a new folder every time.
  for (const QLocale& locale : test::foreignLocales()) {
    SCOPED_TRACE(locale.name().toStdString());
    const test::ScopedLocale foreign(locale);
    write("ПУ-П=-8\n", [](ReportFolder& f) {
      f.writeTable(0, {{1, 1, "ДЫМОВОЙ", "ХОЛЛ", "КОРИДОР 1", "ВКЛ"}});
      QFile config(f.config());
      // An ASSERT inside the lambda ends only the lambda. The PDF is still written, and the date
      // check below then fails instead.
      ASSERT_TRUE(config.open(QIODevice::ReadWrite));
      ASSERT_TRUE(config.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(21, 5)),
                                     QFileDevice::FileModificationTime));
    });
    const QStringList pages = pagesOf(test::pdfText(pdf()));
    ASSERT_EQ(pages.size(), 1);
    // Only the date of the configuration's modification time prints, right after the name; the
    // time of day does not.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("tower 17.12.2026"))) << pages[0].toStdString();
  }
}

// 100 rows take three pages. Each page repeats the captions and its number, and row 100 and the
// total land on page 3.
TEST_F(ReportPdfTest, ALongConfigurationFillsThreePagesEachWithCaptionsAndNumber) {
  write("ПУ-П=-8\n", [](ReportFolder& f) { f.writeLongTable(0, 100); });
  const QStringList pages = pagesOf(test::pdfText(pdf()));
  ASSERT_EQ(pages.size(), 3);
  for (int p = 0; p < 3; ++p) {
    EXPECT_TRUE(pages[p].contains(QStringLiteral("АДРЕС ТИП ЗОНА СООБЩЕНИЕ СОСТ. ПРИМ."))) << p;
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Страница %1").arg(p + 1))) << p;
  }
  EXPECT_TRUE(pages[2].contains(QStringLiteral("ДАТЧИК 100")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("Общее количество датчиков : 100")));
}

TEST_F(ReportPdfTest, ColumnCellsStandUnderTheirCaptionsOnEveryPage) {
  write("ПУ-П=-8\n", [](ReportFolder& f) { f.writeLongTable(0, 100); });
  const std::vector<test::PdfWord> words = test::pdfWords(pdf());
  // The captions' columns of the template, in points (3/4 of a template unit).
  const struct {
    const char* caption;
    const char* data;  // a word of the column's cells
    int left;
    int right;
  } columns[] = {
      {"АДРЕС", "^И0\\d-\\d\\d$", 74, 158}, {"ТИП", "^ДЫМОВОЙ$", 159, 253},
      {"ЗОНА", "^ХОЛЛ$", 254, 362},         {"СООБЩЕНИЕ", "^ДАТЧИК$", 363, 561},
      {"СОСТ.", "^ВКЛ$", 562, 622},
  };
  for (int page = 1; page <= 3; ++page) {
    for (const auto& column : columns) {
      // Template units become points at 0.75: АДРЕС's 74 to 158 units is 55.5 to 118.5 points.
      const double left = column.left * 0.75;
      const double right = column.right * 0.75;
      const QRegularExpression data(QString::fromUtf8(column.data));
      int captions = 0;
      int cells = 0;
      for (const test::PdfWord& word : words) {
        if (word.page != page) continue;
        // A caption is told apart from a cell holding the same word by lying above 110 points from
        // the page top.
        const bool caption = word.text == QString::fromUtf8(column.caption) && word.top < 110;
        if (!caption && !data.match(word.text).hasMatch()) continue;
        (caption ? captions : cells) += 1;
        EXPECT_GE(word.left, left) << page << " " << word.text.toStdString();
        EXPECT_LE(word.right, right) << page << " " << word.text.toStdString();
      }
      EXPECT_EQ(captions, 1) << page << " " << column.caption;
      // More than 20 cells per page shows that the column really is filled on each of the three
      // pages.
      EXPECT_GT(cells, 20) << page << " " << column.caption;
    }
  }
}

TEST_F(ReportPdfTest, ThePrinterPrintsThePagesChosenAndReportsAFileItCannotWrite) {
  const PreparedReport prepared =
      write("ПУ-П=-8\n", [](ReportFolder& f) { f.writeLongTable(0, 100); });
  QPrinter printer(QPrinter::HighResolution);
  // The report's own printer set-up comes first; the PDF output and page range then override parts
  // of it.
  setUpReportPrinter(printer, prepared);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(folder->file(QStringLiteral("printed.pdf")));
  printer.setPrintRange(QPrinter::PageRange);
  QPageRanges second;
  // QPageRanges counts pages from 1, so this selects the second page only.
  second.addPage(2);
  printer.setPageRanges(second);
  printReport(prepared, printer);
  const QStringList pages = pagesOf(test::pdfText(printer.outputFileName()));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Страница 2")));

  // Copies that a file printer does not make itself, collated or page by page.
  for (const bool collate : {true, false}) {
    // The range goes back to all pages, since the page-2 range would otherwise still apply.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setCopyCount(2);
    printer.setCollateCopies(collate);
    printReport(prepared, printer);
    QStringList numbers;
    for (const QString& copy : pagesOf(test::pdfText(printer.outputFileName()))) {
      // The capture takes each page's single-digit number, so collated copies read 123123 and
      // uncollated ones 112233.
      numbers << QRegularExpression(QStringLiteral("Страница (\\d)")).match(copy).captured(1);
    }
    EXPECT_EQ(numbers.join(QString()),
              collate ? QStringLiteral("123123") : QStringLiteral("112233"));
  }

  QPrinter nowhere(QPrinter::HighResolution);
  nowhere.setOutputFormat(QPrinter::PdfFormat);
  nowhere.setOutputFileName(folder->file(QStringLiteral("missing/printed.pdf")));
  // The directory does not exist, so the file cannot be written and printReport throws.
  EXPECT_THROW(printReport(prepared, nowhere), FileWriteError);
}

// An empty configuration still prints the captions, page 1 and a total of 0, but no device
// heading.
TEST_F(ReportPdfTest, WithNoDevicePresentThePageHeaderAndATotalOfNought) {
  write("ПУ-П=НЕТ\n", [](ReportFolder&) {});
  const QStringList pages = pagesOf(test::pdfText(pdf()));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("АДРЕС ТИП ЗОНА СООБЩЕНИЕ СОСТ. ПРИМ.")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Общее количество датчиков : 0")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Страница 1")));
  EXPECT_FALSE(pages[0].contains(QStringLiteral("ПРИБОР")));
}

TEST_F(ReportPdfTest, APdfThatCannotBeWrittenIsReported) {
  const PreparedReport prepared = write("ПУ-П=НЕТ\n", [](ReportFolder&) {});
  // Writing into a directory that does not exist is reported by a throw.
  EXPECT_THROW(writeReportPdf(prepared, folder->file(QStringLiteral("missing/tower.pdf"))),
               FileWriteError);
}

TEST(ReportFontTest, IsArialOrItsMetricTwin) {
  const QFontInfo font{QFont(reportFontFamily())};
  // Liberation Sans shares Arial's metrics, so text widths and the column layout come out the same
  // with either.
  EXPECT_TRUE(font.family() == QStringLiteral("Arial") ||
              font.family() == QStringLiteral("Liberation Sans"))
      << font.family().toStdString();
}

}  // namespace
}  // namespace kalvo
