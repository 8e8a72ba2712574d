/*
 * Tests how element captions are parsed and how detector, relay and module settings are read from
 * and written to INI files. File tests write a UTF-8 fixture through cp1251Lines into a per-test
 * temporary folder and open it as an IniFile. They then call the save, read and delete functions
 * and compare sections key by key in file order through sectionLines. The other tests call pure
 * functions directly: caption parsing, group-copy ranges, the loop-type rule, smoke-link mapping,
 * relay zone refusal and the module device and line lists.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "common/errors.h"
#include "common/inifile.h"
#include "complex/elements.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::TempFolder;
using test::writeBytes;

// Letters with look-alikes, by code point.
const QString kLatinA = QStringLiteral("\u0041");
const QString kCyrillicA = QStringLiteral("\u0410");
const QString kCyrillicEr = QStringLiteral("\u0420");  // Р
const QString kCyrillicKa = QStringLiteral("\u041A");  // К
// Latin K is used below only to show that a unit relay caption needs the Cyrillic letter.
const QString kLatinK = QStringLiteral("\u004B");

// "key=value" lines of a section, in file order; empty when the section does not exist.
QStringList sectionLines(const IniFile& ini, const QString& section) {
  QStringList lines;
  for (const QString& key : ini.ReadSection(section)) {
    lines << key + QLatin1Char('=') + ini.ReadString(section, key, QString());
  }
  return lines;
}

// Builds the default names "ЗОНА 1" up to kZoneCount; index 255 holds "ЗОНА 256", which the
// zone-refusal test relies on.
QStringList zoneNames() {
  QStringList names;
  for (int zone = 1; zone <= kZoneCount; ++zone) names << QStringLiteral("ЗОНА %1").arg(zone);
  return names;
}

TEST(ElementNameTest, CaptionSelectsTheModeAndSection) {
  struct Case {
    QString caption;
    ElementKind kind;
    const char* section;
  };
  // Each case gives the kind and the INI section a caption maps to. Р05 maps to "РЕЛЕ 05" and К61
  // to "БРВУ 61", while detectors and modules use the caption itself. An empty caption still
  // parses, as a NewModule with an empty section.
  const Case cases[] = {
      {QStringLiteral("И01-01"), ElementKind::Detector, "И01-01"},
      {QStringLiteral("И88-60"), ElementKind::Detector, "И88-60"},
      {kCyrillicEr + QStringLiteral("05"), ElementKind::LineRelay, "РЕЛЕ 05"},
      {kCyrillicEr + QStringLiteral("88"), ElementKind::LineRelay, "РЕЛЕ 88"},
      {kCyrillicKa + QStringLiteral("61"), ElementKind::UnitRelay, "БРВУ 61"},
      {kLatinA + QStringLiteral("12-05"), ElementKind::Module, "A12-05"},
      {QString(), ElementKind::NewModule, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    const auto name = parseElementName(c.caption);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->kind, c.kind);
    EXPECT_EQ(name->section, QString::fromUtf8(c.section));
    EXPECT_EQ(name->caption, c.caption);
  }
  EXPECT_EQ(parseElementName(QStringLiteral("И12-05"))->detector->line(), 2);
  // A module's twin detector has the same digits with И in place of the Latin A: A37-44 pairs with
  // И37-44.
  EXPECT_EQ(parseElementName(kLatinA + QStringLiteral("37-44"))->module->twinDetector().text(),
            QStringLiteral("И37-44"));

  // Names from a file edited by hand: nothing may be taken from them by position.
  const QString malformed[] = {
      kCyrillicA + QStringLiteral("12-05"),  // Cyrillic А is no module
      kLatinA + QStringLiteral("92-05"),
      kLatinA + QStringLiteral("10-05"),
      kLatinA + QStringLiteral("12-61"),
      kLatinA + QStringLiteral("12-00"),
      kLatinA + QStringLiteral("12-5"),
      kLatinA + QStringLiteral("12-05 "),
      kLatinA + QStringLiteral("1205"),
      kLatinA + QStringLiteral("١٢-05"),
      QStringLiteral("И01-00"),
      QStringLiteral("И9"),
      kCyrillicEr + QStringLiteral("95"),
      kCyrillicEr + QStringLiteral("00"),
      kCyrillicEr + QStringLiteral("0"),
      kCyrillicEr + QStringLiteral("051"),
      kCyrillicKa + QStringLiteral("71"),
      kCyrillicKa + QStringLiteral("09"),
      kLatinK + QStringLiteral("11"),
      QStringLiteral("P05"),  // Latin P
      QStringLiteral(" "),
      QStringLiteral("РЕЛЕ 05"),
  };
  // Each of these must give no value at all, not a partly filled name.
  for (const QString& caption : malformed) {
    EXPECT_FALSE(parseElementName(caption).has_value()) << caption.toStdString();
  }
  // The error text quotes the caption exactly as it was given.
  EXPECT_EQ(malformedElementText(QStringLiteral("A1")),
            QStringLiteral("Неверное имя элемента \"A1\": элемент не может быть открыт"));
}

// gtest builds a new fixture for each test, so every file test gets its own TempFolder.
class ElementFilesTest : public ::testing::Test {
 protected:
  // Writes the UTF-8 literal through cp1251Lines to a file of the given name in the temporary
  // folder and returns its path for IniFile.
  QString given(const char* name, const char* utf8) {
    QString path = dir.file(QString::fromUtf8(name));
    writeBytes(path, cp1251Lines(utf8));
    return path;
  }
  TempFolder dir;
};

TEST_F(ElementFilesTest, DetectorSaveAndGroupCopy) {
  // И13-07 lies inside the later copy range with keys in its own order; И13-11 sits just past the
  // range end of 10.
  const QString path = given("t.tb1",
                             "[И13-05]\nСОСТОЯНИЕ=ВКЛ\n"
                             "[И13-07]\nТИП=РУЧНОЙ\nСОСТОЯНИЕ=ВКЛ\nТЕКСТ=СТАРЫЙ\n"
                             "[И13-11]\nТЕКСТ=ДАЛЬШЕ\nСОСТОЯНИЕ=ВКЛ\n");
  IniFile table(path);
  const DetectorId id = *DetectorId::parse(QStringLiteral("И13-05"));
  const DetectorCells fields{"ТЕПЛОВОЙ", "ХОЛЛ", "ВХОД 1", "ВКЛ"};
  // DetectorCells runs type, zone, text, state. The key check below shows this: ТЕПЛОВОЙ goes to
  // ТИП, ХОЛЛ to ЗОНА, ВХОД 1 to ТЕКСТ and ВКЛ to СОСТОЯНИЕ, and the new keys are appended as
  // ТЕКСТ, ТИП, ЗОНА.
  saveDetector(table, id, fields);
  // The existing key keeps its place; the new ones follow in the save's order.
  EXPECT_EQ(sectionLines(table, QStringLiteral("И13-05")),
            (QStringList{"СОСТОЯНИЕ=ВКЛ", "ТЕКСТ=ВХОД 1", "ТИП=ТЕПЛОВОЙ", "ЗОНА=ХОЛЛ"}));
  EXPECT_EQ(readDetector(table, id), fields);

  // From И13-05 with end 10, the copies go to numbers 6 through 10 on the same line, excluding the
  // source. That gives five ids in ascending order. Each copy gets state ВЫКЛ, and the old type
  // and text of И13-07 are replaced.
  const std::vector<DetectorId> written = copyDetectorGroup(table, id, 10, fields);
  ASSERT_EQ(written.size(), 5u);
  EXPECT_EQ(written.front().text(), QStringLiteral("И13-06"));
  EXPECT_EQ(written.back().text(), QStringLiteral("И13-10"));
  for (int number = 6; number <= 10; ++number) {
    const DetectorId copy = *DetectorId::make(1, 3, number);
    EXPECT_EQ(readDetector(table, copy), (DetectorCells{"ТЕПЛОВОЙ", "ХОЛЛ", "ВХОД 1", "ВЫКЛ"}))
        << number;
  }
  // A section newly made by a group copy gets the key order ТЕКСТ, ЗОНА, ТИП, СОСТОЯНИЕ, which is
  // not the order saveDetector appends in.
  EXPECT_EQ(sectionLines(table, QStringLiteral("И13-06")),
            (QStringList{"ТЕКСТ=ВХОД 1", "ЗОНА=ХОЛЛ", "ТИП=ТЕПЛОВОЙ", "СОСТОЯНИЕ=ВЫКЛ"}));
  // The edited detector keeps its state; the one past the range is untouched.
  EXPECT_EQ(readDetector(table, id).state, QStringLiteral("ВКЛ"));
  // И13-11 still reads back only its own text and state, with empty type and zone, which shows the
  // copy stopped at 10.
  EXPECT_EQ(readDetector(table, *DetectorId::make(1, 3, 11)),
            (DetectorCells{"", "", "ДАЛЬШЕ", "ВКЛ"}));

  // The end is held to the line: 60 at most, and never before the next detector.
  const DetectorId d58 = *DetectorId::make(1, 4, 58);
  // From 58, an end of 99 is held to 60, giving copies 59 and 60. An end of 3 lies before 59, so
  // one copy, 59, is still made.
  EXPECT_EQ(copyDetectorGroup(table, d58, 99, fields).size(), 2u);
  EXPECT_EQ(copyDetectorGroup(table, d58, 3, fields).size(), 1u);
  // groupCopyFirst gives no first number for 59, so nothing is copied even though 60 is on the
  // line.
  EXPECT_TRUE(copyDetectorGroup(table, *DetectorId::make(1, 4, 59), 60, fields).empty());

  // Deleting removes the whole section of the edited detector and leaves its copies in place.
  deleteDetector(table, id);
  EXPECT_FALSE(table.SectionExists(QStringLiteral("И13-05")));
  EXPECT_TRUE(table.SectionExists(QStringLiteral("И13-06")));
}

TEST(DetectorRulesTest, GroupCopyRangeLoopRuleAndTexts) {
  struct Case {
    int number;
    std::optional<int> first;
  };
  // The first copy is the next number on the line (1 gives 2, 58 gives 59); 59 and 60 give none.
  for (const Case c : {Case{1, 2}, Case{57, 58}, Case{58, 59}, Case{59, {}}, Case{60, {}}}) {
    EXPECT_EQ(groupCopyFirst(*DetectorId::make(0, 2, c.number)), c.first) << c.number;
  }

  // A loop may only be detector 01 of a line; copies of a loop detector get the default type.
  EXPECT_TRUE(loopTypeAllowed(*DetectorId::make(1, 1, 1)));
  EXPECT_FALSE(loopTypeAllowed(*DetectorId::make(1, 1, 2)));
  // groupCopyFields turns a ШЛЕЙФ type into ДЫМОВОЙ, keeps other types, zone and text, and sets
  // the state to ВЫКЛ even when it was empty.
  EXPECT_EQ(groupCopyFields({"ШЛЕЙФ", "З", "Т", "ВКЛ"}),
            (DetectorCells{"ДЫМОВОЙ", "З", "Т", "ВЫКЛ"}));
  EXPECT_EQ(groupCopyFields({"РУЧНОЙ", "", "", ""}), (DetectorCells{"РУЧНОЙ", "", "", "ВЫКЛ"}));

  // The texts carry \r between their parts and trailing spaces, and the comparison is exact, so
  // both must be kept.
  EXPECT_EQ(loopTypeErrorText(),
            QStringLiteral("ТИП \"ШЛЕЙФ\" МОЖЕТ БЫТЬ ПРИСВОЕН\rТОЛЬКО ПЕРВОМУ ИЗВЕЩАТЕЛЮ В "
                           "ЛИНИИ   "));
  // The line comes from the second digit and the device from the first: И12 gives ЛИНИЯ 2 of ППКП
  // 1, and И05 gives ЛИНИЯ 5 of ПУ-П, each padded to its own width.
  EXPECT_EQ(
      loopTypeWarningText(*DetectorId::parse(QStringLiteral("И12-01"))),
      QStringLiteral("ЛИНИЯ 2 ПРИБОРА  ППКП 1    БУДЕТ\rПЕРЕВЕДЕНА В БЕЗАДРЕСНЫЙ РЕЖИМ     "));
  EXPECT_EQ(loopTypeWarningText(*DetectorId::parse(QStringLiteral("И05-01"))),
            QStringLiteral("ЛИНИЯ 5 ПРИБОРА  ПУ-П    БУДЕТ\rПЕРЕВЕДЕНА В БЕЗАДРЕСНЫЙ РЕЖИМ     "));

  // SavedTexts keeps one copy of each text, most recently added first. Adding ВХОД, ХОЛЛ, ВХОД,
  // ЛИФТ, ХОЛЛ leaves ХОЛЛ, ЛИФТ, ВХОД.
  SavedTexts texts;
  for (const char* text : {"ВХОД", "ХОЛЛ", "ВХОД", "ЛИФТ", "ХОЛЛ"})
    texts.add(QString::fromUtf8(text));
  EXPECT_EQ(texts.items(), (QStringList{"ХОЛЛ", "ЛИФТ", "ВХОД"}));
}

TEST_F(ElementFilesTest, RelaySaveTable) {
  struct Case {
    const char* name;
    const char* before;  // lines of [РЕЛЕ 12] before the save, "" for none
    RelaySettings save;
    QStringList after;
  };
  // Fills RelaySettings in field order: mode, zone, group, delay, pulse, control, smoke; smoke
  // defaults to a value-initialised SmokeLink.
  auto settings = [](RelayMode mode, const char* zone, int group, int delay, bool pulse,
                     bool control, SmokeLink smoke = {}) {
    return RelaySettings{mode, QString::fromUtf8(zone), group, delay, pulse, control, smoke};
  };
  // Group modes store group minus one under ЗОНА, so group 3 gives ЗОНА=2. Fire and Alert write no
  // ЗОНА and drop an old one. OnFailure drops ИМПУЛЬС even when pulse is set. ИМПУЛЬС and КОНТРОЛЬ
  // appear only when true. Existing keys keep their place and new ones follow in the order РЕЖИМ,
  // ЗОНА, ЗАДЕРЖКА, ИМПУЛЬС, КОНТРОЛЬ.
  const Case cases[] = {
      {"fire over a zone mode drops the zone",
       "РЕЖИМ=1 В ЗОНЕ\nЗОНА=ХОЛЛ\nЗАДЕРЖКА=10\n",
       settings(RelayMode::Fire, "ХОЛЛ", 1, 4, false, false),
       {"РЕЖИМ=ПОЖАР", "ЗАДЕРЖКА=4"}},
      {"group mode stores group - 1",
       "",
       settings(RelayMode::TwoInGroup, "", 3, 0, false, false),
       {"РЕЖИМ=2 В ГРУППЕ", "ЗОНА=2", "ЗАДЕРЖКА=0"}},
      {"zone mode with pulse and control",
       "ТУШЕНИЕ=1\n",
       settings(RelayMode::OneInZone, "ЛЕСТНИЦА 1", 1, 255, true, true),
       {"ТУШЕНИЕ=1", "РЕЖИМ=1 В ЗОНЕ", "ЗОНА=ЛЕСТНИЦА 1", "ЗАДЕРЖКА=255", "ИМПУЛЬС=1",
        "КОНТРОЛЬ=1"}},
      {"on failure never keeps a pulse",
       "РЕЖИМ=ПОЖАР\nИМПУЛЬС=1\nКОНТРОЛЬ=1\n",
       settings(RelayMode::OnFailure, "В ЛЮБОЙ", 1, 0, true, false),
       {"РЕЖИМ=ПО ОТКАЗУ", "ЗОНА=В ЛЮБОЙ", "ЗАДЕРЖКА=0"}},
      {"alert is stored as ОПОВЕЩ",
       "РЕЖИМ=2 В ГРУППЕ\nЗОНА=7\n",
       settings(RelayMode::Alert, "", 8, 2, false, false),
       {"РЕЖИМ=ОПОВЕЩ", "ЗАДЕРЖКА=2"}},
      {"empty zone is stored empty",
       "",
       settings(RelayMode::TwoInZone, "", 1, 0, false, false),
       {"РЕЖИМ=2 В ЗОНЕ", "ЗОНА=", "ЗАДЕРЖКА=0"}},
      {"mode НЕТ erases the whole section",
       "РЕЖИМ=ПОЖАР\nТУШЕНИЕ=1\nИМПУЛЬС=1\n",
       settings(RelayMode::None, "ХОЛЛ", 1, 9, true, true),
       {}},
      {"smoke link written while enabled, values outside the lists kept",
       "ДЫМОУДАЛЕНИЕ=40\nНАПРАВЛЕНИЕ=7\n",
       settings(RelayMode::Fire, "", 1, 0, false, false, SmokeLink{true, 40, 7}),
       {"ДЫМОУДАЛЕНИЕ=40", "НАПРАВЛЕНИЕ=7", "РЕЖИМ=ПОЖАР", "ЗАДЕРЖКА=0"}},
      {"smoke link removed when disabled",
       "ДЫМОУДАЛЕНИЕ=3\nНАПРАВЛЕНИЕ=2\nРЕЖИМ=ПОЖАР\n",
       settings(RelayMode::Fire, "", 1, 0, false, false, SmokeLink{false, 3, 2}),
       {"РЕЖИМ=ПОЖАР", "ЗАДЕРЖКА=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // РЕЛЕ 11 and РЕЛЕ 13 surround the edited section to show that a save touches only its own
    // section; an empty "before" leaves РЕЛЕ 12 absent until the save.
    const QString text = QStringLiteral("[РЕЛЕ 11]\nРЕЖИМ=ПОЖАР\n") +
                         (QString::fromUtf8(c.before).isEmpty()
                              ? QString()
                              : QStringLiteral("[РЕЛЕ 12]\n") + QString::fromUtf8(c.before)) +
                         QStringLiteral("[РЕЛЕ 13]\nРЕЖИМ=ОПОВЕЩ\n");
    const QString path = dir.file(QStringLiteral("r.cnf"));
    writeBytes(path, cp1251Lines(text.toUtf8().constData()));
    IniFile config(path);
    saveRelay(config, QStringLiteral("РЕЛЕ 12"), c.save);
    EXPECT_EQ(sectionLines(config, QStringLiteral("РЕЛЕ 12")), c.after);
    EXPECT_EQ(sectionLines(config, QStringLiteral("РЕЛЕ 11")), QStringList{"РЕЖИМ=ПОЖАР"});
    EXPECT_EQ(sectionLines(config, QStringLiteral("РЕЛЕ 13")), QStringList{"РЕЖИМ=ОПОВЕЩ"});
  }
}

TEST_F(ElementFilesTest, RelayReadGivesWhatTheDialogShows) {
  const QString path = given("r.cnf",
                             "[РЕЛЕ 01]\nРЕЖИМ=2 В ГРУППЕ\nЗОНА=2\nЗАДЕРЖКА=30\nИМПУЛЬС=1\n"
                             "[РЕЛЕ 02]\nРЕЖИМ=ПО ОТКАЗУ\nЗОНА=В ЛЮБОЙ\nКОНТРОЛЬ=1\n"
                             "[РЕЛЕ 03]\nРЕЖИМ=ВСЕГДА\nЗОНА=ХОЛЛ\n"
                             "[РЕЛЕ 04]\nТУШЕНИЕ=1\nИМПУЛЬС=2\n"
                             "[РЕЛЕ 05]\nРЕЖИМ=ПОЖАР\nДЫМОУДАЛЕНИЕ=-3\nНАПРАВЛЕНИЕ=9\n"
                             "[РЕЛЕ 06]\nРЕЖИМ=1 В ГРУППЕ\nДЫМОУДАЛЕНИЕ=5\n"
                             "[РЕЛЕ 07]\nРЕЖИМ=НЕТ\nДЫМОУДАЛЕНИЕ=0\nНАПРАВЛЕНИЕ=3\n"
                             "[РЕЛЕ 21]\nРЕЖИМ=2 В ГРУППЕ\nЗОНА=2147483647\n"
                             "[РЕЛЕ 22]\nРЕЖИМ=1 В ГРУППЕ\nЗОНА=-2147483648\n");
  const IniFile config(path);
  struct Case {
    const char* section;
    RelaySettings expected;
    bool knownMode;
  };
  // The group is read as ЗОНА plus one, so 2 gives 3. Missing keys give group 1 and delay 0. A
  // zone is kept only for modes that use it. An unknown mode text such as ВСЕГДА reads as None
  // with knownMode false, while a missing РЕЖИМ or a missing section reads as None with knownMode
  // true.
  const Case cases[] = {
      {"РЕЛЕ 01", {RelayMode::TwoInGroup, "", 3, 30, true, false, {}}, true},
      {"РЕЛЕ 02", {RelayMode::OnFailure, "В ЛЮБОЙ", 1, 0, false, true, {}}, true},
      {"РЕЛЕ 03", {RelayMode::None, "", 1, 0, false, false, {}}, false},
      {"РЕЛЕ 04", {RelayMode::None, "", 1, 0, true, false, {}}, true},
      {"РЕЛЕ 05", {RelayMode::Fire, "", 1, 0, false, false, {true, -3, 9}}, true},
      // A group mode without its group shows group 0: the spin holds it to 1.
      {"РЕЛЕ 06", {RelayMode::OneInGroup, "", 0, 0, false, false, {true, 5, 1}}, true},
      {"РЕЛЕ 07", {RelayMode::None, "", 1, 0, false, false, {}}, true},
      {"РЕЛЕ 08", {}, true},
      // Groups edited by hand far past the eight: held to what the spin can show, no overflow.
      {"РЕЛЕ 21", {RelayMode::TwoInGroup, "", 8, 0, false, false, {}}, true},
      {"РЕЛЕ 22", {RelayMode::OneInGroup, "", 0, 0, false, false, {}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    const StoredRelay stored = readRelay(config, QString::fromUtf8(c.section));
    EXPECT_EQ(stored.settings, c.expected);
    EXPECT_EQ(stored.knownMode, c.knownMode);
  }

  // What was read goes back unchanged, smoke-link values outside the lists included.
  const QString copy = dir.file(QStringLiteral("copy.cnf"));
  IniFile out(copy);
  for (const char* section : {"РЕЛЕ 01", "РЕЛЕ 02", "РЕЛЕ 05"}) {
    const QString name = QString::fromUtf8(section);
    // Saving each read result into a fresh file and reading it back must give equal settings.
    saveRelay(out, name, readRelay(config, name).settings);
    EXPECT_EQ(readRelay(out, name).settings, readRelay(config, name).settings) << section;
  }
  // In a fresh section the smoke keys come after ЗАДЕРЖКА.
  EXPECT_EQ(sectionLines(out, QStringLiteral("РЕЛЕ 05")),
            (QStringList{"РЕЖИМ=ПОЖАР", "ЗАДЕРЖКА=0", "ДЫМОУДАЛЕНИЕ=-3", "НАПРАВЛЕНИЕ=9"}));
  // The object list has 32 entries, with нет at index 0; these are the indexes shownSmokeObject
  // accepts as shown.
  EXPECT_EQ(smokeObjectItems().size(), 32);
  EXPECT_EQ(smokeObjectItems().front(), QStringLiteral("нет"));
  EXPECT_EQ(smokeObjectItems()[4], QStringLiteral("Лифтовое оборудование"));
  EXPECT_EQ(smokeObjectItems().back(), QStringLiteral("ЭМ клапан 27"));
}

TEST(SmokeLinkTest, ValuesLeftAsShownGoBackAsLoaded) {
  // An object outside 0 to 31 shows as -1. A direction of 9 shows as 4 and -1 as 1, while 3 is
  // shown as it is.
  EXPECT_EQ(shownSmokeObject(0), 0);
  EXPECT_EQ(shownSmokeObject(31), 31);
  EXPECT_EQ(shownSmokeObject(32), -1);
  EXPECT_EQ(shownSmokeObject(-3), -1);
  EXPECT_EQ(shownSmokeDirection(9), 4);
  EXPECT_EQ(shownSmokeDirection(-1), 1);
  EXPECT_EQ(shownSmokeDirection(3), 3);

  struct Case {
    const char* name;
    SmokeLink loaded;
    SmokeLink shown;  // box, object index, direction as the controls hold them
    SmokeLink saved;
  };
  const Case cases[] = {
      {"values past the controls kept", {true, 40, 7}, {true, -1, 4}, {true, 40, 7}},
      {"negative values kept", {true, -3, -2}, {true, -1, 1}, {true, -3, -2}},
      {"changed object and direction taken", {true, 40, 7}, {true, 5, 2}, {true, 5, 2}},
      {"the box is always taken", {true, 5, 2}, {false, 5, 2}, {false, 5, 2}},
      {"values within the lists as shown", {false, 3, 2}, {true, 3, 2}, {true, 3, 2}},
  };
  // The box is always taken as shown. Loaded object and direction are kept when the controls show
  // what they would show for them, so 40,7 shows as -1,4 and is saved as 40,7. A shown pair that
  // differs, such as 5,2, is saved.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(smokeLinkToSave(c.loaded, c.shown), c.saved);
  }
}

TEST(RelayZoneTest, ZoneModesRefuseANameThatOnlyZone256Has) {
  QStringList names = zoneNames();
  struct Case {
    const char* zone;
    RelayMode mode;
    bool refused;
  };
  // A name is refused only under the zone modes and OnFailure, and only when it, trimmed of
  // spaces, matches names[255] alone. Other modes, other zones, В ЛЮБОЙ, an empty name and an
  // unknown name all pass.
  const Case cases[] = {
      {"ЗОНА 256", RelayMode::OneInZone, true}, {" ЗОНА 256 ", RelayMode::TwoInZone, true},
      {"ЗОНА 256", RelayMode::OnFailure, true}, {"ЗОНА 255", RelayMode::OneInZone, false},
      {"ЗОНА 1", RelayMode::OneInZone, false},  {"В ЛЮБОЙ", RelayMode::OneInZone, false},
      {"", RelayMode::OneInZone, false},        {"НЕТ ТАКОЙ", RelayMode::OneInZone, false},
      {"ЗОНА 256", RelayMode::Fire, false},     {"ЗОНА 256", RelayMode::OneInGroup, false},
      {"ЗОНА 256", RelayMode::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const auto refusal = relayZoneRefusal(c.mode, QString::fromUtf8(c.zone), names);
    EXPECT_EQ(refusal.has_value(), c.refused);
    if (refusal) {
      // The refusal text names zone 256.
      EXPECT_TRUE(refusal->contains(QStringLiteral("256")));
    }
  }
  // Zone 256 named like an earlier zone is that zone to the console.
  names[255] = names[2];
  EXPECT_FALSE(relayZoneRefusal(RelayMode::OneInZone, names[2], names).has_value());
  // Zone 256 named "В ЛЮБОЙ" still reads as any zone, as the relay means.
  names[255] = QStringLiteral("В ЛЮБОЙ");
  EXPECT_FALSE(relayZoneRefusal(RelayMode::OneInZone, names[255], names).has_value());
}

TEST(ModuleAddressTest, DevicesOfferOnlyTheirOwnLines) {
  // The device number is the entry's index: index 0 is ПУ-П, and indexes 1, 2 and 4 give ППКОП №1,
  // №2 and №4. НЕТ entries give no device, and the leading space in " -8" is accepted. The number
  // after the dash is the line count, so -4 gives four lines.
  const LineCountTexts composition = {"-8", "-4", " -8", "НЕТ", "-8", "НЕТ", "НЕТ", "НЕТ", "НЕТ"};
  const std::vector<ModuleDevice> devices = moduleDevices(composition);
  ASSERT_EQ(devices.size(), 4u);
  QStringList items;
  for (const ModuleDevice& d : devices) items << d.item;
  EXPECT_EQ(items, (QStringList{"ПУ-П", "ППКОП №1", "ППКОП №2", "ППКОП №4"}));
  // Character 6 is U+2116, the numero sign, not a Latin N.
  EXPECT_EQ(items[1][6], QChar(0x2116));
  EXPECT_EQ(moduleLineItems(devices[0]),
            (QStringList{"ЛИНИЯ 01", "ЛИНИЯ 02", "ЛИНИЯ 03", "ЛИНИЯ 04", "ЛИНИЯ 05", "ЛИНИЯ 06",
                         "ЛИНИЯ 07", "ЛИНИЯ 08"}));
  // Line items join the device digit and the line digit, so device 1 offers ЛИНИЯ 11 to 14.
  EXPECT_EQ(moduleLineItems(devices[1]),
            (QStringList{"ЛИНИЯ 11", "ЛИНИЯ 12", "ЛИНИЯ 13", "ЛИНИЯ 14"}));
  EXPECT_EQ(moduleLineItems(devices[2]).size(), 8);
  EXPECT_EQ(devices[3].device, 4);
  // Addresses run from АДРЕС 01 to АДРЕС 60, zero-padded to two digits.
  const QStringList addresses = moduleAddressItems();
  ASSERT_EQ(addresses.size(), 60);
  EXPECT_EQ(addresses.front(), QStringLiteral("АДРЕС 01"));
  EXPECT_EQ(addresses.back(), QStringLiteral("АДРЕС 60"));

  LineCountTexts none;
  none.fill(QStringLiteral("НЕТ"));
  // With every entry НЕТ there is no device to offer.
  EXPECT_TRUE(moduleDevices(none).empty());
}

TEST_F(ElementFilesTest, ModuleSaveWarnsRefusesDuplicatesAndDeletesWithItsTwin) {
  // Slot 1 holds A12-05, slots 2 and 3 are empty, and slot 4 holds a12-08 in lower case. The table
  // gives twin texts for И12-05 and И12-06 but none for И12-07.
  const QString cnf = given("m.cnf",
                            "[БКА]\nАДРЕС 1=A12-05\nАДРЕС 2=\nАДРЕС 3=\nАДРЕС 4=a12-08\n"
                            "[A12-05]\nРЕЖИМ=ПОЖАР\nТУШЕНИЕ=1\n");
  const QString tb1 = given("m.tb1", "[И12-05]\nТЕКСТ=ДВЕРЬ\n[И12-06]\nТЕКСТ=ОКНО\n");
  IniFile config(cnf);
  IniFile table(tb1);
  const ModuleId a1206 = *ModuleId::parse(kLatinA + QStringLiteral("12-06"));
  const ModuleId a1205 = *ModuleId::parse(kLatinA + QStringLiteral("12-05"));
  const ModuleId a1207 = *ModuleId::parse(kLatinA + QStringLiteral("12-07"));

  // Another slot holds A12-05: refused, in any slot but its own.
  const auto duplicate = moduleSaveRefusal(config, 2, a1205);
  ASSERT_TRUE(duplicate.has_value());
  EXPECT_TRUE(duplicate->contains(QStringLiteral("АДРЕС 1"))) << duplicate->toStdString();
  // A slot holding the module itself is no duplicate, and neither is an id no slot holds.
  EXPECT_FALSE(moduleSaveRefusal(config, 1, a1205).has_value());
  EXPECT_FALSE(moduleSaveRefusal(config, 2, a1206).has_value());
  // A slot edited by hand in lower case names the same section.
  const auto caseVariant =
      moduleSaveRefusal(config, 2, *ModuleId::parse(kLatinA + QStringLiteral("12-08")));
  ASSERT_TRUE(caseVariant.has_value());
  EXPECT_TRUE(caseVariant->contains(QStringLiteral("АДРЕС 4"))) << caseVariant->toStdString();
  // Slot numbers 0 and 65 both give noModuleSlotText rather than a duplicate message.
  EXPECT_EQ(moduleSaveRefusal(config, 0, a1206), noModuleSlotText());
  EXPECT_EQ(moduleSaveRefusal(config, 65, a1206), noModuleSlotText());

  // A twin with a message: no warning.
  int warnings = 0;
  const RelaySettings zone{RelayMode::OneInZone, "ХОЛЛ", 1, 6, false, true, {}};
  // saveModule returns true when a section is kept. The callback is the twin warning, called only
  // when the twin detector has no text. The section follows saveRelay's key order.
  EXPECT_TRUE(saveModule(config, table, 2, a1206, zone, [&] { ++warnings; }));
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(readModuleSlot(config, 2), QStringLiteral("A12-06"));
  EXPECT_EQ(sectionLines(config, QStringLiteral("A12-06")),
            (QStringList{"РЕЖИМ=1 В ЗОНЕ", "ЗОНА=ХОЛЛ", "ЗАДЕРЖКА=6", "КОНТРОЛЬ=1"}));

  // A twin without a message: the warning comes after the slot is written and before the
  // section, and the save goes on.
  EXPECT_TRUE(saveModule(config, table, 3, a1207, zone, [&] {
    ++warnings;
    EXPECT_EQ(readModuleSlot(config, 3), QStringLiteral("A12-07"));
    EXPECT_FALSE(config.SectionExists(QStringLiteral("A12-07")));
  }));
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(config.SectionExists(QStringLiteral("A12-07")));
  EXPECT_EQ(twinWithoutTextWarning(),
            QStringLiteral("ДЛЯ ДАННОГО БКА НА ВКЛАДКЕ \"СИГНАЛИЗАЦИЯ\"\rЖЕЛАТЕЛЬНО ВЫБРАТЬ ЗОНУ И "
                           "ВВЕСТИ ТЕКСТОВОЕ\rСООБЩЕНИЕ"));

  // Mode НЕТ: the slot is freed again and the section erased, keys of other screens included.
  EXPECT_FALSE(saveModule(config, table, 1, a1205, RelaySettings{}, nullptr));
  EXPECT_EQ(readModuleSlot(config, 1), QString());
  EXPECT_FALSE(config.SectionExists(QStringLiteral("A12-05")));
  // Slot 0 makes saveModule throw Error instead of returning a refusal.
  EXPECT_THROW(saveModule(config, table, 0, a1205, zone, nullptr), Error);

  // Delete: the twin detector goes with the module; the neighbour stays.
  deleteModule(config, table, 2, a1206);
  EXPECT_EQ(readModuleSlot(config, 2), QString());
  EXPECT_FALSE(config.SectionExists(QStringLiteral("A12-06")));
  EXPECT_FALSE(table.SectionExists(QStringLiteral("И12-06")));
  EXPECT_TRUE(table.SectionExists(QStringLiteral("И12-05")));
  EXPECT_EQ(readModuleSlot(config, 3), QStringLiteral("A12-07"));
  // The freed slot keeps its key with an empty value; it is not removed.
  EXPECT_TRUE(config.ValueExists(QStringLiteral("БКА"), QStringLiteral("АДРЕС 2")));
}

}  // namespace
}  // namespace kalvo
