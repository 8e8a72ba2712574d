#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/inifile.h"
#include "complex/scenariozone.h"
#include "complex/smoke.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// Zones 2 and 3 share a name; zone 256 has one of its own.
QStringList zoneNames() {
  QStringList names;
  for (int zone = 1; zone <= kZoneCount; ++zone) names << QStringLiteral("ЗОНА %1").arg(zone);
  names[0] = QStringLiteral("ВХОД");
  names[1] = QStringLiteral("СКЛАД");
  names[2] = QStringLiteral("СКЛАД");
  names[255] = QStringLiteral("ПОДВАЛ");
  return names;
}

constexpr int kFirstValveRow = 9;

class SmokeSectionTest : public ::testing::Test {
 protected:
  void given(const std::string& text) { writeBytes(path, cp1251Lines(text.c_str())); }
  QByteArray bytes() const { return readBytes(path); }

  void fixed(int row, const char* output) { objects[at(row)].output = QString::fromUtf8(output); }
  void valve(int valve, const char* zone, const char* output) {
    SmokeObject& object = objects[at(kFirstValveRow + valve - 1)];
    object.zone = QString::fromUtf8(zone);
    object.output = QString::fromUtf8(output);
  }
  std::optional<SmokeSaveRefusal> save(int section = 1) {
    IniFile config(path);
    return saveSmokeSection(config, section, objects, zoneNames());
  }
  // The "СЕКЦИЯ" of scenarios 1..64, "-" for a slot without a scenario.
  QStringList tags() const {
    const IniFile config(path);
    QStringList all;
    for (int n = 1; n <= kScenarioCount; ++n) {
      const QString section = scenarioSection(n);
      all << (config.SectionExists(section)
                  ? config.ReadString(section, kScenarioValveKey, QString())
                  : QStringLiteral("-"));
    }
    return all;
  }
  static std::size_t at(int row) { return static_cast<std::size_t>(row - 1); }

  TempFolder dir;
  QString path = dir.file(QStringLiteral("tower.cnf"));
  SmokeObjects objects;
};

TEST_F(SmokeSectionTest, GridRowsNameTheFixedObjectsThenTheValves) {
  EXPECT_EQ(smokeObjectName(1), QStringLiteral("ВЕНТ. ВЫТЯЖНОЙ 1"));
  EXPECT_EQ(smokeObjectName(8), QStringLiteral("ОПОВЕЩЕНИЕ 2"));
  EXPECT_EQ(smokeObjectName(9), QStringLiteral("Э.М. КЛАПАН 01"));
  EXPECT_EQ(smokeObjectName(64), QStringLiteral("Э.М. КЛАПАН 56"));
  EXPECT_EQ(smokeRowValve(8), 0);
  EXPECT_EQ(smokeRowValve(9), 1);
  EXPECT_EQ(smokeRowValve(64), 56);
  EXPECT_EQ(smokeRowValve(65), 0);
}

TEST_F(SmokeSectionTest, ReadsEachObjectsKeysAndNothingOfAMissingSection) {
  given(
      "[СЕКЦИЯ 2]\nВЕНТ. ПРИТОЧНЫЙ 2=БРВУ2/07\nЭ.М. КЛАПАН 03_ЗОНА=СКЛАД\n"
      "Э.М. КЛАПАН 03_РЕЛЕ=ППКП1/02\nЭ.М. КЛАПАН 56_РЕЛЕ=БКА88/60\n");
  const IniFile config(path);
  SmokeObjects expected;
  expected[at(4)].output = QStringLiteral("БРВУ2/07");
  expected[at(11)] = {QStringLiteral("СКЛАД"), QStringLiteral("ППКП1/02")};
  expected[at(64)].output = QStringLiteral("БКА88/60");
  EXPECT_EQ(readSmokeSection(config, 2), expected);
  EXPECT_EQ(readSmokeSection(config, 1), SmokeObjects{});
}

