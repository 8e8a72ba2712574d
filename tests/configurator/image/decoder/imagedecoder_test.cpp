#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <map>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/inistore.h"
#include "configurator/image/decoder/imagecheck.h"
#include "configurator/image/decoder/imagedecoder.h"
#include "tests/configurator/image/decoder/decodedforms.h"
#include "tests/configurator/image/decoder/decodertest.h"
#include "tests/configurator/image/decoder/imagebuilder.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::ImageBuilder;
using test::relayFromBytes;

// A name or text as the display gives it back: the Cyrillic letters with a Latin look-alike
// return as the Latin capital.
const QString kHallBack = QStringLiteral("\u0417A\u041B");  // ЗАЛ: З, Latin A, Л
const QString kEntranceBack = QStringLiteral("BXO\u0414");  // ВХОД: Latin B X O, Д
const QString kStairsBack = QStringLiteral("\u041BECTH\u0418\u0426A 1");  // ЛЕСТНИЦА 1
const QString kShieldBack = QStringLiteral("\u0429\u0418T");              // ЩИТ: Щ, И, Latin T

// One decoded configuration in a folder of its own.
class Decoded {
 public:
  explicit Decoded(const ConfigImage& image) { test::decodeImage(image, cnf()); }

  QString cnf() const { return folder_.file(QStringLiteral("obj.cnf")); }
  QString table(int device) const { return folder_.file(QStringLiteral("obj.tb%1").arg(device)); }
  QString value(const QString& section, const QString& key) const {
    return IniFile(cnf()).ReadString(section, key, QStringLiteral("<none>"));
  }

 private:
  test::TempFolder folder_;
};

Composition composition(int console, std::vector<int> panels = {}) {
  return Composition{console, std::move(panels)};
}

QString zoneRun(int first, int last, const QString& value) {
  QStringList lines;
  for (int zone = first; zone <= last; ++zone) lines << QString::number(zone) + "=" + value;
  return lines.join(QStringLiteral("\n"));
}

QStringList split(const QStringList& lines) {
  QStringList out;
  for (const QString& line : lines) out += line.split(QLatin1Char('\n'));
  return out;
}

// ---- The whole files of one small configuration, byte for byte

TEST(ImageDecoder, WritesTheFilesOfASmallConsoleByteForByte) {
  ImageBuilder b(composition(4));
  b.zoneName(1, test::ansi(QStringLiteral("ЗАЛ")));
  b.bytes(b.layout().zoneName(3), {'A', 'B', '\n', 'C'});  // a line break from the line
  b.detector(0, 1, 1, 1, 0, test::ansi(QStringLiteral("ВХОД")));
  b.lineRelay(0, 2, relayFromBytes(0x25, 0x00, 0x00, 0x0F));  // fire, pulse, control on
  TScenarioRecord scenario;
  scenario.modeByte = 0x61;
  scenario.groupOrZone = 0;
  scenario.steps[0] = {false, 0x01, 0x3E, 5};  // console relay 2 on after 5 s
  b.scenario(1, scenario);
  TDirectionRecord direction;
  direction.zone = 0;
  direction.start = {0x81, 0x0F};    // relay 2 of the console
  direction.reserve = {0x00, 0x00};  // scenario 01
  direction.bdu[0] = {0x01, 4};      // line 2 of the console, address 5
  direction.defined = true;
  b.direction(1, direction);
  b.smokeOutput(1, 0, TOutputAddress::relayOutput(0, 2));
  b.smokeOutput(1, 8, TOutputAddress::relayOutput(0, 2));  // valve 01

  const Decoded d(b.image());
  const QString blank16 = test::padded({}, 16);
  QStringList expected = split({
      QStringLiteral("[СИСТЕМА]"),
      QStringLiteral("НАИМЕНОВАНИЕ=КАЛВО"),
      QStringLiteral("[АДРЕС ПУ-П]"),
      QStringLiteral("АДРЕС=-1"),
      QStringLiteral("[ПРИБОРЫ]"),
      QStringLiteral("ПУ-П= -4"),
      QStringLiteral("[ЗОНА]"),
      QStringLiteral("1=") + test::padded(kHallBack, 16),
      QStringLiteral("2=") + blank16,
      QStringLiteral("3=") + test::padded(QStringLiteral("AB C"), 16),
      zoneRun(4, 256, blank16),
      QStringLiteral("[ОБЩИЙ ПЛАН]"),
      QStringLiteral("0="),
      QStringLiteral("[ПЛАН ЗОНЫ ]"),
      zoneRun(1, 256, {}),
      QStringLiteral("[БКА]"),
  });
  for (int slot = 1; slot <= 64; ++slot) expected << QStringLiteral("АДРЕС %1=").arg(slot);
  expected += QStringList{
      QStringLiteral("[РЕЛЕ 02]"),
      QStringLiteral("РЕЖИМ=ПОЖАР"),
      QStringLiteral("ЗАДЕРЖКА=30"),
      QStringLiteral("ИМПУЛЬС=1"),  // "КОНТРОЛЬ" deleted: a direction drives the relay
      QStringLiteral("[СЦЕНАРИЙ 01]"),
      QStringLiteral("РЕЖИМ=6"),
      QStringLiteral("ГРУППА/ЗОНА=0"),
      QStringLiteral("ШАГ 01=ПУ-П /02/ВКЛ /005"),
      QStringLiteral("ТУШЕНИЕ=1"),
      QStringLiteral("СЕКЦИЯ=1/01"),
      QStringLiteral("[НАПРАВЛЕНИЕ 1]"),
      QStringLiteral("ЗОНА=") + kHallBack,
      QStringLiteral("ЗАПУСК=РЕЛЕ 02"),
      QStringLiteral("РЕЗЕРВ=СЦЕН 01"),
      QStringLiteral("БДУ 01=02/05"),
      QStringLiteral("[СЕКЦИЯ 1]"),
      QStringLiteral("ВЕНТ. ВЫТЯЖНОЙ 1=ПУ-П /02"),
      QStringLiteral("ВЕНТ. ВЫТЯЖНОЙ 2="),
      QStringLiteral("ВЕНТ. ПРИТОЧНЫЙ 1="),
      QStringLiteral("ВЕНТ. ПРИТОЧНЫЙ 2="),
      QStringLiteral("УПРАВЛЕНИЕ ЛИФТАМИ 1="),
      QStringLiteral("УПРАВЛЕНИЕ ЛИФТАМИ 2="),
      QStringLiteral("ОПОВЕЩЕНИЕ 1="),
      QStringLiteral("ОПОВЕЩЕНИЕ 2="),
      QStringLiteral("Э.М. КЛАПАН 01_ЗОНА=") + kHallBack,
      QStringLiteral("Э.М. КЛАПАН 01_РЕЛЕ=ПУ-П /02"),
  };
  // No [СЕКЦИЯ 2]: the fixed byte 0x05 at 0x7FF lies in its slot on a console of 4 lines alone,
  // as the second byte of an output that is not set.
  EXPECT_EQ(test::readBytes(d.cnf()), test::crlfLines(expected));
  EXPECT_EQ(test::readBytes(d.table(0)), test::crlfLines({
                                             QStringLiteral("[И01-01]"),
                                             QStringLiteral("ТИП=ТЕПЛОВОЙ"),
                                             QStringLiteral("ЗОНА=") + kHallBack,
                                             QStringLiteral("СОСТОЯНИЕ=ВКЛ"),
                                             QStringLiteral("ТЕКСТ=") + kEntranceBack,
                                         }));
  EXPECT_EQ(test::checkDecodedForms(d.cnf()), QStringList());
}

