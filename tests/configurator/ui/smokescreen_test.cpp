#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <string>
#include <vector>

#include "common/inifile.h"
#include "configurator/image/encoder/imageencoder.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/scenarioscreen.h"
#include "configurator/ui/smokescreen.h"
#include "configurator/ui/stringgrid.h"
#include "tests/configurator/ui/windowchecks.h"
#include "tests/support/fakeservices.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo {
namespace {

using test::choose;
using test::cp1251Lines;
using test::fakeDialogs;
using test::readBytes;
using test::writeBytes;

using Bytes = std::vector<std::uint8_t>;

// Console and panel 1 with 8 lines: the smoke-control table lies at 0x1300. Zones 2 and 3 share a
// name, zone 256 has one of its own.
constexpr const char* kComplex =
    "[ПРИБОРЫ]\nПУ-П=-8\nППКП1=-8\nППКП2=НЕТ\n"
    "[ЗОНА]\n1=ВХОД\n2=СКЛАД\n3=СКЛАД\n4=ТАМБУР\n256=ПОДВАЛ\n";

constexpr int kFirstValveRow = 9;

class SmokeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setQuitOnLastWindowClosed(false);
    fakeDialogs().reset();
  }

  void open(const std::string& rest) {
    writeBytes(path, cp1251Lines((kComplex + rest).c_str()));
    form.FileOpen1Accept(path);
  }
  SmokeScreen& screen() const {
    return *test::child<SmokeScreen>(form, QStringLiteral("SmokeScreen"));
  }
  template <class T>
  T* find(const char* name) const {
    return test::child<T>(screen(), QString::fromLatin1(name));
  }
  ScenarioScreen& scenarios() const {
    return *test::child<ScenarioScreen>(form, QStringLiteral("ScenarioScreen"));
  }
  StringGrid* grid() const { return find<StringGrid>("StringGrid5"); }
  QTabBar* tabs() const { return find<QTabBar>("TabControl1"); }
  QComboBox* zoneBox() const { return find<QComboBox>("ComboBox137"); }
  QComboBox* deviceBox() const { return find<QComboBox>("ComboBox138"); }
  QComboBox* numberBox() const { return find<QComboBox>("ComboBox139"); }
  // Button12..Button14: the object's "Сохранить", "Удалить", "Выйти"; Button15 and Button16: the
  // section's "Сохранить" and "Удалить".
  void click(const char* button) const { find<QPushButton>(button)->click(); }
  QGroupBox* editor() const { return find<QGroupBox>("GroupBox30"); }
  bool editorOpen() const { return !editor()->isHidden(); }
  QStringList row(int r) const { return {grid()->Cells(1, r), grid()->Cells(2, r)}; }
  void openRow(int r) const {
    grid()->setCurrentCell(1, r);
    screen().StringGrid5DblClick();
  }
  // Gives row r the output (and a valve its zone) through the object editor.
  void setObject(int r, const QString& zone, const QString& device, const QString& number) {
    openRow(r);
    if (!zone.isEmpty()) choose(zoneBox(), zone);
    choose(deviceBox(), device);
    choose(numberBox(), number);
    click("Button12");
    ASSERT_FALSE(editorOpen());
  }
  QStringList items(const QComboBox* box) const {
    QStringList all;
    for (int i = 0; i < box->count(); ++i) all << box->itemText(i);
    return all;
  }
  // What a box shows: its entry, or the greyed text of a value that is no entry.
  static QString shown(const QComboBox* box) {
    return box->currentIndex() < 0 ? box->placeholderText() : box->currentText();
  }
  QStringList scenarioRow(int n) const {
    const auto* list = test::child<StringGrid>(scenarios(), QStringLiteral("StringGrid3"));
    return {list->Cells(1, n), list->Cells(2, n), list->Cells(3, n)};
  }

  test::TempFolder dir;
  QString path = dir.file(QStringLiteral("tower.cnf"));
  TForm1 form{test::serialPort()};
};

