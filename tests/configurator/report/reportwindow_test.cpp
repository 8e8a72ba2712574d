/*
 * Tests the report as the main window and the preview dialog run it. It covers the PrintConfig
 * action and Ctrl+P under either keyboard layout, the error shown for an unreadable table, and the
 * preview dialog's printer, toolbar and PDF save. SetUp installs a RecordingPreview and TearDown
 * removes it, so the window's previews are captured instead of shown. File dialogs and messages go
 * through the fake dialogs, except in the one test that puts real file dialogs in place.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QToolBar>
#include <vector>

#include "common/services.h"
#include "configurator/report/detectorreport.h"
#include "configurator/report/reportpreview.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/stringgrid.h"
#include "port/commportlink.h"
#include "tests/configurator/report/reportfixture.h"
#include "tests/support/fakeservices.h"
#include "tests/support/filedialoguser.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo {
namespace {

using test::child;
using test::fakeDialogs;
using test::ReportFolder;

// Keeps the reports the window would preview.
class RecordingPreview final : public ReportPreview {
 public:
  // Keeps each report together with the PDF path the window proposes; the parent widget is
  // ignored.
  void ShowPreparedReport(QWidget*, const PreparedReport& report, const QString& pdfPath) override {
    reports.push_back(report);
    pdfPaths << pdfPath;
  }
  std::vector<PreparedReport> reports;
  QStringList pdfPaths;
};

QStringList headingsOf(const PreparedReport& report) {
  QStringList headings;
  for (const PreparedPage& page : report.pages) {
    for (const PreparedText& text : page.texts) {
      // Trims the indent so headings compare as bare text, in page order.
      if (text.object == QStringLiteral("Memo13")) headings << text.text.trimmed();
    }
  }
  return headings;
}

class ReportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing a window during a test then does not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
    // Installed before the form prints. TearDown clears it so nothing reaches this preview once it
    // is destroyed.
    setReportPreview(&preview);
    // Only the console and panel 2 get tables; panel 1's table is loaded from no file and adds no
    // rows.
    folder.writeTable(0, {{1, 1, "ДЫМОВОЙ", "ХОЛЛ", "КОРИДОР 1", "ВКЛ"}});
    folder.writeTable(2, {{3, 9, "РУЧНОЙ", "ХОЛЛ", "ВЫХОД", "ВКЛ"}});
  }
  void TearDown() override { setReportPreview(nullptr); }

  QAction* print() { return child<QAction>(form, QStringLiteral("PrintConfig")); }
  StringGrid* details() { return child<StringGrid>(form, QStringLiteral("StringGrid2")); }

  RecordingPreview preview;
  // Declared before form, so the preview and the folder outlive the form, as members are destroyed
  // in reverse order.
  ReportFolder folder{"ПУ-П=-8\nППКП1=-8\nППКП2=-4\nППКП3=НЕТ\n"};
  TForm1 form{std::make_unique<CommPortLink>()};
};

TEST_F(ReportWindowTest, PrintPreviewsTheReportAndLeavesTheLastTableOnScreen) {
  form.FileOpen1Accept(folder.config());
  ASSERT_TRUE(print()->isEnabled());
  for (int run = 0; run < 2; ++run) {
    // Each trigger prepares a new report without an error message, so a second run must not carry
    // the first run's state.
    print()->trigger();
    EXPECT_TRUE(fakeDialogs().messages.empty());
    ASSERT_EQ(preview.reports.size(), static_cast<std::size_t>(run + 1));
    EXPECT_EQ(headingsOf(preview.reports.back()),
              (QStringList{QStringLiteral("ПРИБОР ПУ-П"), QStringLiteral("ПРИБОР №1 ППКП-8"),
                           QStringLiteral("ПРИБОР №2 ППКП-4")}));
    // Each run counts from nought.
    EXPECT_EQ(form.frReport1->ReportCount, 2);
  }
  EXPECT_EQ(preview.pdfPaths.first(), folder.file(QStringLiteral("tower.pdf")));
  // The grid shows the last present device's table, which ConfigPath names.
  StringGrid* grid = details();
  EXPECT_EQ(grid->RowCount(), 257);
  EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("И21-01"));
  EXPECT_EQ(grid->Cells(3, 64 * 2 + 9), QStringLiteral("ВЫХОД"));
  EXPECT_EQ(form.State().ConfigPath, folder.table(2));
  // Saves an image of the window for inspection.
  test::saveRender(form, QStringLiteral("report-mainwindow"));
}

TEST_F(ReportWindowTest, CtrlPOpensTheReportUnderEitherKeyboardLayout) {
  form.FileOpen1Accept(folder.config());
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  QTest::keyClick(details(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(preview.reports.size(), 1u);
  // The same key under the Russian layout gives "З".
  QKeyEvent press(QEvent::KeyPress, 0x0417, Qt::ControlModifier, QStringLiteral("з"));
  QApplication::sendEvent(details(), &press);
  EXPECT_EQ(preview.reports.size(), 2u);
  // Without a configuration the action is off, whatever the layout.
  print()->setEnabled(false);
  QApplication::sendEvent(details(), &press);
  EXPECT_EQ(preview.reports.size(), 2u);
}

TEST_F(ReportWindowTest, ATableThatCannotBeReadShowsItsErrorAndNoPreview) {
  form.FileOpen1Accept(folder.config());
  ASSERT_TRUE(QDir().mkdir(folder.table(1)));
  print()->trigger();
  EXPECT_TRUE(preview.reports.empty());
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  // The message names the table that failed, and no report reaches the preview.
  EXPECT_TRUE(fakeDialogs().messages[0].text.contains(folder.table(1)))
      << fakeDialogs().messages[0].text.toStdString();
}

class ReportPreviewDialogTest : public ::testing::Test {
 protected:
  // Installs the Russian locale once for the suite, so Qt's toolbar buttons show Russian text such
  // as Печать.
  static void SetUpTestSuite() { installRussianLocale(); }

  // Prepares a report as a real run does, from 100 console rows, which gives three pages.
  PreparedReport longReport() {
    folder.writeLongTable(0, 100);
    state.Bind(folder.config());
    test::FileGridSource source(state);
    DetectorReport report(source);
    report.ReportRow = 1;
    return report.PrepareReport();
  }

  ReportFolder folder{"ПУ-П=-8\n"};
  ConfigState state;
};

TEST_F(ReportPreviewDialogTest, ShowsThePagesOnAnA4PrinterAndSavesThemAsPdf) {
  const QString suggested = folder.file(QStringLiteral("tower.pdf"));
  ReportPreviewDialog dialog(longReport(), suggested);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Lets the preview widget lay out its pages before they are counted.
  QCoreApplication::processEvents();

  auto* pages = dialog.findChild<QPrintPreviewWidget*>();
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->pageCount(), 3);
  QPrinter& printer = dialog.ReportPrinter();
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
  EXPECT_TRUE(printer.fullPage());
  EXPECT_GE(printer.resolution(), 300);
  EXPECT_EQ(printer.docName(), QStringLiteral("tower"));

  // The toolbar: Qt's buttons in Russian, and the PDF save.
  auto* toolbar = dialog.findChild<QToolBar*>();
  ASSERT_NE(toolbar, nullptr);
  ASSERT_NE(toolbar->widgetForAction(dialog.SavePdf), nullptr);
  EXPECT_TRUE(toolbar->widgetForAction(dialog.SavePdf)->isVisible());
  QStringList texts;
  for (const QAction* action : toolbar->actions()) texts << action->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Печать"))) << texts.join(u',').toStdString();
  EXPECT_EQ(test::layoutProblems(dialog).join(u'\n').toStdString(), "");
  QStringList boxes;
  EXPECT_EQ(test::narrowComboBoxes(dialog, &boxes).join(u'\n').toStdString(), "");
  // The zoom box is the only combo box the narrowness check finds.
  EXPECT_EQ(boxes.size(), 1);  // the zoom
  test::saveRender(dialog, QStringLiteral("report-preview"));

  // An empty answer stands for a cancelled dialog, so no file is written.
  fakeDialogs().saveAnswers.push_back(QString());  // cancelled
  dialog.SavePdf->trigger();
  EXPECT_FALSE(QFileInfo::exists(suggested));
  const QString chosen = folder.file(QStringLiteral("report.pdf"));
  fakeDialogs().saveAnswers.push_back(chosen);
  dialog.SavePdf->trigger();
  ASSERT_EQ(fakeDialogs().fileDialogs.size(), 2u);
  // The second dialog opens on the suggested file path and asks before overwriting.
  EXPECT_EQ(fakeDialogs().fileDialogs[1].directory, suggested);
  EXPECT_TRUE(fakeDialogs().fileDialogs[1].confirmOverwrite);
  // Three form feeds, one after each page, confirm that all three pages were saved.
  EXPECT_EQ(test::pdfText(chosen).count(QLatin1Char('\f')), 3);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// The PDF save proposes the configuration's name: Enter alone writes the file there, as a user
// expects. Nothing of the file dialog is left on the screen, and the next key reaches the preview
// (Escape closes it).
TEST_F(ReportPreviewDialogTest, ThePdfSaveProposesTheNameAndLeavesTheKeysToThePreview) {
  const QString suggested = folder.file(QStringLiteral("tower.pdf"));
  ReportPreviewDialog dialog(longReport(), suggested);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* toolbar = dialog.findChild<QToolBar*>();
  ASSERT_NE(toolbar, nullptr);
  auto* button = qobject_cast<QAbstractButton*>(toolbar->widgetForAction(dialog.SavePdf));
  ASSERT_NE(button, nullptr);

  // Puts the real file dialog in place for this test. FileDialogUser then presses Enter without
  // typing a name, so the proposed tower.pdf is accepted.
  const test::RealFileDialogs real;
  test::FileDialogUser user(QString(), test::DialogEnd::Enter);
  button->click();
  ASSERT_EQ(user.seen.size(), 1u);
  EXPECT_EQ(user.seen[0].title, QStringLiteral("Сохранить в PDF"));
  EXPECT_EQ(user.seen[0].name, QStringLiteral("tower.pdf"));
  EXPECT_EQ(test::pdfText(suggested).count(QLatin1Char('\f')), 3);
  // Lists any window other than the dialog that is still on screen, such as a leftover file
  // dialog.
  EXPECT_EQ(test::leftOnScreen({&dialog}).join(u'\n').toStdString(), "");
  // Escape reaching the dialog and closing it shows that keyboard focus came back to the preview.
  ASSERT_TRUE(test::pressOnWindow(dialog, Qt::Key_Escape));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

}  // namespace
}  // namespace kalvo