TEST(ImageDecoder, CompositionAndDetectorTablesFollowTheLineTable) {
  test::TempFolder folder;
  const QString cnf = folder.file(QStringLiteral("obj.cnf"));
  // A table of an earlier configuration is replaced; those of devices the image lacks go.
  test::writeBytes(folder.file(QStringLiteral("obj.tb1")),
                   test::crlfLines({"[И11-01]", "ТИП=БКА"}));
  test::writeBytes(folder.file(QStringLiteral("obj.tb5")), "old");
  test::writeBytes(folder.file(QStringLiteral("obj.tb8")), "old");
  test::writeBytes(folder.file(QStringLiteral("obj.tb9")), "not a device's");
  test::decodeImage(ImageBuilder(composition(8, {8, 4})).image(), cnf);

  const QByteArray file = test::readBytes(cnf);
  EXPECT_TRUE(file.contains(
      test::crlfLines({"[ПРИБОРЫ]", "ПУ-П= -8", "ППКП1= -8", "ППКП2= -4", "[ЗОНА]"})));
  const IniFile ini(cnf);
  EXPECT_EQ(ini.ReadString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ППКП2"), {}), "-4");
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ППКП3")));
  for (int device = 0; device <= 2; ++device) {
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("obj.tb%1").arg(device))));
  }
  EXPECT_EQ(test::readBytes(folder.file(QStringLiteral("obj.tb1"))), QByteArray());
  for (int device = 3; device <= 8; ++device) {
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("obj.tb%1").arg(device))));
  }
  EXPECT_EQ(test::readBytes(folder.file(QStringLiteral("obj.tb9"))), "not a device's");
}

// ---- Detector slots

