#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <string>
#include <vector>

#include "common/inifile.h"
#include "configurator/image/configimage.h"
#include "configurator/image/encoder/encodersource.h"
#include "configurator/image/encoder/imageencoder.h"
#include "configurator/ui/alarmscreen.h"
#include "configurator/ui/auxdevicesscreen.h"
#include "configurator/ui/directionsscreen.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/outputdevicesscreen.h"
#include "configurator/ui/scenarioscreen.h"
#include "configurator/ui/statusbar.h"
#include "configurator/ui/stringgrid.h"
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
  return box->currentIndex() < 0 ? box->placeholderText() : box->currentText();
}

class DirectionsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setQuitOnLastWindowClosed(false);
    fakeDialogs().reset();
  }

  void open(const std::string& extra) {
    writeBytes(path, cp1251Lines((kComplex + extra).c_str()));
    form.FileOpen1Accept(path);
  }
  DirectionsScreen& screen() const { return *form.Directions; }
  // The user picks an item: the list raises its change.
  static void choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    box->setCurrentIndex(index);
  }
  void chooseZone(int k, int zone) const { screen().ZoneBox(k)->setCurrentIndex(zone); }
  void chooseOutput(int k, DirectionOutput output, const QString& device, const QString& number) {
    choose(screen().DeviceBox(k, output), device);
    choose(screen().NumberBox(k, output), number);
  }
  void chooseBdu(int k, int unit, const QString& line, const QString& address) {
    choose(screen().BduLineBox(k, unit), line);
    choose(screen().BduAddressBox(k, unit), address);
  }
  // Zone, a launch relay and БДУ 01: what every save needs.
  void fillRequired(int k, int zone, const QString& device, const QString& number) {
    chooseZone(k, zone);
    chooseOutput(k, kLaunch, device, number);
    chooseBdu(k, 1, QStringLiteral("12"), QStringLiteral("05"));
  }
  QStringList section(const QString& name) const {
    const IniFile config(path);
    QStringList keys;
    for (const QString& key : config.ReadSection(name)) {
      keys << key + QLatin1Char('=') + config.ReadString(name, key, QString());
    }
    return keys;
  }
  bool stored(int k) const {
    return !screen().SaveButton(k)->isEnabled() && !screen().ZoneBox(k)->isEnabled();
  }
  QStringList messages() const {
    QStringList texts;
    for (const auto& m : fakeDialogs().messages) texts << m.text;
    return texts;
  }

  test::TempFolder dir;
  QString path = dir.file(QStringLiteral("tower.cnf"));
  TForm1 form;
};

TEST_F(DirectionsScreenTest, EightGroupsWithTheirNamesInTwoRowsOfFour) {
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const Names& n = kNames[static_cast<std::size_t>(k - 1)];
    const auto box = [&](int number) {
      return test::child<QComboBox>(form, QStringLiteral("ComboBox%1").arg(number));
    };
    auto* group = test::child<QGroupBox>(form, QStringLiteral("GroupBox%1").arg(n.group));
    EXPECT_EQ(group, screen().Group(k));
    EXPECT_EQ(group->title(), QStringLiteral("НАПРАВЛЕНИЕ %1").arg(k));
    EXPECT_EQ(box(n.zone), screen().ZoneBox(k));
    for (const DirectionOutput o : kDirectionOutputs) {
      const int i = static_cast<int>(o);
      EXPECT_EQ(box(n.zone + 1 + i), screen().DeviceBox(k, o));
      EXPECT_EQ(box(n.number + i), screen().NumberBox(k, o));
    }
    for (int unit = 1; unit <= 3; ++unit) {
      EXPECT_EQ(box(n.zone + 2 + 2 * unit), screen().BduLineBox(k, unit));
      EXPECT_EQ(box(n.zone + 3 + 2 * unit), screen().BduAddressBox(k, unit));
    }
    EXPECT_EQ(test::child<QPushButton>(form, QStringLiteral("Button%1").arg(n.save))->text(),
              QStringLiteral("Сохранить"));
    EXPECT_EQ(test::child<QPushButton>(form, QStringLiteral("Button%1").arg(n.erase))->text(),
              QStringLiteral("Удалить"));
    // Before a configuration is loaded: the zone list and the buttons only.
    EXPECT_TRUE(screen().ZoneBox(k)->isEnabled());
    EXPECT_TRUE(screen().SaveButton(k)->isEnabled());
    EXPECT_TRUE(screen().DeleteButton(k)->isEnabled());
    EXPECT_FALSE(screen().DeviceBox(k, kLaunch)->isEnabled());
    EXPECT_FALSE(screen().NumberBox(k, kTechnological)->isEnabled());
    EXPECT_FALSE(screen().BduAddressBox(k, 3)->isEnabled());
  }
  form.resize(form.minimumSize());
  form.show();
  open("");
  form.PageControl1->setCurrentWidget(form.TabSheet5);
  QCoreApplication::processEvents();
  const auto at = [&](int k) { return screen().Group(k)->mapTo(&screen(), QPoint(0, 0)); };
  for (int k = 2; k <= 4; ++k) {
    EXPECT_EQ(at(k).y(), at(1).y());
    EXPECT_GT(at(k).x(), at(k - 1).x());
    EXPECT_EQ(at(k + 4).x(), at(k).x());
    EXPECT_GT(at(k + 4).y(), at(k).y());
  }
}