// The section's keys in grid order, and one scenario per valve with a zone and an output:
// valve on, the fixed objects with an output in row order, valve off after 010. Saved again, every
// scenario is replaced in its own slot and the file stays byte for byte.
TEST_F(SmokeSectionTest, SaveWritesTheSectionAndOneScenarioPerValveInTheFreeSlots) {
  given(
      "[ПРИБОРЫ]\nПУ-П=-8\n[СЦЕНАРИЙ 01]\nРЕЖИМ=2\nШАГ 01=ПУ-П /01/ВКЛ /000\n"
      "[СЕКЦИЯ 1]\nЭ.М. КЛАПАН 03_ЗОНА=ВХОД\nЭ.М. КЛАПАН 03_РЕЛЕ=ПУ-П /05\n");
  fixed(1, "ППКП1/02");
  fixed(7, "БКА12/05");
  valve(1, "СКЛАД", "ПУ-П /03");  // the first of the two zones named СКЛАД: index 1
  valve(2, "", "БРВУ2/07");       // no zone: its keys, no scenario
  valve(3, "ВХОД", "");           // no output: neither key, no scenario
  valve(56, "ЗОНА 255", "БКА88/60");
  ASSERT_EQ(save(), std::nullopt);
  const QByteArray expected = cp1251Lines(
      "[ПРИБОРЫ]\nПУ-П=-8\n[СЦЕНАРИЙ 01]\nРЕЖИМ=2\nШАГ 01=ПУ-П /01/ВКЛ /000\n"
      "[СЕКЦИЯ 1]\n"
      "ВЕНТ. ВЫТЯЖНОЙ 1=ППКП1/02\nВЕНТ. ВЫТЯЖНОЙ 2=\nВЕНТ. ПРИТОЧНЫЙ 1=\nВЕНТ. ПРИТОЧНЫЙ 2=\n"
      "УПРАВЛЕНИЕ ЛИФТАМИ 1=\nУПРАВЛЕНИЕ ЛИФТАМИ 2=\nОПОВЕЩЕНИЕ 1=БКА12/05\nОПОВЕЩЕНИЕ 2=\n"
      "Э.М. КЛАПАН 01_ЗОНА=СКЛАД\nЭ.М. КЛАПАН 01_РЕЛЕ=ПУ-П /03\n"
      "Э.М. КЛАПАН 02_ЗОНА=\nЭ.М. КЛАПАН 02_РЕЛЕ=БРВУ2/07\n"
      "Э.М. КЛАПАН 56_ЗОНА=ЗОНА 255\nЭ.М. КЛАПАН 56_РЕЛЕ=БКА88/60\n"
      "[СЦЕНАРИЙ 02]\nГРУППА/ЗОНА=1\nРЕЖИМ=7\nШАГ 01=ПУ-П /03/ВКЛ /000\n"
      "ШАГ 02=ППКП1/02/ВКЛ /000\nШАГ 03=БКА12/05/ВКЛ /000\nШАГ 04=ПУ-П /03/ВЫКЛ/010\n"
      "СЕКЦИЯ=1/01\n"
      "[СЦЕНАРИЙ 03]\nГРУППА/ЗОНА=254\nРЕЖИМ=7\nШАГ 01=БКА88/60/ВКЛ /000\n"
      "ШАГ 02=ППКП1/02/ВКЛ /000\nШАГ 03=БКА12/05/ВКЛ /000\nШАГ 04=БКА88/60/ВЫКЛ/010\n"
      "СЕКЦИЯ=1/56\n");
  EXPECT_EQ(bytes(), expected);
  ASSERT_EQ(save(), std::nullopt);
  EXPECT_EQ(bytes(), expected);
}