TEST(ImageDecoder, DetectorSlots) {
  ImageBuilder b(composition(8, {4}));
  b.zoneName(1, test::ansi(QStringLiteral("ЗАЛ")));
  b.zoneName(6, test::ansi(QStringLiteral("ЛЕСТНИЦА 1")));
  const auto entry = [](bool off, int zone, int type, std::uint16_t text) {
    return TDetectorEntry{off, static_cast<std::uint16_t>(zone), static_cast<std::uint8_t>(type),
                          text};
  };
  const std::uint16_t plain = b.ansiText(test::ansi(QStringLiteral("ЩИТ")));
  const std::uint16_t longText = b.text(QByteArray(25, 'X'));
  const std::uint16_t control =
      b.text(QByteArray("A\x01"
                        "B\tC\rD"));
  struct Case {
    int device, line, number;
    TDetectorEntry entry;
    std::optional<QStringList> values;  // ТИП, ЗОНА, СОСТОЯНИЕ, ТЕКСТ; none: no section
  } cases[] = {
      {0, 1, 1, entry(true, 5, 3, plain),
       QStringList{"СВЕТОВОЙ", kStairsBack, "ВЫКЛ", kShieldBack}},
      {0, 8, 60, entry(false, 0, 7, plain), QStringList{"БКА", kHallBack, "ВКЛ", kShieldBack}},
      {1, 4, 2, entry(false, 1, 0, plain), QStringList{"ДЫМОВОЙ", "", "ВКЛ", kShieldBack}},
      // A zone that matched no zone name when written has none (not the name of zone 1).
      {0, 2, 3, entry(false, 256, 2, plain), QStringList{"РУЧНОЙ", "", "ВКЛ", kShieldBack}},
      // 25 display bytes before the 0 byte read back as 20 characters.
      {0, 2, 4, entry(false, 0, 4, longText),
       QStringList{"КОНТАКТ", kHallBack, "ВКЛ", QString(20, QLatin1Char('X'))}},
      // Control bytes never reach the file.
      {0, 2, 5, entry(false, 0, 5, control), QStringList{"ТЕХНОЛОГ", kHallBack, "ВКЛ", "A B C D"}},
      {0, 2, 6, entry(false, 0, 6, 0xFFFF), std::nullopt},  // no detector
      // Records that point outside their domain are skipped.
      {0, 3, 1, entry(false, 255, 0, plain), std::nullopt},  // zone value 257, set below
      {0, 3, 2, entry(false, 0, 0, 0x0100), std::nullopt},   // text in the line pages
      {0, 3, 3, entry(false, 0, 0, static_cast<std::uint16_t>(b.layout().textArea - 1)),
       std::nullopt},
      {0, 3, 4, entry(false, 0, 0, 0x8000), std::nullopt},  // text in the menu bank
  };
  for (const Case& c : cases) b.detector(c.device, c.line, c.number, c.entry);
  b.bytes(b.layout().slotAddress(2, 0), {0x08, 0x08, highByte(plain), lowByte(plain)});

  const Decoded d(b.image());
  for (const Case& c : cases) {
    const QString id = DetectorId::make(c.device, c.line, c.number)->text();
    SCOPED_TRACE(id.toStdString());
    const IniFile table(d.table(c.device));
    if (!c.values) {
      EXPECT_FALSE(table.SectionExists(id));
      continue;
    }
    EXPECT_EQ(table.ReadSection(id), (QStringList{"ТИП", "ЗОНА", "СОСТОЯНИЕ", "ТЕКСТ"}));
    QStringList values;
    for (const QString& key : table.ReadSection(id)) values << table.ReadString(id, key, {});
    EXPECT_EQ(values, *c.values);
  }
  // Only the listed detectors (and none from the device-name entries in slot 60).
  EXPECT_EQ(IniFile(d.table(0)).ReadSections().size(), 5);
  EXPECT_EQ(IniFile(d.table(1)).ReadSections(), QStringList{"И14-02"});
  EXPECT_EQ(test::checkDecodedForms(d.cnf()), QStringList());
}

// A detector, a relay and a direction name a zone as the reader gives [ЗОНА] back: without the
// blanks around the name, the blanks inside kept.
TEST(ImageDecoder, ZoneIsNamedAsTheFileGivesItBack) {
  ImageBuilder b(composition(8, {4}));
  b.zoneName(2, test::ansi(QStringLiteral("  ЦЕХ  2 ")));
  const std::uint16_t plain = b.ansiText(test::ansi(QStringLiteral("ЩИТ")));
  b.detector(0, 1, 1, TDetectorEntry{false, 1, 0, plain});

  const Decoded d(b.image());
  const QString stored = IniFile(d.cnf()).ReadString(kZoneSection, zoneKey(2), {});
  EXPECT_EQ(stored.size(), 6);
  EXPECT_FALSE(stored.startsWith(QLatin1Char(' ')));
  // As bytes: a reader would drop blanks left in front of the value.
  EXPECT_TRUE(test::readBytes(d.table(0)).contains(test::crlfLines({"ЗОНА=" + stored})));
}

// ---- Relays: the line relays, the relay units and the modules share one rule

struct RelayCase {
  const char* name;
  std::uint8_t bytes[4];
  std::optional<QStringList> keys;  // key=value in file order; none: no section
};

