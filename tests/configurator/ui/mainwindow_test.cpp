/*
 * Drives the configurator's main window through Google Test and Qt's test helpers and checks its
 * widgets, its State() and the bytes it leaves on disk. Each test gets a fresh fixture with a
 * temporary folder and a RecordingForm. Configuration files are written into the folder in CP1251,
 * and the tests then trigger actions, press keys or call the form directly. Dialogs and the shell
 * are replaced by fake services: tests queue their answers (saveAnswers, openAnswers, answers),
 * which are used in order, and afterwards inspect what was recorded (messages, fileDialogs,
 * opened). A few tests use real modal dialogs instead, closed by a zero-delay timer or by a
 * FileDialogUser typing into them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

#include "common/inifile.h"
#include "common/paths.h"
#include "complex/configfiles.h"
#include "configurator/ui/about.h"
#include "configurator/ui/alarmscreen.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/statusbar.h"
#include "configurator/ui/stringgrid.h"
#include "tests/configurator/ui/windowchecks.h"
#include "tests/support/fakeservices.h"
#include "tests/support/filedialoguser.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::fakeDialogs;
using test::find;
using test::readBytes;
using test::ShownMessage;
using test::writeBytes;

// The main window with the detector-table display recorded: which device tables were asked for,
// and the screens' loaders and tables in the order they ran.
class RecordingForm : public TForm1 {
 public:
  // Builds the base window on the port that the test support provides, so every fixture's form
  // starts the same way.
  RecordingForm() : TForm1(test::serialPort()) {}
  // Records the request before handing it to the base, so `shown` lists every call in order,
  // including any the base then ignores; `loads` gets the same call as "table N" so it can be
  // ordered against the tab loads.
  void ShowPanelTable(int device) override {
    shown.push_back(device);
    loads << QStringLiteral("table %1").arg(device);
    TForm1::ShowPanelTable(device);
  }
  // Each loader override appends a label and then runs the real loader, so the order in `loads` is
  // the order the form actually calls them.
  void LoadOutputDevicesTab() override {
    loads << QStringLiteral("actuators");
    TForm1::LoadOutputDevicesTab();
  }
  void LoadAuxDevicesTab() override {
    loads << QStringLiteral("additional devices");
    TForm1::LoadAuxDevicesTab();
  }
  void LoadExtinguishingTab() override {
    loads << QStringLiteral("extinguishing");
    TForm1::LoadExtinguishingTab();
  }
  void LoadScenariosTab() override {
    loads << QStringLiteral("scenarios");
    TForm1::LoadScenariosTab();
  }
  void LoadSmokeTab() override {
    loads << QStringLiteral("smoke");
    TForm1::LoadSmokeTab();
  }
  // Device numbers passed to ShowPanelTable; tests clear it before an action and compare it
  // afterwards.
  std::vector<int> shown;
  // A single list for loaders and table calls alike, so the relative order of both kinds can be
  // checked.
  QStringList loads;
};

// Reference file that New must reproduce byte for byte; it is read from the source tree, not from
// the temporary folder.
QString goldenNewConfig() {
  return test::sourceFolder() + QStringLiteral("/tests/complex/new_config.cnf");
}

// A configuration whose console and panels 1 and 2 have 8 lines, with two named zones.
const char* const kTower =
    "[СИСТЕМА]\nНАИМЕНОВАНИЕ=КАЛВО\n[ПРИБОРЫ]\nПУ-П= -8\nППКП1=-8\nППКП2=-8\nППКП3=НЕТ\n"
    "[ЗОНА]\n1=ХОЛЛ\n2=ЛЕСТНИЦА 1\n3=ЗОНА 3\n";

// `dir` is declared before `form`, so the form is destroyed before the temporary folder it works
// in.
class MainWindowTest : public ::testing::Test {
 protected:
  // Several tests close the form; without this, closing the last window would make the application
  // quit.
  void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }

  // Writes the text, converted by cp1251Lines, to a file in the temporary folder and returns its
  // full path; the file is not opened.
  QString given(const QString& name, const char* utf8) {
    QString path = dir.file(name);
    writeBytes(path, cp1251Lines(utf8));
    return path;
  }
  // Same as given, then opens the file as if the Open dialog had returned it, so no dialog is
  // involved.
  QString openGiven(const QString& name, const char* utf8) {
    QString path = given(name, utf8);
    form.FileOpen1Accept(path);
    return path;
  }
  // The queued path is taken by the next save dialog. A bare trigger with nothing queued counts as
  // a cancelled dialog, which several tests rely on.
  void newConfig(const QString& chosen) {
    fakeDialogs().saveAnswers.push_back(chosen);
    action("NewConfig")->trigger();
  }
  // These lookups find widgets by object name; the alarm screen's widgets are searched inside
  // AlarmScreen only.
  QAction* action(const char* name) { return find<QAction>(form, name); }
  QTabWidget* pages() { return find<QTabWidget>(form, "PageControl1"); }
  AlarmScreen* alarm() { return find<AlarmScreen>(form, "AlarmScreen"); }
  StringGrid* zones() { return find<StringGrid>(*alarm(), "StringGrid1"); }
  StringGrid* details() { return find<StringGrid>(*alarm(), "StringGrid2"); }
  QGroupBox* group(const char* name) { return find<QGroupBox>(*alarm(), name); }
  // The button and the line-count box of device 0..8.
  static QString buttonName(int device) {
    // Device 0 is the console, SpeedButton7; panels 1..8 follow as SpeedButton9..16, e.g. device 4
    // → SpeedButton12, whose hint names ППКП 4.
    return QStringLiteral("SpeedButton%1").arg(device == 0 ? 7 : device + 8);
  }
  static QString boxName(int device) {
    // The console is ComboBox1; panel n is ComboBox(n+2), so panels 1..8 are ComboBox3..10 and
    // ComboBox2 is none of them, e.g. device 3 → ComboBox5.
    return QStringLiteral("ComboBox%1").arg(device == 0 ? 1 : device + 2);
  }
  QToolButton* deviceButton(int device) {
    return test::child<QToolButton>(*alarm(), buttonName(device));
  }
  QComboBox* deviceBox(int device) { return test::child<QComboBox>(*alarm(), boxName(device)); }
  QString panel(int i) { return find<StatusBar>(form, "StatusBar1")->PanelText(i); }
  // Reports only whether any table was asked for, not which one; tests that care read form.shown
  // afterwards.
  bool pressed(int key, Qt::KeyboardModifiers modifiers) {
    form.shown.clear();
    QTest::keyClick(&form, static_cast<Qt::Key>(key), modifiers);
    return !form.shown.empty();
  }

  // Types a zone name into the zone grid's cell editor and ends the edit with Enter.
  void typeZoneName(int zone, const QString& text) {
    StringGrid* grid = zones();
    grid->setCurrentCell(1, zone);
    grid->editItem(grid->item(zone - 1, 1));
    // The cell editor is the line edit that editItem creates. If none appears, the ASSERT returns
    // from this helper only, and the caller goes on without the name having been typed.
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Selecting everything makes the typed text replace the old name rather than being inserted
    // into it.
    editor->selectAll();
    for (const QChar c : text) {  // Cyrillic keys, which QTest::keyClicks cannot name
      // Each character is sent with its upper-case code as the key and itself as the text, so the
      // editor inserts the exact letter case given.
      QTest::sendKeyEvent(QTest::Click, editor, static_cast<Qt::Key>(c.toUpper().unicode()),
                          QString(c), Qt::NoModifier);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the edit is committed and the editor closed
    // Runs pending deferred deletions, so an editor scheduled for deletion is gone before a later
    // call looks for one with findChild.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  test::TempFolder dir;
  RecordingForm form;
};

// Checks the window as built, before any configuration exists.
TEST_F(MainWindowTest, ActionsMenusAndTheStateWithoutConfiguration) {
  struct ActionCase {
    QAction* action;
    const char* name;
    const char* caption;
    QKeySequence key;
    const char* hint;
    bool enabled;
  };
  // Only Write and Print start disabled. Read starts enabled, yet a cancelled New later disables
  // it. A null hint means the tooltip is not checked.
  const ActionCase cases[] = {
      {action("FileOpen1"), "FileOpen1", "Открыть конфигурацию", Qt::Key_F2, "Открыть конфигурацию",
       true},
      {action("NewConfig"), "NewConfig", "Создать конфигурацию", Qt::Key_F4, "Новая конфигурация",
       true},
      {action("ReadConfig"), "ReadConfig", "Считать из ПУ-П", Qt::Key_F8,
       "Считать конфигурацию\r\nс прибора ПУ", true},
      {action("WriteConfig"), "WriteConfig", "Записать в ПУ-П", Qt::Key_F9,
       "Запись конфигурации\r\nв прибор ПУ", false},
      {action("PrintConfig"), "PrintConfig", "Печать", QKeySequence(Qt::CTRL | Qt::Key_P),
       "Печать конфигурации", false},
      {action("HelpConfig"), "HelpConfig", "Помощь", Qt::Key_F1, nullptr, true},
      {action("AboutConfig"), "AboutConfig", "О программе", QKeySequence(), nullptr, true},
      {action("FileExit1"), "FileExit1", "Выход", QKeySequence(), nullptr, true},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // ASSERT ends the test on a missing action, because the checks that follow would dereference
    // it.
    ASSERT_NE(c.action, nullptr);
    EXPECT_EQ(c.action->objectName(), QString::fromUtf8(c.name));
    EXPECT_EQ(c.action->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(c.action->shortcut(), c.key);
    if (c.hint != nullptr) {
      EXPECT_EQ(c.action->toolTip(), QString::fromUtf8(c.hint));
    }
    EXPECT_EQ(c.action->isEnabled(), c.enabled);
  }

  const QList<QAction*> menus = form.menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  // Shows separators as "-", so the order of the entries and the position of the separator before
  // Выход are compared in one go.
  auto texts = [](QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
  };
  EXPECT_EQ(menus[0]->text(), QStringLiteral("Режим"));
  EXPECT_EQ(texts(menus[0]->menu()),
            (QStringList{"Открыть конфигурацию", "Создать конфигурацию", "Считать из ПУ-П",
                         "Записать в ПУ-П", "-", "Выход"}));
  EXPECT_EQ(menus[1]->text(), QStringLiteral("Сервис"));
  EXPECT_EQ(texts(menus[1]->menu()), (QStringList{"Печать"}));
  EXPECT_EQ(menus[2]->text(), QStringLiteral("Справка"));
  EXPECT_EQ(texts(menus[2]->menu()), (QStringList{"Помощь", "О программе"}));

  EXPECT_EQ(form.windowTitle(), QStringLiteral("КалвоКонфигуратор(V2.06)"));
  EXPECT_EQ(form.minimumSize(), QSize(864, 621));
  // The window may be wider than its minimum size but not narrower.
  EXPECT_GE(form.width(), 864);
  EXPECT_EQ(find<QToolButton>(form, "HelpConfigButton")->toolTip(), QStringLiteral("Помощь"));
  EXPECT_TRUE(find<QProgressBar>(form, "ProgressBar1")->isHidden());
  EXPECT_TRUE(pages()->isHidden());
  for (QGroupBox* box : {group("GroupBox1"), group("GroupBox2"), group("GroupBox3")}) {
    EXPECT_TRUE(box->isHidden()) << box->objectName().toStdString();
  }
  const QStringList tabs = {"Сигнализация",      "Исполнительные у-ва", "Дополнительные у-ва",
                            "Релейные сценарии", "Пожаротушение",       "Дымоудаление"};
  ASSERT_EQ(pages()->count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(pages()->tabText(i), tabs[i]);
    EXPECT_EQ(pages()->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
  }
  // Both status panels stay empty until a configuration is opened.
  EXPECT_EQ(panel(0), QString());
  EXPECT_EQ(panel(1), QString());
  EXPECT_EQ(find<QLabel>(*find<StatusBar>(form, "StatusBar1"), "Panel0")->width(), 300);
  // With nothing opened, the form reports no configuration.
  EXPECT_FALSE(form.State().HasConfig());
}

TEST_F(MainWindowTest, GridsCarryTheirHeadingsAndLabels) {
  EXPECT_EQ(zones()->ColCount(), 2);
  // Row 0 holds the headings, so the 256 zones take rows 1..256, which gives the 257 rows checked
  // here.
  EXPECT_EQ(zones()->RowCount(), 257);
  EXPECT_EQ(zones()->Cells(0, 0), QStringLiteral("  ЗОНА"));
  EXPECT_EQ(zones()->Cells(1, 0), QStringLiteral("    ТЕКСТ"));
  EXPECT_EQ(zones()->Cells(0, 1), QStringLiteral("001 (01)"));
  EXPECT_EQ(zones()->Cells(0, 33), QStringLiteral("033 (02)"));
  EXPECT_EQ(zones()->Cells(0, 256), QStringLiteral("256 (08)"));
  EXPECT_EQ(zones()->toolTip(), QStringLiteral("Название зоны можно изменить"));

  StringGrid* grid = details();
  const QStringList detailHeads = {" АДРЕС", "      ТИП", "     ЗОНА", "               СООБЩЕНИЕ",
                                   " СОСТ."};
  ASSERT_EQ(grid->ColCount(), 5);
  for (int col = 0; col < 5; ++col) EXPECT_EQ(grid->Cells(col, 0), detailHeads[col]);
  // Before any table is shown, the detector grid has 512 rows; showing the console's 8-line table
  // after New makes it 513.
  EXPECT_EQ(grid->RowCount(), 512);

  const QStringList stepHeads = {" ШАГ", " ПРИБОР", "РЕЛЕ/АДР.", " СОСТОЯНИЕ", "ЗАДЕРЖ."};
  // The scenario grid's row labels are two-digit step numbers, checked at steps 1 and 15.
  for (int col = 0; col < 5; ++col)
    EXPECT_EQ(find<StringGrid>(form, "StringGrid4")->Cells(col, 0), stepHeads[col]);
  EXPECT_EQ(find<StringGrid>(form, "StringGrid4")->Cells(0, 1), QStringLiteral("01"));
  EXPECT_EQ(find<StringGrid>(form, "StringGrid4")->Cells(0, 15), QStringLiteral("15"));

  // Each composition row: button caption and hint, a box offering "НЕТ" and "-8" that also
  // takes typed text.
  const QStringList captions = {"ПУ-П",  "ППКП1", "ППКП2", "ППКП3", "ППКП4",
                                "ППКП5", "ППКП6", "ППКП7", "ППКП8"};
  for (int device = 0; device < 9; ++device) {
    QToolButton* button = deviceButton(device);
    QComboBox* box = deviceBox(device);
    // Compared against literal names, so a change to buttonName or boxName is caught here.
    EXPECT_EQ(button->objectName(),
              QStringLiteral("SpeedButton%1").arg(device == 0 ? 7 : device + 8));
    EXPECT_EQ(box->objectName(), QStringLiteral("ComboBox%1").arg(device == 0 ? 1 : device + 2));
    EXPECT_EQ(button->text(), captions[device]);
    EXPECT_TRUE(box->isEditable());
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QStringLiteral("НЕТ"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("-8"));
  }
  EXPECT_EQ(find<QToolButton>(*alarm(), "SpeedButton7")->toolTip(),
            QStringLiteral("Показать состав ПУ-П(Ctrl+0)"));
  EXPECT_EQ(find<QToolButton>(*alarm(), "SpeedButton12")->toolTip(),
            QStringLiteral("Показать состав ППКП 4(Ctrl+4)"));
  // The widgets are found by their names.
  EXPECT_EQ(form.findChild<StringGrid*>(QStringLiteral("StringGrid1")), zones());
  EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("ComboBox10")),
            find<QComboBox>(*alarm(), "ComboBox10"));
}

TEST_F(MainWindowTest, NewWritesTheSkeletonAndShowsTheComposition) {
  // An older configuration of that name, with detector tables.
  given(QStringLiteral("tower.cnf"), kTower);
  for (int device = 0; device <= 8; ++device) {
    given(QStringLiteral("tower.tb%1").arg(device), "[И01-01]\nТИП=РУЧНОЙ\n");
  }
  // A different file is opened first, so the source panel holds a name that New must leave as it
  // is.
  openGiven(QStringLiteral("other.cnf"), kTower);
  // Flags are set beforehand so the end of the test can tell which ones New resets; `shown` is
  // cleared so that only New's table requests remain.
  form.State().WriteScenarios = true;
  form.State().TabSheet2Tag = 1;
  form.shown.clear();

  newConfig(dir.file(QStringLiteral("tower")));

  // The streamed text is evaluated only when the assertion fails, so messages[0] is read only when
  // the list is not empty.
  ASSERT_TRUE(fakeDialogs().messages.empty()) << fakeDialogs().messages[0].text.toStdString();
  const QString cnf = dir.file(QStringLiteral("tower.cnf"));
  // New must write exactly the reference skeleton, whatever the older tower.cnf contained.
  EXPECT_EQ(readBytes(cnf), readBytes(goldenNewConfig()));
  // The old tables are gone; the console's table is made anew, empty, and shown with 8 lines.
  const QString console = dir.file(QStringLiteral("tower.tb0"));
  EXPECT_TRUE(QFileInfo::exists(console));
  EXPECT_EQ(readBytes(console), QByteArray());
  for (int device = 1; device <= 8; ++device) {
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("tower.tb%1").arg(device))));
  }
  EXPECT_EQ(form.State().ConfigIni->FileName(), cnf);
  EXPECT_EQ(form.State().ConfigPath, console);
  // The cell checked is at row 512 - 4 = 508 of the 513-row grid.
  EXPECT_EQ(details()->RowCount(), 513);
  EXPECT_EQ(details()->Cells(0, 512 - 4), QStringLiteral("И08-60"));
  // One save dialog was shown: it adds "cnf" to the bare name "tower" passed above, giving
  // tower.cnf, and does not ask about overwriting.
  ASSERT_EQ(fakeDialogs().fileDialogs.size(), 1u);
  EXPECT_EQ(fakeDialogs().fileDialogs[0].defaultSuffix, QStringLiteral("cnf"));
  EXPECT_FALSE(fakeDialogs().fileDialogs[0].confirmOverwrite);

  // New gives the zones default names "ЗОНА n"; the first and last zones are checked.
  EXPECT_EQ(zones()->Cells(1, 1), QStringLiteral("ЗОНА 1"));
  EXPECT_EQ(zones()->Cells(1, 256), QStringLiteral("ЗОНА 256"));
  // The console is set to -8 and every panel to НЕТ; only device 1's box, the first absent panel,
  // stays enabled.
  EXPECT_EQ(find<QComboBox>(*alarm(), "ComboBox1")->currentText(), QStringLiteral("-8"));
  for (int device = 0; device < 9; ++device) {
    SCOPED_TRACE(device);
    if (device > 0) {
      EXPECT_EQ(deviceBox(device)->currentText(), QStringLiteral("НЕТ"));
    }
    EXPECT_EQ(deviceBox(device)->isEnabled(), device == 1);
  }
  for (QAction* a : {action("FileOpen1"), action("NewConfig"), action("ReadConfig"),
                     action("PrintConfig"), action("WriteConfig")}) {
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  }
  EXPECT_FALSE(pages()->isHidden());
  EXPECT_EQ(pages()->currentIndex(), 0);
  EXPECT_FALSE(group("GroupBox2")->isHidden());
  // The console's table 0 is shown twice, the same pair that the loader-order test records for
  // Open.
  EXPECT_EQ(form.shown, (std::vector<int>{0, 0}));
  // New leaves the source panel and the scenario flag alone; it clears the actuator tab's mark.
  EXPECT_EQ(panel(0), QStringLiteral("  ИСТОЧНИК:  other"));
  EXPECT_TRUE(form.State().WriteScenarios);
  EXPECT_EQ(form.State().TabSheet2Tag, 0);
}

TEST_F(MainWindowTest, CancelledNewLeavesNoConfigurationOnTheScreens) {
  const QString before = openGiven(QStringLiteral("tower.cnf"), kTower);
  const QByteArray bytes = readBytes(before);
  action("NewConfig")->trigger();  // the save dialog is cancelled

  // A cancelled New hides the screens and disables Read, Write and Print, although the earlier
  // file is still recorded as the configuration.
  EXPECT_TRUE(pages()->isHidden());
  EXPECT_FALSE(action("ReadConfig")->isEnabled());
  EXPECT_FALSE(action("WriteConfig")->isEnabled());
  EXPECT_FALSE(action("PrintConfig")->isEnabled());
  EXPECT_TRUE(action("FileOpen1")->isEnabled());
  EXPECT_TRUE(action("NewConfig")->isEnabled());
  EXPECT_EQ(form.State().ConfigIni->FileName(), before);
  // The boxes now say "-8"/"НЕТ" for a file that says otherwise: no table may be shown from them.
  EXPECT_FALSE(pressed(Qt::Key_0, Qt::ControlModifier));
  // Nothing was written back to the file opened before.
  EXPECT_EQ(readBytes(before), bytes);

  // Opening brings the screens back.
  form.FileOpen1Accept(before);
  EXPECT_FALSE(pages()->isHidden());
  EXPECT_TRUE(action("ReadConfig")->isEnabled());

  // A New whose file cannot be made shows the error and ends like a cancelled one, with Open and
  // New available again.
  const QString unwritable = dir.file(QStringLiteral("missing/folder/tower.cnf"));
  // The missing folders make the write fail.
  newConfig(unwritable);
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_EQ(fakeDialogs().messages[0].text, QStringLiteral("Unable to write to ") + unwritable);
  EXPECT_TRUE(pages()->isHidden());
  EXPECT_TRUE(action("FileOpen1")->isEnabled());
  EXPECT_TRUE(action("NewConfig")->isEnabled());
  EXPECT_FALSE(action("WriteConfig")->isEnabled());
  EXPECT_EQ(form.State().ConfigIni->FileName(), before);
}

TEST_F(MainWindowTest, OpenLoadsTheCompositionZonesAndSource) {
  // These flags and a non-first tab are set beforehand so the checks below show that Open resets
  // each of them.
  form.State().WriteScenarios = true;
  form.State().TabSheet2Tag = 1;
  form.State().TabSheet3Tag = 1;
  pages()->setCurrentIndex(3);
  // The queued path answers the open dialog that the action shows.
  fakeDialogs().openAnswers.push_back(given(QStringLiteral("tower.cnf"), kTower));
  action("FileOpen1")->trigger();

  ASSERT_EQ(fakeDialogs().fileDialogs.size(), 1u);
  // The open dialog accepts only an existing file.
  EXPECT_TRUE(fakeDialogs().fileDialogs[0].mustExist);
  EXPECT_EQ(panel(0), QStringLiteral("  ИСТОЧНИК:  tower"));
  // kTower gives the console and panels 1 and 2 the value -8 and panel 3 НЕТ; panels 4..8 have no
  // entry and show НЕТ as well.
  const QStringList texts = {"-8", "-8", "-8", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"};
  for (int device = 0; device < 9; ++device) {
    EXPECT_EQ(deviceBox(device)->currentText(), texts[device]) << device;
  }
  // Present devices closed, the first absent one open.
  EXPECT_FALSE(find<QComboBox>(*alarm(), "ComboBox1")->isEnabled());
  EXPECT_FALSE(find<QComboBox>(*alarm(), "ComboBox3")->isEnabled());
  EXPECT_FALSE(find<QComboBox>(*alarm(), "ComboBox4")->isEnabled());
  EXPECT_TRUE(find<QComboBox>(*alarm(), "ComboBox5")->isEnabled());
  EXPECT_EQ(zones()->Cells(1, 1), QStringLiteral("ХОЛЛ"));
  EXPECT_EQ(zones()->Cells(1, 2), QStringLiteral("ЛЕСТНИЦА 1"));
  // Zone 4 has no entry in the file, so its name cell stays empty; Open does not fill in the "ЗОНА
  // n" defaults that New writes.
  EXPECT_EQ(zones()->Cells(1, 4), QString());
  EXPECT_FALSE(form.State().WriteScenarios);
  EXPECT_EQ(form.State().TabSheet2Tag, 0);
  EXPECT_EQ(form.State().TabSheet3Tag, 0);
  EXPECT_EQ(pages()->currentIndex(), 0);
  for (QGroupBox* box : {group("GroupBox1"), group("GroupBox2"), group("GroupBox3")}) {
    EXPECT_FALSE(box->isHidden());
  }
  EXPECT_TRUE(action("WriteConfig")->isEnabled());
  EXPECT_TRUE(action("PrintConfig")->isEnabled());
  EXPECT_EQ(form.shown, (std::vector<int>{0, 0}));
  // No override cursor is left behind once loading has finished.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A file that is no configuration: every device absent, the console's box open.
  openGiven(QStringLiteral("notes.cnf"), "just text\n");
  EXPECT_EQ(find<QComboBox>(*alarm(), "ComboBox1")->currentText(), QStringLiteral("НЕТ"));
  EXPECT_TRUE(find<QComboBox>(*alarm(), "ComboBox1")->isEnabled());
  EXPECT_EQ(panel(0), QStringLiteral("  ИСТОЧНИК:  notes"));
}

TEST_F(MainWindowTest, KeyCommandsNeedTheExactModifiersAndAnOpenConfiguration) {
  EXPECT_FALSE(pressed(Qt::Key_1, Qt::ControlModifier));  // nothing open yet
  openGiven(QStringLiteral("tower.cnf"), kTower);

  struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    int device;  // -1: nothing shown
  };
  // Only Ctrl alone with a digit 0..8 shows a table. Ctrl+9 has no device, and an extra Shift, Alt
  // or Keypad modifier, or no modifier at all, shows nothing.
  const KeyCase cases[] = {
      {Qt::Key_0, Qt::ControlModifier, 0},
      {Qt::Key_1, Qt::ControlModifier, 1},
      {Qt::Key_8, Qt::ControlModifier, 8},
      {Qt::Key_9, Qt::ControlModifier, -1},
      {Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier, -1},
      {Qt::Key_1, Qt::AltModifier, -1},
      {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, -1},
      {Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, -1},
      {Qt::Key_1, Qt::NoModifier, -1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " modifiers " << c.modifiers.toInt());
    const bool any = pressed(c.key, c.modifiers);
    if (c.device < 0) {
      EXPECT_FALSE(any);
    } else {
      // A matching press shows exactly one table, the device named by the digit.
      EXPECT_EQ(form.shown, (std::vector<int>{c.device}));
    }
  }
  // Also while a grid has the focus (the window sees the key first).
  form.shown.clear();
  QTest::keyClick(zones(), Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(form.shown, (std::vector<int>{2}));

  // While a transfer runs, both the table keys and the recovery key are ignored: no table is shown
  // and no question is asked.
  form.State().TransferRunning = true;
  EXPECT_FALSE(pressed(Qt::Key_0, Qt::ControlModifier));
  QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

TEST_F(MainWindowTest, RecoverySendNeedsTheMenuBankBesideTheProgram) {
  openGiven(QStringLiteral("tower.cnf"), kTower);
  // The bank's path is the program folder plus LNG/rus.lng, and menuBankPath must return that same
  // path.
  const QString bank = programFolder() + QStringLiteral("LNG/rus.lng");
  ASSERT_EQ(menuBankPath(), bank);
  // The bank is made for this test only when the build has none; what it finds there, it leaves.
  const bool bankWasThere = QFileInfo::exists(bank);
  const bool folderWasThere = QFileInfo::exists(programFolder() + QStringLiteral("LNG"));
  auto press = [&] { QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier); };

  // Refused: nothing changes.
  fakeDialogs().answers.push_back(MsgNo);
  press();
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  const test::ShownMessage question = fakeDialogs().messages[0];
  EXPECT_EQ(
      question.text,
      QStringLiteral("Подключить файл восстановления системной ошибки при записи конфигурации?"));
  EXPECT_EQ(question.caption, QString());
  EXPECT_EQ(question.icon, MsgIcon::Question);
  EXPECT_EQ(question.buttons, MsgYes | MsgNo);
  EXPECT_FALSE(form.State().RecoveryMode);

  // With no bank present, Yes brings an error after the question, so the list holds three
  // messages: the earlier question, the new question and the error at index 2. A file is then
  // written at that path so that the accepted case below can run.
  if (!bankWasThere) {
    fakeDialogs().answers.push_back(MsgYes);
    press();
    ASSERT_EQ(fakeDialogs().messages.size(), 3u);
    const test::ShownMessage missing = fakeDialogs().messages[2];
    EXPECT_EQ(missing.text, QStringLiteral("Не найден системный файл ") + bank);
    EXPECT_EQ(missing.caption, QStringLiteral("ОШИБКА"));
    EXPECT_EQ(missing.icon, MsgIcon::Error);
    EXPECT_EQ(missing.buttons, MsgOk);
    EXPECT_FALSE(form.State().RecoveryMode);
    EXPECT_EQ(panel(0), QStringLiteral("  ИСТОЧНИК:  tower"));
    ASSERT_TRUE(QDir().mkpath(programFolder() + QStringLiteral("LNG")));
    writeBytes(bank, QByteArray(32768, '\0'));
  }
  // Cleared so that the count below covers only this press: the question, with no error after it.
  fakeDialogs().messages.clear();
  fakeDialogs().answers.push_back(MsgYes);
  press();
  EXPECT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_TRUE(form.State().RecoveryMode);
  // Accepting turns on recovery mode and appends the bank's file name to the source panel.
  EXPECT_EQ(panel(0), QStringLiteral("  ИСТОЧНИК:  tower +  rus.lng"));
  // Accepted again, and after opening another configuration: the panel says it once.
  fakeDialogs().answers.push_back(MsgYes);
  press();
  EXPECT_EQ(panel(0), QStringLiteral("  ИСТОЧНИК:  tower +  rus.lng"));
  openGiven(QStringLiteral("annex.cnf"), kTower);
  EXPECT_EQ(panel(0), QStringLiteral("  ИСТОЧНИК:  annex +  rus.lng"));
  EXPECT_TRUE(form.State().RecoveryMode);

  // Removes only what this test created and leaves a bank that the build provides.
  if (!bankWasThere) QFile::remove(bank);
  if (!folderWasThere) QDir(programFolder()).rmdir(QStringLiteral("LNG"));
}

// Under the Russian keyboard layout the key E gives 'У': Ctrl+Alt+E still asks for the recovery
// file (X11 gives the key's Latin keysym as its native key, Windows its virtual key).
TEST_F(MainWindowTest, RecoverySendKeyWorksUnderTheRussianLayout) {
  openGiven(QStringLiteral("tower.cnf"), kTower);
  // Each native value is sent with the same Cyrillic key code and text, and each must bring up the
  // recovery question.
  for (const quint32 native : {quint32{'e'}, quint32{'E'}, quint32{0}}) {
    SCOPED_TRACE(native);
    fakeDialogs().messages.clear();
    // Answered No, so recovery mode stays off and every pass starts from the same state.
    fakeDialogs().answers.push_back(MsgNo);
    QKeyEvent russian(QEvent::KeyPress, 0x0423, Qt::ControlModifier | Qt::AltModifier, 26, native,
                      0, QStringLiteral("\u0443"));
    QApplication::sendEvent(&form, &russian);
    ASSERT_EQ(fakeDialogs().messages.size(), 1u);
    EXPECT_EQ(
        fakeDialogs().messages[0].text,
        QStringLiteral("Подключить файл восстановления системной ошибки при записи конфигурации?"));
  }
  // The key R ('К') is no recovery key.
  fakeDialogs().messages.clear();
  // Same modifiers with a different key: no question appears, and recovery mode is still off after
  // all the No answers.
  QKeyEvent other(QEvent::KeyPress, 0x041A, Qt::ControlModifier | Qt::AltModifier, 27, 'r', 0);
  QApplication::sendEvent(&form, &other);
  EXPECT_TRUE(fakeDialogs().messages.empty());
  EXPECT_FALSE(form.State().RecoveryMode);
}

TEST_F(MainWindowTest, ClosingWithoutTypingLeavesTheFileUntouched) {
  const QString path = openGiven(QStringLiteral("tower.cnf"), kTower);
  const QByteArray bytes = readBytes(path);
  const QDateTime modified = QFileInfo(path).lastModified();
  // Closing with nothing typed must not rewrite the file, so even its modification time stays the
  // same.
  EXPECT_TRUE(form.close());
  EXPECT_EQ(readBytes(path), bytes);
  EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

TEST_F(MainWindowTest, TypedZoneNamesAreWrittenOnClose) {
  // The upper-case extension is kept as given, which the table-path check below depends on.
  const QString path = openGiven(QStringLiteral("tower.CNF"), kTower);
  typeZoneName(2, QStringLiteral("ВЕСТИБЮЛЬ"));
  // Typing a name sets the flag that makes closing write the names.
  EXPECT_TRUE(form.State().ZoneNamesChanged);
  EXPECT_TRUE(form.close());

  IniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("ЗОНА"), QStringLiteral("2"), {}),
            QStringLiteral("ВЕСТИБЮЛЬ"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("ЗОНА"), QStringLiteral("1"), {}),
            QStringLiteral("ХОЛЛ"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("ЗОНА"), QStringLiteral("256"), QStringLiteral("?")),
            QString());
  // The file opened, in its own letter case; its tables are named the same way.
  EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("tower.cnf"))));
  EXPECT_EQ(form.State().TablePath(3), dir.file(QStringLiteral("tower.TB3")));
  // Closing also ends the configuration.
  EXPECT_FALSE(form.State().HasConfig());
}

TEST_F(MainWindowTest, TypedZoneNamesSurviveARefillAndAnotherConfiguration) {
  const QString first = openGiven(QStringLiteral("tower.cnf"), kTower);
  typeZoneName(3, QStringLiteral("ПОДВАЛ"));
  form.LoadExtinguishingTab();  // refills the zone grid from the file
  EXPECT_EQ(zones()->Cells(1, 3), QStringLiteral("ПОДВАЛ"));
  // The refill kept the typed name and cleared the flag, so the name had been written to the file
  // before the grid was read back.
  EXPECT_FALSE(form.State().ZoneNamesChanged);

  typeZoneName(1, QStringLiteral("КРЫША"));
  // Opening another file writes the pending КРЫША to the first file before loading the second;
  // zone 3 is empty because annex names only zone 1.
  const QString second = openGiven(QStringLiteral("annex.cnf"), "[ЗОНА]\n1=СКЛАД\n");
  EXPECT_EQ(zones()->Cells(1, 1), QStringLiteral("СКЛАД"));
  EXPECT_EQ(zones()->Cells(1, 3), QString());
  IniFile ini(first);
  EXPECT_EQ(ini.ReadString(QStringLiteral("ЗОНА"), QStringLiteral("1"), {}),
            QStringLiteral("КРЫША"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("ЗОНА"), QStringLiteral("3"), {}),
            QStringLiteral("ПОДВАЛ"));

  // A name typed before New goes to the configuration it was typed for.
  typeZoneName(1, QStringLiteral("ГАРАЖ"));
  const QByteArray secondBefore = readBytes(second);
  newConfig(dir.file(QStringLiteral("third.cnf")));
  EXPECT_EQ(IniFile(second).ReadString(QStringLiteral("ЗОНА"), QStringLiteral("1"), {}),
            QStringLiteral("ГАРАЖ"));
  // The file's bytes changed, so New wrote to the file itself and not just to the form's copy.
  EXPECT_NE(readBytes(second), secondBefore);
  EXPECT_EQ(readBytes(dir.file(QStringLiteral("third.cnf"))), readBytes(goldenNewConfig()));

  // Nothing typed since: closing writes nothing.
  const QByteArray third = readBytes(dir.file(QStringLiteral("third.cnf")));
  EXPECT_TRUE(form.close());
  EXPECT_EQ(readBytes(dir.file(QStringLiteral("third.cnf"))), third);
}

// The configuration's folder goes away after a name was typed: New, Open, the read and Exit each
// show the error and ask; "Нет" keeps the names and stays, "Да" drops them and goes on.
TEST_F(MainWindowTest, ZoneNamesThatCannotBeWrittenCanBeDiscarded) {
  const QString site = dir.file(QStringLiteral("site"));
  const QString annex = given(QStringLiteral("annex.cnf"), "[ЗОНА]\n1=СКЛАД\n");
  struct Case {
    const char* what;
    std::function<bool()> act;  // true when it went on
  };
  const Case cases[] = {
      {"read", [this] { return form.SaveTypedZoneNames(); }},  // what the read asks first
      {"New",
       [this] {
         newConfig(dir.file(QStringLiteral("third.cnf")));
         // New counts as having gone on only if the form's file is now third.cnf.
         return form.State().ConfigFile == dir.file(QStringLiteral("third.cnf"));
       }},
      {"Open",
       [this, &annex] {
         form.FileOpen1Accept(annex);
         return form.State().ConfigFile == annex;
       }},
      {"Exit", [this] { return form.close(); }},
  };
  // Each pass recreates the folder, opens a file in it, types a name and then deletes the folder,
  // so saving the names must fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QDir().mkpath(site));
    const QString cnf = openGiven(QStringLiteral("site/tower.cnf"), kTower);
    typeZoneName(2, QStringLiteral("ВЕСТИБЮЛЬ"));
    ASSERT_TRUE(QDir(site).removeRecursively());
    fakeDialogs().reset();

    // With No, the action stops and everything stays as it was, including the typed name in the
    // grid and the visible screens.
    fakeDialogs().answers.push_back(MsgNo);
    EXPECT_FALSE(c.act());
    ASSERT_EQ(fakeDialogs().messages.size(), 1u);
    const ShownMessage& question = fakeDialogs().messages[0];
    EXPECT_EQ(question.text, QStringLiteral("Unable to write to ") + cnf +
                                 QStringLiteral("\n\nНе удалось сохранить имена зон. Отказаться "
                                                "от введённых имён?"));
    EXPECT_EQ(question.caption, QStringLiteral("ОШИБКА"));
    EXPECT_EQ(question.buttons, MsgYes | MsgNo);
    EXPECT_EQ(form.State().ConfigFile, cnf);
    EXPECT_EQ(form.State().ConfigPath, form.State().TablePath(0));
    EXPECT_TRUE(form.State().ZoneNamesChanged);
    EXPECT_EQ(zones()->Cells(1, 2), QStringLiteral("ВЕСТИБЮЛЬ"));
    EXPECT_FALSE(pages()->isHidden());

    fakeDialogs().reset();
    // With Yes, the same single message is shown, the names are dropped, the action completes and
    // the deleted file is not recreated.
    fakeDialogs().answers.push_back(MsgYes);
    EXPECT_TRUE(c.act());
    EXPECT_EQ(fakeDialogs().messages.size(), 1u);
    EXPECT_FALSE(form.State().ZoneNamesChanged);
    EXPECT_FALSE(QFileInfo::exists(cnf));
  }
  // The last case, Exit, closed the configuration.
  EXPECT_FALSE(form.State().HasConfig());
}

TEST_F(MainWindowTest, PageChangeMarksTabsAndShowsTheExtinguishingHint) {
  openGiven(QStringLiteral("tower.cnf"), kTower);
  // The extinguishing tab, index 4, puts its hint in panel 1; moving to another tab clears it.
  pages()->setCurrentIndex(4);
  EXPECT_EQ(panel(1), QStringLiteral("ТОЛЬКО ДЛЯ ПРИБОРОВ ПУ-ПТ ИЛИ ПУ-П С ПРОШИВКОЙ ПТ"));
  EXPECT_EQ(form.State().TabSheet2Tag, 0);
  // Visiting a tab sets its tag to 1: index 1 sets TabSheet2Tag and index 2 sets TabSheet3Tag, the
  // same tags that Open resets.
  pages()->setCurrentIndex(1);
  EXPECT_EQ(panel(1), QString());
  EXPECT_EQ(form.State().TabSheet2Tag, 1);
  EXPECT_EQ(form.State().TabSheet3Tag, 0);
  pages()->setCurrentIndex(2);
  EXPECT_EQ(form.State().TabSheet3Tag, 1);
}

TEST_F(MainWindowTest, HelpAboutAndResize) {
  action("HelpConfig")->trigger();
  // Help asks the fake shell to open help/index.html under the program folder.
  EXPECT_EQ(test::fakeShell().opened,
            QStringList{programFolder() + QStringLiteral("help/index.html")});

  // The real modal window, closed as soon as it shows.
  QString title;
  QStringList lines;
  QTimer closer;
  closer.setSingleShot(true);
  // The zero-delay single-shot timer fires once the About dialog's own event loop runs; it records
  // the title and label texts and then closes the dialog, so trigger() can return.
  QObject::connect(&closer, &QTimer::timeout, &form, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // If no modal widget is active yet, the slot just returns and the checks below fail.
    if (modal == nullptr) return;
    title = modal->windowTitle();
    for (QLabel* label : modal->findChildren<QLabel*>()) lines << label->text();
    modal->close();
  });
  closer.start(0);
  action("AboutConfig")->trigger();
  EXPECT_EQ(title, QStringLiteral("О программе"));
  EXPECT_TRUE(lines.contains(QStringLiteral("Программа KalvoConfigP")));
  // On failure, all label texts are printed joined by "|".
  EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Версия: \\S"))).size(), 1)
      << lines.join('|').toStdString();

  // The message column takes what the others leave of the detector box.
  openGiven(QStringLiteral("tower.cnf"), kTower);
  form.show();
  form.resize(1300, 800);
  QCoreApplication::processEvents();
  StringGrid* grid = details();
  // Column 3 gets the group box width minus the other four columns and 40, e.g. a 1000-pixel box
  // with columns of 60, 100, 80 and 50 leaves 670.
  EXPECT_EQ(grid->ColWidths(3), group("GroupBox3")->width() - grid->ColWidths(0) -
                                    grid->ColWidths(1) - grid->ColWidths(2) - grid->ColWidths(4) -
                                    40);
  EXPECT_GT(grid->ColWidths(3), 176);
}

// Each screen sits on its tab, and an open loads them in one order: actuators, additional
// devices, extinguishing (which refills the zone grid), scenarios, smoke removal, then the
// console's table; New loads them from the new file the same way.
TEST_F(MainWindowTest, EachScreenSitsOnItsTabAndOpenLoadsThemInOrder) {
  const char* const screens[][2] = {
      {"TabSheet1", "AlarmScreen"},      {"TabSheet2", "OutputDevicesScreen"},
      {"TabSheet3", "AuxDevicesScreen"}, {"TabSheet4", "ScenarioScreen"},
      {"TabSheet5", "DirectionsScreen"}, {"TabSheet6", "SmokeScreen"},
  };
  // isAncestorOf accepts the screen at any depth inside its tab page.
  for (const auto& [page, screen] : screens) {
    EXPECT_TRUE(find<QWidget>(form, page)->isAncestorOf(find<QWidget>(form, screen))) << screen;
  }
  EXPECT_TRUE(
      find<QWidget>(form, "TabSheet4")->isAncestorOf(find<StringGrid>(form, "StringGrid4")));

  openGiven(QStringLiteral("tower.cnf"), kTower);
  const QStringList screensInOrder = {"actuators", "additional devices", "extinguishing",
                                      "scenarios", "smoke"};
  EXPECT_EQ(form.loads, screensInOrder + QStringList({"table 0", "table 0"}));
  // The zone name survives the refill done by the extinguishing loader.
  EXPECT_EQ(zones()->Cells(1, 2), QStringLiteral("ЛЕСТНИЦА 1"));

  form.loads.clear();
  newConfig(dir.file(QStringLiteral("fresh")));
  // The bare name "fresh" goes through the same five loaders and the two requests for table 0.
  EXPECT_EQ(form.loads, screensInOrder + QStringList({"table 0", "table 0"}));
}

// The toolbar stays under the menu bar when there is nothing below it: at start, after a New that
// was cancelled, and with the screens shown (during a read: the transfer's window tests).
TEST_F(MainWindowTest, TheToolbarStaysUnderTheMenuBarWhileTheScreensAreHidden) {
  // The form is shown so that its widgets have real positions to compare.
  form.show();
  ASSERT_TRUE(pages()->isHidden());
  EXPECT_TRUE(test::toolbarUnderMenuBar(form));

  openGiven(QStringLiteral("tower.cnf"), kTower);
  ASSERT_TRUE(pages()->isVisible());
  EXPECT_TRUE(test::toolbarUnderMenuBar(form));

  action("NewConfig")->trigger();  // the save dialog is cancelled
  ASSERT_TRUE(pages()->isHidden());
  EXPECT_TRUE(test::toolbarUnderMenuBar(form));
}

// The configuration's file dialogs as the user meets them: F2 or F4, the path typed key by key (the
// list of completions comes up), then Enter or Escape. Each dialog has the default title, as it
// has none of its own, and once it is closed nothing of it is left on the screen: the next key
// acts in the window.
TEST_F(MainWindowTest, FileDialogsTypedIntoLeaveTheNextKeyToTheWindow) {
  const QString tower = given(QStringLiteral("tower.cnf"), kTower);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const test::RealFileDialogs real;

  struct Case {
    const char* name;
    Qt::Key key;
    QString typed;
    test::DialogEnd end;
    QString title;
    QString open;  // the configuration open afterwards
  };
  // The cancelled open expects fresh.cnf, the file made by the case before it, so the cases depend
  // on their order.
  const Case cases[] = {
      {"open", Qt::Key_F2, tower, test::DialogEnd::Enter, QStringLiteral("Открыть"), tower},
      {"new", Qt::Key_F4, dir.file(QStringLiteral("fresh")), test::DialogEnd::Enter,
       QStringLiteral("Сохранить как"), dir.file(QStringLiteral("fresh.cnf"))},
      {"open, cancelled", Qt::Key_F2, tower, test::DialogEnd::Escape, QStringLiteral("Открыть"),
       dir.file(QStringLiteral("fresh.cnf"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FileDialogUser user(c.typed, c.end);
    // ASSERT ends the test if the key could not be delivered to the window.
    ASSERT_TRUE(test::pressOnWindow(form, c.key));
    ASSERT_EQ(user.seen.size(), 1u);
    EXPECT_EQ(user.seen[0].title.toStdString(), c.title.toStdString());
    EXPECT_TRUE(user.seen[0].listShown);
    EXPECT_EQ(user.seen[0].boxes, QStringList());
    // Comparing std::string values makes a failure print both paths in readable form.
    EXPECT_EQ(form.State().ConfigFile.toStdString(), c.open.toStdString());

    EXPECT_EQ(test::leftOnScreen({&form}).join(u'\n').toStdString(), "");
    const qsizetype helps = test::fakeShell().opened.size();
    // F1 reaching the window's help action adds one entry to the shell's opened list; if a dialog
    // were still around, it would have taken the key.
    ASSERT_TRUE(test::pressOnWindow(form, Qt::Key_F1));
    EXPECT_EQ(test::fakeShell().opened.size(), helps + 1);
  }
  // None of the cases shows a message box, not even the cancelled open.
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

}  // namespace
}  // namespace kalvo