TEST_F(SmokeSectionTest, StepsRunFromValveOnThroughEveryFixedObjectToValveOff) {
  given("");
  for (int row = 1; row <= 8; ++row) fixed(row, "БРВУ1/01");
  valve(7, "ВХОД", "ППКП8/08");
  ASSERT_EQ(save(2), std::nullopt);
  const IniFile config(path);
  const QString scenario = scenarioSection(1);
  EXPECT_EQ(config.ReadString(scenario, scenarioStepKey(1), {}),
            QStringLiteral("ППКП8/08/ВКЛ /000"));
  EXPECT_EQ(config.ReadString(scenario, scenarioStepKey(9), {}),
            QStringLiteral("БРВУ1/01/ВКЛ /000"));
  EXPECT_EQ(config.ReadString(scenario, scenarioStepKey(10), {}),
            QStringLiteral("ППКП8/08/ВЫКЛ/010"));
  EXPECT_FALSE(config.ValueExists(scenario, scenarioStepKey(11)));
  EXPECT_EQ(config.ReadString(scenario, kScenarioValveKey, {}), QStringLiteral("2/07"));
  EXPECT_EQ(config.ReadString(scenario, kScenarioGroupZoneKey, {}), QStringLiteral("0"));
}

// A valve's scenario replaces the first one with its tag in its slot, a new one goes into the
// first free slot; the scenarios of the other section and of the directions stay; a valve that has
// lost its zone or output loses every scenario tagged with it.
TEST_F(SmokeSectionTest, ScenariosFollowTheirValvesAndClearedValvesLoseTheirs) {
  given(
      "[СЦЕНАРИЙ 01]\nРЕЖИМ=7\nТУШЕНИЕ=1\n"
      "[СЦЕНАРИЙ 02]\nРЕЖИМ=7\nСЕКЦИЯ=1/04\n"    // valve 4, cleared since
      "[СЦЕНАРИЙ 04]\nРЕЖИМ=7\nСЕКЦИЯ=2/05\n"    // section 2's valve 5
      "[СЦЕНАРИЙ 05]\nРЕЖИМ=7\nСЕКЦИЯ=1/05\n"    // valve 5
      "[СЦЕНАРИЙ 06]\nРЕЖИМ=7\nСЕКЦИЯ=1/04\n"    // valve 4 again
      "[СЦЕНАРИЙ 07]\nРЕЖИМ=7\nСЕКЦИЯ=1/05\n");  // valve 5's second: left as it is
  valve(4, "ВХОД", "");
  valve(5, "ВХОД", "ПУ-П /01");
  valve(6, "СКЛАД", "ПУ-П /02");
  ASSERT_EQ(save(), std::nullopt);
  // Valve 4's slots 2 and 6 are freed first: valve 5 keeps slot 5, valve 6 takes 2.
  QStringList expected(kScenarioCount, QStringLiteral("-"));
  expected[0] = QString();
  expected[1] = QStringLiteral("1/06");
  expected[3] = QStringLiteral("2/05");
  expected[4] = QStringLiteral("1/05");
  expected[6] = QStringLiteral("1/05");
  EXPECT_EQ(tags(), expected);

  // Saved again, nothing moves.
  const QByteArray once = bytes();
  ASSERT_EQ(save(), std::nullopt);
  EXPECT_EQ(tags(), expected);
  EXPECT_EQ(bytes(), once);
}