TEST_F(SmokeScreenTest, ASectionShowsItsObjectsAndTheBoxesOfferZonesAndDevices) {
  open(
      "[СЕКЦИЯ 2]\nВЕНТ. ПРИТОЧНЫЙ 2=БРВУ2/07\nЭ.М. КЛАПАН 03_ЗОНА=СКЛАД\n"
      "Э.М. КЛАПАН 03_РЕЛЕ=ППКП1/02\n");
  EXPECT_EQ(tabs()->count(), 2);
  EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Секция 1"));
  EXPECT_EQ(tabs()->tabText(1), QStringLiteral("Секция 2"));
  EXPECT_EQ(grid()->RowCount(), 65);
  EXPECT_EQ(grid()->Cells(0, 0), QStringLiteral("    ОБЪЕКТ УПРАВЛЕНИЯ"));
  EXPECT_EQ(grid()->Cells(1, 0), QStringLiteral("            ЗОНА"));
  EXPECT_EQ(grid()->Cells(2, 0), QStringLiteral("            РЕЛЕ"));
  EXPECT_EQ(grid()->Cells(0, 5), QStringLiteral("УПРАВЛЕНИЕ ЛИФТАМИ 1"));
  EXPECT_EQ(grid()->Cells(0, 64), QStringLiteral("Э.М. КЛАПАН 56"));

  // No [СЕКЦИЯ 1]: the names, the section's name beside the fixed objects and nothing else.
  for (int r = 1; r <= 64; ++r) {
    const QString zone = r <= 8 ? QStringLiteral("СЕКЦИЯ 1") : QString();
    EXPECT_EQ(row(r), QStringList({zone, ""})) << r;
  }
  tabs()->setCurrentIndex(1);
  EXPECT_EQ(screen().Section(), 2);
  EXPECT_EQ(row(1), QStringList({"СЕКЦИЯ 2", ""}));
  EXPECT_EQ(row(4), QStringList({"СЕКЦИЯ 2", "БРВУ2/07"}));
  EXPECT_EQ(row(11), QStringList({"СКЛАД", "ППКП1/02"}));
  EXPECT_EQ(row(12), QStringList({"", ""}));

  const QStringList zones = items(zoneBox());
  ASSERT_EQ(zones.size(), 257);
  EXPECT_EQ(zones.mid(0, 5), QStringList({"", "ВХОД", "СКЛАД", "СКЛАД", "ТАМБУР"}));
  EXPECT_EQ(zones[5], QString());
  EXPECT_EQ(zones[256], QStringLiteral("ПОДВАЛ"));
  const QStringList devices = items(deviceBox());
  EXPECT_EQ(devices.mid(0, 4), QStringList({"", "ПУ-П ", "ППКП1", "БРВУ1"}));
  EXPECT_EQ(devices.size(), 1 + 1 + 1 + 6 + 8 + 8);
  EXPECT_FALSE(editorOpen());
}

