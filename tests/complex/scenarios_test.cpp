/*
 * Covers the scenario table: the list row built from a [СЦЕНАРИЙ nn] section, the mapping between
 * a stored group or zone and a list position, how step texts are classified and built, which
 * output devices and numbers are offered, and how a scenario is saved, erased and read. ConfigText
 * gives each case a fresh cp1251 file. Whole-file byte comparisons show that a save rewrites only
 * its own section and that a refused save writes nothing.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/inifile.h"
#include "complex/outputdevices.h"
#include "complex/scenarios.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// A configuration file written from readable text, in a folder of its own.
class ConfigText {
 public:
  // folder_ is declared before path_, so it is constructed by the time path_ is taken from it;
  // swapping the two members would use an unconstructed folder.
  explicit ConfigText(const char* utf8) : path_(folder_.file(QStringLiteral("s.cnf"))) {
    writeBytes(path_, cp1251Lines(utf8));
  }
  const QString& path() const { return path_; }
  QByteArray bytes() const { return readBytes(path_); }

 private:
  TempFolder folder_;
  QString path_;
};

// Stored group or zone numbers are 0-based positions in this list: stored 1 shows СКЛАД, 254 shows
// КРЫША, and 255 shows В ЛЮБОЙ instead of ПОДВАЛ.
constexpr const char* kZones = "[ЗОНА]\n1=ВХОД\n2=СКЛАД\n255=КРЫША\n256=ПОДВАЛ\n";

struct ListCase {
  const char* name;
  const char* section;  // the keys of [СЦЕНАРИЙ 07]
  ScenarioListRow row;
};

class ScenarioListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ScenarioListTest, RowShowsModeGroupOrZoneAndNote) {
  const ListCase& c = GetParam();
  const std::string text = std::string(kZones) + "[СЦЕНАРИЙ 07]\n" + c.section;
  const ConfigText file(text.c_str());
  const IniFile config(file.path());
  // The single-row reader and the whole list must agree. The list is 0-based, so rows[6] is
  // scenario 7, and rows[5], a scenario with no section, must be the default empty row.
  EXPECT_EQ(readScenarioListRow(config, 7), c.row);
  const auto rows = readScenarioList(config);
  EXPECT_EQ(rows[6], c.row);
  EXPECT_EQ(rows[5], ScenarioListRow{});
}

// Modes 1 to 7 each have a caption, and anything else gives none. Groups show one above the stored
// value, with a missing value shown as 0 and 2147483647 shown as 2147483648. Zones show the name
// at the stored position, or stay empty when unnamed or missing. Modes 1 to 3 show no group even
// when one is stored. ТУШЕНИЕ gives П.Т. and wins over the Д.У. of СЕКЦИЯ; either key counts even
// when empty, and the note shows even without a mode.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScenarioListTest,
    ::testing::Values(
        ListCase{"OnReset", "РЕЖИМ=1\nГРУППА/ЗОНА=3\n", {"ПО СБРОСУ", "", ""}},
        ListCase{"AnyFire", "РЕЖИМ=2\n", {"ОБЩИЙ ПОЖАР", "", ""}},
        ListCase{"TwoFires", "РЕЖИМ=3\n", {"ДВА ПОЖАРА", "", ""}},
        ListCase{"GroupOne", "РЕЖИМ=4\nГРУППА/ЗОНА=0\n", {"ПОЖАР В ГРУППЕ", "1", ""}},
        ListCase{"GroupEight", "РЕЖИМ=5\nГРУППА/ЗОНА=7\n", {"2ПОЖ. В ГРУППЕ", "8", ""}},
        ListCase{"GroupMissing", "РЕЖИМ=4\n", {"ПОЖАР В ГРУППЕ", "0", ""}},
        ListCase{
            "GroupHuge", "РЕЖИМ=4\nГРУППА/ЗОНА=2147483647\n", {"ПОЖАР В ГРУППЕ", "2147483648", ""}},
        ListCase{"ZoneTwo", "РЕЖИМ=6\nГРУППА/ЗОНА=1\n", {"ПОЖАР В ЗОНЕ", "СКЛАД", ""}},
        ListCase{"Zone255", "РЕЖИМ=7\nГРУППА/ЗОНА=254\n", {"2ПОЖ. В ЗОНЕ", "КРЫША", ""}},
        ListCase{"AnyZone", "РЕЖИМ=7\nГРУППА/ЗОНА=255\n", {"2ПОЖ. В ЗОНЕ", "В ЛЮБОЙ", ""}},
        ListCase{"UnnamedZone", "РЕЖИМ=6\nГРУППА/ЗОНА=9\n", {"ПОЖАР В ЗОНЕ", "", ""}},
        ListCase{"ZoneMissing", "РЕЖИМ=6\n", {"ПОЖАР В ЗОНЕ", "", ""}},
        ListCase{"ModeZero", "РЕЖИМ=0\nГРУППА/ЗОНА=1\n", {"", "", ""}},
        ListCase{"ModeEight", "РЕЖИМ=8\n", {"", "", ""}},
        ListCase{"ModeText", "РЕЖИМ=ПОЖАР\n", {"", "", ""}},
        ListCase{"ModeMissing", "ШАГ 01=ПУ-П /01/ВКЛ /005\n", {"", "", ""}},
        ListCase{
            "Valve", "РЕЖИМ=7\nГРУППА/ЗОНА=0\nСЕКЦИЯ=1/03\n", {"2ПОЖ. В ЗОНЕ", "ВХОД", "  Д.У."}},
        ListCase{"Direction",
                 "РЕЖИМ=7\nГРУППА/ЗОНА=1\nТУШЕНИЕ=2\n",
                 {"2ПОЖ. В ЗОНЕ", "СКЛАД", "  П.Т."}},
        ListCase{"DirectionWinsOverValve",
                 "СЕКЦИЯ=\nТУШЕНИЕ=\nРЕЖИМ=2\n",
                 {"ОБЩИЙ ПОЖАР", "", "  П.Т."}},
        ListCase{"NoteWithoutMode", "СЕКЦИЯ=2/01\n", {"", "", "  Д.У."}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ScenarioEditorValues, GroupOrZoneEntryIsTakenByPosition) {
  struct Case {
    std::optional<ScenarioMode> mode;
    int stored;
    int entry;
  };
  // The entry is the stored value itself when it falls in the mode's list: 0..7 for group modes
  // and 0..255 for zone modes, where 255 is В ЛЮБОЙ. A value out of range, a mode without a group
  // or zone, or no mode at all gives -1.
  const Case cases[] = {
      {ScenarioMode::FireInGroup, 0, 0},    {ScenarioMode::TwoFiresInGroup, 7, 7},
      {ScenarioMode::FireInGroup, 8, -1},   {ScenarioMode::FireInGroup, -1, -1},
      {ScenarioMode::FireInZone, 0, 0},     {ScenarioMode::TwoFiresInZone, 254, 254},
      {ScenarioMode::FireInZone, 255, 255}, {ScenarioMode::FireInZone, 256, -1},
      {ScenarioMode::AnyFire, 3, -1},       {std::nullopt, 3, -1},
  };
  for (const Case& c : cases) {
    StoredScenario stored;
    stored.mode = c.mode;
    stored.groupZone = c.stored;
    EXPECT_EQ(groupZoneEntry(stored), c.entry) << c.stored;
  }

  // Group modes offer the eight groups 1 to 8. A mode without a group or zone offers nothing,
  // whatever the names.
  EXPECT_EQ(groupZoneItems(ScenarioMode::FireInGroup, {}),
            QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_TRUE(groupZoneItems(ScenarioMode::TwoFires, {"ВХОД"}).isEmpty());
  // Zones 1 to 255 as the names stand (a short list gives empty names), then "В ЛЮБОЙ" in
  // place of zone 256.
  QStringList names(kZoneCount, QStringLiteral("СКЛАД"));
  names[0] = QStringLiteral("ВХОД");
  names[2] = QString();
  const QStringList zones = groupZoneItems(ScenarioMode::TwoFiresInZone, names);
  ASSERT_EQ(zones.size(), 256);
  EXPECT_EQ(zones[0], QStringLiteral("ВХОД"));
  EXPECT_EQ(zones[2], QString());
  EXPECT_EQ(zones[254], QStringLiteral("СКЛАД"));
  EXPECT_EQ(zones[255], QStringLiteral("В ЛЮБОЙ"));
  const QStringList shortList = groupZoneItems(ScenarioMode::FireInZone, {"ВХОД"});
  ASSERT_EQ(shortList.size(), 256);
  EXPECT_EQ(shortList[1], QString());
}

TEST(ScenarioEditorValues, StoredStepsAreSortedByWhatTheEditorCanShow) {
  // Only the console and panel 1 are present here, so БКА11..БКА18 are offered, while panel 2 and
  // its module lines are not.
  const QStringList devices =
      outputDeviceItems({"-8", "-4", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"});
  // Unlisted steps are well formed but name a device that is not offered. Malformed covers a
  // non-digit or over-255 delay, relay 09 on the console, a lower-case action or device, and a
  // truncated text, so lower-case ппкп1 is Malformed rather than Unlisted.
  const std::pair<const char*, StoredStepKind> cases[] = {
      {"", StoredStepKind::Empty},
      {"ПУ-П /01/ВКЛ /005", StoredStepKind::Listed},
      {"БКА18/60/ВЫКЛ/255", StoredStepKind::Listed},
      {"БРВУ6/08/ВКЛ /000", StoredStepKind::Listed},
      {"ППКП2/03/ВЫКЛ/010", StoredStepKind::Unlisted},  // panel 2 is absent
      {"БКА28/01/ВКЛ /000", StoredStepKind::Unlisted},
      {"ПУ-П /01/ВКЛ /0x5", StoredStepKind::Malformed},
      {"ПУ-П /01/ВКЛ /256", StoredStepKind::Malformed},
      {"ПУ-П /09/ВКЛ /000", StoredStepKind::Malformed},
      {"ПУ-П /01/вкл /000", StoredStepKind::Malformed},
      {"ппкп1/01/ВКЛ /000", StoredStepKind::Malformed},
      {"ПУ-П /01", StoredStepKind::Malformed},
  };
  for (const auto& [text, kind] : cases) {
    EXPECT_EQ(storedStepKind(QString::fromUtf8(text), devices), kind) << text;
  }

  // The fields are joined with slashes and the delay is padded to three digits, so 5 becomes 005.
  // The device and action arrive already padded, as "ПУ-П " and "ВКЛ " show.
  const QString step =
      scenarioStepText(QStringLiteral("ПУ-П "), QStringLiteral("01"), QStringLiteral("ВКЛ "), 5);
  EXPECT_EQ(step, QStringLiteral("ПУ-П /01/ВКЛ /005"));
  EXPECT_TRUE(ScenarioStepText::parse(step).has_value());
  EXPECT_EQ(
      scenarioStepText(QStringLiteral("БКА12"), QStringLiteral("45"), QStringLiteral("ВЫКЛ"), 255),
      QStringLiteral("БКА12/45/ВЫКЛ/255"));
}

struct DeviceCase {
  const char* name;
  LineCountTexts composition;
  QStringList panels;   // the panels offered, in order
  QStringList modules;  // the module lines after "БКА01".."БКА08"
};

class OutputDeviceListTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(OutputDeviceListTest, OffersTheConsoleThePresentPanelsTheUnitsAndEveryModuleLine) {
  const DeviceCase& c = GetParam();
  // Every list starts with an empty entry and the console, then the present panels, the six units,
  // the eight БКА0n devices, and finally the eight module lines of each present panel.
  QStringList expected{QString(), QStringLiteral("ПУ-П ")};
  expected += c.panels;
  expected += {"БРВУ1", "БРВУ2", "БРВУ3", "БРВУ4", "БРВУ5", "БРВУ6"};
  expected += {"БКА01", "БКА02", "БКА03", "БКА04", "БКА05", "БКА06", "БКА07", "БКА08"};
  expected += c.modules;
  EXPECT_EQ(outputDeviceItems(c.composition), expected);
}

QStringList moduleLines(int device) {
  QStringList lines;
  for (int line = 1; line <= 8; ++line) lines << QStringLiteral("БКА%1%2").arg(device).arg(line);
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Compositions, OutputDeviceListTest,
    ::testing::Values(
        DeviceCase{
            "ConsoleOnly", {"-8", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"}, {}, {}},
        // The console is offered even when the file says it is absent.
        DeviceCase{
            "NoConsole", {"НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"}, {}, {}},
        // Line counts do not matter; only the exact "НЕТ" leaves a panel out.
        DeviceCase{"Gaps",
                   {"-4", "-8", "НЕТ", " -4", "нет", "НЕТ", "НЕТ", "НЕТ", "-8"},
                   {"ППКП1", "ППКП3", "ППКП4", "ППКП8"},
                   moduleLines(1) + moduleLines(3) + moduleLines(4) + moduleLines(8)},
        DeviceCase{"AllPanels",
                   {"-8", "-8", "-8", "-8", "-8", "-8", "-8", "-8", "-8"},
                   {"ППКП1", "ППКП2", "ППКП3", "ППКП4", "ППКП5", "ППКП6", "ППКП7", "ППКП8"},
                   moduleLines(1) + moduleLines(2) + moduleLines(3) + moduleLines(4) +
                       moduleLines(5) + moduleLines(6) + moduleLines(7) + moduleLines(8)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OutputNumbers, ModulesHaveSixtyAddressesEverythingElseEightRelays) {
  // A module line offers 60 numbers, 01 to 60; everything else, even an empty device, offers 01 to
  // 08.
  const QStringList modules = outputNumberItems(QStringLiteral("БКА12"));
  ASSERT_EQ(modules.size(), 60);
  EXPECT_EQ(modules.front(), QStringLiteral("01"));
  EXPECT_EQ(modules.back(), QStringLiteral("60"));
  for (const char* device : {"ПУ-П ", "ППКП3", "БРВУ6", ""}) {
    EXPECT_EQ(outputNumberItems(QString::fromUtf8(device)),
              QStringList({"01", "02", "03", "04", "05", "06", "07", "08"}))
        << device;
  }
}

// Scenario 3 has a gap at step 03 and a ТУШЕНИЕ key the save must keep. Scenario 4 follows it, so
// byte checks show whether a save stays inside its own section.
constexpr const char* kStored =
    "[СЦЕНАРИЙ 03]\nРЕЖИМ=2\nТУШЕНИЕ=1\nШАГ 01=ПУ-П /01/ВКЛ /000\nШАГ 02=ППКП1/02/ВЫКЛ/010\n"
    "ШАГ 04=ПУ-П /03/ВКЛ /000\n[СЦЕНАРИЙ 04]\nРЕЖИМ=1\n";

TEST(SaveScenario, WritesModeGroupOrZoneAndStepsAndKeepsTheBackLinks) {
  const ConfigText file(kStored);
  IniFile config(file.path());
  ScenarioEdit edit;
  edit.mode = ScenarioMode::FireInZone;
  edit.groupZone = 5;
  edit.steps[0] = QStringLiteral("БКА12/45/ВЫКЛ/255");
  edit.steps[1] = QStringLiteral("ПУ-П /01/ВКЛ /000");
  // The save rewrites РЕЖИМ and steps 01 and 02 in place and keeps ТУШЕНИЕ. It drops ШАГ 04
  // because step 4 is empty, and it appends the new ГРУППА/ЗОНА at the end of the section.
  saveScenario(config, 3, edit);
  EXPECT_EQ(file.bytes(), cp1251Lines("[СЦЕНАРИЙ 03]\nРЕЖИМ=6\nТУШЕНИЕ=1\n"
                                      "ШАГ 01=БКА12/45/ВЫКЛ/255\nШАГ 02=ПУ-П /01/ВКЛ /000\n"
                                      "ГРУППА/ЗОНА=5\n[СЦЕНАРИЙ 04]\nРЕЖИМ=1\n"));

  // A group or zone that no entry showed stays as stored; modes 1 to 3 have none.
  IniFile(file.path())
      .WriteString(QStringLiteral("СЦЕНАРИЙ 03"), QStringLiteral("ГРУППА/ЗОНА"),
                   QStringLiteral("300"));
  // An unset groupZone leaves the stored value alone, even the out-of-range 300 written through a
  // second IniFile.
  edit.mode = ScenarioMode::TwoFiresInGroup;
  edit.groupZone.reset();
  saveScenario(config, 3, edit);
  EXPECT_EQ(config.ReadString(QStringLiteral("СЦЕНАРИЙ 03"), QStringLiteral("ГРУППА/ЗОНА"), "?"),
            QStringLiteral("300"));
  // TwoFires has no group or zone, so the save deletes the key even though groupZone is 4.
  edit.mode = ScenarioMode::TwoFires;
  edit.groupZone = 4;
  saveScenario(config, 3, edit);
  EXPECT_FALSE(config.ValueExists(QStringLiteral("СЦЕНАРИЙ 03"), QStringLiteral("ГРУППА/ЗОНА")));

  // A new scenario is a new section at the end.
  edit.steps = {};
  // With no steps and no group or zone, scenario 64 becomes a new section at the end that holds
  // only РЕЖИМ=3.
  saveScenario(config, 64, edit);
  EXPECT_TRUE(file.bytes().endsWith(cp1251Lines("[СЦЕНАРИЙ 64]\nРЕЖИМ=3\n")));
}

TEST(SaveScenario, AStepTheFileCannotHoldRefusesTheWholeSave) {
  for (const QString& bad :
       {QStringLiteral("ПУ-П /01/ВКЛ /000\nРЕЖИМ=1"), QString::fromUtf8("\xe4\xb8\xad")}) {
    const ConfigText file(kStored);
    IniFile config(file.path());
    const QByteArray before = file.bytes();
    ScenarioEdit edit;
    edit.mode = ScenarioMode::AnyFire;
    edit.steps[0] = QStringLiteral("ПУ-П /02/ВКЛ /000");
    edit.steps[5] = bad;
    EXPECT_THROW(saveScenario(config, 3, edit), Error);
    EXPECT_EQ(file.bytes(), before);
  }
}

TEST(EraseScenario, TakesTheWholeSectionAndLeavesAMissingOneAlone) {
  const ConfigText file(kStored);
  IniFile config(file.path());
  // Erasing drops every key of section 3. Erasing scenario 9, which has no section, changes
  // nothing and does not throw.
  eraseScenario(config, 3);
  EXPECT_EQ(file.bytes(), cp1251Lines("[СЦЕНАРИЙ 04]\nРЕЖИМ=1\n"));
  eraseScenario(config, 9);
  EXPECT_EQ(file.bytes(), cp1251Lines("[СЦЕНАРИЙ 04]\nРЕЖИМ=1\n"));
}

TEST(ReadScenario, TakesModeGroupOrZoneAndTheFifteenSteps) {
  const ConfigText file(
      "[СЦЕНАРИЙ 02]\nРЕЖИМ=6\nГРУППА/ЗОНА=12\nШАГ 01=ПУ-П /01/ВКЛ /000\nШАГ 15=X\n"
      "[СЦЕНАРИЙ 03]\nРЕЖИМ=9\nГРУППА/ЗОНА=ДВА\n");
  const IniFile config(file.path());
  // Steps are read by position, ШАГ 01 to ШАГ 15 into entries 0 to 14, whatever their text, so X
  // is kept and the missing ШАГ 02 reads as empty.
  const StoredScenario two = readScenario(config, 2);
  EXPECT_EQ(two.mode, ScenarioMode::FireInZone);
  EXPECT_EQ(two.groupZone, 12);
  EXPECT_EQ(two.steps[0], QStringLiteral("ПУ-П /01/ВКЛ /000"));
  EXPECT_EQ(two.steps[1], QString());
  EXPECT_EQ(two.steps[14], QStringLiteral("X"));
  // Mode 9 reads as no mode and a non-numeric ГРУППА/ЗОНА reads as -1; a scenario without a
  // section also gives -1.
  const StoredScenario three = readScenario(config, 3);
  EXPECT_FALSE(three.mode.has_value());
  EXPECT_EQ(three.groupZone, -1);
  EXPECT_EQ(readScenario(config, 4).groupZone, -1);
}

}  // namespace
}  // namespace kalvo
