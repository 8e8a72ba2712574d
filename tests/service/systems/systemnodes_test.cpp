/*
 * Tests the helpers that turn a system's configuration into tree-node texts and read fields back
 * out of them. The tests also cover the list of lines a configuration yields, the detector
 * on-states read from a table file beside the configuration, and a registration written into both
 * the configuration and the settings file. File-based cases write Windows-1251 text with
 * cp1251Lines into a TempFolder and read it back through IniFile.
 */
#include "service/systems/systemnodes.h"
#include "complex/configkeys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "common/errors.h"
#include "common/inifile.h"
#include "tests/support/testfiles.h"

namespace kalvo::service::test {
namespace {

using kalvo::test::cp1251Lines;
using kalvo::test::readBytes;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;

// Whole decimal addresses from 0 to 63 are taken, with surrounding blanks trimmed and one leading
// zero allowed ("07"). A sign, hex, an inner blank, "0007" and a non-ASCII digit are refused, and
// so are 32, 34 and 36, although 31 and 37 in the same range are accepted.
TEST(SystemNodesTest, OnlyAWholeAddressOfASystemIsTaken) {
  const struct {
    const char* entered;
    std::optional<int> address;
  } cases[] = {
      {"7", 7},
      {"07", 7},
      {" 12 ", 12},
      {"0", 0},
      {"63", 63},
      {"31", 31},
      {"37", 37},
      {"64", std::nullopt},
      {"100", std::nullopt},
      {"-5", std::nullopt},
      {"+7", std::nullopt},
      {"32", std::nullopt},
      {"34", std::nullopt},
      {"36", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"$1F", std::nullopt},
      {"7 7", std::nullopt},
      {"0007", std::nullopt},
      {"٣", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entered);
    EXPECT_EQ(parseSystemAddress(QString::fromUtf8(c.entered)), c.address);
  }
}

TEST(SystemNodesTest, NodeTextsAndTheFieldsReadFromThem) {
  // The node text is "А", the two-digit address, a colon and the file's name in upper case. Only
  // the last suffix is dropped, so "Школа-5.v2.cnf" keeps its ".V2".
  EXPECT_EQ(systemNodeText(7, QStringLiteral("/srv/Объекты/Школа-5.v2.cnf")),
            QStringLiteral("А07:ШКОЛА-5.V2"));
  // Upper-casing covers ё, giving Ё, and leaves µ as it is. The ".CNF" suffix is dropped
  // regardless of its case.
  EXPECT_EQ(systemName(QStringLiteral("/a/ёлки µ.CNF")), QStringLiteral("ЁЛКИ µ"));
  EXPECT_EQ(systemKeyOf(QStringLiteral("А07:ШКОЛА")), QStringLiteral("А07"));
  // The key's letter must be Cyrillic А (U+0410); a Latin A would not compare equal.
  EXPECT_EQ(systemKeyOf(QStringLiteral("А07:ШКОЛА")).at(0), QChar(0x0410));  // Cyrillic А
  EXPECT_EQ(lineNodeText(2, 4), QStringLiteral("ЛИНИЯ 24"));
  // A detector is the detector letter, the line text, a hyphen and its two-digit number: line
  // "24", detector 7 gives "И24-07".
  EXPECT_EQ(detectorNodeText(QStringLiteral("24"), 7), QStringLiteral("И24-07"));
  EXPECT_EQ(detectorNodeText(QStringLiteral("24"), 7).at(0), kDetectorLetter);
  // fieldInteger reads the number that follows the field's prefix. A missing number or non-digits
  // after the prefix throw ConvertError.
  EXPECT_EQ(fieldInteger(QStringLiteral("АДС 3"), kLinkUnitField), 3);
  EXPECT_EQ(fieldInteger(QStringLiteral("А12:X"), kSystemAddressField), 12);
  EXPECT_THROW(fieldInteger(QStringLiteral("АДС"), kLinkUnitField), ConvertError);
  EXPECT_THROW(fieldInteger(QStringLiteral("АXY:X"), kSystemAddressField), ConvertError);
  // Empty paths and paths holding a line break are refused as settings paths.
  EXPECT_FALSE(fitsSettingsPath(QString()));
  EXPECT_FALSE(fitsSettingsPath(QStringLiteral("/a/b\nc.cnf")));
  EXPECT_TRUE(fitsSettingsPath(QStringLiteral("/srv/Объекты/Школа.cnf")));
}

// Expands (device, count) pairs into lines numbered 1 to count, in the order given, for comparison
// with systemLines.
std::vector<SystemLine> linesOf(std::initializer_list<std::pair<int, int>> devices) {
  std::vector<SystemLine> lines;
  for (const auto& [device, count] : devices) {
    for (int line = 1; line <= count; ++line) lines.push_back({device, line});
  }
  return lines;
}

// Device 0 always gets eight lines, whether ПУ-П says "-4", "24 зн." or is absent. Panels follow
// in the order of their digits with the count after the minus; blanks before the minus are
// accepted, НЕТ drops the panel, and gaps between digits are allowed.
TEST(SystemNodesTest, TheConsoleAlwaysHasEightLinesAndEachPanelItsDigit) {
  const struct {
    const char* name;
    const char* devices;  // the [ПРИБОРЫ] section's keys
    std::vector<SystemLine> lines;
  } cases[] = {
      {"no section", "", linesOf({{0, 8}})},
      {"every panel absent, console 4 lines",
       "ПУ-П=-4\nППКП1=НЕТ\nППКП2=НЕТ\nППКП3=НЕТ\nППКП4=НЕТ\nППКП5=НЕТ\nППКП6=НЕТ\nППКП7="
       "НЕТ\nППКП8=НЕТ\n",
       linesOf({{0, 8}})},
      {"panels by their digit, blanks dropped", "ППКП1=-8\nППКП2= -4\n",
       linesOf({{0, 8}, {1, 8}, {2, 4}})},
      {"a gap in the panels", "ППКП2=-4\nППКП7=-8\n", linesOf({{0, 8}, {2, 4}, {7, 8}})},
      {"an older file's console", "ПУ-П=24 зн.\nППКП8= -8\n", linesOf({{0, 8}, {8, 8}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.cnf"));
    // Every case writes the [ПРИБОРЫ] header, so the "no section" case covers a section without
    // keys.
    writeBytes(path, cp1251Lines((std::string("[ПРИБОРЫ]\n") + c.devices).c_str()));
    EXPECT_EQ(systemLines(IniFile(path)), c.lines);
  }
}

// The first character of the value is dropped and the rest is parsed as the line count. "-x"
// therefore reports 'x', "8" reports an empty string, and "ДА" reports 'А'. Counts outside 1 to 8
// get a message naming the section, the key and the value.
TEST(SystemNodesTest, APanelWithoutALineCountIsRefusedBeforeAnyLineIsBuilt) {
  const struct {
    const char* value;
    const char* message;
  } cases[] = {
      {"-x", "'x' is not a valid integer value"},
      {"8", "'' is not a valid integer value"},
      {"ДА", "'А' is not a valid integer value"},
      {"-9", "[ПРИБОРЫ] ППКП3=-9: число линий должно быть от 1 до 8"},
      {"-0", "[ПРИБОРЫ] ППКП3=-0: число линий должно быть от 1 до 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.cnf"));
    writeBytes(path,
               cp1251Lines((std::string("[ПРИБОРЫ]\nППКП1=-8\nППКП3=") + c.value + "\n").c_str()));
    try {
      // ППКП1 before it is valid, yet the call must throw instead of returning the lines built so
      // far.
      systemLines(IniFile(path));
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
  }
}

// Device 1's states sit in Obj.TB1 beside Obj.CNF, in sections named after each detector's node
// text.
TEST(SystemNodesTest, OnlyTheExactOnStateOfADetectorCounts) {
  TempFolder folder;
  const QString config = folder.file(QStringLiteral("Obj.CNF"));
  writeBytes(folder.file(QStringLiteral("Obj.TB1")), cp1251Lines("[И12-05]\n"
                                                                 "СОСТОЯНИЕ=ВКЛ\n"
                                                                 "[И12-06]\n"
                                                                 "СОСТОЯНИЕ=ВЫКЛ\n"
                                                                 "[И12-07]\n"
                                                                 "СОСТОЯНИЕ=вкл\n"
                                                                 "[И12-60]\n"
                                                                 "ТИП=РУЧНОЙ\n"
                                                                 "СОСТОЯНИЕ= ВКЛ \n"
                                                                 "[И13-01]\n"
                                                                 "СОСТОЯНИЕ=ВКЛ\n"));
  // Index is detector number minus one: И12-05 sets element 4 and И12-60 sets element 59. The
  // blank-padded " ВКЛ " still counts, while lowercase "вкл" does not. И13-01 belongs to another
  // line and is ignored.
  const auto on = lineDetectorStates(config, 1, QStringLiteral("12"));
  std::array<bool, kDetectorsPerLine> expected{};
  expected[4] = true;
  expected[59] = true;
  EXPECT_EQ(on, expected);
  // No key, or no table: nothing is on.
  EXPECT_EQ(lineDetectorStates(QString(), 1, QStringLiteral("12")), (std::array<bool, 60>{}));
  EXPECT_EQ(lineDetectorStates(config, 2, QStringLiteral("22")), (std::array<bool, 60>{}));
}

// A registration is in both files or in neither: settings that refuse the write leave the
// configuration's address as it was, also where it had none.
TEST(SystemNodesTest, ARegistrationIsWrittenIntoBothFilesOrNeither) {
  // The address is written both where it replaces an existing one and where the configuration has
  // none.
  const struct {
    const char* configText;
    bool settingsWritable;
  } cases[] = {
      {"[СИСТЕМА]\r\nНАИМЕНОВАНИЕ=СКЛАД\r\nАДРЕС=05\r\n", true},
      {"[СИСТЕМА]\r\nНАИМЕНОВАНИЕ=СКЛАД\r\n", true},
      {"[СИСТЕМА]\r\nНАИМЕНОВАНИЕ=СКЛАД\r\nАДРЕС=05\r\n", false},
      {"[СИСТЕМА]\r\nНАИМЕНОВАНИЕ=СКЛАД\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.configText << (c.settingsWritable ? "" : " read-only"));
    const TempFolder folder;
    const QString configPath = folder.file(QStringLiteral("sklad.cnf"));
    const QString settingsPath = folder.file(QStringLiteral("KalvoServiceP.ini"));
    writeBytes(configPath, cp1251Lines(c.configText));
    writeBytes(settingsPath, cp1251Lines("[АДРЕС]\r\nА01=a.cnf\r\n"));
    if (!c.settingsWritable) {
      // Read-only settings make the settings write fail; ASSERT stops the case if the mode cannot
      // be set.
      ASSERT_EQ(::chmod(QFile::encodeName(settingsPath).constData(), 0444), 0);
    }
    const QByteArray configBefore = readBytes(configPath);
    const QByteArray settingsBefore = readBytes(settingsPath);
    IniFile config(configPath);
    IniFile settings(settingsPath);

    if (c.settingsWritable) {
      // The configuration gets address "12" under [СИСТЕМА], and the settings map key А12 under
      // [АДРЕС] to the configuration's path.
      writeRegistration(config, settings, 12, QStringLiteral("А12"));
      EXPECT_EQ(IniFile(configPath).ReadString(kSystemSection, kAddressKey, {}), "12");
      EXPECT_EQ(
          IniFile(settingsPath).ReadString(QStringLiteral("АДРЕС"), QStringLiteral("А12"), {}),
          configPath);
    } else {
      // After the throw both files must be byte-identical to before, so the configuration cannot
      // keep a new address the settings lack.
      EXPECT_THROW(writeRegistration(config, settings, 12, QStringLiteral("А12")), FileWriteError);
      EXPECT_EQ(readBytes(configPath), configBefore);
      EXPECT_EQ(readBytes(settingsPath), settingsBefore);
    }
  }
}

}  // namespace
}  // namespace kalvo::service::test