TEST_F(SmokeScreenTest, ObjectEditorChangesOnlyTheGridAndChecksWhatItNeeds) {
  open(
      "[СЕКЦИЯ 1]\nОПОВЕЩЕНИЕ 1=БКА12/45\nЭ.М. КЛАПАН 02_ЗОНА=ТАМБУР\nЭ.М. КЛАПАН 02_РЕЛЕ=ПУ-П "
      "/03\n");
  const QByteArray before = readBytes(path);

  // A fixed object: the zone box shows the section's name, disabled; the number box lists the
  // addresses of the row's module line.
  openRow(7);
  ASSERT_TRUE(editorOpen());
  EXPECT_EQ(screen().OpenRow(), 7);
  EXPECT_EQ(editor()->title(), QStringLiteral("ОПОВЕЩЕНИЕ 1"));
  EXPECT_FALSE(zoneBox()->isEnabled());
  EXPECT_EQ(shown(zoneBox()), QStringLiteral("СЕКЦИЯ 1"));
  EXPECT_EQ(deviceBox()->currentText(), QStringLiteral("БКА12"));
  EXPECT_TRUE(numberBox()->isEnabled());
  EXPECT_EQ(numberBox()->count(), 60);
  EXPECT_EQ(numberBox()->currentText(), QStringLiteral("45"));
  choose(deviceBox(), QStringLiteral("БРВУ3"));
  EXPECT_EQ(items(numberBox()), QStringList({"01", "02", "03", "04", "05", "06", "07", "08"}));
  EXPECT_EQ(numberBox()->currentText(), QStringLiteral("01"));
  choose(numberBox(), QStringLiteral("06"));
  click("Button12");
  EXPECT_FALSE(editorOpen());
  EXPECT_FALSE(numberBox()->isEnabled());
  EXPECT_EQ(row(7), QStringList({"СЕКЦИЯ 1", "БРВУ3/06"}));

  // A valve: Enter opens it; a save needs a device with a number, then a zone.
  grid()->setCurrentCell(1, 12);
  grid()->setFocus();
  QTest::keyClick(grid(), Qt::Key_Return);
  ASSERT_EQ(screen().OpenRow(), 12);
  EXPECT_TRUE(zoneBox()->isEnabled());
  EXPECT_EQ(zoneBox()->currentIndex(), 0);
  EXPECT_FALSE(numberBox()->isEnabled());
  click("Button12");
  choose(deviceBox(), QStringLiteral("ППКП1"));
  click("Button12");
  ASSERT_EQ(fakeDialogs().messages.size(), 2u);
  EXPECT_EQ(fakeDialogs().messages[0].text, QStringLiteral("Не выбрано исполнительное реле"));
  EXPECT_EQ(fakeDialogs().messages[1].text, QStringLiteral("Не выбрана зона"));
  for (const auto& message : fakeDialogs().messages) {
    EXPECT_EQ(message.caption, QString());
    EXPECT_EQ(message.icon, MsgIcon::Error);
  }
  EXPECT_TRUE(editorOpen());
  EXPECT_EQ(row(12), QStringList({"", ""}));
  choose(zoneBox(), QStringLiteral("СКЛАД"));
  choose(numberBox(), QStringLiteral("08"));
  click("Button12");
  EXPECT_EQ(row(12), QStringList({"СКЛАД", "ППКП1/08"}));

  // Delete clears a valve's zone and output, a fixed object's output only; exit changes nothing.
  openRow(10);
  EXPECT_EQ(zoneBox()->currentText(), QStringLiteral("ТАМБУР"));
  click("Button13");
  EXPECT_EQ(row(10), QStringList({"", ""}));
  openRow(7);
  click("Button13");
  EXPECT_EQ(row(7), QStringList({"СЕКЦИЯ 1", ""}));
  openRow(12);
  choose(zoneBox(), QStringLiteral("ВХОД"));
  click("Button14");
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(row(12), QStringList({"СКЛАД", "ППКП1/08"}));
  EXPECT_EQ(readBytes(path), before);

  // Unsaved changes go with a change of tab.
  tabs()->setCurrentIndex(1);
  tabs()->setCurrentIndex(0);
  EXPECT_EQ(row(7), QStringList({"СЕКЦИЯ 1", "БКА12/45"}));
  EXPECT_EQ(row(12), QStringList({"", ""}));
}