// A page as the engineer sees it: a stored direction, one being entered, free ones; at the
// smallest window and a common one.
TEST_F(DirectionsScreenTest, PageLaysOutCleanly) {
  open(
      "[НАПРАВЛЕНИЕ 2]\nЗОНА=СКЛАД\nЗАПУСК=РЕЛЕ 27\nРЕЗЕРВ=БРВУ 68\nТЕХНОЛ=СЦЕН 05\n"
      "БДУ 01=12/05\nБДУ 02=31/60\nБДУ 03=07/01\n");
  form.show();
  form.PageControl1->setCurrentWidget(form.TabSheet5);
  fillRequired(1, 4, QStringLiteral("БРВУ6"), kLatinK + "8");
  choose(screen().DeviceBox(1, kTechnological), QStringLiteral("СЦЕН."));
  for (const QSize size : {form.minimumSize(), QSize(1300, 800), QSize(1850, 930)}) {
    form.resize(size);
    QCoreApplication::processEvents();
    const QStringList problems = test::layoutProblems(form);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    test::saveRender(form, QStringLiteral("directions_%1x%2").arg(size.width()).arg(size.height()));
  }
  test::saveRender(*screen().Group(1), QStringLiteral("direction_entered"));
  test::saveRender(*screen().Group(2), QStringLiteral("direction_stored"));
  EXPECT_EQ(form.StatusBar1->PanelText(1),
            QStringLiteral("ТОЛЬКО ДЛЯ ПРИБОРОВ ПУ-ПТ ИЛИ ПУ-П С ПРОШИВКОЙ ПТ"));
}