// A valve keeps its scenario number across saves, whatever happens to the valves before it; a new
// valve takes the first slot that no kept valve holds. Nothing but the saved section and its
// scenarios changes, and saving again changes nothing.
TEST_F(SmokeSectionTest, ValvesKeepTheirScenarioNumbersAndNewOnesTakeTheFirstFreeSlot) {
  struct Case {
    const char* name;
    int section;
    std::vector<const char*> before;  // "СЕКЦИЯ" of scenarios 01..: "-" none, "П.Т." a direction's
    std::vector<int> valves;          // the valves with a zone and an output when saved
    std::vector<const char*> after;  // the rest "-"
  };
  const std::vector<const char*> interleaved = {"1/01", "2/01", "1/02", "2/02",
                                                "1/03", "П.Т.", "2/03"};
  const Case cases[] = {
      {"clearing a middle valve",
       1,
       {"1/01", "1/02", "1/03", "1/04", "1/05"},
       {1, 3, 4, 5},
       {"1/01", "-", "1/03", "1/04", "1/05"}},
      {"clearing the first valve", 1, {"1/01", "1/02", "1/03"}, {2, 3}, {"-", "1/02", "1/03"}},
      {"a new valve with a free slot before the kept ones",
       1,
       {"-", "1/01", "1/02"},
       {1, 2, 3},
       {"1/03", "1/01", "1/02"}},
      {"a new valve in the slot of a cleared one",
       1,
       {"1/01", "1/02", "1/03"},
       {1, 3, 4},
       {"1/01", "1/04", "1/03"}},
      {"two sections interleaved, section 1 saved",
       1,
       interleaved,
       {1, 3, 4},
       {"1/01", "2/01", "1/04", "2/02", "1/03", "П.Т.", "2/03"}},
      {"two sections interleaved, section 2 saved",
       2,
       interleaved,
       {2, 3, 5},
       {"1/01", "2/05", "1/02", "2/02", "1/03", "П.Т.", "2/03"}},
  };
  const auto output = [](int section, int valve) {
    return QStringLiteral("БРВУ%1/%2").arg(section).arg(valve, 2, 10, QLatin1Char('0'));
  };
  // The sections of the file as name, keys and values, in file order, but for the saved section
  // and the scenarios tagged with it.
  const auto others = [this](int section) {
    const IniFile config(path);
    const QString prefix = QStringLiteral("%1/").arg(section);
    QStringList all;
    for (const QString& name : config.ReadSections()) {
      if (name == smokeSection(section)) continue;
      if (config.ReadString(name, kScenarioValveKey, {}).startsWith(prefix)) continue;
      QString text = name;
      for (const QString& key : config.ReadSection(name)) {
        text += QStringLiteral("|%1=%2").arg(key, config.ReadString(name, key, {}));
      }
      all << text;
    }
    return all;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "[ПРИБОРЫ]\nПУ-П=-8\n";
    std::array<std::string, 2> sections;
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      const std::string tag = c.before[i];
      if (tag == "-") continue;
      const int n = static_cast<int>(i) + 1;
      text += QStringLiteral("[СЦЕНАРИЙ %1]\n").arg(n, 2, 10, QLatin1Char('0')).toStdString();
      if (tag == "П.Т.") {
        text += "РЕЖИМ=2\nТУШЕНИЕ=1\n";
      } else {
        const int s = tag[0] - '0';
        const int v = std::stoi(tag.substr(2));
        const std::string out = output(s, v).toStdString();
        text += "ГРУППА/ЗОНА=0\nРЕЖИМ=7\nШАГ 01=" + out + "/ВКЛ /000\nШАГ 02=" + out +
                "/ВЫКЛ/010\nСЕКЦИЯ=" + tag + "\n";
        sections[static_cast<std::size_t>(s - 1)] += valveZoneKey(v).toStdString() + "=ВХОД\n" +
                                                     valveOutputKey(v).toStdString() + "=" + out +
                                                     "\n";
      }
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
      if (!sections[i].empty()) text += "[СЕКЦИЯ " + std::to_string(i + 1) + "]\n" + sections[i];
    }
    given(text + "[НАПРАВЛЕНИЕ 1]\nЗАПУСК=СЦЕН 06\n");
    const QStringList untouched = others(c.section);
    objects = {};
    for (const int v : c.valves) {
      valve(v, "ВХОД", output(c.section, v).toUtf8().constData());
    }

    ASSERT_EQ(save(c.section), std::nullopt);

    QStringList expected(kScenarioCount, QStringLiteral("-"));
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      const QString tag = QString::fromUtf8(c.after[i]);
      expected[static_cast<qsizetype>(i)] = tag == QStringLiteral("П.Т.") ? QString() : tag;
    }
    EXPECT_EQ(tags(), expected);
    // Each scenario switches its own valve.
    const IniFile config(path);
    for (int n = 1; n <= kScenarioCount; ++n) {
      const QString tag = expected[n - 1];
      if (!tag.startsWith(QString::number(c.section) + QLatin1Char('/'))) continue;
      EXPECT_EQ(config.ReadString(scenarioSection(n), scenarioStepKey(1), {}),
                output(c.section, tag.mid(2).toInt()) + QStringLiteral("/ВКЛ /000"))
          << n;
    }
    EXPECT_EQ(others(c.section), untouched);
    const QByteArray once = bytes();
    ASSERT_EQ(save(c.section), std::nullopt);
    EXPECT_EQ(bytes(), once);
  }
}

