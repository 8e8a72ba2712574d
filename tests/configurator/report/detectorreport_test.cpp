/*
 * Tests how DetectorReport prepares the detector report from configurations written to a temporary
 * folder. It checks which bands and texts land on which pages and how a panel's heading follows
 * the line count its table is loaded with. It also checks what a run writes back to the
 * configuration and table files, which file's name and date each page carries, and that an
 * unreadable table stops the run. Each fixture test calls open() before prepare(), because the
 * report, its grid source and the bound state all come from the folder that open() makes. The last
 * test checks the template's geometry without any files.
 */
#include "configurator/report/detectorreport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdlib>
#include <memory>

#include "common/inifile.h"
#include "complex/detectortable.h"
#include "tests/configurator/report/reportfixture.h"
#include "tests/support/scopedlocale.h"

namespace kalvo {
namespace {

using test::FixtureDetector;
using test::ReportFolder;

// The console with a detector of each kind of row: with a message on line 1 and on line 8, and
// one without a message.
const std::vector<FixtureDetector> kConsole = {
    {1, 1, "ДЫМОВОЙ", "ХОЛЛ", "КОРИДОР 1", "ВКЛ"},
    {1, 2, "ТЕПЛОВОЙ", "ХОЛЛ", "", "ВКЛ"},
    {8, 60, "РУЧНОЙ", "ЛЕСТНИЦА 1", "ВЫХОД", "ВЫКЛ"},
};

// Builds its objects in the order they depend on one another: the folder, the state bound to the
// folder's configuration, a grid source reading that state, and the report over that source.
class DetectorReportTest : public ::testing::Test {
 protected:
  void open(const char* devices) {
    // open() may run several times in one test. The folder, source and report are replaced, and
    // state is bound again to the new configuration.
    folder = std::make_unique<ReportFolder>(devices);
    state.Bind(folder->config());
    source = std::make_unique<test::FileGridSource>(state);
    report = std::make_unique<DetectorReport>(*source);
  }
  // As PrintConfigExecute starts a run.
  PreparedReport prepare() {
    // Resetting both counters on every call means a run never starts from the previous run's row
    // or total.
    report->ReportRow = 1;
    report->ReportCount = 0;
    return report->PrepareReport();
  }
  // The texts of an object over all pages, in order.
  static QStringList textsOf(const PreparedReport& prepared, const char* object) {
    QStringList texts;
    for (const PreparedPage& page : prepared.pages) {
      for (const PreparedText& text : page.texts) {
        // Matches on the object name only, so texts of one object on several pages come out page
        // by page, in print order.
        if (text.object == QString::fromUtf8(object)) texts << text.text;
      }
    }
    return texts;
  }
  static QStringList bandsOf(const PreparedReport& prepared) {
    QStringList bands;
    // Joins every page's band list, so the page a band fell on is lost; the tests check the page
    // count separately.
    for (const PreparedPage& page : prepared.pages) bands += page.bands;
    return bands;
  }
  QString stored(const char* key) const {
    // Reads the [ПРИБОРЫ] entry back from disk after a run. The default "?" makes a missing key
    // fail as a mismatch instead of matching an empty value.
    return IniFile(folder->config())
        .ReadString(QStringLiteral("ПРИБОРЫ"), QString::fromUtf8(key), QStringLiteral("?"));
  }

