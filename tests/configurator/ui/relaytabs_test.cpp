#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QTest>
#include <array>
#include <functional>
#include <set>

#include "common/inifile.h"
#include "common/widgets/radiogroup.h"
#include "complex/configkeys.h"
#include "complex/outputs.h"
#include "configurator/ui/controls.h"
#include "configurator/ui/elementdialog.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/relayboxes.h"
#include "tests/configurator/ui/modaldriver.h"
#include "tests/configurator/ui/windowchecks.h"
#include "tests/support/fakeservices.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo {
namespace {

using test::child;
using test::cp1251Lines;
using test::fakeDialogs;
using test::find;
using test::ModalDriver;
using test::writeBytes;

const QString kLatinA = QStringLiteral("\u0041");

// The stored names of the groups and boxes: the group of each device and relay unit, and the
// box of the first relay of each (the console's relays 5..8 are CheckBox141..CheckBox144).
const char* const kDeviceGroups[kDeviceCount] = {"GroupBox16", "GroupBox4",  "GroupBox5",
                                                 "GroupBox6",  "GroupBox7",  "GroupBox8",
                                                 "GroupBox9",  "GroupBox10", "GroupBox11"};
const int kFirstDeviceBox[kDeviceCount] = {97, 1, 9, 17, 25, 33, 41, 49, 57};
const char* const kUnitGroups[kRelayUnitCount] = {"GroupBox12", "GroupBox13", "GroupBox14",
                                                  "GroupBox15", "GroupBox18", "GroupBox19"};
const int kFirstUnitBox[kRelayUnitCount] = {65, 73, 81, 89, 145, 153};

QString lineRelayBoxName(int device, int relay) {
  return QStringLiteral("CheckBox%1")
      .arg(device == 0 && relay > 4 ? 136 + relay : kFirstDeviceBox[device] + relay - 1);
}
QString unitRelayBoxName(int unit, int relay) {
  return QStringLiteral("CheckBox%1").arg(kFirstUnitBox[unit - 1] + relay - 1);
}
QString moduleBoxName(int slot) {
  return QStringLiteral("CheckBox%1").arg(slot <= 40 ? 100 + slot : 124 + slot);
}

// [ПРИБОРЫ] of devices 0..8; nullptr leaves the key out.
using Composition = std::array<const char*, kDeviceCount>;

// Relay sections of every kind a tab meets: with a mode, with a mode the dialog does not know,
// with only "ТУШЕНИЕ", and one without keys, which counts as absent.
const char* const kSections =
    "[РЕЛЕ 01]\nРЕЖИМ=ПОЖАР\n"
    "[РЕЛЕ 05]\nРЕЖИМ=ПОЖАР\n"
    "[РЕЛЕ 12]\nРЕЖИМ=2 В ГРУППЕ\nЗОНА=1\n"
    "[РЕЛЕ 15]\nРЕЖИМ=ОПОВЕЩ\n"
    "[РЕЛЕ 17]\n"
    "[РЕЛЕ 26]\nТУШЕНИЕ=1\n"
    "[РЕЛЕ 33]\nРЕЖИМ=ВСЕГДА\n"
    "[РЕЛЕ 38]\nРЕЖИМ=ПОЖАР\n"
    "[РЕЛЕ 81]\nРЕЖИМ=ПОЖАР\n"
    "[РЕЛЕ 88]\nРЕЖИМ=ПОЖАР\n"
    "[БРВУ 11]\nРЕЖИМ=ПОЖАР\n"
    "[БРВУ 58]\nТУШЕНИЕ=1\n"
    "[БРВУ 64]\nРЕЖИМ=ОПОВЕЩ\n"
    "[БКА]\nАДРЕС 1=A12-05\nАДРЕС 2=\nАДРЕС 9=A01-60\nАДРЕС 64=A88-01\n"
    "[A12-05]\nРЕЖИМ=ПОЖАР\n";
const std::set<int> kLineRelays = {1, 5, 12, 15, 26, 33, 38, 81, 88};  // device * 10 + relay
const std::set<int> kUnitRelays = {11, 58, 64};                        // unit * 10 + relay

QByteArray configText(const Composition& composition, const QString& sections) {
  QString text = QStringLiteral("[ПРИБОРЫ]\n");
  for (int device = 0; device < kDeviceCount; ++device) {
    if (const char* value = composition[static_cast<std::size_t>(device)]) {
      text += deviceKey(device) + QLatin1Char('=') + QString::fromUtf8(value) + QLatin1Char('\n');
    }
  }
  return cp1251Lines((text + sections).toUtf8().constData());
}

// Every device present with 8 lines, every relay and slot configured.
QByteArray everythingConfigured() {
  QString sections;
  for (int device = 0; device < kDeviceCount; ++device) {
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      sections += QStringLiteral("[%1]\nРЕЖИМ=ПОЖАР\n").arg(lineRelaySection(device, relay));
    }
  }
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      sections += QStringLiteral("[%1]\nРЕЖИМ=ПОЖАР\n").arg(unitRelaySection(unit, relay));
    }
  }
  sections += QStringLiteral("[БКА]\n");
  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    sections += QStringLiteral("%1=A%2%3-%4\n")
                    .arg(moduleSlotKey(slot))
                    .arg((slot - 1) / 8)
                    .arg((slot - 1) % 8 + 1)
                    .arg(slot, 2, 10, QLatin1Char('0'));
  }
  const char* eight = "-8";
  return configText({eight, eight, eight, eight, eight, eight, eight, eight, eight}, sections);
}

