/*
 * Checks the configuration-file helpers: the new-configuration skeleton against a golden file,
 * removal of a configuration's detector tables, sibling file names, label and version texts, the
 * device composition read from [ПРИБОРЫ], and zone names read and written back. Tests that touch
 * disk work in a TempFolder, write their input with cp1251Lines and compare results as raw bytes,
 * so encoding, key order and line endings are all checked.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "complex/composition.h"
#include "complex/configfiles.h"
#include "complex/configstate.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// Golden files live in the source tree, so their path starts from test::sourceFolder and not from
// the working directory.
QString fixture(const char* name) {
  return test::sourceFolder() + QStringLiteral("/tests/complex/") + QString::fromUtf8(name);
}

TEST(NewConfigTest, SkeletonMatchesTheGoldenFileByteForByte) {
  TempFolder dir;
  const QString path = dir.file(QStringLiteral("tower.cnf"));
  IniFile::CreateEmpty(path);
  IniFile ini(path);
  writeNewConfig(ini, QStringLiteral("-8"));
  const QByteArray golden = readBytes(fixture("new_config.cnf"));
  // If writeNewConfig wrote nothing and the fixture read back empty, the comparison below would
  // pass, so an empty golden array stops the test first.
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(readBytes(path), golden);
}

TEST(NewConfigTest, TablesOfAnOldConfigurationOfTheSameNameAreRemoved) {
  TempFolder dir;
  const QString cnf = dir.file(QStringLiteral("tower.cnf"));
  // Tables for devices 0 to 8, each a real section, so only the file name decides what is removed.
  for (int device = 0; device <= 8; ++device) {
    writeBytes(dir.file(QStringLiteral("tower.tb%1").arg(device)), cp1251Lines("[И01-01]\n"));
  }
  // Other files of the folder stay: another letter case is another file, the image is no table.
  writeBytes(dir.file(QStringLiteral("tower.TB1")), "x");
  writeBytes(dir.file(QStringLiteral("tower.bin")), "x");
  writeBytes(dir.file(QStringLiteral("towers.tb1")), "x");

  // The configuration's extension is lower case, so the tables looked for are lower-case .tbN with
  // exactly the stem "tower".
  removeDetectorTables(cnf);
  QStringList left = QDir(dir.path()).entryList(QDir::Files);
  left.sort();
  EXPECT_EQ(left, (QStringList{"tower.TB1", "tower.bin", "towers.tb1"}));

  // A table that cannot be removed stops the action with the file's name.
  QDir(dir.path()).mkdir(QStringLiteral("tower.tb4"));
  // A folder named tower.tb4 cannot be removed as a file, so the call throws FileWriteError naming
  // that path.
  try {
    removeDetectorTables(cnf);
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + dir.file("tower.tb4"));
  }
}

// The new extension takes the letter case of the old one, letter by letter: "tower.cNF" with
// ".bin" gives "tower.bIN". Only a dot in the file name counts, and only the last one:
// "/d.x/tower" just gets the extension appended, and "tower.2024.cnf" keeps ".2024".
TEST(ConfigNamesTest, SiblingsFollowTheFileActuallyOpened) {
  struct Case {
    const char* configFile;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {"/d/tower.cnf", ".tb0", "/d/tower.tb0"}, {"/d/tower.CNF", ".tb8", "/d/tower.TB8"},
      {"/d/tower.CNF", ".bin", "/d/tower.BIN"}, {"/d/Tower.Cnf", ".tb3", "/d/Tower.Tb3"},
      {"/d/tower.cNF", ".bin", "/d/tower.bIN"}, {"/d/tower.ini", ".tb1", "/d/tower.tb1"},
      {"/d.x/tower", ".tb2", "/d.x/tower.tb2"}, {"/d/tower.2024.cnf", ".tb0", "/d/tower.2024.tb0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(siblingPath(QString::fromUtf8(c.configFile), QString::fromUtf8(c.extension)),
              QString::fromUtf8(c.expected))
        << c.configFile << " " << c.extension;
  }
  EXPECT_EQ(detectorTablePath(QStringLiteral("/d/tower.CNF"), 5), QStringLiteral("/d/tower.TB5"));

  // Sibling and table paths come from ConfigFile; ConfigPath, which here names a table, does not
  // change them.
  ConfigState state;
  state.ConfigFile = QStringLiteral("/d/tower.CNF");
  state.ConfigPath = QStringLiteral("/d/tower.TB3");  // a table was shown last
  EXPECT_EQ(state.TablePath(0), QStringLiteral("/d/tower.TB0"));
  EXPECT_EQ(state.SiblingPath(QStringLiteral(".bin")), QStringLiteral("/d/tower.BIN"));
}

// Any other extension, or none, becomes ".cnf"; an existing .cnf keeps its own case.
TEST(ConfigNamesTest, NewConfigurationNameEndsInCnf) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/tower", "/d/tower.cnf"},     {"/d/tower.txt", "/d/tower.cnf"},
      {"/d/tower.cnf", "/d/tower.cnf"}, {"/d/tower.CNF", "/d/tower.CNF"},
      {"/d.x/tower", "/d.x/tower.cnf"},
  };
  for (const auto& [chosen, expected] : cases) {
    EXPECT_EQ(newConfigPath(QString::fromUtf8(chosen)), QString::fromUtf8(expected)) << chosen;
  }
}

// The label pads the zone to three digits and adds, in two digits, the block of 32 zones it lies
// in: zone 33 gives (33 - 1) / 32 + 1 = 2, so "(02)"; zone 256 gives 8.
TEST(ConfigTextTest, ZoneLabelsVersionAndSource) {
  EXPECT_EQ(zoneLabel(1), QStringLiteral("001 (01)"));
  EXPECT_EQ(zoneLabel(32), QStringLiteral("032 (01)"));
  EXPECT_EQ(zoneLabel(33), QStringLiteral("033 (02)"));
  EXPECT_EQ(zoneLabel(256), QStringLiteral("256 (08)"));
  EXPECT_EQ(configuratorVersion(), QStringLiteral("V2.06"));
  EXPECT_EQ(sourceText(QStringLiteral("/any/folder/tower.cnf")),
            QStringLiteral("  ИСТОЧНИК:  tower"));
  EXPECT_EQ(menuBankPath(), programFolder() + QStringLiteral("LNG/rus.lng"));
}

TEST(CompositionTest, ReadsLineCountsAndFindsTheOpenBox) {
  TempFolder dir;
  const QString path = dir.file(QStringLiteral("c.cnf"));
  // Keys match regardless of case (ппкп2) and values are trimmed (" -8", "-4 ").
  writeBytes(path, cp1251Lines("[ПРИБОРЫ]\nПУ-П= -8\nППКП1=-8\nппкп2=-4 \nППКП3=НЕТ\nППКП4=-8\n"));
  const LineCountTexts read = readComposition(IniFile(path));
  // There are nine entries, ПУ-П first, then ППКП1 to ППКП8; a key missing from the file reads as
  // "НЕТ".
  const LineCountTexts expected = {"-8", "-8", "-4", "НЕТ", "-8", "НЕТ", "НЕТ", "НЕТ", "НЕТ"};
  EXPECT_EQ(read, expected);
  // Index 3, ППКП3, is the first entry that reads "НЕТ".
  EXPECT_EQ(firstAbsentDevice(read), 3);

  // Not a configuration at all: every device absent, the console's box is the open one.
  writeBytes(path, QByteArray("\x00\x01garbage\n", 10));
  EXPECT_EQ(firstAbsentDevice(readComposition(IniFile(path))), 0);

  LineCountTexts full;
  full.fill(QStringLiteral("-4"));
  // -1 means no device is absent.
  EXPECT_EQ(firstAbsentDevice(full), -1);
}

TEST(ZoneNamesTest, WrittenBackOnlyIntoTheirSection) {
  TempFolder dir;
  const QString path = dir.file(QStringLiteral("z.cnf"));
  writeBytes(path, cp1251Lines("[ЗОНА]\n1=ЗОНА 1\n2= ЛЕСТНИЦА 2 \n[БКА]\nАДРЕС 1=A12-05\n"));
  IniFile ini(path);
  QStringList names = readZoneNames(ini);
  // Always kZoneCount names, one per zone; a zone without a key reads as empty.
  ASSERT_EQ(names.size(), kZoneCount);
  EXPECT_EQ(names[0], QStringLiteral("ЗОНА 1"));
  EXPECT_EQ(names[1], QStringLiteral("ЛЕСТНИЦА 2"));
  EXPECT_EQ(names[2], QString());

  names[0] = QStringLiteral("ХОЛЛ");
  // Every zone from 1 to kZoneCount is written, and zone 2 goes back trimmed as it was read.
  writeZoneNames(ini, names);
  // Missing keys join the end of [ЗОНА]; the other section keeps its lines.
  QByteArray expected = cp1251Lines("[ЗОНА]\n1=ХОЛЛ\n2=ЛЕСТНИЦА 2\n");
  for (int zone = 3; zone <= kZoneCount; ++zone) expected += QByteArray::number(zone) + "=\r\n";
  expected += cp1251Lines("[БКА]\nАДРЕС 1=A12-05\n");
  EXPECT_EQ(readBytes(path), expected);
}

// Cyrillic letters including Ё and Ъ, the № sign and a tab fit; a CJK character, CR, LF and NUL do
// not.
TEST(ZoneNamesTest, ValuesTheFileCanHold) {
  for (const QString& good :
       {QString(), QStringLiteral("ЛЕСТНИЦА 1"), QStringLiteral("ЁЪ№ abc"), QStringLiteral("\t")}) {
    EXPECT_TRUE(fitsIniValue(good)) << good.toStdString();
  }
  for (const QString& bad : {QStringLiteral("ЗОНА \u4E2D"), QStringLiteral("A\rB"),
                             QStringLiteral("A\nB"), QStringLiteral("A") + QChar(0)}) {
    EXPECT_FALSE(fitsIniValue(bad)) << bad.toStdString();
  }
}

// The names are checked before anything is written: the valid change at index 0 is lost along with
// the bad one at index 200, and the file stays byte for byte.
TEST(ZoneNamesTest, NameTheFileCannotHoldWritesNothing) {
  TempFolder dir;
  const QString path = dir.file(QStringLiteral("z.cnf"));
  writeBytes(path, cp1251Lines("[ЗОНА]\n1=ЗОНА 1\n"));
  const QByteArray before = readBytes(path);
  IniFile ini(path);
  for (const QString& bad : {QStringLiteral("ЗОНА \u4E2D"), QStringLiteral("A\r\nB")}) {
    QStringList names = readZoneNames(ini);
    names[0] = QStringLiteral("ХОЛЛ");
    names[200] = bad;
    EXPECT_THROW(writeZoneNames(ini, names), Error);
    EXPECT_EQ(readBytes(path), before);
  }
}

}  // namespace
}  // namespace kalvo