  std::unique_ptr<ReportFolder> folder;
  // After a run, its ConfigPath is the value the tests compare against the table files.
  ConfigState state;
  std::unique_ptr<test::FileGridSource> source;
  std::unique_ptr<DetectorReport> report;
};

// Three present devices give three group headers. The console has two rows with messages, panel 1
// has one and panel 2 has none, so the groups carry 2, 1 and 0 MasterData1 bands, each group
// followed by a PageFooter1.
TEST_F(DetectorReportTest, PrintsAGroupPerPresentDeviceInOrderThenTheTotal) {
  // ППКП3=НЕТ marks that device as absent, so it gets neither a heading nor a loaded table.
  open("ПУ-П=-8\nППКП1=-4\nППКП2=-8\nППКП3=НЕТ\n");
  folder->writeTable(0, kConsole);
  // A bracket in a table's value is text, not a variable.
  folder->writeTable(1, {{4, 7, "КОНТАКТ", "ХОЛЛ", "ДВЕРЬ [page#]", "ВКЛ"}});
  folder->writeTable(2, {{1, 1, "ДЫМОВОЙ", "ХОЛЛ", "", "ВКЛ"}});  // no message: no rows

  const PreparedReport prepared = prepare();

  const QString group = QStringLiteral("GroupHeader1");
  const QString row = QStringLiteral("MasterData1");
  const QString footer = QStringLiteral("PageFooter1");
  EXPECT_EQ(bandsOf(prepared),
            (QStringList{QStringLiteral("PageHeader1"), group, row, row, footer, group, row, footer,
                         group, footer, QStringLiteral("ReportSummary1")}));
  // Headings keep their four-blank indent and name the panel with its line count, for example
  // ППКП-4 for ППКП1=-4.
  EXPECT_EQ(textsOf(prepared, "Memo13"),
            (QStringList{QStringLiteral("    ПРИБОР ПУ-П"), QStringLiteral("    ПРИБОР №1 ППКП-4"),
                         QStringLiteral("    ПРИБОР №2 ППКП-8")}));
  // shown records each device whose table was loaded, in order; device 3 never appears.
  EXPECT_EQ(source->shown, (std::vector<int>{0, 1, 2}));

  // Rows only for detectors with a message, each cell from its grid column.
  const struct {
    const char* object;
    const char* texts;  // the three rows, "|" between them
  } cells[] = {
      {"Memo8", "И01-01|И08-60|И14-07"}, {"Memo1", "ДЫМОВОЙ|РУЧНОЙ|КОНТАКТ"},
      {"Memo7", "ХОЛЛ|ЛЕСТНИЦА 1|ХОЛЛ"}, {"Memo9", "КОРИДОР 1|ВЫХОД|ДВЕРЬ [page#]"},
      {"Memo10", "ВКЛ|ВЫКЛ|ВКЛ"},        {"Memo15", "||"},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(textsOf(prepared, c.object).join(u'|'), QString::fromUtf8(c.texts)) << c.object;
  }

  // The total is the number of rows printed; the run's state stays as the build left it.
  EXPECT_EQ(textsOf(prepared, "Memo12"),
            QStringList{QStringLiteral("Общее количество датчиков : 3")});
  // The run leaves its counters as the build ended them. ReportCount holds the 3 rows printed,
  // ReportRow equals kEightLineRows after the eight-line ППКП2, and ReportDevice holds the last
  // heading.
  EXPECT_EQ(report->ReportCount, 3);
  EXPECT_EQ(report->ReportRow, kEightLineRows);
  EXPECT_EQ(report->ReportDevice, QStringLiteral("ПРИБОР №2 ППКП-8"));
  EXPECT_EQ(prepared.pages.size(), 1u);
}

// The heading and the stored value follow the composition box, not the configuration. " -8" with a
// blank reads as -8, "4" as -4, and "-6" also gives -4. The configuration's -8 is overwritten in
// each case.
TEST_F(DetectorReportTest, APanelIsHeadedByTheLineCountItsTableIsLoadedWith) {
  const struct {
    const char* box;
    const char* heading;
    const char* stored;
  } cases[] = {
      {"-4", "    ПРИБОР №1 ППКП-4", "-4"},  {"-8", "    ПРИБОР №1 ППКП-8", "-8"},
      {" -8", "    ПРИБОР №1 ППКП-8", "-8"}, {"4", "    ПРИБОР №1 ППКП-4", "-4"},
      {"-6", "    ПРИБОР №1 ППКП-4", "-4"},
  };
  for (const auto& c : cases) {
    // Reopening for each case starts every case from ППКП1=-8 on disk with a fresh source and
    // report.
    open("ПУ-П=НЕТ\nППКП1=-8\n");
    // Replaces the box read from the configuration, so the run sees this text instead of -8.
    source->boxes[1] = QString::fromUtf8(c.box);
    const PreparedReport prepared = prepare();
    EXPECT_EQ(textsOf(prepared, "Memo13"), QStringList{QString::fromUtf8(c.heading)}) << c.box;
    EXPECT_EQ(stored("ППКП1"), QString::fromUtf8(c.stored)) << c.box;
    // The loaded table has the size panelTableRows gives for the raw box text, so the table agrees
    // with the heading.
    EXPECT_EQ(source->RowCount(), panelTableRows(QString::fromUtf8(c.box))) << c.box;
  }
}

// With no device present there is one page: header, summary, then footer. No table is loaded,
// ConfigPath keeps the value it was bound with, and no table file is created.
TEST_F(DetectorReportTest, WithNoDevicePresentThePageHeaderAndATotalOfNought) {
  open("ПУ-П=НЕТ\n");
  const QString before = state.ConfigPath;
  const PreparedReport prepared = prepare();
  ASSERT_EQ(prepared.pages.size(), 1u);
  EXPECT_EQ(prepared.pages[0].bands,
            (QStringList{QStringLiteral("PageHeader1"), QStringLiteral("ReportSummary1"),
                         QStringLiteral("PageFooter1")}));
  EXPECT_EQ(textsOf(prepared, "Memo12"),
            QStringList{QStringLiteral("Общее количество датчиков : 0")});
  EXPECT_EQ(textsOf(prepared, "Memo11"), QStringList{QStringLiteral("Страница 1 ")});
  EXPECT_TRUE(source->shown.empty());
  EXPECT_EQ(state.ConfigPath, before);
  // The pattern *.tb* matches every device's table name, tower.tb0 upward, so no table file of any
  // device may exist.
  EXPECT_TRUE(QDir(QFileInfo(folder->config()).path())
                  .entryList({QStringLiteral("*.tb*")}, QDir::AllEntries)
                  .isEmpty());
}

// ПУ-П= -8 with a blank comes back as -8, which shows that [ПРИБОРЫ] is rewritten from the counts
// the tables were loaded with.
TEST_F(DetectorReportTest, TablesAreLoadedAsOnScreen) {
  open("ПУ-П= -8\nППКП1=-4\nППКП2=НЕТ\nППКП3=-8\n");
  folder->writeTable(0, kConsole);
  prepare();
  // [ПРИБОРЫ] written again, missing tables created empty, absent devices left alone.
  EXPECT_EQ(stored("ПУ-П"), QStringLiteral("-8"));
  EXPECT_EQ(stored("ППКП1"), QStringLiteral("-4"));
  EXPECT_EQ(stored("ППКП2"), QStringLiteral("НЕТ"));
  EXPECT_EQ(stored("ППКП3"), QStringLiteral("-8"));
  // Panel 1 had no file, so loading it creates an empty one. Panel 3's file is created the same
  // way, while absent panel 2 gets none.
  EXPECT_EQ(QFileInfo(folder->table(1)).size(), 0);
  EXPECT_TRUE(QFileInfo::exists(folder->table(3)));
  EXPECT_FALSE(QFileInfo::exists(folder->table(2)));
  // ConfigPath names the last present device's table, which the grid shows.
  EXPECT_EQ(state.ConfigPath, folder->table(3));
  // Column 0 is the address computed for row 1 of device 3's table, И31-01, even though that
  // table's file is empty.
  EXPECT_EQ(source->Cells(0, 1), QStringLiteral("И31-01"));
}

// The date is Russian whatever the machine's locale.
TEST_F(DetectorReportTest, NameAndDateComeFromTheFileConfigPathNamesWhenAPageStarts) {
  // An American locale is in force for the whole test and is restored when the guard goes out of
  // scope; the dates must still come out as dd.MM.yyyy.
  const test::ScopedLocale american(QLocale(QLocale::English, QLocale::UnitedStates));
  open("ПУ-П=-8\nППКП1=-8\n");
  // 100 rows fill three pages: the header of page 2 is printed while the console's table is
  // loaded, the header of page 4 while panel 1's is.
  folder->writeLongTable(0, 100);
  folder->writeLongTable(1, 100);
  auto setDate = [](const QString& path, int year, int month, int day) {
    QFile file(path);
    // setFileTime needs an open file, so the file is opened read-write without changing its
    // contents.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(year, month, day), QTime(12, 0)),
                                 QFileDevice::FileModificationTime));
  };
  setDate(folder->config(), 2020, 1, 2);
  setDate(folder->table(0), 2021, 3, 4);
  setDate(folder->table(1), 2022, 5, 6);

