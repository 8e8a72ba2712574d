/*
 * Drives the main window's directions screen the way a user would, then checks its lists, the
 * stored file and the built image. Each test writes kComplex plus its own sections to tower.cnf in
 * a temporary folder and loads it. A direction's controls are found by object name inside its own
 * group box, with the names computed from its kNames entry. Choosing an item goes through
 * setCurrentIndex so the screen's change handlers run, and the fake dialog service records each
 * message box instead of showing it. Saving and deleting rewrite the file and reload every page,
 * which the tests see through the relay check boxes and the scenario list.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "common/inifile.h"
#include "configurator/image/configimage.h"
#include "configurator/image/encoder/encodersource.h"
#include "configurator/image/encoder/imageencoder.h"
#include "configurator/ui/directionsscreen.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/scenarioscreen.h"
#include "configurator/ui/statusbar.h"
#include "configurator/ui/stringgrid.h"
#include "tests/configurator/ui/windowchecks.h"
#include "tests/support/fakeservices.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::fakeDialogs;
using test::readBytes;
using test::writeBytes;

constexpr auto kLaunch = DirectionOutput::Launch;
constexpr auto kReserve = DirectionOutput::Reserve;
constexpr auto kTechnological = DirectionOutput::Technological;
// Relay numbers in the lists are this character followed by a digit, e.g. kLatinK + "3".
const QString kLatinK = QStringLiteral("\u004B");

// Console and panel 1 with 8 lines, panel 2 absent, panel 3 with 4 lines (the image ends at the
// absent panel 2; the lists offer panel 3 all the same).
constexpr const char* kComplex =
    "[ПРИБОРЫ]\nПУ-П=-8\nППКП1=-8\nППКП2=НЕТ\nППКП3=-4\n"
    "[ЗОНА]\n1=ВХОД\n2=СКЛАД\n3=ТАМБУР\n4=КРЫША\n";

// The window layout's names of direction 1..8: group, zone list, first number list, buttons.
struct Names {
  int group;
  int zone;
  int number;
  int save;
  int erase;
};
// Entry k-1 belongs to direction k. For example, direction 5 lives in GroupBox23 with zone list
// ComboBox67, first number list ComboBox152, and buttons Button8 and Button22.
constexpr std::array<Names, 8> kNames = {{
    {22, 57, 140, 4, 18},
    {24, 77, 143, 5, 19},
    {26, 97, 146, 6, 20},
    {27, 107, 149, 7, 21},
    {23, 67, 152, 8, 22},
    {25, 87, 155, 9, 23},
    {28, 117, 158, 10, 24},
    {29, 127, 161, 11, 25},
}};

QStringList itemsOf(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// What a list shows: its item, or the stored text standing in for one.
QString shown(const QComboBox* box) {
  // Index -1 means the stored value is not an item of the list. The screen then shows it as
  // placeholder text, as with the relay of the absent panel 2.
  return box->currentIndex() < 0 ? box->placeholderText() : box->currentText();
}

class DirectionsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setQuitOnLastWindowClosed(false);
    // Recorded messages are cleared, so each test counts only its own.
    fakeDialogs().reset();
  }

  // The test's sections are appended to kComplex, so every configuration has the same devices and
  // zone names.
  void open(const std::string& extra) {
    writeBytes(path, cp1251Lines((kComplex + extra).c_str()));
    form.FileOpen1Accept(path);
  }
  DirectionsScreen& screen() const {
    return *test::child<DirectionsScreen>(form, QStringLiteral("DirectionsScreen"));
  }
  // Direction k's controls, found by their names inside its group.
  static const Names& names(int k) { return kNames[static_cast<std::size_t>(k - 1)]; }
  QGroupBox* group(int k) const {
    return test::child<QGroupBox>(screen(), QStringLiteral("GroupBox%1").arg(names(k).group));
  }
  QComboBox* comboBox(int k, int number) const {
    return test::child<QComboBox>(*group(k), QStringLiteral("ComboBox%1").arg(number));
  }
  QComboBox* zoneBox(int k) const { return comboBox(k, names(k).zone); }
  // Device lists follow the zone list in the same numbering, while number lists run from
  // names(k).number on.
  QComboBox* deviceBox(int k, DirectionOutput output) const {
    return comboBox(k, names(k).zone + 1 + static_cast<int>(output));
  }
  QComboBox* numberBox(int k, DirectionOutput output) const {
    return comboBox(k, names(k).number + static_cast<int>(output));
  }
  // Unit u's line list is ComboBox(zone + 2 + 2u) and its address list the next one: direction 1,
  // unit 1 gives ComboBox61 and ComboBox62.
  QComboBox* bduLineBox(int k, int unit) const { return comboBox(k, names(k).zone + 2 + 2 * unit); }
  QComboBox* bduAddressBox(int k, int unit) const {
    return comboBox(k, names(k).zone + 3 + 2 * unit);
  }
  QPushButton* button(int k, int number) const {
    return test::child<QPushButton>(*group(k), QStringLiteral("Button%1").arg(number));
  }
  QPushButton* saveButton(int k) const { return button(k, names(k).save); }
  QPushButton* deleteButton(int k) const { return button(k, names(k).erase); }
  // The user picks an item: the list raises its change.
  static void choose(QComboBox* box, const QString& text) {
    // findText gives -1 for an absent item. A failing assertion here returns from choose alone;
    // the test records the failure and goes on.
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // Picking from a disabled list would succeed where the user could not, so it fails instead.
    ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    // Changing the index raises the list's change, which is enough for the screen's handlers to
    // run.
    box->setCurrentIndex(index);
  }
  // Index 0 is НЕТ and index n is zone n, so chooseZone(k, 2) picks СКЛАД.
  void chooseZone(int k, int zone) const { zoneBox(k)->setCurrentIndex(zone); }
  void chooseOutput(int k, DirectionOutput output, const QString& device, const QString& number) {
    choose(deviceBox(k, output), device);
    choose(numberBox(k, output), number);
  }
  void chooseBdu(int k, int unit, const QString& line, const QString& address) {
    choose(bduLineBox(k, unit), line);
    choose(bduAddressBox(k, unit), address);
  }
  // Zone, a launch relay and БДУ 01: what every save needs.
  void fillRequired(int k, int zone, const QString& device, const QString& number) {
    chooseZone(k, zone);
    chooseOutput(k, kLaunch, device, number);
    chooseBdu(k, 1, QStringLiteral("12"), QStringLiteral("05"));
  }
  QStringList section(const QString& name) const {
    // The file is read anew on each call, so the result shows what the last action wrote, in the
    // order ReadSection returns the keys.
    const IniFile config(path);
    QStringList keys;
    for (const QString& key : config.ReadSection(name)) {
      keys << key + QLatin1Char('=') + config.ReadString(name, key, QString());
    }
    return keys;
  }
  StringGrid* scenarioList() const {
    return test::child<StringGrid>(form, QStringLiteral("StringGrid3"));
  }
  // Relay r of panel 1 on the actuator page (CheckBox1..CheckBox8); relay r of relay unit u (1 to
  // 4) on the additional-device page (CheckBox65 and on, eight a unit).
  QCheckBox* relayBox(int relay) const {
    const auto* page = test::child<QWidget>(form, QStringLiteral("OutputDevicesScreen"));
    return test::child<QCheckBox>(*page, QStringLiteral("CheckBox%1").arg(relay));
  }
  QCheckBox* unitRelayBox(int unit, int relay) const {
    const auto* page = test::child<QWidget>(form, QStringLiteral("AuxDevicesScreen"));
    // Unit u relay r is CheckBox(56 + 8u + r): unit 1 relay 1 is CheckBox65, and unit 2 relay 7 is
    // CheckBox79.
    return test::child<QCheckBox>(*page, QStringLiteral("CheckBox%1").arg(56 + 8 * unit + relay));
  }
  // A stored direction is read-only: its save button and its zone list are both disabled.
  bool stored(int k) const { return !saveButton(k)->isEnabled() && !zoneBox(k)->isEnabled(); }
  QStringList messages() const {
    QStringList texts;
    for (const auto& m : fakeDialogs().messages) texts << m.text;
    return texts;
  }

  // dir is declared before path, which is built from it, and members are initialised in
  // declaration order. The form comes last and is destroyed first.
  test::TempFolder dir;
  QString path = dir.file(QStringLiteral("tower.cnf"));
  TForm1 form{test::serialPort()};
};

// Before any configuration is loaded, only the zone lists and the buttons are usable.
TEST_F(DirectionsScreenTest, EightGroupsWithTheirNamesInTwoRowsOfFour) {
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(group(k)->title(), QStringLiteral("НАПРАВЛЕНИЕ %1").arg(k));
    EXPECT_EQ(saveButton(k)->text(), QStringLiteral("Сохранить"));
    EXPECT_EQ(deleteButton(k)->text(), QStringLiteral("Удалить"));
    // Before a configuration is loaded: the zone list and the buttons only.
    EXPECT_TRUE(zoneBox(k)->isEnabled());
    EXPECT_TRUE(saveButton(k)->isEnabled());
    EXPECT_TRUE(deleteButton(k)->isEnabled());
    EXPECT_FALSE(deviceBox(k, kLaunch)->isEnabled());
    EXPECT_FALSE(numberBox(k, kTechnological)->isEnabled());
    EXPECT_FALSE(bduAddressBox(k, 3)->isEnabled());
  }
  form.resize(form.minimumSize());
  form.show();
  open("");
  test::showPage(form, "TabSheet5");
  QCoreApplication::processEvents();
  // Group positions are mapped into the screen: directions 1 to 4 share a row left to right, and 5
  // to 8 sit one row below, each under the direction four before it.
  const auto at = [&](int k) { return group(k)->mapTo(&screen(), QPoint(0, 0)); };
  for (int k = 2; k <= 4; ++k) {
    EXPECT_EQ(at(k).y(), at(1).y());
    EXPECT_GT(at(k).x(), at(k - 1).x());
    EXPECT_EQ(at(k + 4).x(), at(k).x());
    EXPECT_GT(at(k + 4).y(), at(k).y());
  }

  // Each named control is its direction's own: a list shows what the direction stores in its
  // place, and a delete button erases its direction alone.
  std::string stored;
  // Every value differs by direction: k = 3 stores РЕЛЕ 13, БРВУ 36, СЦЕН 13 and БДУ 01 = 03/43. A
  // control tied to the wrong group therefore shows another direction's value.
  for (int k = 1; k <= 8; ++k) {
    stored += QStringLiteral(
                  "[НАПРАВЛЕНИЕ %1]\nЗОНА=ЗОНА %1\nЗАПУСК=РЕЛЕ 1%1\nРЕЗЕРВ=БРВУ %2%3\n"
                  "ТЕХНОЛ=СЦЕН 1%1\nБДУ 01=0%1/4%1\nБДУ 02=1%1/5%1\nБДУ 03=2%1/6%1\n")
                  .arg(k)
                  .arg((k - 1) % 6 + 1)
                  .arg(9 - k)
                  .toStdString();
  }
  open(stored);
  // Traced for k = 3: РЕЛЕ 13 shows ППКП1 with relay number 3, and БРВУ 36 shows БРВУ3 with relay
  // number 6. БДУ 02 shows 13/53.
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const QString d = QString::number(k);
    EXPECT_EQ(shown(zoneBox(k)), QStringLiteral("ЗОНА ") + d);
    EXPECT_EQ(shown(deviceBox(k, kLaunch)), QStringLiteral("ППКП1"));
    EXPECT_EQ(shown(numberBox(k, kLaunch)), kLatinK + d);
    EXPECT_EQ(shown(deviceBox(k, kReserve)), QStringLiteral("БРВУ%1").arg((k - 1) % 6 + 1));
    EXPECT_EQ(shown(numberBox(k, kReserve)), kLatinK + QString::number(9 - k));
    EXPECT_EQ(shown(deviceBox(k, kTechnological)), QStringLiteral("СЦЕН."));
    EXPECT_EQ(shown(numberBox(k, kTechnological)), "1" + d);
    for (int unit = 1; unit <= 3; ++unit) {
      EXPECT_EQ(shown(bduLineBox(k, unit)), QString::number(unit - 1) + d) << unit;
      EXPECT_EQ(shown(bduAddressBox(k, unit)), QString::number(unit + 3) + d) << unit;
    }
  }
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    // Directions are deleted in order, and each time the next one is checked to be still whole, so
    // a button that erased a neighbour's section would fail here.
    deleteButton(k)->click();
    EXPECT_TRUE(section(QStringLiteral("НАПРАВЛЕНИЕ %1").arg(k)).isEmpty());
    if (k < 8) {
      EXPECT_FALSE(section(QStringLiteral("НАПРАВЛЕНИЕ %1").arg(k + 1)).isEmpty());
    }
  }
}

// A page as the engineer sees it: a stored direction, one being entered, free ones; at the
// smallest window and a common one.
TEST_F(DirectionsScreenTest, PageLaysOutCleanly) {
  open(
      "[НАПРАВЛЕНИЕ 2]\nЗОНА=СКЛАД\nЗАПУСК=РЕЛЕ 27\nРЕЗЕРВ=БРВУ 68\nТЕХНОЛ=СЦЕН 05\n"
      "БДУ 01=12/05\nБДУ 02=31/60\nБДУ 03=07/01\n");
  form.show();
  test::showPage(form, "TabSheet5");
  fillRequired(1, 4, QStringLiteral("БРВУ6"), kLatinK + "8");
  choose(deviceBox(1, kTechnological), QStringLiteral("СЦЕН."));
  // The minimum size and two larger windows must each report no layout problems.
  for (const QSize size : {form.minimumSize(), QSize(1300, 800), QSize(1850, 930)}) {
    form.resize(size);
    QCoreApplication::processEvents();
    const QStringList problems = test::layoutProblems(form);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    test::saveRender(form, QStringLiteral("directions_%1x%2").arg(size.width()).arg(size.height()));
  }
  test::saveRender(*group(1), QStringLiteral("direction_entered"));
  test::saveRender(*group(2), QStringLiteral("direction_stored"));
  EXPECT_EQ(test::child<StatusBar>(form, QStringLiteral("StatusBar1"))->PanelText(1),
            QStringLiteral("ТОЛЬКО ДЛЯ ПРИБОРОВ ПУ-ПТ ИЛИ ПУ-П С ПРОШИВКОЙ ПТ"));
}

TEST_F(DirectionsScreenTest, LoaderFillsTheListsAndShowsStoredDirectionsReadOnly) {
  // Relay 7 of the absent panel 2 is still shown; no reserve, no БДУ 02.
  open(
      "[НАПРАВЛЕНИЕ 2]\nЗОНА=СКЛАД\nЗАПУСК=РЕЛЕ 27\nТЕХНОЛ=СЦЕН 05\nБДУ 01=12/05\n"
      "БДУ 03=07/60\n");
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    QComboBox* zone = zoneBox(k);
    // The list holds 257 items: НЕТ and zones 1 to 256, each at its own index even when unnamed.
    ASSERT_EQ(zone->count(), 257);
    EXPECT_EQ(zone->itemText(0), QStringLiteral("НЕТ"));
    EXPECT_EQ(zone->itemText(2), QStringLiteral("СКЛАД"));
    EXPECT_EQ(zone->itemText(256), QString());  // an unnamed zone keeps its position
    // Device lists offer the empty choice, the console, the panels kComplex does not mark НЕТ, and
    // relay units 1 to 6. Only launch and technological add СЦЕН.
    const QStringList relays = {"",      "ПУ-П ", "ППКП1", "ППКП3", "БРВУ1",
                                "БРВУ2", "БРВУ3", "БРВУ4", "БРВУ5", "БРВУ6"};
    EXPECT_EQ(itemsOf(deviceBox(k, kLaunch)), relays + QStringList{"СЦЕН."});
    EXPECT_EQ(itemsOf(deviceBox(k, kReserve)), relays);
    EXPECT_EQ(itemsOf(deviceBox(k, kTechnological)), relays + QStringList{"СЦЕН."});
    EXPECT_EQ(itemsOf(bduLineBox(k, 2)).size(), 1 + 8 + 8 + 8);
    EXPECT_EQ(itemsOf(bduAddressBox(k, 2)).size(), 61);
    EXPECT_TRUE(deleteButton(k)->isEnabled());
  }

  EXPECT_TRUE(stored(2));
  EXPECT_EQ(shown(zoneBox(2)), QStringLiteral("СКЛАД"));
  // Panel 2 is not in the list, yet its stored relay still shows through the placeholder.
  EXPECT_EQ(shown(deviceBox(2, kLaunch)), QStringLiteral("ППКП2"));
  EXPECT_EQ(shown(numberBox(2, kLaunch)), kLatinK + "7");
  EXPECT_EQ(shown(deviceBox(2, kReserve)), QString());
  EXPECT_EQ(shown(numberBox(2, kReserve)), QString());
  EXPECT_EQ(shown(deviceBox(2, kTechnological)), QStringLiteral("СЦЕН."));
  EXPECT_EQ(shown(numberBox(2, kTechnological)), QStringLiteral("05"));
  EXPECT_EQ(shown(bduLineBox(2, 1)) + "/" + shown(bduAddressBox(2, 1)), QStringLiteral("12/05"));
  // The absent БДУ 02 leaves both of its lists empty.
  EXPECT_EQ(shown(bduLineBox(2, 2)) + "/" + shown(bduAddressBox(2, 2)), "/");
  EXPECT_EQ(shown(bduLineBox(2, 3)) + "/" + shown(bduAddressBox(2, 3)), QStringLiteral("07/60"));
  // Every list of the stored group is locked.
  for (QComboBox* box : group(2)->findChildren<QComboBox*>()) {
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  }

  // A free direction: zone "НЕТ", everything but the zone list disabled and empty.
  EXPECT_FALSE(stored(1));
  EXPECT_EQ(zoneBox(1)->currentIndex(), 0);
  for (QComboBox* box : group(1)->findChildren<QComboBox*>()) {
    if (box == zoneBox(1)) continue;
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_EQ(box->currentText(), QString()) << box->objectName().toStdString();
  }
}

TEST_F(DirectionsScreenTest, ZoneNamesTypedInTheGridAreWrittenBeforeTheGridIsRefilled) {
  open("");
  test::zoneGrid(form)->setCells(1, 3, QStringLiteral("НАСОСНАЯ"));
  form.State().ZoneNamesChanged = true;
  screen().DeleteDirection(QStringLiteral("НАПРАВЛЕНИЕ 6"));  // free: erases nothing, reloads
  EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("ЗОНА"), QStringLiteral("3"), QString()),
            QStringLiteral("НАСОСНАЯ"));
  EXPECT_EQ(test::zoneGrid(form)->Cells(1, 3), QStringLiteral("НАСОСНАЯ"));
  EXPECT_EQ(zoneBox(6)->itemText(3), QStringLiteral("НАСОСНАЯ"));
  EXPECT_FALSE(form.State().ZoneNamesChanged);
}

TEST_F(DirectionsScreenTest, ZoneAndDeviceChoicesOpenTheListsAndScenarioRulesHoldEverywhere) {
  open("");
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    chooseZone(k, 1);
    for (const DirectionOutput o : kDirectionOutputs) {
      EXPECT_TRUE(deviceBox(k, o)->isEnabled());
      EXPECT_FALSE(numberBox(k, o)->isEnabled());  // until a device is chosen
    }
    EXPECT_TRUE(bduLineBox(k, 3)->isEnabled());
    EXPECT_TRUE(bduAddressBox(k, 3)->isEnabled());

    // A relay: K1..K8, none chosen yet.
    choose(deviceBox(k, kReserve), QStringLiteral("БРВУ3"));
    QComboBox* reserveNumber = numberBox(k, kReserve);
    EXPECT_TRUE(reserveNumber->isEnabled());
    // A relay unit offers eight relay numbers, and none is preselected.
    EXPECT_EQ(itemsOf(reserveNumber).size(), 8);
    EXPECT_EQ(itemsOf(reserveNumber).first(), kLatinK + "1");
    EXPECT_EQ(reserveNumber->currentText(), QString());

    // A launch scenario: 01..64; the reserve may only be a scenario, its number is emptied.
    choose(deviceBox(k, kLaunch), QStringLiteral("СЦЕН."));
    EXPECT_EQ(itemsOf(numberBox(k, kLaunch)).size(), 64);
    EXPECT_EQ(itemsOf(numberBox(k, kLaunch)).last(), QStringLiteral("64"));
    // The reserve list shrinks to the empty item and СЦЕН. and falls back to the empty item, and
    // its number list loses every item.
    EXPECT_EQ(itemsOf(deviceBox(k, kReserve)), QStringList({"", "СЦЕН."}));
    EXPECT_EQ(deviceBox(k, kReserve)->currentIndex(), 0);
    EXPECT_TRUE(itemsOf(reserveNumber).isEmpty());
    EXPECT_EQ(itemsOf(deviceBox(k, kTechnological)).last(), QStringLiteral("СЦЕН."));
    chooseOutput(k, kReserve, QStringLiteral("СЦЕН."), QStringLiteral("02"));

    // Back to a relay launch: the reserve takes its relays back and loses its scenario.
    choose(deviceBox(k, kLaunch), QStringLiteral("ПУ-П "));
    EXPECT_EQ(itemsOf(deviceBox(k, kReserve)).last(), QStringLiteral("БРВУ6"));
    EXPECT_EQ(deviceBox(k, kReserve)->currentIndex(), 0);
    EXPECT_FALSE(reserveNumber->isEnabled());

    // The empty device closes its number list.
    choose(deviceBox(k, kLaunch), QString());
    EXPECT_FALSE(numberBox(k, kLaunch)->isEnabled());

    // "НЕТ" closes and empties the group.
    chooseOutput(k, kTechnological, QStringLiteral("ППКП3"), kLatinK + "4");
    chooseBdu(k, 2, QStringLiteral("34"), QStringLiteral("60"));
    chooseZone(k, 0);
    for (QComboBox* box : group(k)->findChildren<QComboBox*>()) {
      if (box == zoneBox(k)) continue;
      EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
      EXPECT_EQ(box->currentText(), QString()) << box->objectName().toStdString();
    }
  }
  // None of these choices raises a message.
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

TEST_F(DirectionsScreenTest, SaveWritesReloadsThePagesAndRemindsOnceOfTheScenarios) {
  // A relay section already in the file marks relay 13 as panel 1's relay 3, while unit 2 relay 7
  // starts unchecked.
  open("[РЕЛЕ 13]\nРЕЖИМ=ПОЖАР\nКОНТРОЛЬ=1\n");
  EXPECT_TRUE(relayBox(3)->isChecked());
  EXPECT_FALSE(unitRelayBox(2, 7)->isChecked());

  // Relays: launch of panel 1, reserve of relay unit 2.
  fillRequired(1, 2, QStringLiteral("ППКП1"), kLatinK + "3");
  chooseOutput(1, kReserve, QStringLiteral("БРВУ2"), kLatinK + "7");
  // БДУ 02 with a line but no address is left out.
  choose(bduLineBox(1, 2), QStringLiteral("31"));
  saveButton(1)->click();
  EXPECT_TRUE(fakeDialogs().messages.empty());
  // Zone index 2 is written by name. There is no ТЕХНОЛ key because none was chosen, and no БДУ 02
  // key because its address is empty. ППКП1 relay 3 becomes РЕЛЕ 13 and БРВУ2 relay 7 becomes БРВУ
  // 27.
  EXPECT_EQ(section(QStringLiteral("НАПРАВЛЕНИЕ 1")),
            QStringList({"ЗОНА=СКЛАД", "ЗАПУСК=РЕЛЕ 13", "РЕЗЕРВ=БРВУ 27", "БДУ 01=12/05"}));
  // Saving also rewrites the launch relay's own section: the old ПОЖАР mode is replaced and the
  // zone is taken from the direction, while КОНТРОЛЬ=1 stays.
  EXPECT_EQ(section(QStringLiteral("РЕЛЕ 13")),
            QStringList({"РЕЖИМ=2 В ЗОНЕ", "КОНТРОЛЬ=1", "ЗОНА=СКЛАД", "ЗАДЕРЖКА=30", "ИМПУЛЬС=1",
                         "ТУШЕНИЕ=1"}));
  // The reload after saving shows the reserve relay on the additional-device page.
  EXPECT_TRUE(unitRelayBox(2, 7)->isChecked());
  EXPECT_TRUE(stored(1));
  EXPECT_EQ(shown(numberBox(1, kReserve)), kLatinK + "7");

  // Scenarios: one reminder for two of them; zone 1 gives ГРУППА/ЗОНА 0.
  fillRequired(3, 1, QStringLiteral("СЦЕН."), QStringLiteral("05"));
  chooseOutput(3, kTechnological, QStringLiteral("СЦЕН."), QStringLiteral("07"));
  saveButton(3)->click();
  // Two scenarios, launch 05 and technological 07, give one message, not one each.
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_EQ(fakeDialogs().messages[0].text,
            QStringLiteral("Не забудьте сконфигурировать выбранные сценарии"));
  EXPECT_EQ(fakeDialogs().messages[0].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(fakeDialogs().messages[0].icon, MsgIcon::Information);
  // Only the launch scenario's section is checked here.
  EXPECT_EQ(section(QStringLiteral("СЦЕНАРИЙ 05")),
            QStringList({"РЕЖИМ=7", "ТУШЕНИЕ=3", "ГРУППА/ЗОНА=0"}));
  // The scenario list has been reloaded, so rows 5 and 7 now carry values from the two scenarios
  // just saved.
  EXPECT_EQ(scenarioList()->Cells(3, 5), QStringLiteral("  П.Т."));
  EXPECT_EQ(scenarioList()->Cells(2, 7), QStringLiteral("ВХОД"));
  EXPECT_TRUE(
      test::child<ScenarioScreen>(form, QStringLiteral("ScenarioScreen"))->HasScenarioModes());
  EXPECT_TRUE(stored(3));
}

// Directions 1 to 3 remind after the pages are loaded again, 4 to 8 before.
TEST_F(DirectionsScreenTest, ReminderComesBeforeOrAfterTheReloadByDirection) {
  open("");
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    bool reloaded = false;
    // The callback runs while the message is shown. It records whether the group is already
    // read-only, that is, whether the reload came first.
    fakeDialogs().onMessage = [&](const test::ShownMessage&) { reloaded = stored(k); };
    // Zones cycle 1 to 4 and scenario numbers are k in two digits, e.g. k = 5 gives 05, so no two
    // saves share a scenario.
    fillRequired(k, (k - 1) % 4 + 1, QStringLiteral("СЦЕН."),
                 QStringLiteral("%1").arg(k, 2, 10, QChar(u'0')));
    saveButton(k)->click();
    // Messages are not cleared inside the loop, so after direction k there are k of them.
    ASSERT_EQ(fakeDialogs().messages.size(), static_cast<std::size_t>(k));
    EXPECT_EQ(reloaded, k <= 3);
    EXPECT_TRUE(stored(k));
  }
}

TEST_F(DirectionsScreenTest, RefusedSaveShowsWhyAndLeavesTheFilesAsTheyWere) {
  // A console table and a typed but unwritten zone name are set up, so a refused save can be shown
  // to write neither.
  writeBytes(dir.file(QStringLiteral("tower.tb0")), cp1251Lines("[И01-01]\nТЕКСТ=ВХОД\n"));
  open("[НАПРАВЛЕНИЕ 8]\nЗОНА=КРЫША\nЗАПУСК=БРВУ 11\nБДУ 01=01/01\n");
  // Both files are captured byte for byte before any attempt.
  const QByteArray config = readBytes(path);
  const QByteArray table = readBytes(dir.file(QStringLiteral("tower.tb0")));
  test::zoneGrid(form)->setCells(1, 9, QStringLiteral("НАСОСНАЯ"));
  form.State().ZoneNamesChanged = true;

  struct Case {
    const char* name;
    std::function<void()> fill;
    const char* says;
  };
  // Each case leaves direction 1 with one flaw. Direction 8 already uses БРВУ1 relay 1, stored as
  // БРВУ 11.
  const std::vector<Case> cases = {
      {"zone НЕТ", [&] { chooseZone(1, 0); }, "Не заполнены обязательные поля обозначенные \"*\""},
      {"no launch number",
       [&] {
         chooseZone(1, 2);
         choose(deviceBox(1, kLaunch), QStringLiteral("ПУ-П "));
         chooseBdu(1, 1, QStringLiteral("01"), QStringLiteral("01"));
       },
       "Не заполнены обязательные поля"},
      {"no БДУ 01 address",
       [&] {
         chooseZone(1, 2);
         chooseOutput(1, kLaunch, QStringLiteral("ПУ-П "), kLatinK + "1");
         choose(bduLineBox(1, 1), QStringLiteral("01"));
       },
       "Не заполнены обязательные поля"},
      {"zone 256", [&] { fillRequired(1, 256, QStringLiteral("ПУ-П "), kLatinK + "1"); },
       "Направление 1: зону 256 выбрать нельзя"},
      {"relay of direction 8", [&] { fillRequired(1, 2, QStringLiteral("БРВУ1"), kLatinK + "1"); },
       "уже назначен направлению 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakeDialogs().reset();
    c.fill();
    saveButton(1)->click();
    ASSERT_EQ(fakeDialogs().messages.size(), 1u);
    // Only a part of each text is matched, so the rest of the message may carry names and numbers.
    EXPECT_TRUE(fakeDialogs().messages[0].text.contains(QString::fromUtf8(c.says)))
        << fakeDialogs().messages[0].text.toStdString();
    EXPECT_EQ(fakeDialogs().messages[0].caption, QStringLiteral("ОШИБКА"));
    EXPECT_EQ(fakeDialogs().messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(readBytes(path), config);
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("tower.tb0"))), table);
    // The group keeps the user's choices; the typed name waits for the next write.
    EXPECT_FALSE(stored(1));
    EXPECT_TRUE(form.State().ZoneNamesChanged);
    // The group is reset to НЕТ, so the next case starts from an empty direction.
    chooseZone(1, 0);
  }
}

TEST_F(DirectionsScreenTest, DeleteErasesWhatTheDirectionNamesAndReloadsThePages) {
  open(
      "[НАПРАВЛЕНИЕ 2]\nЗОНА=СКЛАД\nЗАПУСК=РЕЛЕ 13\nТЕХНОЛ=СЦЕН 04\nБДУ 01=12/05\n"
      "[РЕЛЕ 13]\nРЕЖИМ=2 В ЗОНЕ\nКОНТРОЛЬ=1\n[СЦЕНАРИЙ 04]\nРЕЖИМ=7\nТУШЕНИЕ=2\n");
  EXPECT_TRUE(relayBox(3)->isChecked());
  EXPECT_EQ(scenarioList()->Cells(3, 4), QStringLiteral("  П.Т."));
  ASSERT_TRUE(stored(2));
  // Deleting direction 2 also removes the relay and scenario sections it names, and shows no
  // message.
  deleteButton(2)->click();
  EXPECT_TRUE(fakeDialogs().messages.empty());
  const QStringList sections = IniFile(path).ReadSections();
  EXPECT_FALSE(sections.contains(QStringLiteral("НАПРАВЛЕНИЕ 2")));
  EXPECT_FALSE(sections.contains(QStringLiteral("РЕЛЕ 13")));
  EXPECT_FALSE(sections.contains(QStringLiteral("СЦЕНАРИЙ 04")));
  // The reload clears relay 3 on the actuator page and row 4 of the scenario list.
  EXPECT_FALSE(relayBox(3)->isChecked());
  EXPECT_EQ(scenarioList()->Cells(3, 4), QString());
  EXPECT_FALSE(stored(2));
  EXPECT_EQ(zoneBox(2)->currentIndex(), 0);

  // A free direction erases nothing and still shows the file as it is now on every page.
  IniFile(path).WriteString(QStringLiteral("РЕЛЕ 15"), QStringLiteral("РЕЖИМ"),
                            QStringLiteral("ПОЖАР"));
  // РЕЛЕ 15 was written to the file directly, not through the screen. Deleting free direction 5
  // leaves the file byte-identical, yet the page now shows relay 5, so the pages were reloaded
  // from the file.
  const QByteArray before = readBytes(path);
  deleteButton(5)->click();
  EXPECT_EQ(readBytes(path), before);
  EXPECT_TRUE(relayBox(5)->isChecked());
}

// Directions entered on the screen reach the console's image as the encoder tests expect them.
TEST_F(DirectionsScreenTest, DirectionsMadeHereReachTheImage) {
  open("");
  fillRequired(1, 2, QStringLiteral("ППКП1"), kLatinK + "3");
  chooseOutput(1, kReserve, QStringLiteral("БРВУ2"), kLatinK + "7");
  chooseOutput(1, kTechnological, QStringLiteral("СЦЕН."), QStringLiteral("05"));
  chooseBdu(1, 3, QStringLiteral("07"), QStringLiteral("60"));
  saveButton(1)->click();
  fillRequired(3, 4, QStringLiteral("СЦЕН."), QStringLiteral("01"));
  chooseOutput(3, kReserve, QStringLiteral("СЦЕН."), QStringLiteral("02"));
  chooseBdu(3, 1, QStringLiteral("01"), QStringLiteral("01"));
  saveButton(3)->click();
  ASSERT_EQ(fakeDialogs().messages.size(), 2u);  // the reminders

  // The image is built from the form's loaded configuration, reading tables through the file
  // source, and written to tower.bin.
  ConfigImage image;
  FileEncoderSource source(path);
  const QString bin = dir.file(QStringLiteral("tower.bin"));
  BuildConfigImage(image, *form.State().ConfigIni, source, bin);
  const QByteArray bank = readBytes(bin);
  // The bank is 0x8000 bytes. Each direction takes 16 bytes from 0x1400, so direction k starts at
  // 0x1400 + 16 × (k - 1); direction 3 starts at 0x1420.
  ASSERT_EQ(bank.size(), 0x8000);
  const auto bytes = [&](int address, int count) {
    QList<int> out;
    // Bytes are widened through unsigned char, so they read as 0 to 255 rather than negative
    // values.
    for (int i = 0; i < count; ++i) out << static_cast<unsigned char>(bank[address + i]);
    return out;
  };
  // Console and panel 1 of 8 lines: A = 0x1000, the direction page at 0x1400.
  const QList<int> undefined = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                                0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};
  EXPECT_EQ(bytes(0x1400, 16), QList<int>({0x00, 0x01,     // zone 2
                                           0x8A, 0x0F,     // relay 3 of panel 1, 30 s halved
                                           0xD6, 0x15,     // relay 7 of unit 2, 42 s halved
                                           0x04, 0x00,     // scenario 05
                                           0x09, 0x04,     // БДУ 12/05
                                           0xFF, 0x00,     // none
                                           0x06, 0x3B,     // БДУ 07/60
                                           0x00, 0x01}));  // defined
  // Direction 2 was never saved and reads as the undefined pattern, as do directions 4 to 8.
  EXPECT_EQ(bytes(0x1410, 16), undefined);
  EXPECT_EQ(bytes(0x1420, 16), QList<int>({0x00, 0x03, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x00, 0x00,
                                           0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x01}));
  for (int k = 4; k <= 8; ++k) EXPECT_EQ(bytes(0x1400 + 16 * (k - 1), 16), undefined) << k;
  // The relays: "2 В ЗОНЕ" in zone 2 as a pulse, extinguishing, supervised neither.
  EXPECT_EQ(bytes(0x0800 + 2 * 0x100 + 0xF8, 4), QList<int>({0xF4, 0x01, 0x00, 0x0F}));
  EXPECT_EQ(bytes(0x1000 + 8 * 4 + 6 * 4, 4), QList<int>({0xF4, 0x01, 0x00, 0x15}));
}

}  // namespace
}  // namespace kalvo