const RelayCase kRelayCases[] = {
    {"fire, control off, pulse, extinguishing",
     {0xA4, 0x00, 0x00, 0x0F},
     QStringList{"РЕЖИМ=ПОЖАР", "ЗАДЕРЖКА=30", "ИМПУЛЬС=1", "ТУШЕНИЕ=1"}},
    {"fire, control on, not extinguishing",
     {0x25, 0x00, 0x00, 0x0F},
     QStringList{"РЕЖИМ=ПОЖАР", "ЗАДЕРЖКА=30", "ИМПУЛЬС=1", "КОНТРОЛЬ=1"}},
    {"alert", {0xB1, 0x07, 0x03, 0x00}, QStringList{"РЕЖИМ=ОПОВЕЩ", "ЗАДЕРЖКА=0"}},
    {"on failure, any zone",
     {0x91, 0xFF, 0x00, 0x01},
     QStringList{"РЕЖИМ=ПО ОТКАЗУ", "ЗОНА=В ЛЮБОЙ", "ЗАДЕРЖКА=2"}},
    {"on failure, unnamed zone",
     {0x91, 0x09, 0x00, 0x00},
     QStringList{"РЕЖИМ=ПО ОТКАЗУ", "ЗОНА=В ЛЮБОЙ", "ЗАДЕРЖКА=0"}},
    {"on failure, named zone",
     {0x91, 0x05, 0x00, 0x00},
     QStringList{"РЕЖИМ=ПО ОТКАЗУ", "ЗОНА=" + kStairsBack, "ЗАДЕРЖКА=0"}},
    // Any zone in the zone modes too: an empty zone would lose the relay at the next write.
    {"one in zone, any zone",
     {0xE1, 0xFF, 0x00, 0x00},
     QStringList{"РЕЖИМ=1 В ЗОНЕ", "ЗОНА=В ЛЮБОЙ", "ЗАДЕРЖКА=0"}},
    {"two in zone, any zone",
     {0x71, 0xFF, 0x00, 0x7F},
     QStringList{"РЕЖИМ=2 В ЗОНЕ", "ЗОНА=В ЛЮБОЙ", "ЗАДЕРЖКА=254", "КОНТРОЛЬ=1"}},
    {"two in zone, named zone",
     {0xF1, 0x05, 0x00, 0x00},
     QStringList{"РЕЖИМ=2 В ЗОНЕ", "ЗОНА=" + kStairsBack, "ЗАДЕРЖКА=0"}},
    {"one in zone, unnamed zone",
     {0xE1, 0x09, 0x00, 0x00},
     QStringList{"РЕЖИМ=1 В ЗОНЕ", "ЗОНА=", "ЗАДЕРЖКА=0"}},
    {"one in group",
     {0xC1, 0x05, 0x03, 0x00},
     QStringList{"РЕЖИМ=1 В ГРУППЕ", "ЗОНА=3", "ЗАДЕРЖКА=0"}},
    {"two in group 8",
     {0xD1, 0x00, 0x07, 0x00},
     QStringList{"РЕЖИМ=2 В ГРУППЕ", "ЗОНА=7", "ЗАДЕРЖКА=0"}},
    {"no mode", {0x80, 0x00, 0x00, 0x00}, std::nullopt},
    {"no mode, other bits", {0x0D, 0x05, 0x03, 0x10}, std::nullopt},
    // A group past 8 is kept as read, for the encoder to write back.
    {"group byte 0xFE",
     {0xC1, 0x00, 0xFE, 0x00},
     QStringList{"РЕЖИМ=1 В ГРУППЕ", "ЗОНА=254", "ЗАДЕРЖКА=0"}},
    // Outside the domain of "ЗАДЕРЖКА" (0 to 255): skipped.
    {"delay 256", {0xA1, 0x00, 0x00, 0x80}, std::nullopt},
};

QStringList keyLines(const IniFile& ini, const QString& section) {
  QStringList lines;
  for (const QString& key : ini.ReadSection(section)) {
    lines << key + "=" + ini.ReadString(section, key, {});
  }
  return lines;
}

TEST(ImageDecoder, RelayRecordsOfEveryKind) {
  ImageBuilder b(composition(8, {8}));
  b.zoneName(6, test::ansi(QStringLiteral("ЛЕСТНИЦА 1")));
  const int count = static_cast<int>(std::size(kRelayCases));
  ASSERT_LE(count, 16);
  for (int i = 0; i < count; ++i) {
    const auto& c = kRelayCases[i];
    const TRelayRecord record = relayFromBytes(c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]);
    b.lineRelay(i / 8, i % 8 + 1, record);
    b.unitRelay(i / 8 + 2, i % 8 + 1, record);
    TModuleRecord module;
    module.relay = record;
    module.lineIndex = static_cast<std::uint8_t>(i);
    module.zeroBasedAddress = static_cast<std::uint8_t>(i + 10);
    b.module(i + 1, module);
  }
  const Decoded d(b.image());
  const IniFile ini(d.cnf());
  for (int i = 0; i < count; ++i) {
    const auto& c = kRelayCases[i];
    const QString module = ModuleId::make(i / 8, i % 8 + 1, i + 11)->text();
    const QString sections[] = {lineRelaySection(i / 8, i % 8 + 1),
                                unitRelaySection(i / 8 + 2, i % 8 + 1), module};
    for (const QString& section : sections) {
      SCOPED_TRACE(std::string(c.name) + " in " + section.toStdString());
      if (c.keys) {
        EXPECT_EQ(keyLines(ini, section), *c.keys);
      } else {
        EXPECT_FALSE(ini.SectionExists(section));
      }
    }
    EXPECT_EQ(ini.ReadString(kModuleSlotsSection, moduleSlotKey(i + 1), {}),
              c.keys ? module : QString());
  }
  EXPECT_EQ(test::checkDecodedForms(d.cnf()), QStringList());
}

TEST(ImageDecoder, ModulesFindTheirDeviceThroughTheLineTable) {
  // Console of 8 lines (indexes 0-7), panel 1 of 4 (8-11), panel 2 of 8 (12-19).
  ImageBuilder b(composition(8, {4, 8}));
  struct Case {
    std::uint8_t lineIndex;
    std::uint8_t zeroBasedAddress;
    QString name;  // empty: skipped
  } cases[] = {
      {0, 0, "A01-01"},  {7, 59, "A08-60"}, {8, 4, "A11-05"},  {9, 4, "A12-05"},
      {11, 0, "A14-01"}, {12, 0, "A21-01"}, {19, 9, "A28-10"}, {20, 0, ""},  // beyond the last line
      {0xFF, 0, ""},                                                         //
      {3, 60, ""},                                                           // address 61
      {3, 0xFF, ""},
  };
  int slot = 0;
  for (const Case& c : cases) {
    TModuleRecord module;
    module.relay = relayFromBytes(0xA1, 0, 0, 0);
    module.lineIndex = c.lineIndex;
    module.zeroBasedAddress = c.zeroBasedAddress;
    b.module(++slot, module);
  }
  const Decoded d(b.image());
  slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(d.value(kModuleSlotsSection, moduleSlotKey(++slot)), c.name);
    if (!c.name.isEmpty()) {
      EXPECT_EQ(d.value(c.name, kRelayModeKey), "ПОЖАР");
    }
  }
  EXPECT_EQ(test::checkDecodedForms(d.cnf()), QStringList());
}