// Made on the screen, saved, and encoded: the scenario page lists the generated scenarios, the
// ".bin" holds the smoke-control table and the menu-text bank the scenarios.
TEST_F(SmokeScreenTest, SavedSectionsReachTheScenarioPageAndTheImage) {
  open("[СЦЕНАРИЙ 02]\nРЕЖИМ=7\nГРУППА/ЗОНА=3\nТУШЕНИЕ=1\n");
  setObject(1, {}, QStringLiteral("ППКП1"), QStringLiteral("05"));
  setObject(2, {}, QStringLiteral("БРВУ2"), QStringLiteral("07"));
  setObject(3, {}, QStringLiteral("БКА12"), QStringLiteral("05"));
  setObject(4, {}, QStringLiteral("ПУ-П "), QStringLiteral("04"));
  setObject(kFirstValveRow, QStringLiteral("ВХОД"), QStringLiteral("ППКП1"), QStringLiteral("08"));
  setObject(64, QStringLiteral("СКЛАД"), QStringLiteral("БКА18"), QStringLiteral("60"));
  click("Button15");
  tabs()->setCurrentIndex(1);
  setObject(7, {}, QStringLiteral("ПУ-П "), QStringLiteral("02"));
  click("Button15");
  EXPECT_TRUE(fakeDialogs().messages.empty());

  EXPECT_EQ(scenarioRow(1), QStringList({"2ПОЖ. В ЗОНЕ", "ВХОД", "  Д.У."}));
  EXPECT_EQ(scenarioRow(2), QStringList({"2ПОЖ. В ЗОНЕ", "ТАМБУР", "  П.Т."}));
  EXPECT_EQ(scenarioRow(3), QStringList({"2ПОЖ. В ЗОНЕ", "СКЛАД", "  Д.У."}));
  EXPECT_EQ(scenarioRow(4), QStringList({"", "", ""}));

  const IniFile config(path);
  FileEncoderSource source(path);
  const QString bin = dir.file(QStringLiteral("tower.bin"));
  ConfigImage image;
  const EncodeSummary summary = BuildConfigImage(image, config, source, bin);
  const QByteArray written = readBytes(bin);
  ASSERT_EQ(written.size(), 0x8000);
  Bytes smoke(0x100, 0xFF);
  const auto put = [&](std::size_t offset, std::initializer_list<int> values) {
    for (const int v : values) smoke[offset++] = static_cast<std::uint8_t>(v);
  };
  // Section 1: panel 1 relay 5, unit 2 relay 7, module 05 of line 2 of panel 1, console relay 4;
  // valve 01 on panel 1 relay 8, valve 56 on module 60 of line 8 of panel 1.
  put(0x00, {0x15, 0xFF, 0xA7, 0xFF, 0x12, 0x05, 0x04, 0xFF});
  put(0x10, {0x18, 0xFF});
  put(0x7E, {0x18, 0x3C});
  // Section 2 follows directly: its warning 1 on console relay 2.
  put(0x8C, {0x02, 0xFF});
  EXPECT_EQ(Bytes(written.begin() + 0x1300, written.begin() + 0x1400), smoke);

  Bytes bank(0x8000, 0x00);
  EncodeScenarios(bank, config, summary.panelCount);
  // Mode 7 with its zone; the valve on, the four fixed objects on, the valve off after 10.
  const Bytes fixedOn = {0x0C, 0x3E, 0x00, 0x10, 0x0E, 0x00, 0x09, 0x04, 0x00, 0x03, 0x3E, 0x00};
  Bytes valve1 = {0x71, 0x00, 0x0F, 0x3E, 0x00};
  valve1.insert(valve1.end(), fixedOn.begin(), fixedOn.end());
  valve1.insert(valve1.end(), {0x8F, 0x3E, 0x0A});
  Bytes valve56 = {0x71, 0x01, 0x0F, 0x3B, 0x00};
  valve56.insert(valve56.end(), fixedOn.begin(), fixedOn.end());
  valve56.insert(valve56.end(), {0x8F, 0x3B, 0x0A});
  EXPECT_EQ(Bytes(bank.begin() + 0x1300, bank.begin() + 0x1300 + 20), valve1);
  EXPECT_EQ(Bytes(bank.begin() + 0x1360, bank.begin() + 0x1360 + 20), valve56);
}