class RelayTabsTest : public ::testing::Test {
 protected:
  void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }

  void open(const QByteArray& text) {
    writeBytes(cnf(), text);
    form.FileOpen1Accept(cnf());
  }
  void open(const Composition& composition) {
    open(configText(composition, QString::fromUtf8(kSections)));
  }
  QString cnf() const { return dir.file(QStringLiteral("tower.cnf")); }
  IniFile config() const { return IniFile(cnf()); }
  QTabWidget* pages() const { return find<QTabWidget>(form, "PageControl1"); }
  RelayBoxes* relays() const { return find<RelayBoxes>(form, "Relays"); }

  // The groups and boxes of the actuator screen (device 0..8, relay 1..8) and of the
  // additional-device screen (unit 1..6, relay 1..8; slot 1..64).
  QWidget* outputs() const { return find<QWidget>(form, "OutputDevicesScreen"); }
  QWidget* aux() const { return find<QWidget>(form, "AuxDevicesScreen"); }
  QGroupBox* deviceGroup(int device) const {
    return find<QGroupBox>(*outputs(), kDeviceGroups[device]);
  }
  QCheckBox* relayBox(int device, int relay) const {
    return child<QCheckBox>(*outputs(), lineRelayBoxName(device, relay));
  }
  QGroupBox* unitGroup(int unit) const { return find<QGroupBox>(*aux(), kUnitGroups[unit - 1]); }
  QCheckBox* unitBox(int unit, int relay) const {
    return child<QCheckBox>(*aux(), unitRelayBoxName(unit, relay));
  }
  QGroupBox* moduleGroup() const { return find<QGroupBox>(*aux(), "GroupBox17"); }
  QCheckBox* moduleBox(int slot) const { return child<QCheckBox>(*aux(), moduleBoxName(slot)); }

  // The user enters the tab: its mark is set.
  void enterTab(int page) const {
    pages()->setCurrentIndex(page);
    QCoreApplication::processEvents();
  }

  test::TempFolder dir;
  TForm1 form{test::serialPort()};
};