TEST(ImageDecoder, OlderSmokeLinksNameRelaysAndModules) {
  ImageBuilder b(composition(8, {8}));  // A = 0x1000: relay-unit page 0x10, module page 0x11
  TModuleRecord module;
  module.relay = relayFromBytes(0xA1, 0, 0, 0);
  module.lineIndex = 0x0A;  // read here as a line code: panel 1, line 3
  module.zeroBasedAddress = 4;
  b.module(3, module);
  const std::size_t page = b.layout().smokeControlTable;
  // Group 1: direction 2, with objects 1 to 6; group 2 empty; group 3 with direction 5 (outside
  // 1 to 4) is skipped.
  b.bytes(page, {0x00, 0x01, 0x0A, 0x3E,  // 1: line relay of line code 0x0A
                 0x10, 0x09,              // 2: relay-unit relay 9 = unit 2 relay 2
                 0x11, 0x02,              // 3: module record 3
                 0x48, 0x3E,              // 4: line code of device 9: no relay
                 0x10, 0x30,              // 5: relay-unit index 48: no relay
                 0x11, 0x40});            // 6: module record 65: none
  b.bytes(page + 128, {0x00, 0x04, 0x01, 0x3E});
  const Decoded d(b.image());
  const IniFile ini(d.cnf());
  const QString linked[][2] = {{"РЕЛЕ 13", "1"}, {"БРВУ 22", "2"}, {"A13-05", "3"}};
  for (const auto& [section, object] : linked) {
    SCOPED_TRACE(section.toStdString());
    EXPECT_EQ(ini.ReadString(section, kRelaySmokeObjectKey, {}), object);
    EXPECT_EQ(ini.ReadString(section, kRelaySmokeDirectionKey, {}), "2");
  }
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("РЕЛЕ 02")));
  EXPECT_EQ(test::checkDecodedForms(d.cnf()), QStringList());
}

// ---- Scenarios

TEST(ImageDecoder, ScenarioStepsAndModes) {
  ImageBuilder b(composition(8, {8, 4}));  // relay-unit code 0x18
  TScenarioRecord steps;
  steps.modeByte = 0x41;
  steps.groupOrZone = 3;
  const TScenarioStep list[] = {
      {true, 0x18, 0x14, 10},    // relay-unit 3 relay 5 off after 10 s
      {false, 0x0C, 0x3E, 0},    // relay 5 of panel 1
      {false, 0x02, 0x3E, 255},  // relay 3 of the console
      {true, 0x09, 0x04, 1},     // module 05 on line 2 of panel 1
      {false, 0x09, 0x3C, 1},    // module address 61: left out, the steps go on
      {false, 0x18, 0x30, 1},    // relay-unit index 48: left out
      {false, 0x48, 0x3E, 1},    // panel 9: left out
      {false, 0x13, 0x3E, 7},    // relay 4 of panel 2
      // Outputs of devices past the last panel: left out, as a write would refuse them.
      {false, 0x40, 0x3E, 7},  // relay 1 of panel 8
      {false, 0x19, 0x3E, 7},  // relay 2 of panel 3 (its relay 1 is the relay units' code)
      {true, 0x21, 0x04, 7},   // a module on line 2 of panel 4
  };
  std::copy(std::begin(list), std::end(list), steps.steps.begin());
  b.scenario(1, steps);
  TScenarioRecord modeless;  // byte 0 0x01: mode 0, steps without "РЕЖИМ"
  modeless.modeByte = 0x01;
  modeless.groupOrZone = 9;
  modeless.steps[0] = {false, 0x00, 0x3E, 0};
  modeless.steps[2] = {false, 0x00, 0x3E, 0};  // after the end mark: not read
  b.scenario(2, modeless);
  TScenarioRecord general;
  general.modeByte = 0x21;
  general.groupOrZone = 5;
  b.scenario(3, general);
  TScenarioRecord anyZone;
  anyZone.modeByte = 0x71;
  anyZone.groupOrZone = 255;
  b.scenario(64, anyZone);
  TScenarioRecord group9;  // a group past 8, kept as read with its steps
  group9.modeByte = 0x51;
  group9.groupOrZone = 8;
  group9.steps[0] = {false, 0x00, 0x3E, 0};
  b.scenario(5, group9);
  TScenarioRecord groupFF = group9;
  groupFF.modeByte = 0x41;
  groupFF.groupOrZone = 0xFF;
  b.scenario(6, groupFF);

  const Decoded d(b.image());
  const IniFile ini(d.cnf());
  EXPECT_EQ(keyLines(ini, scenarioSection(1)),
            (QStringList{"РЕЖИМ=4", "ГРУППА/ЗОНА=3", "ШАГ 01=БРВУ3/05/ВЫКЛ/010",
                         "ШАГ 02=ППКП1/05/ВКЛ /000", "ШАГ 03=ПУ-П /03/ВКЛ /255",
                         "ШАГ 04=БКА12/05/ВЫКЛ/001", "ШАГ 08=ППКП2/04/ВКЛ /007"}));
  EXPECT_EQ(keyLines(ini, scenarioSection(2)), (QStringList{"ШАГ 01=ПУ-П /01/ВКЛ /000"}));
  EXPECT_EQ(keyLines(ini, scenarioSection(3)), (QStringList{"РЕЖИМ=2"}));
  EXPECT_EQ(keyLines(ini, scenarioSection(64)), (QStringList{"РЕЖИМ=7", "ГРУППА/ЗОНА=255"}));
  EXPECT_FALSE(ini.SectionExists(scenarioSection(4)));
  EXPECT_EQ(keyLines(ini, scenarioSection(5)),
            (QStringList{"РЕЖИМ=5", "ГРУППА/ЗОНА=8", "ШАГ 01=ПУ-П /01/ВКЛ /000"}));
  EXPECT_EQ(keyLines(ini, scenarioSection(6)),
            (QStringList{"РЕЖИМ=4", "ГРУППА/ЗОНА=255", "ШАГ 01=ПУ-П /01/ВКЛ /000"}));
  EXPECT_EQ(test::checkDecodedForms(d.cnf()), QStringList());
}