  const PreparedReport prepared = prepare();

  ASSERT_EQ(prepared.pages.size(), 6u);
  EXPECT_EQ(textsOf(prepared, "Memo17"),
            (QStringList{QStringLiteral("02.01.2020"), QStringLiteral("04.03.2021"),
                         QStringLiteral("04.03.2021"), QStringLiteral("06.05.2022"),
                         QStringLiteral("06.05.2022"), QStringLiteral("06.05.2022")}));
  // Whichever file ConfigPath names when a page starts, the name printed is tower on all six
  // pages.
  EXPECT_EQ(textsOf(prepared, "Memo16"), QStringList(6, QStringLiteral("tower")));
  // Two devices of 100 messages each give a total of 200.
  EXPECT_EQ(report->ReportCount, 200);
}

// A device of 100 rows runs over three pages. Each page opens with PageHeader1 and carries exactly
// one PageFooter1, and only the last page ends with the summary.
TEST_F(DetectorReportTest, ALongDeviceContinuesOverPagesEachWithHeaderAndNumber) {
  open("ПУ-П=-8\n");
  folder->writeLongTable(0, 100);
  const PreparedReport prepared = prepare();
  ASSERT_EQ(prepared.pages.size(), 3u);
  for (std::size_t p = 0; p < prepared.pages.size(); ++p) {
    const PreparedPage& page = prepared.pages[p];
    EXPECT_EQ(page.bands.first(), QStringLiteral("PageHeader1"));
    EXPECT_EQ(page.bands.count(QStringLiteral("PageFooter1")), 1);
  }
  EXPECT_EQ(textsOf(prepared, "Memo11"),
            (QStringList{QStringLiteral("Страница 1 "), QStringLiteral("Страница 2 "),
                         QStringLiteral("Страница 3 ")}));
  EXPECT_EQ(textsOf(prepared, "Memo8").size(), 100);
  EXPECT_EQ(textsOf(prepared, "Memo12"),
            QStringList{QStringLiteral("Общее количество датчиков : 100")});
  EXPECT_EQ(prepared.pages.back().bands.last(), QStringLiteral("ReportSummary1"));
}