// The stored layout: names, captions, the column of each group, one tab stop per column, the
// module slots' Tags.
TEST_F(RelayTabsTest, BoxesStandInTheirGroupsAndColumns) {
  const char* const groupCaptions[kDeviceCount] = {"ПУ-П",   "ППКП 1", "ППКП 2", "ППКП 3", "ППКП 4",
                                                   "ППКП 5", "ППКП 6", "ППКП 7", "ППКП 8"};
  std::set<QString> names;
  for (int device = 0; device < kDeviceCount; ++device) {
    SCOPED_TRACE(device);
    QGroupBox* group = deviceGroup(device);
    EXPECT_EQ(group->objectName(), QString::fromUtf8(kDeviceGroups[device]));
    EXPECT_EQ(group->title(), QString::fromUtf8(groupCaptions[device]));
    EXPECT_TRUE(group->isHidden());  // until a configuration is loaded
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      QCheckBox* box = relayBox(device, relay);
      const int number =
          device == 0 && relay > 4 ? 136 + relay : kFirstDeviceBox[device] + relay - 1;
      EXPECT_EQ(box->objectName(), QStringLiteral("CheckBox%1").arg(number));
      EXPECT_EQ(box->text(), QStringLiteral("\u0420%1%2").arg(device).arg(relay));
      EXPECT_EQ(box->parentWidget(), group);
      names.insert(box->objectName());
    }
  }
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    SCOPED_TRACE(unit);
    QGroupBox* group = unitGroup(unit);
    EXPECT_EQ(group->objectName(), QString::fromUtf8(kUnitGroups[unit - 1]));
    EXPECT_EQ(group->title(), QStringLiteral("БРВУ %1").arg(unit));
    EXPECT_FALSE(group->isHidden());
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      QCheckBox* box = unitBox(unit, relay);
      EXPECT_EQ(box->objectName(),
                QStringLiteral("CheckBox%1").arg(kFirstUnitBox[unit - 1] + relay - 1));
      EXPECT_EQ(box->text(), QStringLiteral("\u041A%1%2").arg(unit).arg(relay));
      names.insert(box->objectName());
    }
  }
  EXPECT_EQ(moduleGroup()->title(), QStringLiteral("БКА"));
  EXPECT_TRUE(moduleGroup()->isHidden());
  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    QCheckBox* box = moduleBox(slot);
    EXPECT_EQ(box->objectName(),
              QStringLiteral("CheckBox%1").arg(slot <= 40 ? 100 + slot : 124 + slot));
    EXPECT_EQ(Tag(box), slot);
    EXPECT_EQ(box->text(), QString());
    names.insert(box->objectName());
  }
  EXPECT_EQ(names.size(), 184u);

  // Laid out with everything shown: the groups side by side, the slots in eight columns of eight,
  // every column's boxes 20 pixels apart and only its first box a tab stop, the groups of a row of
  // one width.
  form.show();
  form.resize(form.minimumSize());
  open(everythingConfigured());
  for (const int page : {1, 2}) {
    enterTab(page);
    EXPECT_EQ(test::layoutProblems(form).join(u'\n').toStdString(), "") << page;
    test::saveRender(form, QStringLiteral("configurator-tab%1").arg(page + 1));
  }
  auto checkColumn = [](const std::vector<QCheckBox*>& column) {
    for (std::size_t i = 0; i < column.size(); ++i) {
      SCOPED_TRACE(column[i]->objectName().toStdString());
      EXPECT_EQ(column[i]->x(), column[0]->x());
      if (i > 0) {
        EXPECT_EQ(column[i]->y() - column[i - 1]->y(), 20);
      }
      EXPECT_EQ((column[i]->focusPolicy() & Qt::TabFocus) != 0, i == 0);
    }
  };
  // A row of relay groups: side by side, of one width, each a column of its eight boxes.
  auto checkRow = [&](int first, int last, const std::function<QGroupBox*(int)>& group,
                      const std::function<QCheckBox*(int, int)>& box) {
    for (int g = first; g <= last; ++g) {
      std::vector<QCheckBox*> column;
      for (int relay = 1; relay <= kRelaysPerUnit; ++relay) column.push_back(box(g, relay));
      checkColumn(column);
      EXPECT_EQ(group(g)->width(), group(first)->width());
      if (g > first) {
        EXPECT_GT(group(g)->x(), group(g - 1)->x());
      }
    }
  };
  checkRow(
      0, kDeviceCount - 1, [&](int device) { return deviceGroup(device); },
      [&](int device, int relay) { return relayBox(device, relay); });
  checkRow(
      1, kRelayUnitCount, [&](int unit) { return unitGroup(unit); },
      [&](int unit, int relay) { return unitBox(unit, relay); });
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    EXPECT_LT(unitGroup(unit)->geometry().bottom(), moduleGroup()->y());
  }
  int lastX = -1;
  for (int c = 0; c < 8; ++c) {
    std::vector<QCheckBox*> column;
    for (int row = 1; row <= 8; ++row) column.push_back(moduleBox(8 * c + row));
    checkColumn(column);
    EXPECT_GT(column[0]->x(), lastX);
    EXPECT_EQ(column[0]->y(), moduleBox(1)->y());
    lastX = column[0]->x();
  }
}