// ---- Directions

TEST(ImageDecoder, DirectionsTargetsAndBackLinks) {
  ImageBuilder b(composition(8, {8}));
  b.zoneName(3, test::ansi(QStringLiteral("ЗАЛ")));
  b.lineRelay(1, 3, relayFromBytes(0x21, 0x00, 0x00, 0x0F));  // control on
  b.unitRelay(2, 7, relayFromBytes(0x21, 0x00, 0x00, 0x00));  // control on
  b.lineRelay(0, 1, relayFromBytes(0x21, 0x00, 0x00, 0x00));  // named by a skipped direction
  TScenarioRecord scenario;
  scenario.modeByte = 0x71;
  scenario.groupOrZone = 2;
  b.scenario(5, scenario);
  const auto direction = [](std::uint8_t start, std::uint8_t reserve, std::uint8_t technological,
                            TBduRef bdu = {}) {
    TDirectionRecord r;
    r.zone = 2;
    r.start = {start, 0};
    r.reserve = {reserve, 0};
    r.technological = {technological, 0};
    r.bdu[1] = bdu;
    r.defined = true;
    return r;
  };
  b.direction(1, direction(0x04, 0x8A, 0xD6, {0x09, 4}));
  b.direction(2, direction(0xFF, 0x80, 0x80));  // no start: not read, whatever else it holds
  b.direction(3, direction(0xF8, 0xFF, 0xFF));  // relay unit 7
  b.direction(4, direction(0x80, 0x40, 0xFF));  // scenario 65
  b.direction(5, direction(0x80, 0xFF, 0xFF, {0x48, 0}));   // БДУ on device 9
  b.direction(6, direction(0x80, 0xFF, 0xFF, {0x00, 60}));  // БДУ address 61
  b.direction(8, direction(0xC8, 0xFF, 0xFF));              // relay 1 of unit 1

  const Decoded d(b.image());
  const IniFile ini(d.cnf());
  EXPECT_EQ(keyLines(ini, directionSection(1)),
            (QStringList{"ЗОНА=" + kHallBack, "ЗАПУСК=СЦЕН 05", "РЕЗЕРВ=РЕЛЕ 13", "ТЕХНОЛ=БРВУ 27",
                         "БДУ 02=12/05"}));
  EXPECT_EQ(ini.ReadString(scenarioSection(5), kScenarioDirectionKey, {}), "1");
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("РЕЛЕ 13"), kRelayControlKey));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("БРВУ 27"), kRelayControlKey));
  EXPECT_EQ(ini.ReadString(QStringLiteral("РЕЛЕ 01"), kRelayControlKey, {}), "1");
  for (int k = 2; k <= 7; ++k) {
    EXPECT_FALSE(ini.SectionExists(directionSection(k))) << k;
  }
  EXPECT_EQ(keyLines(ini, directionSection(8)),
            (QStringList{"ЗОНА=" + kHallBack, "ЗАПУСК=БРВУ 11"}));
  EXPECT_EQ(test::checkDecodedForms(d.cnf()), QStringList());
}

// ---- Smoke sections

TEST(ImageDecoder, OutputAddressTexts) {
  ImageBuilder b(composition(8));
  struct Case {
    std::uint8_t b0, b1;
    QString text;
  } cases[] = {
      {0x35, 0xFF, "ППКП3/05"},
      {0xA7, 0xFF, "БРВУ2/07"},
      {0x12, 0x05, "БКА12/05"},
      {0x04, 0xFF, "ПУ-П /04"},
      {0xE8, 0xFF, "БРВУ6/08"},
      {0x88, 0x3C, "БКА88/60"},
      {0xFF, 0xFF, ""},
      {0xFF, 0x05, ""},  // no output
      // Outside the form: device 15, relay 0 or 9, module address 0 or 61, module line 0 or 9,
      // module on a relay unit.
      {0xF3, 0xFF, ""},
      {0x30, 0xFF, ""},
      {0x39, 0xFF, ""},
      {0x12, 0x00, ""},
      {0x12, 0x3D, ""},
      {0x10, 0x05, ""},
      {0x19, 0x05, ""},
      {0x92, 0x05, ""},
  };
  test::TempFolder folder;
  IniFile unused(folder.file(QStringLiteral("unused.cnf")));
  const ImageDecoder decoder(b.image(), b.layout(), unused);
  for (const Case& c : cases) {
    b.bytes(0x100, {c.b0, c.b1});
    EXPECT_EQ(decoder.OutputAddressToText(0x100), c.text) << int{c.b0} << " " << int{c.b1};
  }
  EXPECT_EQ(decoder.OutputAddressToText(0xFFFF), "");  // the second byte lies past the image
}