// Every refused save names the rows that stop it and leaves the file byte for byte: the checks
// run before the first write.
TEST_F(SmokeSectionTest, RefusedSaveWritesNothing) {
  struct Case {
    const char* name;
    std::function<void()> edit;
    SmokeSaveRefusal refusal;
  };
  using Reason = SmokeSaveRefusal::Reason;
  const Case cases[] = {
      {"zone not in the zone grid",
       [this] {
         valve(1, "ВХОД", "ПУ-П /01");
         valve(9, "вход", "ПУ-П /02");  // names match case and all
         valve(12, "ЛИФТ", "ПУ-П /03");
       },
       {Reason::UnknownZone, {17, 20}}},
      {"zone 256 is any zone",
       [this] {
         valve(1, "ВХОД", "ПУ-П /01");
         valve(2, "ПОДВАЛ", "ПУ-П /02");
       },
       {Reason::AnyZone, {10}}},
      {"outputs no step can hold",
       [this] {
         fixed(8, "СИРЕНА");
         valve(1, "ВХОД", "ППКП1/09");
         valve(2, "ВХОД", "ПУ-П /02");
       },
       {Reason::BadOutput, {8, 9}}},
  };
  given(
      "[СЕКЦИЯ 1]\nВЕНТ. ВЫТЯЖНОЙ 1=ППКП1/01\nЭ.М. КЛАПАН 03_ЗОНА=СКЛАД\n"
      "Э.М. КЛАПАН 03_РЕЛЕ=ПУ-П /03\n[СЦЕНАРИЙ 09]\nРЕЖИМ=7\nСЕКЦИЯ=1/03\n");
  const QByteArray before = bytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    objects = {};
    c.edit();
    EXPECT_EQ(save(), c.refusal);
    EXPECT_EQ(bytes(), before);
  }

  // A malformed output of a fixed object is kept as stored while no valve's scenario uses it.
  objects = {};
  fixed(8, "СИРЕНА");
  valve(1, "", "ПУ-П /01");
  EXPECT_EQ(save(), std::nullopt);
  EXPECT_EQ(IniFile(path).ReadString(smokeSection(1), smokeObjectName(8), {}),
            QStringLiteral("СИРЕНА"));
}

// With all 64 slots taken, a valve that has a scenario gets it back in its slot and a valve that
// has none is refused, by name, rather than left without one.
TEST_F(SmokeSectionTest, FullScenarioTableRefusesTheValvesThatWouldGetNone) {
  std::string text;
  for (int n = 1; n <= kScenarioCount; ++n) {
    text +=
        QStringLiteral("[СЦЕНАРИЙ %1]\nРЕЖИМ=2\n").arg(n, 2, 10, QLatin1Char('0')).toStdString();
    if (n == 40) text += "СЕКЦИЯ=1/02\n";
  }
  given(text);
  const QByteArray before = bytes();
  valve(2, "ВХОД", "ПУ-П /02");
  valve(3, "ВХОД", "ПУ-П /03");
  valve(4, "СКЛАД", "ПУ-П /04");
  EXPECT_EQ(save(), (SmokeSaveRefusal{SmokeSaveRefusal::Reason::NoFreeSlot, {11, 12}}));
  EXPECT_EQ(bytes(), before);

  objects = {};
  valve(2, "ВХОД", "ПУ-П /05");
  ASSERT_EQ(save(), std::nullopt);
  const IniFile config(path);
  EXPECT_EQ(config.ReadString(scenarioSection(40), kScenarioValveKey, {}), QStringLiteral("1/02"));
  EXPECT_EQ(config.ReadString(scenarioSection(40), scenarioStepKey(1), {}),
            QStringLiteral("ПУ-П /05/ВКЛ /000"));
}

