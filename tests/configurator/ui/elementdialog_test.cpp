/*
 * Tests the configurator's element dialog (TForm3) in its detector, relay and address-module
 * modes, and the relay boxes that open it. SetUp writes a configuration file and a panel table for
 * device 1 into a temporary folder, in cp1251. The main window then opens the configuration and
 * creates the dialog. Most tests skip the modal loop: show() or openFrom() sets the dialog up as
 * showing would. The test then changes controls and calls the Save and Delete handlers
 * (Button1Click, Button2Click) directly, and checks the files, the detail grid and the boxes. The
 * last tests run the real modal dialog through ModalDriver, whose callback acts inside the dialog
 * and closes it. Message boxes go to the fake dialog service, which records them for inspection.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "common/inifile.h"
#include "common/widgets/radiogroup.h"
#include "configurator/ui/controls.h"
#include "configurator/ui/elementdialog.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/relayboxes.h"
#include "configurator/ui/stringgrid.h"
#include "tests/configurator/ui/modaldriver.h"
#include "tests/configurator/ui/windowchecks.h"
#include "tests/support/fakeservices.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::fakeDialogs;
using test::find;
using test::ModalDriver;
using test::readBytes;
using test::writeBytes;

// Built from code points, so that captions are compared against exactly the Latin A and the
// Cyrillic letters expected, which look alike on screen.
const QString kLatinA = QStringLiteral("\u0041");
const QString kRelayLetter = QStringLiteral("\u0420");  // Cyrillic Р
const QString kUnitLetter = QStringLiteral("\u041A");   // Cyrillic К

// Console 8 lines, panel 1 with 4 lines; zone 256 is "КРЫША".
QByteArray configText(const char* composition, const char* sections) {
  QString text = QString::fromUtf8(composition) + QStringLiteral("[ЗОНА]\n1=ХОЛЛ\n2=ЛЕСТНИЦА 1\n");
  // The argument is used twice, so zone 255 reads "ЗОНА 255"; RelaySetUpFromItsSection looks for
  // it at list index 254. With the two named zones and 256, the zone list has exactly 256 entries.
  for (int zone = 3; zone <= 255; ++zone) text += QStringLiteral("%1=ЗОНА %1\n").arg(zone);
  text += QStringLiteral("256=КРЫША\n") + QString::fromUtf8(sections);
  // The text passes through UTF-8 because cp1251Lines takes a byte string; the result is what the
  // program reads from disk.
  return cp1251Lines(text.toUtf8().constData());
}

// The console and panel 1 are present, panel 2 is not. The new-module test expects only the first
// two in its device list, with 8 lines for the console and 4 for the panel.
const char* const kComposition = "[ПРИБОРЫ]\nПУ-П=-8\nППКП1=-4\nППКП2=НЕТ\n";
// Relay 12 is in a group mode with delay and pulse. Relay 13 is in a zone mode whose smoke link 40
// lies outside its list. Relay 14 has a mode text the dialog does not know. [БКА] holds A12-05 in
// slot 1 and leaves slots 2 and 3 empty.
const char* const kSections =
    "[РЕЛЕ 12]\nРЕЖИМ=2 В ГРУППЕ\nЗОНА=2\nЗАДЕРЖКА=30\nИМПУЛЬС=1\n"
    "[РЕЛЕ 13]\nРЕЖИМ=1 В ЗОНЕ\nЗОНА=ЛЕСТНИЦА 1\nКОНТРОЛЬ=1\nТУШЕНИЕ=1\nДЫМОУДАЛЕНИЕ=40\n"
    "НАПРАВЛЕНИЕ=7\n"
    "[РЕЛЕ 14]\nРЕЖИМ=ВСЕГДА\n"
    "[БКА]\nАДРЕС 1=A12-05\nАДРЕС 2=\nАДРЕС 3=\n"
    "[A12-05]\nРЕЖИМ=ПОЖАР\nТУШЕНИЕ=1\n";
// И13-05 is fully filled. И11-03 holds the loop type that LoopTypeOnlyForTheFirstDetectorOfALine
// needs. И11-04 names a zone that is not in [ЗОНА]. И12-05 and И12-06 are the twin detectors of
// modules A12-05 and A12-06; only the first has a text.
const char* const kPanelTable =
    "[И13-05]\nТИП=ТЕПЛОВОЙ\nЗОНА=ХОЛЛ\nТЕКСТ=ВХОД\nСОСТОЯНИЕ=ВКЛ\n"
    "[И13-07]\nТИП=РУЧНОЙ\nСОСТОЯНИЕ=ВКЛ\n"
    "[И11-03]\nТИП=ШЛЕЙФ\n"
    "[И11-04]\nТИП=ОХРАНА\nЗОНА=СТАРАЯ ЗОНА\n"
    "[И12-05]\nТИП=БКА\nТЕКСТ=ЗАДВИЖКА\n"
    "[И12-06]\nТИП=БКА\n";

// Gives a section as "key=value" lines, in the order ReadSection returns them, so whole sections,
// key order included, can be compared in one expectation.
QStringList sectionLines(const IniFile& ini, const QString& section) {
  QStringList lines;
  for (const QString& key : ini.ReadSection(section)) {
    lines << key + QLatin1Char('=') + ini.ReadString(section, key, QString());
  }
  return lines;
}

// The main window whose element dialog, opened from a relay or module box, is set up as its
// showing sets it up and then left to the test, without its modal loop.
class DialogForm : public TForm1 {
 public:
  // Built on the test serial port, so no real port is opened.
  DialogForm() : TForm1(test::serialPort()) {}
  // With setUpOnly, the dialog is found by name, captioned and set up through FormShow, then left
  // open to the test instead of running modally.
  void ShowElementDialog(const QString& name) override {
    if (!setUpOnly) {
      TForm1::ShowElementDialog(name);
      return;
    }
    auto* dialog = test::find<TForm3>(*this, "Form3");
    dialog->setWindowTitle(name);
    dialog->FormShow();
  }
  // Set only around the click in openFrom; at all other times the real ShowElementDialog runs,
  // which the ModalDriver tests rely on.
  bool setUpOnly = false;
};

class ElementDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing or hiding the dialog, possibly the last visible window, must not end the application
    // between tests.
    QApplication::setQuitOnLastWindowClosed(false);
    open(kComposition, kSections);
  }

  // Can be called again within a test to replace the configuration; the panel table is rewritten
  // from kPanelTable each time.
  void open(const char* composition, const char* sections) {
    writeBytes(cnf(), configText(composition, sections));
    writeBytes(table(1), cp1251Lines(kPanelTable));
    form.FileOpen1Accept(cnf());
    form.CreateElementDialog();
    // Looked up after each CreateElementDialog call, so the pointer always refers to the dialog
    // set up on the current configuration.
    dialog = find<TForm3>(form, "Form3");
  }
  QString cnf() { return dir.file(QStringLiteral("tower.cnf")); }
  // One table per device number: table(1) is the panel, table(0) the console used in
  // DetectorSetUpFromTheGrid.
  QString table(int device) { return dir.file(QStringLiteral("tower.tb%1").arg(device)); }
  IniFile config() { return IniFile(cnf()); }
  IniFile panelTable() { return IniFile(table(1)); }
  StringGrid* details() const { return find<StringGrid>(form, "StringGrid2"); }
  QTabWidget* pages() const { return find<QTabWidget>(form, "PageControl1"); }
  RelayBoxes* relays() const { return find<RelayBoxes>(form, "Relays"); }
  QWidget* tab(const char* name) const { return find<QWidget>(form, name); }
  // A control of the dialog.
  template <class T>
  T* control(const char* name) const {
    return find<T>(*dialog, name);
  }

  void show(const QString& caption) {
    // The caption names the element, so it is set before FormShow, which sets the controls up from
    // it.
    dialog->setWindowTitle(caption);
    dialog->FormShow();
  }
  // The user clicks the relay or module box `name` of the main window on its tab: the dialog is
  // set up on the box's element, with the box as the one it was opened from.
  QCheckBox* openFrom(const char* name) {
    // The box is made current on its own page first, because
    // RelayBoxOpensTheDialogOnlyOnItsEnteredActiveTab shows that a box on an inactive page opens
    // nothing.
    auto* box = find<QCheckBox>(*pages(), name);
    for (int page = 0; page < pages()->count(); ++page) {
      if (pages()->widget(page)->isAncestorOf(box)) pages()->setCurrentIndex(page);
    }
    // The click goes through the box's real handler; the flag only diverts the final showing to
    // set-up without a modal loop.
    form.setUpOnly = true;
    box->click();
    form.setUpOnly = false;
    return box;
  }
  // The fake service keeps every message of the test in order; NewModuleRefusalsWriteNothing
  // clears it when it reopens the configuration.
  std::vector<test::ShownMessage>& messages() { return fakeDialogs().messages; }

  // Declared before form, so the form is destroyed before the folder holding its files.
  test::TempFolder dir;
  DialogForm form;
  TForm3* dialog = nullptr;
};

// ---- Detector mode

TEST_F(ElementDialogTest, DetectorSetUpFromTheGrid) {
  form.ShowPanelTable(1);
  // Written after the grid is shown, so И01-01 is absent from the grid and the dialog must read it
  // from the console's table.
  writeBytes(table(0), cp1251Lines("[И01-01]\nТЕКСТ=ПУЛЬТ\nСОСТОЯНИЕ=ВКЛ\n"));
  struct Case {
    const char* caption;
    // Expected minimum and value of SpinEdit4, one past the detector's number; e.g. И13-05 starts
    // at 6 and И12-58 at 59.
    int copyFirst;  // 0: no group copy
    int type;
    const char* zone;
    const char* text;
    // Detectors without a section come up as 1, off.
    int state;  // 0 ВКЛ, 1 ВЫКЛ
  };
  const Case cases[] = {
      {"И13-05", 6, 1, "ХОЛЛ", "ВХОД", 0},
      {"И12-58", 59, 0, "", "", 1},
      {"И12-59", 0, 0, "", "", 1},
      {"И12-60", 0, 0, "", "", 1},
      {"И11-04", 5, 5, "СТАРАЯ ЗОНА", "", 1},  // "ОХРАНА"; a zone that is no longer listed
      {"И01-01", 2, 0, "", "ПУЛЬТ", 0},        // not in the grid shown: taken from its table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    show(QString::fromUtf8(c.caption));
    EXPECT_EQ(dialog->Mode(), ElementKind::Detector);
    EXPECT_FALSE(control<QFrame>("Panel2")->isHidden());
    EXPECT_TRUE(control<QFrame>("Panel1")->isHidden());
    EXPECT_TRUE(control<QGroupBox>("GroupBox1")->isHidden());
    EXPECT_TRUE(control<QGroupBox>("GroupBox8")->isHidden());
    // The group-copy box is hidden exactly when no copy number is expected, as for И12-59 and
    // И12-60.
    EXPECT_EQ(control<QGroupBox>("GroupBox9")->isHidden(), c.copyFirst == 0);
    EXPECT_FALSE(control<QCheckBox>("CheckBox4")->isChecked());
    if (c.copyFirst != 0) {
      EXPECT_EQ(control<QSpinBox>("SpinEdit4")->minimum(), c.copyFirst);
      EXPECT_EQ(control<QSpinBox>("SpinEdit4")->value(), c.copyFirst);
      EXPECT_EQ(control<QSpinBox>("SpinEdit4")->maximum(), 60);
    }
    EXPECT_EQ(control<RadioGroup>("RadioGroup2")->ItemIndex(), c.type);
    EXPECT_EQ(control<QComboBox>("ComboBox2")->count(), 256);
    EXPECT_EQ(control<QComboBox>("ComboBox2")->itemText(255), QStringLiteral("КРЫША"));
    EXPECT_EQ(control<QComboBox>("ComboBox2")->currentText(), QString::fromUtf8(c.zone));
    EXPECT_EQ(control<QComboBox>("ComboBox1")->currentText(), QString::fromUtf8(c.text));
    EXPECT_EQ(control<RadioGroup>("RadioGroup1")->ItemIndex(), c.state);
    // The state is shown but cannot be changed in any case.
    EXPECT_FALSE(control<RadioGroup>("RadioGroup1")->isEnabled());
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(ElementDialogTest, DetectorSaveWritesTableAndGridAndCopiesTheGroupSwitchedOff) {
  form.ShowPanelTable(1);
  show(QStringLiteral("И13-05"));
  QLineEdit* text = control<QComboBox>("ComboBox1")->lineEdit();
  text->selectAll();
  for (const QChar c : QStringLiteral("выход №2")) {
    // Each character is sent as a key press whose code is its upper-case letter and whose text is
    // the typed character. The dialog's own filtering is what yields the stored text.
    QTest::sendKeyEvent(QTest::Click, text, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                        Qt::NoModifier);
  }
  // "выход №2" comes out as "ВЫХОД 2": letters are raised to upper case and "№" is dropped,
  // leaving the space before "2".
  EXPECT_EQ(text->text(), QStringLiteral("ВЫХОД 2"));
  // Index 1 is zone 2, "ЛЕСТНИЦА 1".
  control<QComboBox>("ComboBox2")->setCurrentIndex(1);
  control<RadioGroup>("RadioGroup2")->Button(2)->click();  // "РУЧН/ БДУ"
  // Copy to the group up to И13-10, starting at the spin's minimum of 6.
  control<QCheckBox>("CheckBox4")->setChecked(true);
  control<QSpinBox>("SpinEdit4")->setValue(10);
  dialog->Button1Click();

  const IniFile tb = panelTable();
  EXPECT_EQ(sectionLines(tb, QStringLiteral("И13-05")),
            (QStringList{"ТИП=РУЧНОЙ", "ЗОНА=ЛЕСТНИЦА 1", "ТЕКСТ=ВЫХОД 2", "СОСТОЯНИЕ=ВКЛ"}));
  // Rows run 64 per line, numbered from the detector's address: И13-05 is (3-1)*64+5 = 133, and
  // И12-06 is 64+6 = 70.
  const int row = 2 * 64 + 5;
  EXPECT_EQ(details()->Cells(1, row), QStringLiteral("РУЧНОЙ"));
  EXPECT_EQ(details()->Cells(2, row), QStringLiteral("ЛЕСТНИЦА 1"));
  EXPECT_EQ(details()->Cells(3, row), QStringLiteral("ВЫХОД 2"));
  EXPECT_EQ(details()->Cells(4, row), QStringLiteral("ВКЛ"));
  // Each copy gets the type, zone and text but is stored off. This includes И13-07, which was on
  // before.
  for (int number = 6; number <= 10; ++number) {
    SCOPED_TRACE(number);
    const QString id = QStringLiteral("И13-%1").arg(number, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(tb.ReadString(id, QStringLiteral("ТИП"), {}), QStringLiteral("РУЧНОЙ"));
    EXPECT_EQ(tb.ReadString(id, QStringLiteral("ЗОНА"), {}), QStringLiteral("ЛЕСТНИЦА 1"));
    EXPECT_EQ(tb.ReadString(id, QStringLiteral("ТЕКСТ"), {}), QStringLiteral("ВЫХОД 2"));
    EXPECT_EQ(tb.ReadString(id, QStringLiteral("СОСТОЯНИЕ"), {}), QStringLiteral("ВЫКЛ"));
    EXPECT_EQ(details()->Cells(0, 128 + number), id);
    EXPECT_EQ(details()->Cells(3, 128 + number), QStringLiteral("ВЫХОД 2"));
    EXPECT_EQ(details()->Cells(4, 128 + number), QStringLiteral("ВЫКЛ"));
  }
  // The copy stops at the spin value; the next detector gets no section.
  EXPECT_FALSE(tb.SectionExists(QStringLiteral("И13-11")));

  // The text is offered on the next showing; a detector saved the first time is off.
  show(QStringLiteral("И13-20"));
  // The combo offers texts saved before and starts with an empty edit text for a detector with no
  // section.
  EXPECT_EQ(control<QComboBox>("ComboBox1")->count(), 1);
  EXPECT_EQ(control<QComboBox>("ComboBox1")->itemText(0), QStringLiteral("ВЫХОД 2"));
  EXPECT_EQ(control<QComboBox>("ComboBox1")->currentText(), QString());
  control<QComboBox>("ComboBox1")->setEditText(QStringLiteral("ЛИФТ"));
  dialog->Button1Click();
  EXPECT_EQ(panelTable().ReadString(QStringLiteral("И13-20"), QStringLiteral("СОСТОЯНИЕ"), {}),
            QStringLiteral("ВЫКЛ"));
  // The newest text comes first.
  EXPECT_EQ(dialog->Texts().items(), (QStringList{"ЛИФТ", "ВЫХОД 2"}));

  // Delete: the section goes, the row keeps its identifier only.
  show(QStringLiteral("И13-05"));
  dialog->Button2Click();
  EXPECT_FALSE(panelTable().SectionExists(QStringLiteral("И13-05")));
  EXPECT_EQ(details()->Cells(0, row), QStringLiteral("И13-05"));
  // Each data cell of the deleted row is emptied; the identifier column stays.
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(details()->Cells(col, row), QString()) << col;
  // Only the chosen detector is deleted, not its neighbours.
  EXPECT_TRUE(panelTable().SectionExists(QStringLiteral("И13-06")));
  EXPECT_TRUE(messages().empty());
}

TEST_F(ElementDialogTest, LoopTypeOnlyForTheFirstDetectorOfALine) {
  form.ShowPanelTable(1);
  show(QStringLiteral("И11-02"));
  // Button 6 is the loop type "ШЛЕЙФ"; И11-02 is the second detector of its line.
  control<RadioGroup>("RadioGroup2")->Button(6)->click();
  ASSERT_EQ(messages().size(), 1u);
  // Compared exactly, including the "\r" line breaks and the trailing spaces.
  EXPECT_EQ(messages()[0].text, QStringLiteral("ТИП \"ШЛЕЙФ\" МОЖЕТ БЫТЬ ПРИСВОЕН\rТОЛЬКО "
                                               "ПЕРВОМУ ИЗВЕЩАТЕЛЮ В ЛИНИИ   "));
  EXPECT_EQ(messages()[0].caption, QStringLiteral("ОШИБКА"));
  EXPECT_EQ(messages()[0].icon, MsgIcon::Error);
  EXPECT_EQ(messages()[0].buttons, MsgOk);
  // After the refusal the selection goes back to type 0.
  EXPECT_EQ(control<RadioGroup>("RadioGroup2")->ItemIndex(), 0);

  show(QStringLiteral("И11-01"));
  control<RadioGroup>("RadioGroup2")->Button(6)->click();
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[1].text, QStringLiteral("ЛИНИЯ 1 ПРИБОРА  ППКП 1    БУДЕТ\rПЕРЕВЕДЕНА В "
                                               "БЕЗАДРЕСНЫЙ РЕЖИМ     "));
  EXPECT_EQ(messages()[1].caption, QStringLiteral("ПРЕДУПРЕЖДЕНИЕ"));
  EXPECT_EQ(messages()[1].icon, MsgIcon::Warning);
  EXPECT_EQ(control<RadioGroup>("RadioGroup2")->ItemIndex(), 6);
  dialog->Button1Click();
  EXPECT_EQ(panelTable().ReadString(QStringLiteral("И11-01"), QStringLiteral("ТИП"), {}),
            QStringLiteral("ШЛЕЙФ"));

  // A stored loop type runs the rule when opening changes the selection.
  show(QStringLiteral("И13-05"));
  show(QStringLiteral("И11-03"));
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages()[2].caption, QStringLiteral("ОШИБКА"));
  EXPECT_EQ(control<RadioGroup>("RadioGroup2")->ItemIndex(), 0);
}

TEST_F(ElementDialogTest, KeysOfTheDialog) {
  form.ShowPanelTable(1);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // "-" is the default read back, so it stands for a key or section that no longer exists.
    const char* text;  // "ТЕКСТ" of И13-05 afterwards; "-": erased
    bool closed;
  };
  const Case cases[] = {
      {Qt::Key_Escape, Qt::NoModifier, "ВХОД", true},
      {Qt::Key_Return, Qt::NoModifier, "НОВЫЙ", true},
      {Qt::Key_Enter, Qt::KeypadModifier, "НОВЫЙ", true},
      {Qt::Key_Delete, Qt::ShiftModifier, "ВХОД", false},
      {Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, "ВХОД", false},
      {Qt::Key_Delete, Qt::ControlModifier, "-", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers.toInt());
    // Each case starts from a fresh table and grid, so a save or delete in one case does not carry
    // into the next.
    writeBytes(table(1), cp1251Lines(kPanelTable));
    form.ShowPanelTable(1);
    // Made visible so that a closing key shows as isHidden() becoming true.
    dialog->show();
    show(QStringLiteral("И13-05"));
    control<QComboBox>("ComboBox1")->setEditText(QStringLiteral("НОВЫЙ"));
    // Escape closes without saving, Return and keypad Enter save and close, Ctrl+Del deletes and
    // closes. Delete with Shift, with or without Ctrl, leaves both the dialog and the table as
    // they were.
    QTest::keyClick(control<QComboBox>("ComboBox1"), c.key, c.modifiers);
    EXPECT_EQ(dialog->isHidden(), c.closed);
    EXPECT_EQ(panelTable().ReadString(QStringLiteral("И13-05"), QStringLiteral("ТЕКСТ"),
                                      QStringLiteral("-")),
              QString::fromUtf8(c.text));
    dialog->hide();
  }
  // A typed "№" is dropped from the text.
  writeBytes(table(1), cp1251Lines(kPanelTable));
  form.ShowPanelTable(1);
  dialog->show();
  show(QStringLiteral("И13-05"));
  control<QComboBox>("ComboBox1")->lineEdit()->setFocus();
  control<QComboBox>("ComboBox1")->lineEdit()->end(false);
  // Sent as text only, with no key code, as a typed "№" arrives.
  QTest::sendKeyEvent(QTest::Click, control<QComboBox>("ComboBox1")->lineEdit(), Qt::Key_unknown,
                      QStringLiteral("\u2116"), Qt::NoModifier);
  EXPECT_EQ(control<QComboBox>("ComboBox1")->currentText(), QStringLiteral("ВХОД"));
  dialog->hide();
}

// ---- Relay modes

TEST_F(ElementDialogTest, RelaySetUpFromItsSection) {
  // CheckBox2 on the main window is relay 12's box; the dialog's CheckBox2 read later is a
  // different control.
  QCheckBox* relay = openFrom("CheckBox2");
  ASSERT_EQ(relay->text(), kRelayLetter + QStringLiteral("12"));
  EXPECT_EQ(dialog->Mode(), ElementKind::LineRelay);
  EXPECT_TRUE(relay->isChecked());
  EXPECT_FALSE(control<QFrame>("Panel1")->isHidden());
  EXPECT_TRUE(control<QFrame>("Panel2")->isHidden());
  EXPECT_TRUE(control<QGroupBox>("GroupBox1")->isHidden());
  EXPECT_TRUE(control<QGroupBox>("GroupBox8")->isHidden());
  EXPECT_EQ(control<RadioGroup>("RadioGroup3")->ItemIndex(), 5);
  EXPECT_EQ(control<QSpinBox>("SpinEdit1")->value(), 3);
  EXPECT_EQ(control<QSpinBox>("SpinEdit2")->value(), 30);
  EXPECT_TRUE(control<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_FALSE(control<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_EQ(control<QComboBox>("ComboBox3")->currentText(), QString());
  // Relays also get 256 zone entries, but the last one is "В ЛЮБОЙ" instead of zone 256's name.
  ASSERT_EQ(control<QComboBox>("ComboBox3")->count(), 256);
  EXPECT_EQ(control<QComboBox>("ComboBox3")->itemText(254), QStringLiteral("ЗОНА 255"));
  EXPECT_EQ(control<QComboBox>("ComboBox3")->itemText(255), QStringLiteral("В ЛЮБОЙ"));

  ASSERT_EQ(openFrom("CheckBox3")->text(), kRelayLetter + QStringLiteral("13"));
  EXPECT_EQ(control<RadioGroup>("RadioGroup3")->ItemIndex(), 6);
  EXPECT_EQ(control<QComboBox>("ComboBox3")->currentText(), QStringLiteral("ЛЕСТНИЦА 1"));
  EXPECT_EQ(control<QSpinBox>("SpinEdit1")->value(), 1);
  EXPECT_EQ(control<QSpinBox>("SpinEdit2")->value(), 0);
  EXPECT_FALSE(control<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("CheckBox3")->isChecked());
  EXPECT_TRUE(control<QComboBox>("ComboBox4")->isEnabled());
  // The smoke link box is enabled, but 40 matches no entry, so nothing is selected.
  EXPECT_EQ(control<QComboBox>("ComboBox4")->currentIndex(), -1);  // 40 is past the list
  EXPECT_EQ(control<QSpinBox>("SpinEdit3")->value(), 4);

  // A mode text the dialog does not know shows "НЕТ" and keeps the box checked, as the tab shows
  // the section.
  QCheckBox* unknown = openFrom("CheckBox4");
  ASSERT_EQ(unknown->text(), kRelayLetter + QStringLiteral("14"));
  EXPECT_EQ(control<RadioGroup>("RadioGroup3")->ItemIndex(), 0);
  EXPECT_TRUE(unknown->isChecked());
  // No section: not configured.
  QCheckBox* unit = openFrom("CheckBox73");
  ASSERT_EQ(unit->text(), kUnitLetter + QStringLiteral("21"));
  EXPECT_EQ(dialog->Mode(), ElementKind::UnitRelay);
  EXPECT_FALSE(unit->isChecked());
  EXPECT_FALSE(control<QCheckBox>("CheckBox3")->isChecked());
  EXPECT_FALSE(control<QComboBox>("ComboBox4")->isEnabled());

  // What each mode shows: zone box, group spin, delay spin; their frames always stay.
  struct Visible {
    bool zone, group, delay;
  };
  // Indexed by RadioGroup3 mode 0 to 7.
  const Visible visible[] = {{false, false, false}, {true, false, true}, {false, false, true},
                             {false, false, true},  {false, true, true}, {false, true, true},
                             {true, false, true},   {true, false, true}};
  for (int mode = 0; mode < 8; ++mode) {
    SCOPED_TRACE(mode);
    // setItemIndex alone must update visibility; no click is needed.
    control<RadioGroup>("RadioGroup3")->setItemIndex(mode);
    EXPECT_EQ(!control<QComboBox>("ComboBox3")->isHidden(), visible[mode].zone);
    EXPECT_EQ(!control<QSpinBox>("SpinEdit1")->isHidden(), visible[mode].group);
    EXPECT_EQ(!control<QSpinBox>("SpinEdit2")->isHidden(), visible[mode].delay);
    for (QGroupBox* frame : {control<QGroupBox>("GroupBox4"), control<QGroupBox>("GroupBox5"),
                             control<QGroupBox>("GroupBox6")}) {
      EXPECT_FALSE(frame->isHidden());
    }
  }
  EXPECT_EQ(control<RadioGroup>("RadioGroup3")->Button(3)->text(), QStringLiteral("ЗВУК.СИГН."));
  EXPECT_EQ(control<RadioGroup>("RadioGroup2")->Button(4)->text(), QStringLiteral("БСА/ ВХ.БКА"));
}

TEST_F(ElementDialogTest, RelaySaveAndDelete) {
  // Relay 13's section as read before any save.
  const QStringList before = sectionLines(config(), QStringLiteral("РЕЛЕ 13"));

  // Saved unchanged: the never-shown smoke link keeps values outside its lists.
  QCheckBox* relay = openFrom("CheckBox3");
  ASSERT_EQ(relay->text(), kRelayLetter + QStringLiteral("13"));
  // Saving without changes adds the delay, and keeps the values that lie outside the dialog's
  // lists.
  dialog->Button1Click();
  EXPECT_EQ(sectionLines(config(), QStringLiteral("РЕЛЕ 13")), before + QStringList{"ЗАДЕРЖКА=0"});

  // "ПОЖАР" over a zone mode drops the zone; the dialog stays on the relay.
  control<RadioGroup>("RadioGroup3")->setItemIndex(2);
  control<QSpinBox>("SpinEdit2")->setValue(12);
  dialog->Button1Click();
  EXPECT_EQ(sectionLines(config(), QStringLiteral("РЕЛЕ 13")),
            (QStringList{"РЕЖИМ=ПОЖАР", "КОНТРОЛЬ=1", "ТУШЕНИЕ=1", "ДЫМОУДАЛЕНИЕ=40",
                         "НАПРАВЛЕНИЕ=7", "ЗАДЕРЖКА=12"}));
  // The box stays checked because the mode is not "НЕТ".
  EXPECT_TRUE(relay->isChecked());

  // "ПО ОТКАЗУ" clears the pulse box first.
  QCheckBox* pulsed = openFrom("CheckBox2");
  ASSERT_EQ(pulsed->text(), kRelayLetter + QStringLiteral("12"));
  control<RadioGroup>("RadioGroup3")->setItemIndex(1);
  // "В ЛЮБОЙ" is accepted as a zone by its text.
  control<QComboBox>("ComboBox3")->setEditText(QStringLiteral("В ЛЮБОЙ"));
  dialog->Button1Click();
  EXPECT_FALSE(control<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_EQ(sectionLines(config(), QStringLiteral("РЕЛЕ 12")),
            (QStringList{"РЕЖИМ=ПО ОТКАЗУ", "ЗОНА=В ЛЮБОЙ", "ЗАДЕРЖКА=30"}));

  // Zone 256 is refused in the zone modes: nothing is written.
  const QByteArray bytes = readBytes(cnf());
  // Mode 7 is one of the zone modes, so zone 256 is refused there.
  control<RadioGroup>("RadioGroup3")->setItemIndex(7);
  control<QComboBox>("ComboBox3")->setEditText(QStringLiteral("КРЫША"));
  dialog->Button1Click();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].caption, QStringLiteral("ОШИБКА"));
  EXPECT_TRUE(messages()[0].text.contains(QStringLiteral("256")));
  EXPECT_EQ(readBytes(cnf()), bytes);

  // Mode "НЕТ": no section, the box unchecked.
  control<RadioGroup>("RadioGroup3")->setItemIndex(0);
  // Set on purpose, to show that saving with mode 0 clears the pulse box too.
  control<QCheckBox>("CheckBox1")->setChecked(true);
  dialog->Button1Click();
  EXPECT_FALSE(config().SectionExists(QStringLiteral("РЕЛЕ 12")));
  EXPECT_FALSE(pulsed->isChecked());
  EXPECT_FALSE(control<QCheckBox>("CheckBox1")->isChecked());

  // Delete.
  openFrom("CheckBox3");
  dialog->Button2Click();
  EXPECT_FALSE(config().SectionExists(QStringLiteral("РЕЛЕ 13")));
  EXPECT_FALSE(relay->isChecked());
  EXPECT_EQ(control<RadioGroup>("RadioGroup3")->ItemIndex(), 0);
  // Only the chosen relay's section is deleted.
  EXPECT_TRUE(config().SectionExists(QStringLiteral("РЕЛЕ 14")));
}

// ---- Address modules

TEST_F(ElementDialogTest, NewModuleIsBuiltFromTheDevicesOwnLinesAndSaved) {
  form.ShowPanelTable(1);
  QCheckBox* slot3 = openFrom("CheckBox103");  // slot 3, empty
  EXPECT_EQ(dialog->Mode(), ElementKind::NewModule);
  EXPECT_EQ(dialog->windowTitle(), kLatinA + QStringLiteral("01-01"));
  EXPECT_FALSE(control<QGroupBox>("GroupBox1")->isHidden());
  ASSERT_EQ(control<QComboBox>("ComboBox5")->count(), 2);
  EXPECT_EQ(control<QComboBox>("ComboBox5")->itemText(0), QStringLiteral("ПУ-П"));
  // Panel 2 is "НЕТ" in [ПРИБОРЫ], so it is not offered.
  EXPECT_EQ(control<QComboBox>("ComboBox5")->itemText(1), QStringLiteral("ППКОП \u21161"));
  EXPECT_EQ(control<QComboBox>("ComboBox6")->count(), 8);
  EXPECT_EQ(control<QComboBox>("ComboBox6")->itemText(0), QStringLiteral("ЛИНИЯ 01"));
  EXPECT_EQ(control<QComboBox>("ComboBox7")->currentText(), QStringLiteral("АДРЕС 01"));
  ASSERT_EQ(control<QComboBox>("ComboBox3")->count(), 256);
  EXPECT_EQ(control<QComboBox>("ComboBox3")->itemText(255), QStringLiteral("КРЫША"));
  EXPECT_EQ(control<RadioGroup>("RadioGroup3")->ItemIndex(), 0);

  // The caption follows the choices; the 4-line panel offers lines 1 to 4 only.
  auto pick = [](QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
  };
  // Choosing ППКОП №1 refills the line list with its 4 lines. The caption is then built from the
  // device and line digits seen in "ЛИНИЯ 1n" plus the address; e.g. line index 1 and address
  // index 59 give А12-60.
  pick(control<QComboBox>("ComboBox5"), 1);
  EXPECT_EQ(dialog->windowTitle(), kLatinA + QStringLiteral("11-01"));
  EXPECT_EQ(control<QComboBox>("ComboBox6")->count(), 4);
  EXPECT_EQ(control<QComboBox>("ComboBox6")->itemText(3), QStringLiteral("ЛИНИЯ 14"));
  pick(control<QComboBox>("ComboBox6"), 1);
  EXPECT_EQ(dialog->windowTitle(), kLatinA + QStringLiteral("12-01"));
  pick(control<QComboBox>("ComboBox7"), 59);
  EXPECT_EQ(dialog->windowTitle(), kLatinA + QStringLiteral("12-60"));
  // Address index 5 is 06, making А12-06, whose twin detector И12-06 has no text.
  pick(control<QComboBox>("ComboBox7"), 5);
  EXPECT_EQ(dialog->windowTitle(), kLatinA + QStringLiteral("12-06"));

  // Zone 256 is refused here as well.
  control<RadioGroup>("RadioGroup3")->setItemIndex(6);
  // Index 255 is "КРЫША", zone 256.
  control<QComboBox>("ComboBox3")->setCurrentIndex(255);
  const QByteArray bytes = readBytes(cnf());
  dialog->Button1Click();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(readBytes(cnf()), bytes);
  // The refused save leaves slot 3 unchecked.
  EXPECT_FALSE(slot3->isChecked());

  // Saved: the twin detector has no message, so the warning comes; the slot, the section and the
  // box follow.
  control<QComboBox>("ComboBox3")->setCurrentIndex(6);
  dialog->Button1Click();
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[1].text,
            QStringLiteral("ДЛЯ ДАННОГО БКА НА ВКЛАДКЕ \"СИГНАЛИЗАЦИЯ\"\rЖЕЛАТЕЛЬНО ВЫБРАТЬ ЗОНУ И "
                           "ВВЕСТИ ТЕКСТОВОЕ\rСООБЩЕНИЕ"));
  EXPECT_EQ(messages()[1].caption, QStringLiteral("ВНИМАНИЕ"));
  EXPECT_EQ(messages()[1].icon, MsgIcon::Warning);
  // The first empty slot chosen, АДРЕС 3, now names the module.
  EXPECT_EQ(config().ReadString(QStringLiteral("БКА"), QStringLiteral("АДРЕС 3"), {}),
            kLatinA + QStringLiteral("12-06"));
  EXPECT_EQ(sectionLines(config(), kLatinA + QStringLiteral("12-06")),
            (QStringList{"РЕЖИМ=1 В ЗОНЕ", "ЗОНА=ЗОНА 7", "ЗАДЕРЖКА=0"}));
  EXPECT_TRUE(slot3->isChecked());
  EXPECT_EQ(slot3->text(), kLatinA + QStringLiteral("12-06"));
  // The dialog stays in new-module mode after the save.
  EXPECT_EQ(dialog->Mode(), ElementKind::NewModule);

  // Delete after that Save acts on the saved module, its twin detector included.
  dialog->Button2Click();
  // The "?" default shows that the key stays with an empty value, freeing the slot without
  // removing the key.
  EXPECT_EQ(config().ReadString(QStringLiteral("БКА"), QStringLiteral("АДРЕС 3"), {"?"}),
            QString());
  EXPECT_FALSE(config().SectionExists(kLatinA + QStringLiteral("12-06")));
  EXPECT_FALSE(panelTable().SectionExists(QStringLiteral("И12-06")));
  EXPECT_TRUE(panelTable().SectionExists(QStringLiteral("И12-05")));
  // Row 70 is И12-06's; its type cell is emptied.
  EXPECT_EQ(details()->Cells(1, 64 + 6), QString());
  EXPECT_FALSE(slot3->isChecked());
  EXPECT_EQ(slot3->text(), QString());
}

TEST_F(ElementDialogTest, NewModuleRefusalsWriteNothing) {
  // A module already in another slot.
  QCheckBox* slot2 = openFrom("CheckBox102");  // slot 2, empty
  // Calls the handlers directly instead of emitting activated, with the same effect on the
  // caption.
  control<QComboBox>("ComboBox5")->setCurrentIndex(1);
  dialog->ComboBox5Click();
  control<QComboBox>("ComboBox6")->setCurrentIndex(1);
  dialog->ComboBox6Change();
  control<QComboBox>("ComboBox7")->setCurrentIndex(4);
  dialog->ComboBox7Change();
  ASSERT_EQ(dialog->windowTitle(), kLatinA + QStringLiteral("12-05"));
  control<RadioGroup>("RadioGroup3")->setItemIndex(2);
  const QByteArray bytes = readBytes(cnf());
  dialog->Button1Click();
  ASSERT_EQ(messages().size(), 1u);
  // A12-05 is already in slot 1, so the refusal names that slot.
  EXPECT_TRUE(messages()[0].text.contains(QStringLiteral("АДРЕС 1")))
      << messages()[0].text.toStdString();
  EXPECT_EQ(readBytes(cnf()), bytes);
  // The slot box gets no caption on refusal.
  EXPECT_EQ(slot2->text(), QString());
  // Delete before any Save only frees the slot.
  dialog->Button2Click();
  EXPECT_FALSE(slot2->isChecked());
  EXPECT_TRUE(config().SectionExists(kLatinA + QStringLiteral("12-05")));
  EXPECT_TRUE(panelTable().SectionExists(QStringLiteral("И12-05")));

  // No device at all: the caption names none, and the save is refused.
  open("[ПРИБОРЫ]\nПУ-П=НЕТ\n", "[БКА]\nАДРЕС 1=\n");
  // Earlier messages are dropped so that the count below starts from zero.
  messages().clear();
  openFrom("CheckBox101");  // slot 1, empty
  EXPECT_EQ(control<QComboBox>("ComboBox5")->count(), 0);
  EXPECT_EQ(control<QComboBox>("ComboBox6")->count(), 0);
  control<RadioGroup>("RadioGroup3")->setItemIndex(2);
  const QByteArray empty = readBytes(cnf());
  dialog->Button1Click();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, noModuleDeviceText());
  EXPECT_EQ(readBytes(cnf()), empty);
}

TEST_F(ElementDialogTest, ModuleSaveWithNoModeFreesTheSlotAndDeleteTakesTheTwin) {
  form.ShowPanelTable(1);
  QCheckBox* slot1 = openFrom("CheckBox101");  // slot 1
  // Slot 1 holds A12-05 from kSections.
  ASSERT_EQ(slot1->text(), kLatinA + QStringLiteral("12-05"));
  EXPECT_EQ(dialog->Mode(), ElementKind::Module);
  // The device, line and address group is hidden for a stored module.
  EXPECT_TRUE(control<QGroupBox>("GroupBox1")->isHidden());
  // Its stored "ПОЖАР" selects mode 2.
  EXPECT_EQ(control<RadioGroup>("RadioGroup3")->ItemIndex(), 2);
  // A stored module's zone list ends with "В ЛЮБОЙ", like a relay's, unlike a new module's.
  EXPECT_EQ(control<QComboBox>("ComboBox3")->itemText(255), QStringLiteral("В ЛЮБОЙ"));

  control<RadioGroup>("RadioGroup3")->setItemIndex(0);
  dialog->Button1Click();
  // No warning, because the twin И12-05 has a text.
  EXPECT_TRUE(messages().empty());  // the twin has its message
  EXPECT_EQ(config().ReadString(QStringLiteral("БКА"), QStringLiteral("АДРЕС 1"), {"?"}),
            QString());
  EXPECT_FALSE(config().SectionExists(kLatinA + QStringLiteral("12-05")));
  EXPECT_FALSE(slot1->isChecked());
  EXPECT_EQ(slot1->text(), QString());

  // Saved again with a mode, then deleted: the twin detector goes too.
  control<RadioGroup>("RadioGroup3")->setItemIndex(3);
  dialog->Button1Click();
  EXPECT_EQ(slot1->text(), kLatinA + QStringLiteral("12-05"));
  EXPECT_TRUE(slot1->isChecked());
  dialog->Button2Click();
  EXPECT_FALSE(config().SectionExists(kLatinA + QStringLiteral("12-05")));
  EXPECT_FALSE(panelTable().SectionExists(QStringLiteral("И12-05")));
  EXPECT_EQ(details()->Cells(3, 64 + 5), QString());
  // The twin's row keeps only its identifier.
  EXPECT_EQ(details()->Cells(0, 64 + 5), QStringLiteral("И12-05"));
  EXPECT_FALSE(slot1->isChecked());
  EXPECT_EQ(slot1->text(), QString());
}

// ---- The real modal dialog

TEST_F(ElementDialogTest, TheRealModalDialogOpensFromTheGridAndSavesWithEnter) {
  // Shown so that key clicks reach the grid and the modal dialog.
  form.show();
  form.ShowPanelTable(1);
  details()->setFocus();
  // Column 3 of row 133, И13-05's text cell.
  details()->setCurrentCell(3, 2 * 64 + 5);
  // Runs while the dialog is modal: typed lower-case text is saved as upper case, and Return saves
  // and closes.
  ModalDriver driver([](TForm3& modal) {
    QLineEdit* text = find<QComboBox>(modal, "ComboBox1")->lineEdit();
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("exit 1"));
    QTest::keyClick(text, Qt::Key_Return);
  });
  // Return on the grid opens the dialog on the current row's detector.
  QTest::keyClick(details(), Qt::Key_Return);
  EXPECT_EQ(driver.shown, 1);
  EXPECT_EQ(driver.caption, QStringLiteral("И13-05"));
  EXPECT_FALSE(dialog->isVisible());
  // After closing, the dialog reports that it is not showing, as well as not visible.
  EXPECT_FALSE(dialog->Showing());
  EXPECT_EQ(panelTable().ReadString(QStringLiteral("И13-05"), QStringLiteral("ТЕКСТ"), {}),
            QStringLiteral("EXIT 1"));
  EXPECT_EQ(details()->Cells(3, 2 * 64 + 5), QStringLiteral("EXIT 1"));
}

TEST_F(ElementDialogTest, RelayBoxOpensTheDialogOnlyOnItsEnteredActiveTab) {
  form.show();
  // The box is parented to TabSheet2 with relay 12's caption, standing for a box of that tab.
  auto* relay = new QCheckBox(kRelayLetter + QStringLiteral("12"), tab("TabSheet2"));
  // The screens' boxes route their toggles here.
  QObject::connect(relay, &QCheckBox::toggled, &form, [&] { relays()->CheckBox97Click(relay); });
  int opened = 0;
  // Counts the openings and closes each dialog with Escape, so nothing is saved.
  auto closeWithEscape = [&](TForm3& modal) {
    ++opened;
    // The dialog's own change of the box raised no second dialog.
    EXPECT_TRUE(relay->isChecked());
    QTest::keyClick(find<RadioGroup>(modal, "RadioGroup3"), Qt::Key_Escape);
  };

  // Not entered since the configuration was opened, or not the active page: nothing opens.
  pages()->setCurrentIndex(2);
  form.State().TabSheet2Tag = 1;
  relay->click();
  pages()->setCurrentIndex(1);
  form.State().TabSheet2Tag = 0;
  relay->click();
  // Lets any queued handling run before the count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(relays()->DialogOpenedFrom(nullptr));

  // Now the page is current and marked entered, so the click checks the box and opens the dialog.
  form.State().TabSheet2Tag = 1;
  {
    ModalDriver driver(closeWithEscape);
    relay->click();
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(driver.caption, relay->text());
  }
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(relays()->DialogOpenedFrom(relay));
  EXPECT_TRUE(relay->isChecked());  // the section has a mode

  // Enter opens a checked box; an unchecked one does nothing.
  {
    ModalDriver driver(closeWithEscape);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // CheckBox97KeyDown reports that it handled Enter by opening the dialog.
    EXPECT_TRUE(relays()->CheckBox97KeyDown(relay, enter));
    EXPECT_EQ(driver.shown, 1);
  }
  // The box is unchecked without emitting toggled, so CheckBox97Click does not run.
  const QSignalBlocker blocker(relay);
  relay->setChecked(false);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  EXPECT_FALSE(relays()->CheckBox97KeyDown(relay, enter));
  EXPECT_EQ(opened, 2);

  // A relay-unit relay without a section: the click checks the box, the dialog unchecks it
  // again, and that change opens no second dialog.
  pages()->setCurrentIndex(2);
  auto* unit = new QCheckBox(kUnitLetter + QStringLiteral("21"), tab("TabSheet3"));
  QObject::connect(unit, &QCheckBox::toggled, &form, [&] { relays()->CheckBox97Click(unit); });
  {
    ModalDriver driver([&](TForm3& modal) {
      // The dialog has already unchecked the box in its set-up, because К21 has no section; that
      // toggle opened no second dialog.
      EXPECT_FALSE(unit->isChecked());
      QTest::keyClick(find<RadioGroup>(modal, "RadioGroup3"), Qt::Key_Escape);
    });
    unit->click();
    EXPECT_EQ(driver.shown, 1);
  }
  EXPECT_FALSE(unit->isChecked());
  EXPECT_TRUE(relays()->DialogOpenedFrom(unit));

  // A module box whose caption came from a hand-edited [БКА] value opens nothing.
  auto* module = new QCheckBox(kLatinA + QStringLiteral("12-5"), tab("TabSheet3"));
  // The tag lets the click handler treat the box as a module box; its one-digit address "12-5" is
  // refused with an error and no dialog.
  setTag(module, 7);
  relays()->CheckBox97Click(module);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].caption, QStringLiteral("ОШИБКА"));
  EXPECT_TRUE(messages()[0].text.contains(kLatinA + QStringLiteral("12-5")));
  EXPECT_EQ(opened, 2);
}

// A box handed to RelayBoxes opens the dialog on the user's click and on Enter, never when code
// sets its state (a loader, or the dialog itself).
TEST_F(ElementDialogTest, AnAddedBoxOpensTheDialogOnTheUsersClickAndEnterOnly) {
  form.show();
  auto* unit = new QCheckBox(kUnitLetter + QStringLiteral("21"), tab("TabSheet3"));
  // AddBox connects the box itself, with no manual connect as in the test above.
  relays()->AddBox(unit);
  pages()->setCurrentIndex(2);  // entered: its mark is set
  int opened = 0;
  ModalDriver driver([&](TForm3& modal) {
    ++opened;
    QTest::keyClick(find<RadioGroup>(modal, "RadioGroup3"), Qt::Key_Escape);
  });

  // Changes made by code toggle the box but open nothing.
  unit->setChecked(true);
  unit->setChecked(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, 0);

  unit->click();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(relays()->DialogOpenedFrom(unit));
  EXPECT_FALSE(unit->isChecked());  // [БРВУ 21] has no mode: the dialog unchecked it

  // Checked by code, which opens nothing, so that Return has a checked box to open from.
  unit->setChecked(true);
  QTest::keyClick(unit, Qt::Key_Return);
  EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace kalvo