// Every box from the fixture over compositions; the groups of absent devices keep what the
// configuration before showed.
TEST_F(RelayTabsTest, LoadersSetEveryBoxFromTheFile) {
  const char* no = "НЕТ";
  const char* four = "-4";
  const char* eight = "-8";
  const char* fourWithBlanks = " -4 ";
  struct Case {
    const char* name;
    Composition composition;
  };
  const Case cases[] = {
      {"new", {eight, no, no, no, no, no, no, no, no}},
      {"console -4", {four, eight, four, no, no, no, no, no, no}},
      {"no console", {no, eight, fourWithBlanks, no, no, no, no, no, no}},
      {"gaps", {eight, no, nullptr, eight, no, no, no, no, four}},
      {"other texts", {"24 зн.", "-6", "нет", eight, eight, eight, eight, eight, eight}},
      {"no composition",
       {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
  };
  form.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(everythingConfigured());
    open(c.composition);
    enterTab(1);
    EXPECT_EQ(test::layoutProblems(form).join(u'\n').toStdString(), "");
    test::saveRender(form, QStringLiteral("configurator-tab2-%1").arg(QString::fromUtf8(c.name)));
    for (int device = 0; device < kDeviceCount; ++device) {
      SCOPED_TRACE(device);
      const char* value = c.composition[static_cast<std::size_t>(device)];
      const QString lines = value != nullptr ? QString::fromUtf8(value).trimmed() : QString(no);
      const bool present = lines != QString(no);
      EXPECT_EQ(deviceGroup(device)->isHidden(), !present);
      for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
        SCOPED_TRACE(relay);
        QCheckBox* box = relayBox(device, relay);
        EXPECT_EQ(box->isChecked(), !present || kLineRelays.count(device * 10 + relay) > 0);
        if (present) {
          EXPECT_EQ(box->isHidden(), relay > 4 && lines == QString(four));
        }
      }
    }
    // The additional devices load whatever the composition says.
    EXPECT_FALSE(moduleGroup()->isHidden());
    for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
      for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
        EXPECT_EQ(unitBox(unit, relay)->isChecked(), kUnitRelays.count(unit * 10 + relay) > 0)
            << unit << relay;
      }
    }
    for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
      const QString id = slot == 1    ? kLatinA + QStringLiteral("12-05")
                         : slot == 9  ? kLatinA + QStringLiteral("01-60")
                         : slot == 64 ? kLatinA + QStringLiteral("88-01")
                                      : QString();
      EXPECT_EQ(moduleBox(slot)->text(), id) << slot;
      EXPECT_EQ(moduleBox(slot)->isChecked(), !id.isEmpty()) << slot;
    }
  }
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// The loaders run on the marked, active tab (as after the directions screen writes relay
// sections): no dialog opens, and the boxes follow the file.
TEST_F(RelayTabsTest, ReloadThroughTheHostOpensNoDialog) {
  form.show();
  open({"-8", "-8", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"});
  ModalDriver driver([](TForm3& modal) { modal.Button3Click(); });
  ScreenHost& host = form;
  for (const int page : {1, 2}) {
    enterTab(page);
    IniFile ini(cnf());
    ini.WriteString(lineRelaySection(1, 4), kRelayExtinguishingKey, QStringLiteral("1"));
    ini.WriteString(unitRelaySection(2, 2), kRelayModeKey, QStringLiteral("ПОЖАР"));
    ini.EraseSection(lineRelaySection(0, 1));
    ini.WriteString(kModuleSlotsSection, moduleSlotKey(2), kLatinA + QStringLiteral("03-07"));
    host.LoadOutputDevicesTab();
    host.LoadAuxDevicesTab();
    QTest::qWait(50);
    EXPECT_TRUE(relayBox(1, 4)->isChecked());
    EXPECT_FALSE(relayBox(0, 1)->isChecked());
    EXPECT_TRUE(unitBox(2, 2)->isChecked());
    EXPECT_EQ(moduleBox(2)->text(), kLatinA + QStringLiteral("03-07"));
    EXPECT_TRUE(moduleBox(2)->isChecked());
    // Back to the fixture for the other tab.
    open({"-8", "-8", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"});
  }
  EXPECT_EQ(driver.shown, 0);
  EXPECT_TRUE(relays()->DialogOpenedFrom(nullptr));
}

// The user's click on the marked, active tab opens the dialog on the box's element; its save
// and delete carry over to the box.
TEST_F(RelayTabsTest, ClickOpensTheDialogAndTheBoxFollowsSaveAndDelete) {
  form.show();
  open({"-8", "-4", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"});
  QCheckBox* relay13 = relayBox(1, 3);
  ASSERT_FALSE(relay13->isChecked());

  // Not entered since the open: the click only toggles.
  pages()->setCurrentIndex(1);
  form.State().TabSheet2Tag = 0;
  relay13->click();
  EXPECT_TRUE(relays()->DialogOpenedFrom(nullptr));
  relay13->click();
  enterTab(0);
  enterTab(1);

  {
    ModalDriver driver([](TForm3& modal) {
      find<RadioGroup>(modal, "RadioGroup3")->setItemIndex(2);  // "ПОЖАР"
      modal.Button1Click();
      modal.Button3Click();
    });
    QTest::mouseClick(relay13, Qt::LeftButton);
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(driver.caption, QStringLiteral("\u0420") + QStringLiteral("13"));
  }
  EXPECT_TRUE(relay13->isChecked());
  EXPECT_EQ(config().ReadString(lineRelaySection(1, 3), kRelayModeKey, {}),
            QStringLiteral("ПОЖАР"));

  // Enter on the checked box, then Delete.
  {
    ModalDriver driver([](TForm3& modal) { modal.Button2Click(); });
    relay13->setFocus();
    QTest::keyClick(relay13, Qt::Key_Return);
    EXPECT_EQ(driver.shown, 1);
  }
  EXPECT_FALSE(relay13->isChecked());
  EXPECT_FALSE(config().SectionExists(lineRelaySection(1, 3)));

  // A section with only "ТУШЕНИЕ" shows checked; the dialog shows its mode "НЕТ" and unchecks it.
  // Exit leaves the file as it was.
  enterTab(2);
  QCheckBox* unit58 = unitBox(5, 8);
  ASSERT_TRUE(unit58->isChecked());
  {
    ModalDriver driver([](TForm3& modal) {
      EXPECT_EQ(find<RadioGroup>(modal, "RadioGroup3")->ItemIndex(), 0);
      modal.Button3Click();
    });
    unit58->click();
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(driver.caption, QStringLiteral("\u041A") + QStringLiteral("58"));
  }
  EXPECT_FALSE(unit58->isChecked());
  EXPECT_TRUE(config().SectionExists(unitRelaySection(5, 8)));

  // A mode the dialog does not know: the box stays checked, as the tab shows the section.
  QCheckBox* relay33 = relayBox(3, 3);
  open({"-8", "-8", "НЕТ", "-8", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"});
  enterTab(1);
  ASSERT_TRUE(relay33->isChecked());
  {
    ModalDriver driver([](TForm3& modal) { modal.Button3Click(); });
    relay33->click();
    EXPECT_EQ(driver.shown, 1);
  }
  EXPECT_TRUE(relay33->isChecked());
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// Module slots: an empty one opens the new-module mode, a filled one its module; a [БКА] value
// the dialog cannot open on is reported and the box stays as it was.
TEST_F(RelayTabsTest, ModuleSlotsOpenTheirModuleOrANewOne) {
  form.show();
  open({"-8", "-4", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"});
  enterTab(2);
  QCheckBox* slot2 = moduleBox(2);
  ASSERT_FALSE(slot2->isChecked());
  {
    ModalDriver driver([](TForm3& modal) {
      EXPECT_EQ(modal.Mode(), ElementKind::NewModule);
      EXPECT_FALSE(find<QGroupBox>(modal, "GroupBox1")->isHidden());
      find<QComboBox>(modal, "ComboBox5")->setCurrentIndex(1);  // "ППКОП №1"
      emit find<QComboBox>(modal, "ComboBox5")->activated(1);
      find<QComboBox>(modal, "ComboBox7")->setCurrentIndex(6);
      emit find<QComboBox>(modal, "ComboBox7")->activated(6);
      find<RadioGroup>(modal, "RadioGroup3")->setItemIndex(3);
      modal.Button1Click();
      modal.Button3Click();
    });
    slot2->click();
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(driver.caption, kLatinA + QStringLiteral("01-01"));
  }
  EXPECT_TRUE(slot2->isChecked());
  EXPECT_EQ(slot2->text(), kLatinA + QStringLiteral("11-07"));
  EXPECT_EQ(config().ReadString(kModuleSlotsSection, moduleSlotKey(2), {}),
            kLatinA + QStringLiteral("11-07"));
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);  // the twin detector has no message yet
  fakeDialogs().messages.clear();

  // The filled slot 1 opens its module; Delete frees the slot.
  QCheckBox* slot1 = moduleBox(1);
  {
    ModalDriver driver([](TForm3& modal) {
      EXPECT_EQ(modal.Mode(), ElementKind::Module);
      EXPECT_EQ(find<RadioGroup>(modal, "RadioGroup3")->ItemIndex(), 2);
      modal.Button2Click();
    });
    slot1->click();
    EXPECT_EQ(driver.caption, kLatinA + QStringLiteral("12-05"));
  }
  EXPECT_FALSE(slot1->isChecked());
  EXPECT_EQ(slot1->text(), QString());
  EXPECT_EQ(config().ReadString(kModuleSlotsSection, moduleSlotKey(1), {"?"}), QString());

  // A value edited by hand.
  IniFile(cnf()).WriteString(kModuleSlotsSection, moduleSlotKey(5), QStringLiteral("A1-5"));
  form.LoadAuxDevicesTab();
  QCheckBox* slot5 = moduleBox(5);
  ASSERT_TRUE(slot5->isChecked());
  {
    ModalDriver driver([](TForm3& modal) { modal.Button3Click(); });
    slot5->click();
    EXPECT_EQ(driver.shown, 0);
  }
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_TRUE(fakeDialogs().messages[0].text.contains(QStringLiteral("A1-5")));
  EXPECT_TRUE(slot5->isChecked());
}

// Tab goes from column to column; the arrow keys move within a group.
TEST_F(RelayTabsTest, TabAndArrowKeys) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  open({"-8", "-4", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"});
  enterTab(1);
  QCheckBox* start = relayBox(0, 1);
  start->setFocus();
  QTest::keyClick(start, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), relayBox(1, 1));

  // Down through the shown relays of a "-4" panel, round to the first; Up back to the last.
  QCheckBox* box = relayBox(1, 1);
  for (const int expected : {2, 3, 4, 1}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), relayBox(1, expected)) << expected;
  }
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), relayBox(1, 4));
  QTest::keyClick(relayBox(1, 4), Qt::Key_Right);  // one column: the next relay
  EXPECT_EQ(QApplication::focusWidget(), relayBox(1, 1));

  // The module slots: Right to the same row of the next column, Down to the next slot.
  enterTab(2);
  moduleBox(3)->setFocus();
  QTest::keyClick(moduleBox(3), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), moduleBox(11));
  QTest::keyClick(moduleBox(11), Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), moduleBox(3));
  QTest::keyClick(moduleBox(3), Qt::Key_Left);  // no column further left
  EXPECT_EQ(QApplication::focusWidget(), moduleBox(3));
  moduleBox(8)->setFocus();
  QTest::keyClick(moduleBox(8), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), moduleBox(9));
  QTest::keyClick(moduleBox(9), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), moduleBox(17));
  EXPECT_FALSE(moduleBox(17)->isChecked());  // moving checks nothing
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

}  // namespace
}  // namespace kalvo