// A text the file cannot hold is refused before the first write, so the valves before it are not
// half saved; a file that cannot be written is left as it was, and so is what the program reads.
TEST_F(SmokeSectionTest, FailuresLeaveTheFileAndItsReadersAsTheyWere) {
  given("[СЕКЦИЯ 1]\nВЕНТ. ВЫТЯЖНОЙ 1=ППКП1/01\n[СЦЕНАРИЙ 05]\nРЕЖИМ=7\nСЕКЦИЯ=1/01\n");
  const QByteArray before = bytes();
  IniFile config(path);
  valve(1, "ВХОД", "ПУ-П /01");
  valve(2, "ВХОД", "ПУ-П /02");
  valve(3, "ВХОД\nЛИФТ", "ПУ-П /03");
  EXPECT_THROW(saveSmokeSection(config, 1, objects, zoneNames()), Error);
  EXPECT_EQ(bytes(), before);

  objects = {};
  valve(1, "СКЛАД", "ПУ-П /04");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  EXPECT_THROW(saveSmokeSection(config, 1, objects, zoneNames()), FileWriteError);
  EXPECT_THROW(deleteSmokeSection(config, 1), FileWriteError);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(config.ReadString(smokeSection(1), smokeObjectName(1), {}), QStringLiteral("ППКП1/01"));
  EXPECT_EQ(config.ReadString(scenarioSection(5), kScenarioValveKey, {}), QStringLiteral("1/01"));
  EXPECT_FALSE(config.SectionExists(scenarioSection(1)));
}

TEST_F(SmokeSectionTest, DeleteErasesTheSectionAndOnlyTheScenariosTaggedWithIt) {
  given(
      "[СЕКЦИЯ 1]\nВЕНТ. ВЫТЯЖНОЙ 1=ППКП1/01\n[СЕКЦИЯ 2]\nВЕНТ. ВЫТЯЖНОЙ 1=ППКП1/02\n"
      "[СЦЕНАРИЙ 01]\nРЕЖИМ=7\nСЕКЦИЯ=1/01\n[СЦЕНАРИЙ 02]\nРЕЖИМ=7\nСЕКЦИЯ=2/01\n"
      "[СЦЕНАРИЙ 03]\nРЕЖИМ=7\nТУШЕНИЕ=1\n[СЦЕНАРИЙ 04]\nРЕЖИМ=7\nСЕКЦИЯ=1\n"
      "[СЦЕНАРИЙ 05]\nРЕЖИМ=7\nСЕКЦИЯ=\n");
  IniFile config(path);
  deleteSmokeSection(config, 1);
  EXPECT_EQ(bytes(), cp1251Lines("[СЕКЦИЯ 2]\nВЕНТ. ВЫТЯЖНОЙ 1=ППКП1/02\n"
                                 "[СЦЕНАРИЙ 02]\nРЕЖИМ=7\nСЕКЦИЯ=2/01\n"
                                 "[СЦЕНАРИЙ 03]\nРЕЖИМ=7\nТУШЕНИЕ=1\n"
                                 "[СЦЕНАРИЙ 05]\nРЕЖИМ=7\nСЕКЦИЯ=\n"));
}

TEST(ScenarioZone, OnlyZonesOneTo255CanStartAScenarioOfTheirOwn) {
  const std::pair<int, std::optional<int>> cases[] = {
      {1, 0}, {2, 1}, {255, 254}, {256, std::nullopt}, {0, std::nullopt}, {257, std::nullopt}};
  for (const auto& [zone, index] : cases) EXPECT_EQ(scenarioZoneIndex(zone), index) << zone;

  const QStringList names = zoneNames();
  EXPECT_EQ(firstZoneNamed(names, QStringLiteral("СКЛАД")), 2);
  EXPECT_EQ(firstZoneNamed(names, QStringLiteral("ПОДВАЛ")), 256);
  EXPECT_EQ(firstZoneNamed(names, QStringLiteral("склад")), 0);
  EXPECT_EQ(firstZoneNamed(names, QStringLiteral("СКЛАД ")), 0);
  // A short list: the zones it does not name are empty.
  EXPECT_EQ(firstZoneNamed({QStringLiteral("ВХОД")}, QString()), 2);
}

}  // namespace
}  // namespace kalvo