TEST_F(DirectionsScreenTest, LoaderFillsTheListsAndShowsStoredDirectionsReadOnly) {
  // Relay 7 of the absent panel 2 is still shown; no reserve, no БДУ 02.
  open(
      "[НАПРАВЛЕНИЕ 2]\nЗОНА=СКЛАД\nЗАПУСК=РЕЛЕ 27\nТЕХНОЛ=СЦЕН 05\nБДУ 01=12/05\n"
      "БДУ 03=07/60\n");
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    QComboBox* zone = screen().ZoneBox(k);
    ASSERT_EQ(zone->count(), 257);
    EXPECT_EQ(zone->itemText(0), QStringLiteral("НЕТ"));
    EXPECT_EQ(zone->itemText(2), QStringLiteral("СКЛАД"));
    EXPECT_EQ(zone->itemText(256), QString());  // an unnamed zone keeps its position
    const QStringList relays = {"",      "ПУ-П ", "ППКП1", "ППКП3", "БРВУ1",
                                "БРВУ2", "БРВУ3", "БРВУ4", "БРВУ5", "БРВУ6"};
    EXPECT_EQ(itemsOf(screen().DeviceBox(k, kLaunch)), relays + QStringList{"СЦЕН."});
    EXPECT_EQ(itemsOf(screen().DeviceBox(k, kReserve)), relays);
    EXPECT_EQ(itemsOf(screen().DeviceBox(k, kTechnological)), relays + QStringList{"СЦЕН."});
    EXPECT_EQ(itemsOf(screen().BduLineBox(k, 2)).size(), 1 + 8 + 8 + 8);
    EXPECT_EQ(itemsOf(screen().BduAddressBox(k, 2)).size(), 61);
    EXPECT_TRUE(screen().DeleteButton(k)->isEnabled());
  }

  EXPECT_TRUE(stored(2));
  EXPECT_EQ(shown(screen().ZoneBox(2)), QStringLiteral("СКЛАД"));
  EXPECT_EQ(shown(screen().DeviceBox(2, kLaunch)), QStringLiteral("ППКП2"));
  EXPECT_EQ(shown(screen().NumberBox(2, kLaunch)), kLatinK + "7");
  EXPECT_EQ(shown(screen().DeviceBox(2, kReserve)), QString());
  EXPECT_EQ(shown(screen().NumberBox(2, kReserve)), QString());
  EXPECT_EQ(shown(screen().DeviceBox(2, kTechnological)), QStringLiteral("СЦЕН."));
  EXPECT_EQ(shown(screen().NumberBox(2, kTechnological)), QStringLiteral("05"));
  EXPECT_EQ(shown(screen().BduLineBox(2, 1)) + "/" + shown(screen().BduAddressBox(2, 1)),
            QStringLiteral("12/05"));
  EXPECT_EQ(shown(screen().BduLineBox(2, 2)) + "/" + shown(screen().BduAddressBox(2, 2)), "/");
  EXPECT_EQ(shown(screen().BduLineBox(2, 3)) + "/" + shown(screen().BduAddressBox(2, 3)),
            QStringLiteral("07/60"));
  for (QComboBox* box : screen().Group(2)->findChildren<QComboBox*>()) {
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  }

  // A free direction: zone "НЕТ", everything but the zone list disabled and empty.
  EXPECT_FALSE(stored(1));
  EXPECT_EQ(screen().ZoneBox(1)->currentIndex(), 0);
  for (QComboBox* box : screen().Group(1)->findChildren<QComboBox*>()) {
    if (box == screen().ZoneBox(1)) continue;
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_EQ(box->currentText(), QString()) << box->objectName().toStdString();
  }
}

TEST_F(DirectionsScreenTest, ZoneNamesTypedInTheGridAreWrittenBeforeTheGridIsRefilled) {
  open("");
  form.Alarm->StringGrid1->setCells(1, 3, QStringLiteral("НАСОСНАЯ"));
  form.State().ZoneNamesChanged = true;
  screen().DeleteDirection(QStringLiteral("НАПРАВЛЕНИЕ 6"));  // free: erases nothing, reloads
  EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("ЗОНА"), QStringLiteral("3"), QString()),
            QStringLiteral("НАСОСНАЯ"));
  EXPECT_EQ(form.Alarm->StringGrid1->Cells(1, 3), QStringLiteral("НАСОСНАЯ"));
  EXPECT_EQ(screen().ZoneBox(6)->itemText(3), QStringLiteral("НАСОСНАЯ"));
  EXPECT_FALSE(form.State().ZoneNamesChanged);
}