TEST(ImageDecoder, SmokeSectionsFindTheirValvesThroughTheFirstSteps) {
  ImageBuilder b(composition(8, {8, 8}));
  b.zoneName(2, test::ansi(QStringLiteral("ЗАЛ")));
  b.zoneName(4, test::ansi(QStringLiteral("ЛЕСТНИЦА 1")));
  const auto scenario = [&](int number, std::uint8_t zone, TScenarioStep first) {
    TScenarioRecord r;
    r.modeByte = 0x71;
    r.groupOrZone = zone;
    r.steps[0] = first;
    b.scenario(number, r);
  };
  scenario(3, 1, {false, 0x0A, 0x3E, 0});   // ППКП1/03: valve 01 of section 1
  scenario(7, 3, {false, 0x0A, 0x3E, 9});   // the same valve: the later scenario decides its zone
  scenario(9, 1, {true, 0x11, 0x04, 0});    // БКА22/05 off: valve 02 of section 2
  scenario(10, 1, {false, 0x03, 0x3E, 0});  // ПУ-П /04: no valve has it
  // Section 1: a fan and valves 01 and 30, section 2: valves 02 and 34 (30 and 34 without a
  // scenario).
  b.smokeOutput(1, 0, TOutputAddress::relayOutput(1, 2));
  b.smokeOutput(1, 8, TOutputAddress::relayOutput(1, 3));
  b.smokeOutput(1, 37, TOutputAddress::relayOutput(0, 6));
  b.smokeOutput(2, 9 + 32, TOutputAddress::relayOutput(0, 7));  // valve 34
  b.smokeOutput(2, 9, TOutputAddress::module(2, 2, 5));         // valve 02

  const Decoded d(b.image());
  const IniFile ini(d.cnf());
  QStringList first = keyLines(ini, smokeSection(1));
  EXPECT_EQ(first,
            (QStringList{"ВЕНТ. ВЫТЯЖНОЙ 1=ППКП1/02", "ВЕНТ. ВЫТЯЖНОЙ 2=", "ВЕНТ. ПРИТОЧНЫЙ 1=",
                         "ВЕНТ. ПРИТОЧНЫЙ 2=", "УПРАВЛЕНИЕ ЛИФТАМИ 1=", "УПРАВЛЕНИЕ ЛИФТАМИ 2=",
                         "ОПОВЕЩЕНИЕ 1=", "ОПОВЕЩЕНИЕ 2=", "Э.М. КЛАПАН 01_ЗОНА=" + kStairsBack,
                         "Э.М. КЛАПАН 01_РЕЛЕ=ППКП1/03"}));
  const QStringList second = keyLines(ini, smokeSection(2));
  EXPECT_EQ(second.mid(8),
            (QStringList{"Э.М. КЛАПАН 02_ЗОНА=" + kHallBack, "Э.М. КЛАПАН 02_РЕЛЕ=БКА22/05"}));
  EXPECT_EQ(second.first(), "ВЕНТ. ВЫТЯЖНОЙ 1=");
  EXPECT_EQ(ini.ReadString(scenarioSection(3), kScenarioValveKey, {}), "1/01");
  EXPECT_EQ(ini.ReadString(scenarioSection(7), kScenarioValveKey, {}), "1/01");
  EXPECT_EQ(ini.ReadString(scenarioSection(9), kScenarioValveKey, {}), "2/02");
  EXPECT_FALSE(ini.ValueExists(scenarioSection(10), kScenarioValveKey));
  EXPECT_EQ(test::checkDecodedForms(d.cnf()), QStringList());
}

TEST(ImageDecoder, ASmokeSectionUsingOnlyLaterValvesIsRead) {
  // Slot 1 sets only valve 30, slot 2 only a fan: both sections are present, each from its slot.
  ImageBuilder b(composition(4, {4}));
  TScenarioRecord r;
  r.modeByte = 0x71;
  r.groupOrZone = 0;
  r.steps[0] = {false, 0x05, 0x3E, 0};  // ПУ-П /06
  b.scenario(1, r);
  b.smokeOutput(1, 37, TOutputAddress::relayOutput(0, 6));
  b.smokeOutput(2, 3, TOutputAddress::relayOutput(1, 1));
  const Decoded d(b.image());
  EXPECT_EQ(d.value(smokeSection(1), valveOutputKey(30)), "ПУ-П /06");
  EXPECT_EQ(d.value(smokeSection(1), kSmokeFixedObjectKeys[3]), "");
  EXPECT_EQ(d.value(smokeSection(2), kSmokeFixedObjectKeys[3]), "ППКП1/01");
  EXPECT_EQ(d.value(scenarioSection(1), kScenarioValveKey), "1/30");
}

// ---- Files

TEST(ImageDecoder, DecodingTwiceGivesTheSameFiles) {
  ImageBuilder b(composition(8, {4}));
  b.zoneName(1, test::ansi(QStringLiteral("ЗАЛ")));
  b.detector(1, 4, 7, 2, 0, test::ansi(QStringLiteral("ВХОД")));
  b.unitRelay(6, 8, relayFromBytes(0xE1, 0x00, 0x00, 0x03));
  test::TempFolder folder;
  const QString cnf = folder.file(QStringLiteral("obj.cnf"));
  test::decodeImage(b.image(), cnf);
  const QByteArray config = test::readBytes(cnf);
  const QByteArray table = test::readBytes(folder.file(QStringLiteral("obj.tb1")));
  test::decodeImage(b.image(), cnf);
  EXPECT_EQ(test::readBytes(cnf), config);
  EXPECT_EQ(test::readBytes(folder.file(QStringLiteral("obj.tb1"))), table);
}