TEST_F(DetectorReportTest, ATableThatCannotBeReadStopsTheReport) {
  open("ПУ-П=-8\nППКП1=-8\n");
  folder->writeTable(0, kConsole);
  // A directory at tower.tb1 cannot be read as a table. The run throws instead of printing the
  // console's rows alone.
  ASSERT_TRUE(QDir().mkdir(folder->table(1)));  // a folder where the table should be
  EXPECT_THROW(prepare(), UnreadableTableError);
}

TEST(DetectorReportTemplateTest, DataCellsStandUnderTheirCaptions) {
  const ReportTemplate layout = detectorReportTemplate();
  // The lower-case name still finds the band named PageHeader1 elsewhere, so band lookup ignores
  // case.
  const Band* header = layout.band(QStringLiteral("pageheader1"));
  const Band* data = layout.band(QStringLiteral("MasterData1"));
  ASSERT_NE(header, nullptr);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(header->objects.size(), 8u);
  ASSERT_EQ(data->objects.size(), 6u);
  // Captions Memo3, Memo4, Memo2, Memo5, Memo6, Memo14 over Memo8, Memo1, Memo7, Memo9, Memo10,
  // Memo15: the same columns within the template's one unit.
  for (std::size_t i = 0; i < 6; ++i) {
    // Header objects 2 to 7 are the captions, set against data objects 0 to 5. The first two
    // header objects are not compared.
    const QRect caption = header->objects[i + 2].rect;
    const QRect cell = data->objects[i].rect;
    // Allows a difference of one template unit at either edge.
    EXPECT_LE(std::abs(caption.left() - cell.left()), 1) << i;
    EXPECT_LE(std::abs(caption.right() - cell.right()), 1) << i;
    EXPECT_TRUE(header->objects[i + 2].style.framed);
    EXPECT_TRUE(data->objects[i].style.framed);
  }
  // Five bands in all: page header, group header, master data, page footer and report summary.
  EXPECT_EQ(layout.bands.size(), 5u);
}

}  // namespace
}  // namespace kalvo