TEST_F(DirectionsScreenTest, ZoneAndDeviceChoicesOpenTheListsAndScenarioRulesHoldEverywhere) {
  open("");
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    chooseZone(k, 1);
    for (const DirectionOutput o : kDirectionOutputs) {
      EXPECT_TRUE(screen().DeviceBox(k, o)->isEnabled());
      EXPECT_FALSE(screen().NumberBox(k, o)->isEnabled());  // until a device is chosen
    }
    EXPECT_TRUE(screen().BduLineBox(k, 3)->isEnabled());
    EXPECT_TRUE(screen().BduAddressBox(k, 3)->isEnabled());

    // A relay: K1..K8, none chosen yet.
    choose(screen().DeviceBox(k, kReserve), QStringLiteral("БРВУ3"));
    QComboBox* reserveNumber = screen().NumberBox(k, kReserve);
    EXPECT_TRUE(reserveNumber->isEnabled());
    EXPECT_EQ(itemsOf(reserveNumber).size(), 8);
    EXPECT_EQ(itemsOf(reserveNumber).first(), kLatinK + "1");
    EXPECT_EQ(reserveNumber->currentText(), QString());

    // A launch scenario: 01..64; the reserve may only be a scenario, its number is emptied.
    choose(screen().DeviceBox(k, kLaunch), QStringLiteral("СЦЕН."));
    EXPECT_EQ(itemsOf(screen().NumberBox(k, kLaunch)).size(), 64);
    EXPECT_EQ(itemsOf(screen().NumberBox(k, kLaunch)).last(), QStringLiteral("64"));
    EXPECT_EQ(itemsOf(screen().DeviceBox(k, kReserve)), QStringList({"", "СЦЕН."}));
    EXPECT_EQ(screen().DeviceBox(k, kReserve)->currentIndex(), 0);
    EXPECT_TRUE(itemsOf(reserveNumber).isEmpty());
    EXPECT_EQ(itemsOf(screen().DeviceBox(k, kTechnological)).last(), QStringLiteral("СЦЕН."));
    chooseOutput(k, kReserve, QStringLiteral("СЦЕН."), QStringLiteral("02"));

    // Back to a relay launch: the reserve takes its relays back and loses its scenario.
    choose(screen().DeviceBox(k, kLaunch), QStringLiteral("ПУ-П "));
    EXPECT_EQ(itemsOf(screen().DeviceBox(k, kReserve)).last(), QStringLiteral("БРВУ6"));
    EXPECT_EQ(screen().DeviceBox(k, kReserve)->currentIndex(), 0);
    EXPECT_FALSE(reserveNumber->isEnabled());

    // The empty device closes its number list.
    choose(screen().DeviceBox(k, kLaunch), QString());
    EXPECT_FALSE(screen().NumberBox(k, kLaunch)->isEnabled());

    // "НЕТ" closes and empties the group.
    chooseOutput(k, kTechnological, QStringLiteral("ППКП3"), kLatinK + "4");
    chooseBdu(k, 2, QStringLiteral("34"), QStringLiteral("60"));
    chooseZone(k, 0);
    for (QComboBox* box : screen().Group(k)->findChildren<QComboBox*>()) {
      if (box == screen().ZoneBox(k)) continue;
      EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
      EXPECT_EQ(box->currentText(), QString()) << box->objectName().toStdString();
    }
  }
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