// A valve cleared on the screen loses its scenario on the next save; the later valves keep their
// scenario numbers on the scenario page, and a valve added then takes the number set free.
TEST_F(SmokeScreenTest, ClearedValvesLeaveTheOtherValvesTheirScenarioNumbers) {
  open(
      "[СЕКЦИЯ 1]\nЭ.М. КЛАПАН 01_ЗОНА=ВХОД\nЭ.М. КЛАПАН 01_РЕЛЕ=ПУ-П /01\n"
      "Э.М. КЛАПАН 02_ЗОНА=СКЛАД\nЭ.М. КЛАПАН 02_РЕЛЕ=ПУ-П /02\n"
      "Э.М. КЛАПАН 03_ЗОНА=ТАМБУР\nЭ.М. КЛАПАН 03_РЕЛЕ=ПУ-П /03\n");
  const auto edit = [this](int r) {
    grid()->setCurrentCell(1, r);
    QTest::keyClick(grid(), Qt::Key_Return);
  };
  // Column 2 of the scenario page: the zone each of the first scenarios starts on.
  const auto zones = [this] {
    QStringList all;
    for (int n = 1; n <= 4; ++n) all << scenarioRow(n)[1];
    return all;
  };
  click("Button15");
  ASSERT_EQ(zones(), QStringList({"ВХОД", "СКЛАД", "ТАМБУР", ""}));

  edit(kFirstValveRow);
  click("Button13");
  click("Button15");
  EXPECT_EQ(zones(), QStringList({"", "СКЛАД", "ТАМБУР", ""}));
  EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("СЦЕНАРИЙ 03"), QStringLiteral("СЕКЦИЯ"), {}),
            QStringLiteral("1/03"));

  edit(kFirstValveRow + 3);
  choose(zoneBox(), QStringLiteral("ВХОД"));
  choose(deviceBox(), QStringLiteral("ПУ-П "));
  choose(numberBox(), QStringLiteral("04"));
  click("Button12");
  click("Button15");
  EXPECT_EQ(zones(), QStringList({"ВХОД", "СКЛАД", "ТАМБУР", ""}));
  EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("СЦЕНАРИЙ 01"), QStringLiteral("СЕКЦИЯ"), {}),
            QStringLiteral("1/04"));
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// A refused save says why, points at the valve and leaves the configuration and the tables byte
// for byte; the scenario page is not reloaded.
TEST_F(SmokeScreenTest, RefusedSaveShowsWhyAndLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    const char* zone;     // valve 05's zone
    bool renameZone;      // zone 1 renamed on the alarm screen after the open
    bool fullTable;       // scenarios 02 to 64 taken as well
    const char* message;  // the start of the message
  };
  const Case cases[] = {
      {"zone renamed since", "ВХОД", true, false, "Ошибка при определении зоны"},
      {"zone 256", "ПОДВАЛ", false, false, "Зона 256 не может быть зоной клапана"},
      {"no free scenario", "ТАМБУР", false, true, "Все 64 релейных сценария заняты"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakeDialogs().reset();
    writeBytes(dir.file(QStringLiteral("tower.tb0")), cp1251Lines("[И01-01]\nТЕКСТ=ВХОД\n"));
    std::string others;
    for (int n = 2; c.fullTable && n <= 64; ++n) {
      others +=
          QStringLiteral("[СЦЕНАРИЙ %1]\nРЕЖИМ=2\n").arg(n, 2, 10, QLatin1Char('0')).toStdString();
    }
    open(
        "[СЕКЦИЯ 1]\nЭ.М. КЛАПАН 01_ЗОНА=ТАМБУР\nЭ.М. КЛАПАН 01_РЕЛЕ=ПУ-П /01\n"
        "[СЦЕНАРИЙ 01]\nРЕЖИМ=7\nГРУППА/ЗОНА=3\nСЕКЦИЯ=1/01\nШАГ 01=ПУ-П /01/ВКЛ /000\n" +
        others);
    const QByteArray config = readBytes(path);
    const QByteArray table = readBytes(dir.file(QStringLiteral("tower.tb0")));
    ASSERT_FALSE(table.isEmpty());
    setObject(kFirstValveRow, QStringLiteral("СКЛАД"), QStringLiteral("ПУ-П "),
              QStringLiteral("02"));
    setObject(13, QString::fromUtf8(c.zone), QStringLiteral("ПУ-П "), QStringLiteral("05"));
    if (c.renameZone) test::zoneGrid(form)->setCells(1, 1, QStringLiteral("ХОЛЛ"));
    test::child<StringGrid>(scenarios(), QStringLiteral("StringGrid3"))->setCurrentCell(1, 1);
    scenarios().StringGrid3DblClick();
    grid()->setCurrentCell(1, 2);

    click("Button15");
    ASSERT_EQ(fakeDialogs().messages.size(), 1u);
    const auto& message = fakeDialogs().messages[0];
    EXPECT_TRUE(message.text.startsWith(QString::fromUtf8(c.message)))
        << message.text.toStdString();
    // Only valve 05 stops the save, and the message names it.
    EXPECT_TRUE(message.text.contains(QStringLiteral("Э.М. КЛАПАН 05")));
    EXPECT_FALSE(message.text.contains(QStringLiteral("Э.М. КЛАПАН 01")));
    EXPECT_EQ(message.caption, QStringLiteral("Внимание"));
    EXPECT_EQ(message.icon, MsgIcon::Error);
    EXPECT_EQ(grid()->Row(), 13);
    EXPECT_EQ(readBytes(path), config);
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("tower.tb0"))), table);
    EXPECT_EQ(scenarios().OpenScenario(), 1);
    // The grid keeps the edits for the user to mend.
    EXPECT_EQ(row(kFirstValveRow), QStringList({"СКЛАД", "ПУ-П /02"}));
  }
}

