/*
 * Checks the direction records of a configuration: the items offered for the device, number and
 * БДУ fields, the conversion between a stored output reference such as "РЕЛЕ 27" and its two
 * screen fields, reading stored directions, and saving and deleting them. The DirectionFile
 * fixture writes kComplex plus extra sections into d.cnf; save() reopens the file each time and
 * passes the file's own zone names. A save either writes the direction together with the relay or
 * scenario sections it names, or returns a refusal text; every refusal, and every failed write, is
 * checked to leave the file byte for byte as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/inifile.h"
#include "complex/configfiles.h"
#include "complex/directions.h"
#include "complex/scenariozone.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// Built from its code point so it stays the Latin K, which looks the same as the Cyrillic К.
const QString kLatinK = QStringLiteral("\u004B");

// The console and panels 1 and 3 (of 4 lines); panel 2 absent; zones 1 to 4 named, zone 5 not,
// zones 6 and 7 alike, zone 256 named.
constexpr const char* kComplex =
    "[ПРИБОРЫ]\nПУ-П=-8\nППКП1=-8\nППКП2=НЕТ\nППКП3=-4\n"
    "[ЗОНА]\n1=ВХОД\n2=СКЛАД\n3=ТАМБУР\n4=КРЫША\n6=ЦЕХ\n7=ЦЕХ\n256=ПОДВАЛ\n";

QStringList zoneNamesOf(const IniFile& config) { return readZoneNames(config); }

// "key=value" of every key of a section, in file order.
QStringList sectionLines(const IniFile& config, const QString& section) {
  QStringList lines;
  // Keys come in file order; a key with no value reads as empty.
  for (const QString& key : config.ReadSection(section)) {
    lines << key + QLatin1Char('=') + config.ReadString(section, key, QString());
  }
  return lines;
}

// Turns UTF-8 literals into the QStringList that expectations compare with.
QStringList lines(std::initializer_list<const char*> utf8) {
  QStringList out;
  for (const char* line : utf8) out << QString::fromUtf8(line);
  return out;
}

// A configuration file in a folder of its own.
class DirectionFile : public ::testing::Test {
 protected:
  // kComplex always heads the file, and the extra sections follow it.
  void write(const std::string& extra) {
    writeBytes(path, cp1251Lines((std::string(kComplex) + extra).c_str()));
  }
  // A fresh IniFile each call, so every save sees what earlier saves wrote.
  DirectionSaveResult save(int direction, const DirectionEntry& entry) {
    IniFile config(path);
    return saveDirection(config, direction, entry, zoneNamesOf(config), false);
  }
  QStringList section(const QString& name) const { return sectionLines(IniFile(path), name); }

  TempFolder dir;
  QString path = dir.file(QStringLiteral("d.cnf"));
};

// Zone 1, launch on relay 7 of panel 2 is not offered here; a full entry on listed items.
DirectionEntry entry(int zone, std::initializer_list<ScreenPair> outputs,
                     std::initializer_list<ScreenPair> bdu = {{"12", "05"}}) {
  DirectionEntry e;
  e.zone = zone;
  // The pairs fill outputs from index 0: launch, reserve, technological. BDU pairs fill from index
  // 0 too, with one "12"/"05" pair by default.
  std::size_t i = 0;
  for (const ScreenPair& p : outputs) e.outputs[i++] = p;
  i = 0;
  for (const ScreenPair& p : bdu) e.bdu[i++] = p;
  return e;
}

// The relay number follows a Latin K, as the screen's number fields show it.
ScreenPair relay(const char* device, int number) {
  return {QString::fromUtf8(device), kLatinK + QString::number(number)};
}
ScreenPair scenario(const char* number) {
  return {QStringLiteral("СЦЕН."), QString::fromUtf8(number)};
}

// ---- The lists

TEST(DirectionLists, DevicesNumbersAndBduFollowTheComposition) {
  // Entry 8, " -8", is trimmed and counts as present; "НЕТ" entries give no device.
  const LineCountTexts composition = {"-8", "-8", "НЕТ", "-4", "НЕТ", "НЕТ", "НЕТ", "НЕТ", " -8"};
  // The first item, empty, means no choice. Device names are five characters wide, so the console
  // is "ПУ-П " with a space. БРВУ1 to БРВУ6 are always offered.
  const QStringList relays = {"",      "ПУ-П ", "ППКП1", "ППКП3", "ППКП8", "БРВУ1",
                              "БРВУ2", "БРВУ3", "БРВУ4", "БРВУ5", "БРВУ6"};
  EXPECT_EQ(directionDeviceItems(composition, DirectionOutput::Launch),
            relays + QStringList{"СЦЕН."});
  EXPECT_EQ(directionDeviceItems(composition, DirectionOutput::Technological),
            relays + QStringList{"СЦЕН."});
  // A reserve output is not offered scenarios in this list; they come from reserveScenarioItems.
  EXPECT_EQ(directionDeviceItems(composition, DirectionOutput::Reserve), relays);
  // The console is offered whatever [ПРИБОРЫ] says of it.
  const LineCountTexts noConsole = {"НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ", "НЕТ"};
  EXPECT_EQ(directionDeviceItems(noConsole, DirectionOutput::Reserve).mid(0, 3),
            QStringList({"", "ПУ-П ", "БРВУ1"}));
  EXPECT_EQ(reserveScenarioItems(), QStringList({"", "СЦЕН."}));

  // Scenario numbers are two digits from 01 to 64; every relay device offers K1 to K8.
  EXPECT_EQ(directionNumberItems(QStringLiteral("СЦЕН.")).size(), 64);
  EXPECT_EQ(directionNumberItems(QStringLiteral("СЦЕН.")).first(), QStringLiteral("01"));
  EXPECT_EQ(directionNumberItems(QStringLiteral("СЦЕН.")).last(), QStringLiteral("64"));
  QStringList k;
  for (int r = 1; r <= 8; ++r) k << kLatinK + QString::number(r);
  EXPECT_EQ(directionNumberItems(QStringLiteral("БРВУ6")), k);
  EXPECT_EQ(directionNumberItems(QStringLiteral("ПУ-П ")), k);

  // A panel of four lines still offers its eight line codes; an absent one none.
  QStringList bdu{""};
  // Each present device, console included, offers its digit followed by line digits 1 to 8.
  for (const int device : {0, 1, 3, 8}) {
    for (int line = 1; line <= 8; ++line) bdu << QStringLiteral("%1%2").arg(device).arg(line);
  }
  EXPECT_EQ(bduLineItems(composition), bdu);
  EXPECT_EQ(bduLineItems(noConsole).mid(0, 3), QStringList({"", "01", "02"}));
  EXPECT_EQ(bduLineItems(noConsole).size(), 9);
  const QStringList addresses = bduAddressItems();
  // An empty item first, then addresses 01 to 60.
  ASSERT_EQ(addresses.size(), 61);
  EXPECT_EQ(addresses[0], QString());
  EXPECT_EQ(addresses[1], QStringLiteral("01"));
  EXPECT_EQ(addresses[60], QStringLiteral("60"));
}

// ---- RelayRef and the screen's texts

TEST(DirectionTexts, RelayRefAndDisplayTextForEveryKind) {
  struct Case {
    const char* stored;
    const char* display;  // "K" Latin
    const char* device;
    const char* number;
  };
  // A stored РЕЛЕ value holds the device digit and then the relay digit: "РЕЛЕ 03" is the
  // console's K3, and "РЕЛЕ 27" is ППКП2 K7. БРВУ works the same way, and СЦЕН keeps its two-digit
  // number. The screen shows the five-character device, a space, then the number.
  const std::vector<Case> cases = {
      {"РЕЛЕ 03", "ПУ-П  K3", "ПУ-П ", "K3"}, {"РЕЛЕ 27", "ППКП2 K7", "ППКП2", "K7"},
      {"РЕЛЕ 81", "ППКП8 K1", "ППКП8", "K1"}, {"БРВУ 68", "БРВУ6 K8", "БРВУ6", "K8"},
      {"БРВУ 11", "БРВУ1 K1", "БРВУ1", "K1"}, {"СЦЕН 05", "СЦЕН. 05", "СЦЕН.", "05"},
      {"СЦЕН 64", "СЦЕН. 64", "СЦЕН.", "64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const QString stored = QString::fromUtf8(c.stored);
    const QString display = outputScreenText(stored);
    EXPECT_EQ(display, QString::fromUtf8(c.display));
    EXPECT_EQ(display.left(5), QString::fromUtf8(c.device));
    EXPECT_EQ(display.mid(6, 2), QString::fromUtf8(c.number));
    // The two screen fields turn back into the exact stored text.
    EXPECT_EQ(RelayRefFromScreen(display.left(5), display.mid(6, 2)), stored);
    if (stored.startsWith(QStringLiteral("СЦЕН"))) continue;
    EXPECT_EQ(display[6], QChar(u'K'));  // Latin
  }

  // Stored values of no known kind show nothing; a damaged one shows what it holds.
  EXPECT_EQ(outputScreenText(QString()), QString());
  EXPECT_EQ(outputScreenText(QStringLiteral("ЗОНА 1")), QString());
  // Only a device digit is stored, so the relay part shows as a bare K.
  EXPECT_EQ(outputScreenText(QStringLiteral("РЕЛЕ 9")), QStringLiteral("ППКП9 K"));

  // Screen texts that name no output give no RelayRef.
  for (const auto& [device, number] :
       std::vector<std::pair<const char*, const char*>>{{"", ""},
                                                        {"ППКП2", ""},
                                                        {"СЦЕН.", ""},
                                                        {"СЦЕН.", "65"},
                                                        {"БРВУ7", "K1"},
                                                        {"ППКП2", "K9"},
                                                        {"БКА12", "K1"},
                                                        {"X", "K1"}}) {
    // Each is refused: an empty field, a scenario beyond 64, БРВУ7 beyond 6, relay K9 beyond 8, or
    // an unknown device.
    EXPECT_EQ(RelayRefFromScreen(QString::fromUtf8(device), QString::fromUtf8(number)), QString())
        << device << " " << number;
  }
}

TEST_F(DirectionFile, StoredDirectionsAreReadAsThePageShowsThem) {
  // A zone is stored by its name and a БДУ entry as "line/address". Direction 5's zone name
  // matches no zone, yet the direction still exists; the empty section 6 does not.
  write(
      "[НАПРАВЛЕНИЕ 2]\nЗОНА=СКЛАД\nЗАПУСК=РЕЛЕ 27\nТЕХНОЛ=СЦЕН 05\nБДУ 01=12/05\nБДУ 03=07/60\n"
      "[НАПРАВЛЕНИЕ 5]\nЗОНА=НИГДЕ\n[НАПРАВЛЕНИЕ 6]\n");
  const auto directions = readDirections(IniFile(path));
  // Directions are indexed from 0, so direction 2 is at [1].
  const StoredDirection& d = directions[1];
  EXPECT_TRUE(d.exists);
  EXPECT_EQ(d.zone, QStringLiteral("СКЛАД"));
  EXPECT_EQ(d.outputs[0], (ScreenPair{"ППКП2", kLatinK + "7"}));
  EXPECT_EQ(d.outputs[1], ScreenPair{});
  EXPECT_EQ(d.outputs[2], (ScreenPair{"СЦЕН.", "05"}));
  // A missing БДУ 02 leaves an empty pair, so БДУ 03 stays in the third place.
  EXPECT_EQ(d.bdu[0], (ScreenPair{"12", "05"}));
  EXPECT_EQ(d.bdu[1], ScreenPair{});
  EXPECT_EQ(d.bdu[2], (ScreenPair{"07", "60"}));
  EXPECT_TRUE(directions[4].exists);
  EXPECT_EQ(directions[4].outputs[0], ScreenPair{});
  EXPECT_FALSE(directions[5].exists);  // a section without keys is no direction
  EXPECT_FALSE(directions[0].exists);
}

// ---- Save

TEST_F(DirectionFile, SaveWritesTheDirectionAndPreparesItsRelays) {
  // Relay 7 of panel 1 was set up on the actuator screen: its supervision stays.
  write("[РЕЛЕ 17]\nРЕЖИМ=ПОЖАР\nКОНТРОЛЬ=1\n");
  // The half-filled БДУ pair {"31", ""} is skipped, and the direction's zone 2 is written as its
  // name, СКЛАД.
  const DirectionSaveResult result =
      save(2, entry(2, {relay("ППКП1", 7), relay("БРВУ6", 8), relay("ППКП1", 7)},
                    {{"12", "05"}, {"31", ""}, {"07", "60"}}));
  EXPECT_EQ(result.refusal.toStdString(), "");
  EXPECT_FALSE(result.namesScenario);
  // The same relay may be both launch and technological: both keys name РЕЛЕ 17.
  EXPECT_EQ(section(QStringLiteral("НАПРАВЛЕНИЕ 2")),
            lines({"ЗОНА=СКЛАД", "ЗАПУСК=РЕЛЕ 17", "РЕЗЕРВ=БРВУ 68", "ТЕХНОЛ=РЕЛЕ 17",
                   "БДУ 01=12/05", "БДУ 03=07/60"}));
  // Launch and technological on one relay: it keeps the launch's delay and pulse.
  EXPECT_EQ(section(QStringLiteral("РЕЛЕ 17")), lines({"РЕЖИМ=2 В ЗОНЕ", "КОНТРОЛЬ=1", "ЗОНА=СКЛАД",
                                                       "ЗАДЕРЖКА=30", "ИМПУЛЬС=1", "ТУШЕНИЕ=1"}));
  // The existing РЕЖИМ=ПОЖАР is rewritten in place and КОНТРОЛЬ=1 kept, with the new keys added
  // after it. The reserve relay gets its own delay value.
  EXPECT_EQ(section(QStringLiteral("БРВУ 68")),
            lines({"РЕЖИМ=2 В ЗОНЕ", "ЗОНА=СКЛАД", "ЗАДЕРЖКА=42", "ИМПУЛЬС=1", "ТУШЕНИЕ=1"}));
}

TEST_F(DirectionFile, SaveOfScenariosWritesModeDirectionAndZoneIndex) {
  // The scenario's existing step line stays; РЕЖИМ, ТУШЕНИЕ and ГРУППА/ЗОНА are added after it.
  write("[СЦЕНАРИЙ 05]\nШАГ 01=ПУ-П /01/ВКЛ /005\n");
  const DirectionSaveResult result =
      save(3, entry(1, {scenario("05"), scenario("06"), relay("ПУ-П ", 3)}));
  EXPECT_EQ(result.refusal.toStdString(), "");
  // true here, where outputs name scenarios; false in the relay-only save above.
  EXPECT_TRUE(result.namesScenario);
  EXPECT_EQ(
      section(QStringLiteral("НАПРАВЛЕНИЕ 3")),
      lines({"ЗОНА=ВХОД", "ЗАПУСК=СЦЕН 05", "РЕЗЕРВ=СЦЕН 06", "ТЕХНОЛ=РЕЛЕ 03", "БДУ 01=12/05"}));
  EXPECT_EQ(section(QStringLiteral("СЦЕНАРИЙ 05")),
            lines({"ШАГ 01=ПУ-П /01/ВКЛ /005", "РЕЖИМ=7", "ТУШЕНИЕ=3", "ГРУППА/ЗОНА=0"}));
  EXPECT_EQ(section(QStringLiteral("СЦЕНАРИЙ 06")),
            lines({"РЕЖИМ=7", "ТУШЕНИЕ=3", "ГРУППА/ЗОНА=0"}));
  // The technological output: no delay, no pulse.
  EXPECT_EQ(section(QStringLiteral("РЕЛЕ 03")),
            lines({"РЕЖИМ=2 В ЗОНЕ", "ЗОНА=ВХОД", "ТУШЕНИЕ=1"}));
}

// Directions 6 and 7 are saved alike, on zones 2 and 3, yet 7 writes ТЕХНОЛ before РЕЗЕРВ.
TEST_F(DirectionFile, DirectionSevenKeepsItsTechnologicalKeyBeforeTheReserve) {
  write("");
  for (const int direction : {6, 7}) {
    const DirectionEntry e =
        entry(direction - 4,
              {relay("ПУ-П ", direction), relay("БРВУ1", direction), relay("БРВУ2", direction)});
    ASSERT_EQ(save(direction, e).refusal.toStdString(), "");
  }
  EXPECT_EQ(IniFile(path).ReadSection(QStringLiteral("НАПРАВЛЕНИЕ 6")),
            QStringList({"ЗОНА", "ЗАПУСК", "РЕЗЕРВ", "ТЕХНОЛ", "БДУ 01"}));
  EXPECT_EQ(IniFile(path).ReadSection(QStringLiteral("НАПРАВЛЕНИЕ 7")),
            QStringList({"ЗОНА", "ЗАПУСК", "ТЕХНОЛ", "РЕЗЕРВ", "БДУ 01"}));
}

struct RefusalCase {
  const char* name;
  const char* extra;  // more of the file
  int direction;
  DirectionEntry entry;
  const char* says;  // part of the message
};

class DirectionRefusalTest : public DirectionFile,
                             public ::testing::WithParamInterface<RefusalCase> {};

// Every refusal leaves the file as it was, byte for byte, typed zone names included.
TEST_P(DirectionRefusalTest, RefusedSaveWritesNothing) {
  // The save is given typed zone names with true; the typed name for zone 11 must not reach the
  // file either.
  const RefusalCase& c = GetParam();
  write(c.extra);
  const QByteArray before = readBytes(path);
  IniFile config(path);
  QStringList typed = zoneNamesOf(config);
  typed[10] = QStringLiteral("НОВАЯ");
  const DirectionSaveResult result = saveDirection(config, c.direction, c.entry, typed, true);
  EXPECT_TRUE(result.refusal.contains(QString::fromUtf8(c.says))) << result.refusal.toStdString();
  EXPECT_EQ(readBytes(path), before);
}

// kGood is valid: zone 2 (СКЛАД), launch on ППКП1 K3, and the default БДУ 12/05. Each case below
// changes one thing or adds sections to the file.
const DirectionEntry kGood = entry(2, {relay("ППКП1", 3)});

// Takes a copy, so kGood itself stays the same for every case.
DirectionEntry with(DirectionEntry e, const std::function<void(DirectionEntry&)>& change) {
  change(e);
  return e;
}

// The test name comes from each case's name field. The checks cover the required fields, zone 256,
// a zone without a name or sharing one, a device with no number, a mix of reserve scenario and
// launch relay, a malformed БДУ, a direction already stored, an output already used by another
// direction, and a scenario that holds a СЕКЦИЯ key.
INSTANTIATE_TEST_SUITE_P(
    Refusals, DirectionRefusalTest,
    ::testing::Values(
        RefusalCase{"ZoneNone", "", 1, with(kGood, [](auto& e) { e.zone = 0; }),
                    "Не заполнены обязательные поля обозначенные \"*\""},
        RefusalCase{"LaunchDevice", "", 1,
                    with(kGood,
                         [](auto& e) {
                           // With both launch fields empty, the generic required-fields message is
                           // returned.
                           e.outputs[0] = {"", ""};
                         }),
                    "обязательные поля"},
        RefusalCase{"LaunchNumber", "", 1,
                    with(kGood, [](auto& e) { e.outputs[0].second.clear(); }), "обязательные поля"},
        RefusalCase{"BduLine", "", 1, with(kGood, [](auto& e) { e.bdu[0].first.clear(); }),
                    "обязательные поля"},
        RefusalCase{"BduAddress", "", 1, with(kGood, [](auto& e) { e.bdu[0].second.clear(); }),
                    "обязательные поля"},
        RefusalCase{"Zone256", "", 4, with(kGood, [](auto& e) { e.zone = 256; }),
                    "Направление 4: зону 256 выбрать нельзя"},
        RefusalCase{"UnnamedZone", "", 2, with(kGood, [](auto& e) { e.zone = 5; }),
                    "Направление 2: у зоны 5 нет названия"},
        RefusalCase{"SharedZoneName", "", 1, with(kGood, [](auto& e) { e.zone = 7; }),
                    "зона 7 называется \"ЦЕХ\", как и зона 6"},
        RefusalCase{"ReserveWithoutNumber", "", 1,
                    with(kGood,
                         [](auto& e) {
                           // For the optional outputs, a device with no number gets a message
                           // naming the output and the device.
                           e.outputs[1] = {"БРВУ2", ""};
                         }),
                    "для выхода РЕЗЕРВ выбран прибор БРВУ2, но не выбран номер"},
        RefusalCase{"TechnologicalWithoutNumber", "", 1,
                    with(kGood,
                         [](auto& e) {
                           e.outputs[2] = {"СЦЕН.", ""};
                         }),
                    "для выхода ТЕХНОЛ выбран прибор СЦЕН."},
        RefusalCase{"ReserveScenarioUnderALaunchRelay", "", 1,
                    with(kGood, [](auto& e) { e.outputs[1] = scenario("02"); }),
                    "резервом может быть сценарий только при запуске сценарием"},
        RefusalCase{"ReserveRelayUnderALaunchScenario", "", 1,
                    with(kGood,
                         [](auto& e) {
                           // A scenario launch with a relay reserve is refused the same way as the
                           // reverse.
                           e.outputs[0] = scenario("01");
                           e.outputs[1] = relay("ПУ-П ", 1);
                         }),
                    "резервом может быть сценарий"},
        RefusalCase{"BduNotAPosition", "", 1,
                    with(kGood,
                         [](auto& e) {
                           // "1" is not a two-digit line code, so "1/05" is not recognised as a
                           // position.
                           e.bdu[1] = {"1", "05"};
                         }),
                    "БДУ 02 \"1/05\" не распознан"},
        RefusalCase{"AlreadyStored", "[НАПРАВЛЕНИЕ 1]\nЗОНА=ВХОД\n", 1, kGood, "уже записано"},
        RefusalCase{"RelayOfAnotherDirection",
                    "[НАПРАВЛЕНИЕ 8]\nЗОНА=ВХОД\nЗАПУСК=РЕЛЕ 01\nТЕХНОЛ=РЕЛЕ 13\n", 1, kGood,
                    "выход ППКП1 K3 (РЕЛЕ 13) уже назначен направлению 8"},
        RefusalCase{"ScenarioOfAnotherDirection", "[НАПРАВЛЕНИЕ 2]\nРЕЗЕРВ=СЦЕН 09\n", 1,
                    with(kGood, [](auto& e) { e.outputs[2] = scenario("09"); }),
                    "выход СЦЕН. 09 (СЦЕН 09) уже назначен направлению 2"},
        RefusalCase{"ValveScenario", "[СЦЕНАРИЙ 11]\nРЕЖИМ=7\nСЕКЦИЯ=1/07\n", 1,
                    with(kGood, [](auto& e) { e.outputs[0] = scenario("11"); }),
                    "сценарий 11 сформирован для клапана дымоудаления 1/07"}),
    [](const auto& param) { return std::string(param.param.name); });

// Only zone 256 counts as any zone; its refusal text starts with the name it is given.
TEST(AnyZone, OnlyZone256ReadsAsAnyZone) {
  EXPECT_TRUE(zoneReadsAsAnyZone(256));
  EXPECT_FALSE(zoneReadsAsAnyZone(255));
  EXPECT_FALSE(zoneReadsAsAnyZone(1));
  EXPECT_TRUE(anyZoneRefusalText(QStringLiteral("Клапан 07")).startsWith("Клапан 07: зону 256"));
}

TEST_F(DirectionFile, TypedZoneNamesGoWithTheSaveInOneWrite) {
  write("");
  const QByteArray before = readBytes(path);
  IniFile config(path);
  QStringList names = zoneNamesOf(config);
  // Zone 5 has no name in the file, so the save relies on this typed name.
  names[4] = QStringLiteral("НАСОСНАЯ");  // zone 5, typed and not yet saved
  // A typed name the file cannot hold stops the save before anything is written.
  QStringList bad = names;
  bad[200] = QStringLiteral("ЗОНА \u4E2D");
  // The bad name at index 200 throws before any write, and the relay section does not appear even
  // in the open object.
  EXPECT_THROW(saveDirection(config, 1, entry(5, {relay("ПУ-П ", 2)}), bad, true), Error);
  EXPECT_EQ(readBytes(path), before);
  EXPECT_FALSE(config.SectionExists(QStringLiteral("РЕЛЕ 02")));
  const DirectionSaveResult result =
      saveDirection(config, 1, entry(5, {relay("ПУ-П ", 2)}), names, true);
  ASSERT_EQ(result.refusal.toStdString(), "");
  EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("ЗОНА"), QStringLiteral("5"), QString()),
            QStringLiteral("НАСОСНАЯ"));
  EXPECT_EQ(section(QStringLiteral("НАПРАВЛЕНИЕ 1")).first(), QStringLiteral("ЗОНА=НАСОСНАЯ"));
  EXPECT_EQ(section(QStringLiteral("РЕЛЕ 02"))[1], QStringLiteral("ЗОНА=НАСОСНАЯ"));
}

TEST_F(DirectionFile, AFailedWriteLeavesFileAndMemoryAsTheyWere) {
  write("[РЕЛЕ 13]\nРЕЖИМ=ПОЖАР\n[НАПРАВЛЕНИЕ 2]\nЗОНА=ВХОД\nЗАПУСК=РЕЛЕ 13\nБДУ 01=01/01\n");
  const QByteArray before = readBytes(path);
  IniFile config(path);
  // A read-only file makes both save and delete fail with FileWriteError.
  ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0444), 0);
  QStringList typed = zoneNamesOf(config);
  typed[0] = QStringLiteral("ПРОХОДНАЯ");
  EXPECT_THROW(saveDirection(config, 1, entry(1, {relay("ПУ-П ", 1)}), typed, true),
               FileWriteError);
  EXPECT_THROW(deleteDirection(config, 2, typed), FileWriteError);
  ::chmod(path.toLocal8Bit().constData(), 0644);
  EXPECT_EQ(readBytes(path), before);
  // What the object reads is what the file holds.
  EXPECT_FALSE(config.SectionExists(QStringLiteral("НАПРАВЛЕНИЕ 1")));
  EXPECT_FALSE(config.SectionExists(QStringLiteral("РЕЛЕ 01")));
  EXPECT_TRUE(config.SectionExists(QStringLiteral("НАПРАВЛЕНИЕ 2")));
  EXPECT_EQ(config.ReadString(QStringLiteral("РЕЛЕ 13"), QStringLiteral("РЕЖИМ"), QString()),
            QStringLiteral("ПОЖАР"));
  EXPECT_EQ(config.ReadString(QStringLiteral("ЗОНА"), QStringLiteral("1"), QString()),
            QStringLiteral("ВХОД"));
}

// ---- Delete

TEST_F(DirectionFile, DeleteErasesTheDirectionAndEverythingItNames) {
  // Direction 1 names РЕЛЕ 13, БРВУ 21 and СЦЕН 04, whose section is СЦЕНАРИЙ 04; direction 2 and
  // its relay must survive.
  write(
      "[НАПРАВЛЕНИЕ 1]\nЗОНА=ВХОД\nЗАПУСК=РЕЛЕ 13\nРЕЗЕРВ=БРВУ 21\nТЕХНОЛ=СЦЕН 04\nБДУ 01=12/05\n"
      "[РЕЛЕ 13]\nРЕЖИМ=2 В ЗОНЕ\nКОНТРОЛЬ=1\n[БРВУ 21]\nТУШЕНИЕ=1\n[СЦЕНАРИЙ 04]\nРЕЖИМ=7\n"
      "[НАПРАВЛЕНИЕ 2]\nЗОНА=ВХОД\nЗАПУСК=РЕЛЕ 14\n[РЕЛЕ 14]\nРЕЖИМ=ПОЖАР\n"
      "[СЦЕНАРИЙ 05]\nРЕЖИМ=2\n");
  IniFile config(path);
  // std::nullopt means there are no typed zone names to write.
  deleteDirection(config, 1, std::nullopt);
  const QStringList sections = IniFile(path).ReadSections();
  for (const char* gone : {"НАПРАВЛЕНИЕ 1", "РЕЛЕ 13", "БРВУ 21", "СЦЕНАРИЙ 04"}) {
    EXPECT_FALSE(sections.contains(QString::fromUtf8(gone))) << gone;
  }
  for (const char* kept : {"НАПРАВЛЕНИЕ 2", "РЕЛЕ 14", "СЦЕНАРИЙ 05", "ПРИБОРЫ", "ЗОНА"}) {
    EXPECT_TRUE(sections.contains(QString::fromUtf8(kept))) << kept;
  }
}

TEST_F(DirectionFile, DeleteErasesOnlySectionsThatARelayRefNames) {
  // "ПРИБОРЫ" and "ЗОНА" are not output references, and СЦЕН 99 lies outside scenario numbers 01
  // to 64, so none of them names a section to erase.
  write("[НАПРАВЛЕНИЕ 4]\nЗАПУСК=ПРИБОРЫ\nРЕЗЕРВ=СЦЕН 99\nТЕХНОЛ=ЗОНА\n[СЦЕНАРИЙ 99]\nРЕЖИМ=1\n");
  IniFile config(path);
  deleteDirection(config, 4, std::nullopt);
  // Only the direction section goes; the other sections keep their order.
  EXPECT_EQ(IniFile(path).ReadSections(), QStringList({"ПРИБОРЫ", "ЗОНА", "СЦЕНАРИЙ 99"}));
}

TEST_F(DirectionFile, DeletingAFreeDirectionChangesNothingButTypedZoneNamesGo) {
  write("");
  const QByteArray before = readBytes(path);
  IniFile config(path);
  // Direction 5 has no section, so nothing is written.
  deleteDirection(config, 5, std::nullopt);
  EXPECT_EQ(readBytes(path), before);
  QStringList names = zoneNamesOf(config);
  names[0] = QStringLiteral("ПРОХОДНАЯ");
  // Typed names are still written when there is no direction to delete.
  deleteDirection(config, 5, names);
  EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("ЗОНА"), QStringLiteral("1"), QString()),
            QStringLiteral("ПРОХОДНАЯ"));
}

}  // namespace
}  // namespace kalvo