TEST_F(DirectionsScreenTest, SaveWritesReloadsThePagesAndRemindsOnceOfTheScenarios) {
  open("[РЕЛЕ 13]\nРЕЖИМ=ПОЖАР\nКОНТРОЛЬ=1\n");
  EXPECT_TRUE(form.OutputDevices->Box(1, 3)->isChecked());
  EXPECT_FALSE(form.AuxDevices->UnitBox(2, 7)->isChecked());

  // Relays: launch of panel 1, reserve of relay unit 2.
  fillRequired(1, 2, QStringLiteral("ППКП1"), kLatinK + "3");
  chooseOutput(1, kReserve, QStringLiteral("БРВУ2"), kLatinK + "7");
  // БДУ 02 with a line but no address is left out.
  choose(screen().BduLineBox(1, 2), QStringLiteral("31"));
  screen().SaveButton(1)->click();
  EXPECT_TRUE(fakeDialogs().messages.empty());
  EXPECT_EQ(section(QStringLiteral("НАПРАВЛЕНИЕ 1")),
            QStringList({"ЗОНА=СКЛАД", "ЗАПУСК=РЕЛЕ 13", "РЕЗЕРВ=БРВУ 27", "БДУ 01=12/05"}));
  EXPECT_EQ(section(QStringLiteral("РЕЛЕ 13")),
            QStringList({"РЕЖИМ=2 В ЗОНЕ", "КОНТРОЛЬ=1", "ЗОНА=СКЛАД", "ЗАДЕРЖКА=30", "ИМПУЛЬС=1",
                         "ТУШЕНИЕ=1"}));
  EXPECT_TRUE(form.AuxDevices->UnitBox(2, 7)->isChecked());
  EXPECT_TRUE(stored(1));
  EXPECT_EQ(shown(screen().NumberBox(1, kReserve)), kLatinK + "7");

  // Scenarios: one reminder for two of them; zone 1 gives ГРУППА/ЗОНА 0.
  fillRequired(3, 1, QStringLiteral("СЦЕН."), QStringLiteral("05"));
  chooseOutput(3, kTechnological, QStringLiteral("СЦЕН."), QStringLiteral("07"));
  screen().SaveButton(3)->click();
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_EQ(fakeDialogs().messages[0].text,
            QStringLiteral("Не забудьте сконфигурировать выбранные сценарии"));
  EXPECT_EQ(fakeDialogs().messages[0].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(fakeDialogs().messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(section(QStringLiteral("СЦЕНАРИЙ 05")),
            QStringList({"РЕЖИМ=7", "ТУШЕНИЕ=3", "ГРУППА/ЗОНА=0"}));
  EXPECT_EQ(form.Scenarios->StringGrid3->Cells(3, 5), QStringLiteral("  П.Т."));
  EXPECT_EQ(form.Scenarios->StringGrid3->Cells(2, 7), QStringLiteral("ВХОД"));
  EXPECT_TRUE(form.Scenarios->HasScenarioModes());
  EXPECT_TRUE(stored(3));
}

// Directions 1 to 3 remind after the pages are loaded again, 4 to 8 before.
TEST_F(DirectionsScreenTest, ReminderComesBeforeOrAfterTheReloadByDirection) {
  open("");
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    bool reloaded = false;
    fakeDialogs().onMessage = [&](const test::ShownMessage&) { reloaded = stored(k); };
    fillRequired(k, (k - 1) % 4 + 1, QStringLiteral("СЦЕН."),
                 QStringLiteral("%1").arg(k, 2, 10, QChar(u'0')));
    screen().SaveButton(k)->click();
    ASSERT_EQ(fakeDialogs().messages.size(), static_cast<std::size_t>(k));
    EXPECT_EQ(reloaded, k <= 3);
  }
}

TEST_F(DirectionsScreenTest, RefusedSaveShowsWhyAndLeavesTheFilesAsTheyWere) {
  writeBytes(dir.file(QStringLiteral("tower.tb0")), cp1251Lines("[И01-01]\nТЕКСТ=ВХОД\n"));
  open("[НАПРАВЛЕНИЕ 8]\nЗОНА=КРЫША\nЗАПУСК=БРВУ 11\nБДУ 01=01/01\n");
  const QByteArray config = readBytes(path);
  const QByteArray table = readBytes(dir.file(QStringLiteral("tower.tb0")));
  form.Alarm->StringGrid1->setCells(1, 9, QStringLiteral("НАСОСНАЯ"));
  form.State().ZoneNamesChanged = true;

  struct Case {
    const char* name;
    std::function<void()> fill;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"zone НЕТ", [&] { chooseZone(1, 0); }, "Не заполнены обязательные поля обозначенные \"*\""},
      {"no launch number",
       [&] {
         chooseZone(1, 2);
         choose(screen().DeviceBox(1, kLaunch), QStringLiteral("ПУ-П "));
         chooseBdu(1, 1, QStringLiteral("01"), QStringLiteral("01"));
       },
       "Не заполнены обязательные поля"},
      {"no БДУ 01 address",
       [&] {
         chooseZone(1, 2);
         chooseOutput(1, kLaunch, QStringLiteral("ПУ-П "), kLatinK + "1");
         choose(screen().BduLineBox(1, 1), QStringLiteral("01"));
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
    screen().SaveButton(1)->click();
    ASSERT_EQ(fakeDialogs().messages.size(), 1u);
    EXPECT_TRUE(fakeDialogs().messages[0].text.contains(QString::fromUtf8(c.says)))
        << fakeDialogs().messages[0].text.toStdString();
    EXPECT_EQ(fakeDialogs().messages[0].caption, QStringLiteral("ОШИБКА"));
    EXPECT_EQ(fakeDialogs().messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(readBytes(path), config);
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("tower.tb0"))), table);
    // The group keeps the user's choices; the typed name waits for the next write.
    EXPECT_FALSE(stored(1));
    EXPECT_TRUE(form.State().ZoneNamesChanged);
    chooseZone(1, 0);
  }
}