// Every valve refused is counted, but a long list is cut to keep the message on the screen.
TEST_F(SmokeScreenTest, ALongRefusalNamesTheFirstValvesAndCountsTheRest) {
  std::string scenarios;
  for (int n = 1; n <= 64; ++n) {
    scenarios +=
        QStringLiteral("[СЦЕНАРИЙ %1]\nРЕЖИМ=2\n").arg(n, 2, 10, QLatin1Char('0')).toStdString();
  }
  open(scenarios);
  for (int valve = 1; valve <= 20; ++valve) {
    grid()->setCells(1, kFirstValveRow + valve - 1, QStringLiteral("ВХОД"));
    grid()->setCells(2, kFirstValveRow + valve - 1, QStringLiteral("ПУ-П /01"));
  }
  const QByteArray before = readBytes(path);
  click("Button15");
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  const QStringList lines = fakeDialogs().messages[0].text.split(u'\n');
  EXPECT_TRUE(lines.contains(QStringLiteral("Э.М. КЛАПАН 12")));
  EXPECT_FALSE(lines.contains(QStringLiteral("Э.М. КЛАПАН 13")));
  EXPECT_TRUE(lines.contains(QStringLiteral("… и ещё 8")));
  EXPECT_EQ(readBytes(path), before);
}

TEST_F(SmokeScreenTest, DeletingASectionLeavesTheOtherSectionAndTheDirections) {
  open(
      "[СЕКЦИЯ 1]\nВЕНТ. ВЫТЯЖНОЙ 1=ППКП1/01\nЭ.М. КЛАПАН 01_ЗОНА=ВХОД\n"
      "Э.М. КЛАПАН 01_РЕЛЕ=ПУ-П /01\n[СЕКЦИЯ 2]\nВЕНТ. ВЫТЯЖНОЙ 1=ППКП1/02\n"
      "[СЦЕНАРИЙ 01]\nРЕЖИМ=7\nГРУППА/ЗОНА=0\nСЕКЦИЯ=1/01\n"
      "[СЦЕНАРИЙ 02]\nРЕЖИМ=7\nГРУППА/ЗОНА=1\nСЕКЦИЯ=2/01\n"
      "[СЦЕНАРИЙ 03]\nРЕЖИМ=7\nГРУППА/ЗОНА=3\nТУШЕНИЕ=1\n");
  openRow(1);
  click("Button16");
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(row(1), QStringList({"СЕКЦИЯ 1", ""}));
  EXPECT_EQ(row(kFirstValveRow), QStringList({"", ""}));
  EXPECT_EQ(scenarioRow(1), QStringList({"", "", ""}));
  EXPECT_EQ(scenarioRow(2), QStringList({"2ПОЖ. В ЗОНЕ", "СКЛАД", "  Д.У."}));
  EXPECT_EQ(scenarioRow(3), QStringList({"2ПОЖ. В ЗОНЕ", "ТАМБУР", "  П.Т."}));
  const IniFile config(path);
  EXPECT_FALSE(config.SectionExists(QStringLiteral("СЕКЦИЯ 1")));
  EXPECT_TRUE(config.SectionExists(QStringLiteral("СЕКЦИЯ 2")));
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

TEST_F(SmokeScreenTest, ScreenLaysOutCleanlyAtTheSmallestWindowSize) {
  open("[СЕКЦИЯ 1]\nЭ.М. КЛАПАН 01_ЗОНА=ВХОД\nЭ.М. КЛАПАН 01_РЕЛЕ=БКА18/60\n");
  form.resize(form.minimumSize());
  form.show();
  test::showPage(form, "TabSheet6");
  QCoreApplication::processEvents();
  EXPECT_EQ(test::layoutProblems(form).join(u'\n').toStdString(), "");
  test::saveRender(form, QStringLiteral("smoke_section"));

  openRow(kFirstValveRow);
  QCoreApplication::processEvents();
  EXPECT_EQ(test::layoutProblems(form).join(u'\n').toStdString(), "");
  // The section's buttons and the editor are on the tab in full.
  const auto* page = test::child<QWidget>(form, QStringLiteral("TabSheet6"));
  for (const QWidget* widget :
       {static_cast<QWidget*>(find<QPushButton>("Button16")), static_cast<QWidget*>(editor())}) {
    EXPECT_TRUE(page->rect().contains(QRect(widget->mapTo(page, QPoint(0, 0)), widget->size())))
        << widget->objectName().toStdString();
  }
  test::saveRender(form, QStringLiteral("smoke_editor"));
  openRow(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(test::layoutProblems(form).join(u'\n').toStdString(), "");
  test::saveRender(form, QStringLiteral("smoke_fixed_object"));
  form.resize(1300, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(test::layoutProblems(form).join(u'\n').toStdString(), "");
  test::saveRender(form, QStringLiteral("smoke_editor_large"));
}

}  // namespace
}  // namespace kalvo