// A configuration kept in memory keeps its detector tables there too, as the disk would hold
// them, and the disk gets nothing.
TEST(ImageDecoder, TablesGoWhereTheConfigurationIsKept) {
  ImageBuilder b(composition(8, {4}));
  b.detector(1, 4, 7, 2, 0, test::ansi(QStringLiteral("ВХОД")));
  test::TempFolder disk;
  test::decodeImage(b.image(), disk.file(QStringLiteral("obj.cnf")));
  test::TempFolder kept;
  IniMemoryStore memory;
  {
    IniFile config(kept.file(QStringLiteral("obj.cnf")), memory);
    const ImageCheck check = ValidateImage(b.image());
    ImageDecoder(b.image(), *check.layout, config).DecodeAll();
  }
  EXPECT_TRUE(test::folderState(kept.path()).empty());
  std::map<QString, QByteArray> expected;
  for (const char* name : {"obj.cnf", "obj.tb0", "obj.tb1"}) {
    expected[kept.file(QString::fromLatin1(name))] =
        test::readBytes(disk.file(QString::fromLatin1(name)));
  }
  EXPECT_EQ(memory.files(), expected);
}

// The files of an earlier configuration of that name, to be replaced by a read.
struct OldFiles {
  explicit OldFiles(const test::TempFolder& folder) : folder_(folder) {
    for (const auto& [name, bytes] : files) test::writeBytes(folder.file(name), bytes);
  }
  void expectKept() const {
    for (const auto& [name, bytes] : files) {
      EXPECT_EQ(test::readBytes(folder_.file(name)), bytes) << name.toStdString();
    }
  }
  const std::vector<std::pair<QString, QByteArray>> files = {
      {QStringLiteral("obj.cnf"), test::crlfLines({"[СИСТЕМА]", "НАИМЕНОВАНИЕ=СТАРАЯ"})},
      {QStringLiteral("obj.tb0"), test::crlfLines({"[И01-01]", "ТИП=РУЧНОЙ"})},
      {QStringLiteral("obj.tb5"), test::crlfLines({"[И51-01]", "ТИП=РУЧНОЙ"})},
  };

 private:
  const test::TempFolder& folder_;
};

TEST(ImageDecoder, ATableThatCannotBeWrittenStopsTheDecodingBeforeTheConfigurationFile) {
  ImageBuilder b(composition(8, {8}));
  test::TempFolder folder;
  const OldFiles old(folder);
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("obj.tb1")));  // in the table's way
  const QString cnf = folder.file(QStringLiteral("obj.cnf"));
  const ImageCheck check = ValidateImage(b.image());
  IniFile config(cnf);
  try {
    ImageDecoder(b.image(), *check.layout, config).DecodeAll();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unable to write to %1").arg(folder.file("obj.tb1")));
  }
  // The configuration file and the table of the absent panel 5 are as they were; only the
  // console's table, replaced before the failure, is new.
  EXPECT_EQ(test::readBytes(cnf), old.files[0].second);
  EXPECT_EQ(test::readBytes(folder.file(QStringLiteral("obj.tb5"))), old.files[2].second);
  EXPECT_EQ(config.ReadString(kSystemSection, kSystemNameKey, {}), QStringLiteral("СТАРАЯ"));
  EXPECT_TRUE(IniFile(folder.file(QStringLiteral("obj.tb0"))).ReadSections().isEmpty());
}

// A decoding stopped before its end (here by a detector table named like the configuration
// file) leaves every file of the configuration saved under that name byte for byte.
TEST(ImageDecoder, ADecodingStoppedOnTheWayLeavesTheOldFilesWhole) {
  test::TempFolder folder;
  const OldFiles old(folder);
  const QString misnamed = folder.file(QStringLiteral("obj.tb1"));  // panel 1's table
  const QByteArray misnamedBytes = test::crlfLines({"[ПРИБОРЫ]", "ПУ-П=-4"});
  test::writeBytes(misnamed, misnamedBytes);
  ImageBuilder b(composition(8, {8}));
  b.detector(0, 1, 1, 1, 0, test::ansi(QStringLiteral("ВХОД")));
  const ImageCheck check = ValidateImage(b.image());
  IniFile config(misnamed);
  EXPECT_THROW(ImageDecoder(b.image(), *check.layout, config).DecodeAll(), Error);
  old.expectKept();
  EXPECT_EQ(test::readBytes(misnamed), misnamedBytes);
  // Every object bound to the file sees it as it is, and writes to it as before.
  EXPECT_EQ(config.ReadString(kDevicesSection, deviceKey(0), {}), QStringLiteral("-4"));
  EXPECT_FALSE(config.SectionExists(kZoneSection));
  config.WriteString(kDevicesSection, deviceKey(1), QStringLiteral("-8"));
  EXPECT_EQ(test::readBytes(misnamed), test::crlfLines({"[ПРИБОРЫ]", "ПУ-П=-4", "ППКП1=-8"}));
}

}  // namespace
}  // namespace kalvo