TEST_F(DirectionsScreenTest, DeleteErasesWhatTheDirectionNamesAndReloadsThePages) {
  open(
      "[НАПРАВЛЕНИЕ 2]\nЗОНА=СКЛАД\nЗАПУСК=РЕЛЕ 13\nТЕХНОЛ=СЦЕН 04\nБДУ 01=12/05\n"
      "[РЕЛЕ 13]\nРЕЖИМ=2 В ЗОНЕ\nКОНТРОЛЬ=1\n[СЦЕНАРИЙ 04]\nРЕЖИМ=7\nТУШЕНИЕ=2\n");
  EXPECT_TRUE(form.OutputDevices->Box(1, 3)->isChecked());
  EXPECT_EQ(form.Scenarios->StringGrid3->Cells(3, 4), QStringLiteral("  П.Т."));
  ASSERT_TRUE(stored(2));
  screen().DeleteButton(2)->click();
  EXPECT_TRUE(fakeDialogs().messages.empty());
  const QStringList sections = IniFile(path).ReadSections();
  EXPECT_FALSE(sections.contains(QStringLiteral("НАПРАВЛЕНИЕ 2")));
  EXPECT_FALSE(sections.contains(QStringLiteral("РЕЛЕ 13")));
  EXPECT_FALSE(sections.contains(QStringLiteral("СЦЕНАРИЙ 04")));
  EXPECT_FALSE(form.OutputDevices->Box(1, 3)->isChecked());
  EXPECT_EQ(form.Scenarios->StringGrid3->Cells(3, 4), QString());
  EXPECT_FALSE(stored(2));
  EXPECT_EQ(screen().ZoneBox(2)->currentIndex(), 0);

  // A free direction erases nothing and still shows the file as it is now on every page.
  IniFile(path).WriteString(QStringLiteral("РЕЛЕ 15"), QStringLiteral("РЕЖИМ"),
                            QStringLiteral("ПОЖАР"));
  const QByteArray before = readBytes(path);
  screen().DeleteButton(5)->click();
  EXPECT_EQ(readBytes(path), before);
  EXPECT_TRUE(form.OutputDevices->Box(1, 5)->isChecked());
}

// Directions entered on the screen reach the console's image as the encoder tests expect them.
TEST_F(DirectionsScreenTest, DirectionsMadeHereReachTheImage) {
  open("");
  fillRequired(1, 2, QStringLiteral("ППКП1"), kLatinK + "3");
  chooseOutput(1, kReserve, QStringLiteral("БРВУ2"), kLatinK + "7");
  chooseOutput(1, kTechnological, QStringLiteral("СЦЕН."), QStringLiteral("05"));
  chooseBdu(1, 3, QStringLiteral("07"), QStringLiteral("60"));
  screen().SaveButton(1)->click();
  fillRequired(3, 4, QStringLiteral("СЦЕН."), QStringLiteral("01"));
  chooseOutput(3, kReserve, QStringLiteral("СЦЕН."), QStringLiteral("02"));
  chooseBdu(3, 1, QStringLiteral("01"), QStringLiteral("01"));
  screen().SaveButton(3)->click();
  ASSERT_EQ(fakeDialogs().messages.size(), 2u);  // the reminders

  ConfigImage image;
  FileEncoderSource source(path);
  const QString bin = dir.file(QStringLiteral("tower.bin"));
  BuildConfigImage(image, *form.State().ConfigIni, source, bin);
  const QByteArray bank = readBytes(bin);
  ASSERT_EQ(bank.size(), 0x8000);
  const auto bytes = [&](int address, int count) {
    QList<int> out;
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
