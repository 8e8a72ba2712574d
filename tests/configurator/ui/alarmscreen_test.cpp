/*
 * Drives the main window's alarm screen the way a user would, then checks what it shows and what
 * it writes. Each test writes a CP1251 tower.cnf into a temporary folder and loads it through the
 * form's file-open handler. It then works the composition boxes, the key commands, the zone grid
 * and the detector grid. Choosing a device's line count stores it in the ПРИБОРЫ section and makes
 * that device's tower.tbN table the one shown. Zone names typed in the grid reach the file when
 * the form closes. RecordingForm replaces the element dialog with a list of requested names, so
 * opening a detector needs no modal loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>

#include "common/inifile.h"
#include "configurator/ui/alarmscreen.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/stringgrid.h"
#include "tests/configurator/ui/windowchecks.h"
#include "tests/support/fakeservices.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::find;
using test::readBytes;
using test::writeBytes;

// The main window with the element dialog's openings recorded instead of shown.
class RecordingForm : public TForm1 {
 public:
  RecordingForm() : TForm1(test::serialPort()) {}
  // Each request to show the element dialog appends the detector name instead of opening a window,
  // so tests compare `opened` with the names they expect.
  void ShowElementDialog(const QString& name) override { opened << name; }
  QStringList opened;
};

// Members are destroyed in reverse order, so the form is destroyed before the temporary folder
// that holds the files it was given.
class AlarmScreenTest : public ::testing::Test {
 protected:
  // Tests call form.close(); without this, closing the last window could quit the application.
  void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }

  // Writes the given UTF-8 text to tower.cnf as CP1251 lines and loads it through the file-open
  // handler. The path is returned so a test can reread the bytes later.
  QString open(const char* utf8) {
    QString path = dir.file(QStringLiteral("tower.cnf"));
    writeBytes(path, cp1251Lines(utf8));
    form.FileOpen1Accept(path);
    return path;
  }
  // Device N's table is tower.tbN beside the configuration, e.g. device 3 gives tower.tb3.
  QString table(int device) { return dir.file(QStringLiteral("tower.tb%1").arg(device)); }
  // Reads a device's line count straight from the saved file: device 0 is the ПУ-П key and device
  // N the ППКПN key of ПРИБОРЫ. An absent key reads as "?", so it cannot be taken for an empty
  // value.
  QString stored(int device) {
    return IniFile(dir.file(QStringLiteral("tower.cnf")))
        .ReadString(QStringLiteral("ПРИБОРЫ"),
                    device == 0 ? QStringLiteral("ПУ-П") : QStringLiteral("ППКП%1").arg(device),
                    QStringLiteral("?"));
  }
  AlarmScreen* alarm() const { return find<AlarmScreen>(form, "AlarmScreen"); }
  StringGrid* details() const { return find<StringGrid>(*alarm(), "StringGrid2"); }
  StringGrid* zones() const { return find<StringGrid>(*alarm(), "StringGrid1"); }
  // The line-count box of device 0..8: ComboBox1, ComboBox3..ComboBox10.
  QComboBox* deviceBox(int device) const {
    // ComboBox2 is skipped, so device 0 maps to ComboBox1 and device N to ComboBox(N+2): device 3
    // is ComboBox5, device 8 is ComboBox10.
    return test::child<QComboBox>(*alarm(),
                                  QStringLiteral("ComboBox%1").arg(device == 0 ? 1 : device + 2));
  }
  // The user picks an item of a composition box.
  void choose(int device, int index) const {
    QComboBox* box = deviceBox(device);
    // setCurrentIndex alone does not raise activated, which Qt emits only on user interaction, so
    // the signal is emitted by hand to reach the screen's handler.
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  std::vector<bool> enabledBoxes() const {
    std::vector<bool> out;
    // Nine boxes: the console and panels 1 to 8.
    out.reserve(9);
    for (int device = 0; device < 9; ++device) out.push_back(deviceBox(device)->isEnabled());
    return out;
  }
  // Opens the cell editor of a zone and types into it, key by key.
  QLineEdit* editZone(int zone) {
    // setCurrentCell takes the column first and then the grid row, while item() takes the widget's
    // zero-based row and column, so grid row N is item row N-1.
    zones()->setCurrentCell(1, zone);
    zones()->editItem(zones()->item(zone - 1, 1));
    // The cell editor is a QLineEdit child created by editItem. It is null when no editor opened,
    // which callers assert against.
    auto* editor = zones()->findChild<QLineEdit*>();
    // Selecting the stored name makes typed text replace it instead of being added to it.
    if (editor != nullptr) editor->selectAll();
    return editor;
  }
  static void type(QWidget* target, const QString& text) {
    for (const QChar c : text) {  // Cyrillic keys, which QTest::keyClicks cannot name
      // The key code is the upper-case letter's code point, while the event text keeps the
      // character as given. Lower-case input therefore reaches the editor, and the grid has to
      // raise it.
      QTest::sendKeyEvent(QTest::Click, target, static_cast<Qt::Key>(c.toUpper().unicode()),
                          QString(c), Qt::NoModifier);
    }
  }
  void commit(QLineEdit* editor) {
    QTest::keyClick(editor, Qt::Key_Return);
    // processEvents runs the handlers queued by the commit. Flushing DeferredDelete destroys the
    // closed editor, so the next findChild does not return it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  test::TempFolder dir;
  RecordingForm form;
  QStringList& opened = form.opened;
};

// Console and panels 1 and 2 are set and panel 3 is НЕТ, so only panel 3's box, the first absent
// device, is open. In that box index 0 is НЕТ and index 1 is -8.
TEST_F(AlarmScreenTest, PanelsAreAddedOneAfterAnotherByTheUser) {
  open("[ПРИБОРЫ]\nПУ-П= -8\nППКП1=-8\nППКП2=-8\nППКП3=НЕТ\n");
  EXPECT_EQ(enabledBoxes(),
            (std::vector<bool>{false, false, false, true, false, false, false, false, false}));

  // "НЕТ" chosen: nothing happens.
  choose(3, 0);
  EXPECT_TRUE(find<QComboBox>(*alarm(), "ComboBox5")->isEnabled());
  EXPECT_FALSE(find<QComboBox>(*alarm(), "ComboBox6")->isEnabled());
  EXPECT_EQ(stored(3), QStringLiteral("НЕТ"));
  EXPECT_FALSE(QFileInfo::exists(table(3)));
  EXPECT_EQ(details()->Cells(0, 1), QStringLiteral("И01-01"));

  // "-8" chosen: the box locks, the next one opens, the panel's table is shown and recorded.
  choose(3, 1);
  EXPECT_EQ(enabledBoxes(),
            (std::vector<bool>{false, false, false, false, true, false, false, false, false}));
  EXPECT_EQ(details()->RowCount(), 513);
  EXPECT_EQ(details()->Cells(0, 1), QStringLiteral("И31-01"));
  EXPECT_EQ(details()->Cells(0, 508), QStringLiteral("И38-60"));
  EXPECT_EQ(stored(3), QStringLiteral("-8"));
  // Choosing a device also makes its table the current configuration path and creates that file.
  EXPECT_EQ(form.State().ConfigPath, table(3));
  EXPECT_TRUE(QFileInfo::exists(table(3)));

  // Typed text locks the box at its first character: any text but "-8" is 4 lines.
  QLineEdit* edit = find<QComboBox>(*alarm(), "ComboBox6")->lineEdit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("-4"));
  EXPECT_EQ(find<QComboBox>(*alarm(), "ComboBox6")->currentText(), QStringLiteral("-"));
  EXPECT_FALSE(find<QComboBox>(*alarm(), "ComboBox6")->isEnabled());
  EXPECT_TRUE(find<QComboBox>(*alarm(), "ComboBox7")->isEnabled());
  // Four lines give 1 + 4 × 64 = 257 rows, and the table shown is panel 4's.
  EXPECT_EQ(details()->RowCount(), 257);
  EXPECT_EQ(details()->Cells(0, 1), QStringLiteral("И41-01"));
  EXPECT_EQ(stored(4), QStringLiteral("-4"));
}

// Panel 8 is the last device: choosing it leaves all nine boxes locked, because no further box
// follows.
TEST_F(AlarmScreenTest, TheLastPanelOpensNoFurtherBox) {
  open(
      "[ПРИБОРЫ]\nПУ-П=-4\nППКП1=-4\nППКП2=-4\nППКП3=-4\nППКП4=-4\nППКП5=-4\nППКП6=-4\n"
      "ППКП7=-4\nППКП8=НЕТ\n");
  EXPECT_TRUE(find<QComboBox>(*alarm(), "ComboBox10")->isEnabled());
  choose(8, 1);
  EXPECT_EQ(enabledBoxes(), std::vector<bool>(9, false));
  EXPECT_EQ(details()->Cells(0, 1), QStringLiteral("И81-01"));
  EXPECT_EQ(stored(8), QStringLiteral("-8"));
}

TEST_F(AlarmScreenTest, KeyCommandsShowPresentDevicesOnly) {
  const QString cnf = open("[ПРИБОРЫ]\nПУ-П=-8\nППКП1=-4\nППКП2=НЕТ\n");
  // Panel 1 gets a table file with one detector; panel 2 is absent and must never get one.
  writeBytes(table(1), cp1251Lines("[И11-01]\nТИП=РУЧНОЙ\nТЕКСТ=ВХОД\n"));
  struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    int device;  // -1: the grid keeps the console's table
  };
  const KeyCase cases[] = {
      {Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier, -1},
      {Qt::Key_1, Qt::AltModifier, -1},
      {Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, -1},
      {Qt::Key_2, Qt::ControlModifier, -1},  // panel 2 is absent
      {Qt::Key_1, Qt::ControlModifier, 1},
      {Qt::Key_0, Qt::ControlModifier, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " modifiers " << c.modifiers.toInt());
    // Each case starts from the console's table, so a key that does nothing leaves device 0 shown;
    // that is why -1 is checked as device 0.
    form.ShowPanelTable(0);
    const QByteArray before = readBytes(cnf);
    QTest::keyClick(details(), static_cast<Qt::Key>(c.key), c.modifiers);
    const int device = c.device < 0 ? 0 : c.device;
    EXPECT_EQ(form.State().ConfigPath, table(device));
    // The first detector label carries the device digit, e.g. device 1 gives И11-01.
    EXPECT_EQ(details()->Cells(0, 1), QStringLiteral("И%1").arg(device) + QStringLiteral("1-01"));
    // Switching tables by key must not rewrite the configuration file.
    EXPECT_EQ(readBytes(cnf), before);
  }
  EXPECT_FALSE(QFileInfo::exists(table(2)));
  // Panel 1's file fills column 1 from ТИП and column 3 from ТЕКСТ. Keys the file lacks leave
  // their cells empty.
  form.ShowPanelTable(1);
  EXPECT_EQ(details()->RowCount(), 257);
  EXPECT_EQ(details()->Cells(1, 1), QStringLiteral("РУЧНОЙ"));
  EXPECT_EQ(details()->Cells(3, 1), QStringLiteral("ВХОД"));
  EXPECT_EQ(details()->Cells(4, 1), QString());
  EXPECT_EQ(details()->Cells(0, 61), QString());  // slot 60 of line 1
  // close returns true, so the close is not refused.
  EXPECT_TRUE(form.close());
}

TEST_F(AlarmScreenTest, ZoneGridTakesUpperCaseAndTwelveCharacters) {
  const QString cnf = open("[ПРИБОРЫ]\nПУ-П=-8\n[ЗОНА]\n1=ХОЛЛ\n2=ЛЕСТНИЦА 1\n");
  // The zone name cell offers twelve character positions.
  EXPECT_EQ(alarm()->StringGrid1GetEditMask(1, 1), QStringLiteral("CCCCCCCCCCCC;0; "));
  EXPECT_FALSE(form.State().ZoneNamesChanged);

  // A control key alone changes no name.
  QTest::keyClick(zones(), Qt::Key_Escape);
  EXPECT_FALSE(form.State().ZoneNamesChanged);

  QLineEdit* editor = editZone(1);
  ASSERT_NE(editor, nullptr);
  // Traced: "зал №1 abcdefgh" loses "№", is raised to capitals and stops at twelve characters,
  // giving "ЗАЛ 1 ABCDEF"; "GH" is never taken.
  type(editor, QStringLiteral("зал №1 abcdefgh"));
  EXPECT_EQ(editor->text(), QStringLiteral("ЗАЛ 1 ABCDEF"));  // "№" dropped, 12 at most
  commit(editor);
  EXPECT_EQ(zones()->Cells(1, 1), QStringLiteral("ЗАЛ 1 ABCDEF"));
  // A committed change sets ZoneNamesChanged, and zone 2 stays untouched.
  EXPECT_TRUE(form.State().ZoneNamesChanged);
  EXPECT_EQ(zones()->Cells(1, 2), QStringLiteral("ЛЕСТНИЦА 1"));
  // Closing the form writes the changed name to the ЗОНА section.
  EXPECT_TRUE(form.close());
  EXPECT_EQ(IniFile(cnf).ReadString(QStringLiteral("ЗОНА"), QStringLiteral("1"), {}),
            QStringLiteral("ЗАЛ 1 ABCDEF"));
}

// The decoder writes names of up to 16 characters; the grid's 12 are for typing only.
TEST_F(AlarmScreenTest, LongStoredZoneNameIsKeptUntilTheUserChangesIt) {
  // НАСОСНАЯ СТАНЦИЯ is sixteen characters, four more than typing allows.
  const QString cnf =
      open("[ПРИБОРЫ]\nПУ-П=-8\n[ЗОНА]\n1=НАСОСНАЯ СТАНЦИЯ\n2=ХОЛЛ\n3=ЛЕСТНИЦА ГЛАВНАЯ\n");
  const QString pumps = QStringLiteral("НАСОСНАЯ СТАНЦИЯ");

  // Opened and left without a change, however it is left: the name stays whole, nothing is marked.
  struct Leave {
    const char* how;
    std::function<void(QLineEdit*)> leave;
  };
  // The last way removes the final Я and types я again, which the grid raises back to the same
  // text, so the name ends up unchanged.
  const Leave leaves[] = {
      {"Enter", [this](QLineEdit* e) { commit(e); }},
      {"Escape", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Escape); }},
      {"another cell", [this](QLineEdit*) { zones()->setCurrentCell(1, 2); }},
      {"a letter taken back and typed again",
       [this](QLineEdit* e) {
         QTest::keyClick(e, Qt::Key_End);
         QTest::keyClick(e, Qt::Key_Backspace);
         type(e, QStringLiteral("я"));
         commit(e);
       }},
  };
  form.show();
  for (const Leave& l : leaves) {
    SCOPED_TRACE(l.how);
    QLineEdit* editor = editZone(1);
    ASSERT_NE(editor, nullptr);
    // The editor opens holding all sixteen characters, not a cut copy.
    EXPECT_EQ(editor->text(), pumps);
    test::saveRender(form, QStringLiteral("alarm_long_zone_name"));
    l.leave(editor);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Whichever way the editor was closed, the cell keeps the whole name and the change flag stays
    // clear.
    EXPECT_EQ(zones()->Cells(1, 1), pumps);
    EXPECT_FALSE(form.State().ZoneNamesChanged);
  }

  // Typed over, the name is a typed one: twelve characters at most.
  QLineEdit* editor = editZone(3);
  ASSERT_NE(editor, nullptr);
  // Of fifteen typed characters only the first twelve are kept: ПОДВАЛ СЕВЕР.
  type(editor, QStringLiteral("подвал северный"));
  EXPECT_EQ(editor->text(), QStringLiteral("ПОДВАЛ СЕВЕР"));
  commit(editor);
  EXPECT_TRUE(form.State().ZoneNamesChanged);
  EXPECT_TRUE(form.close());

  // The long names go back whole; only the one typed over changed.
  const IniFile ini(cnf);
  EXPECT_EQ(ini.ReadString(QStringLiteral("ЗОНА"), QStringLiteral("1"), {}), pumps);
  EXPECT_EQ(ini.ReadString(QStringLiteral("ЗОНА"), QStringLiteral("3"), {}),
            QStringLiteral("ПОДВАЛ СЕВЕР"));
}

TEST_F(AlarmScreenTest, DetectorGridOpensTheDetectorOfTheCurrentRow) {
  open("[ПРИБОРЫ]\nПУ-П=-8\n");
  form.show();
  QCoreApplication::processEvents();

  struct Case {
    int row;
    Qt::KeyboardModifiers modifiers;
    const char* expected;  // "": nothing opened
  };
  const Case cases[] = {
      {1, Qt::NoModifier, "И01-01"},     {1, Qt::ControlModifier, "И01-01"},
      {61, Qt::NoModifier, ""},          {64, Qt::NoModifier, ""},
      {65, Qt::ShiftModifier, "И02-01"}, {508, Qt::NoModifier, "И08-60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    opened.clear();
    details()->setCurrentCell(2, c.row);
    // Return opens the detector whatever modifier is held.
    QTest::keyClick(details(), Qt::Key_Return, c.modifiers);
    const QStringList expected =
        c.expected[0] == '\0' ? QStringList() : QStringList{QString::fromUtf8(c.expected)};
    EXPECT_EQ(opened, expected);

    opened.clear();
    // The model index is zero-based, so grid row N is index row N-1. Scrolling first puts the cell
    // inside the viewport, so the click lands on it.
    details()->scrollTo(details()->model()->index(c.row - 1, 3));
    const QRect cell = details()->visualRect(details()->model()->index(c.row - 1, 3));
    // A double click is a click followed by the double-click event.
    QTest::mouseClick(details()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(details()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(opened, expected);
  }
  // Other keys are the grid's own.
  opened.clear();
  // Down keeps its usual grid meaning: the current row moves from 1 to 2 and no dialog opens.
  details()->setCurrentCell(2, 1);
  QTest::keyClick(details(), Qt::Key_Down);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(details()->Row(), 2);
}

// Every type, a zone name of twelve letters as typed, both states and a message of twenty
// characters show whole in the detector grid of a window of the usual size, headings included.
TEST_F(AlarmScreenTest, DetectorGridColumnsHoldWhatTheyShow) {
  // Eight detectors fill rows 1 to 8 of the console table, one per type. Each has a
  // sixteen-character zone and a twenty-character text, and the states alternate, with even rows
  // ВКЛ.
  std::string rows;
  const char* const types[] = {"ДЫМОВОЙ", "ТЕПЛОВОЙ", "РУЧНОЙ", "СВЕТОВОЙ",
                               "КОНТАКТ", "ТЕХНОЛОГ", "ШЛЕЙФ",  "БКА"};
  for (int n = 1; n <= 8; ++n) {
    rows += "[И01-0" + std::to_string(n) + "]\nТИП=" + types[n - 1] +
            "\nЗОНА=МАШИННЫЙ ЗАЛ ЩИТ\nТЕКСТ=ШКАФ УПРАВЛЕНИЯ 0001\nСОСТОЯНИЕ=" +
            (n % 2 == 0 ? "ВКЛ" : "ВЫКЛ") + "\n";
  }
  // The table is written before the configuration is opened, so that the load reads it.
  writeBytes(table(0), cp1251Lines(rows.c_str()));
  // A zone name as long as the console keeps them (a read brings such names).
  open("[ПРИБОРЫ]\nПУ-П=-8\n[ЗОНА]\n1=МАШИННЫЙ ЗАЛ ЩИТ\n");
  form.resize(1296, 800);
  form.show();
  QCoreApplication::processEvents();
  // FormCanResize runs after the window is shown at 1296 x 800, and the widths checked are the
  // ones it leaves.
  form.FormCanResize();

  const QFontMetrics metrics = details()->fontMetrics();
  // Row 0 is the heading row, so the headings are held to the same rule.
  for (int row = 0; row <= 8; ++row) {
    for (int col = 0; col < 5; ++col) {
      const QString text = details()->Cells(col, row);
      SCOPED_TRACE(text.toStdString());
      // Each column must be at least six pixels wider than its widest text in the grid's font.
      EXPECT_GE(details()->ColWidths(col), metrics.horizontalAdvance(text) + 6);
    }
  }
}

}  // namespace
}  // namespace kalvo
