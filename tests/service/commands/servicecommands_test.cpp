#include "service/commands/servicecommands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/inifile.h"
#include "service/settings/servicefiles.h"
#include "tests/support/testfiles.h"

namespace kalvo::service::test {
namespace {

using kalvo::test::cp1251Lines;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;

// The console switched through a link unit, as the command and the registration and removal send
// it: to the unit's bus address, 0x8A, on 0x00 or off 0x80, the console's address. Unit 5 has no
// bus address of its own (37 is a console's), and nothing goes out through it.
TEST(LinkUnitTest, TheConsoleIsSwitchedThroughTheUnitsBusAddressOnly) {
  struct Case {
    int unit;
    std::optional<std::uint8_t> address;
  };
  const Case cases[] = {{1, 32}, {2, 34}, {3, 35}, {4, 36}, {5, std::nullopt}, {0, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_EQ(linkUnitAddress(c.unit), c.address);
    const std::optional<QueuedFrame> on = consoleSwitchFrame(c.unit, 12, true);
    const std::optional<QueuedFrame> off = consoleSwitchFrame(c.unit, 12, false);
    if (!c.address) {
      EXPECT_FALSE(on || off);
      continue;
    }
    ASSERT_TRUE(on && off);
    EXPECT_EQ(*on, (QueuedFrame{*c.address, 0x8A, 0x00, 12,
                                QStringLiteral("          КОМАНДА: ВКЛЮЧИТЬ ПУ")}));
    EXPECT_EQ(*off, (QueuedFrame{*c.address, 0x8A, 0x80, 12,
                                 QStringLiteral("          КОМАНДА: ВЫКЛЮЧИТЬ ПУ")}));
  }
}

// [ПРИБОРЫ] as "ППКП1=-8;ППКП2=НЕТ": the panels named; the others are missing keys.
LineCountTexts composition(const char* panels) {
  LineCountTexts devices;
  devices.fill(kAbsentText);
  const QStringList entries = QString::fromUtf8(panels).split(u';', Qt::SkipEmptyParts);
  for (const QString& entry : entries) {
    const qsizetype eq = entry.indexOf(u'=');
    const int device = entry.mid(4, eq - 4).toInt();
    devices[static_cast<std::size_t>(device)] = entry.mid(eq + 1);
  }
  return devices;
}

// The absolute line indexes: the console always eight lines, then each present panel's lines in
// device order.
TEST(LineOffsetsTest, LinesAreNumberedThroughTheConsoleAndThePresentPanels) {
  const struct {
    const char* panels;
    int device;
    int line;
    std::optional<int> index;
    std::optional<int> last;  // of the device
  } cases[] = {
      {"", 0, 3, 2, 7},  // no file: the console's lines keep 0 to 7
      {"ППКП1=-8", 1, 2, 9, 15},
      {"ППКП1=-8", 0, 3, 2, 7},
      {"ППКП1=-4;ППКП2=-8", 2, 1, 12, 19},
      {"ППКП1=-4;ППКП2=-8", 1, 4, 11, 11},
      {"ППКП1= -8;ППКП2= -4", 2, 4, 19, 19},  // the decoder's form
      // A panel missing in the middle moves the later ones by nothing: ППКП2 starts after the
      // console, and ППКП3 after ППКП2, not on its lines.
      {"ППКП1=НЕТ;ППКП2=-8", 2, 1, 8, 15},
      {"ППКП1=НЕТ;ППКП2=-8;ППКП3=-8", 3, 1, 16, 23},
      {"ППКП1=-8;ППКП2=-8;ППКП3=-8;ППКП4=-8;ППКП5=-8;ППКП6=-8;ППКП7=-8;ППКП8=-8", 8, 8, 71, 71},
      // A line count that cannot be read numbers nothing from its panel on.
      {"ППКП1=-8;ППКП2=-x;ППКП3=-8", 1, 8, 15, 15},
      {"ППКП1=-8;ППКП2=-x;ППКП3=-8", 2, 1, 16, std::nullopt},
      {"ППКП1=-8;ППКП2=-x;ППКП3=-8", 3, 1, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.panels << " device " << c.device << " line " << c.line);
    const LineOffsets offsets = LineOffsets::LoadLineOffsets(composition(c.panels));
    EXPECT_EQ(offsets.entry(1), -1);
    EXPECT_EQ(offsets.entry(2), 7);
    EXPECT_EQ(offsets.lineIndex(c.device, c.line), c.index);
    EXPECT_EQ(offsets.lastLine(c.device), c.last);
  }
  const LineOffsets offsets = LineOffsets::LoadLineOffsets(composition(""));
  EXPECT_EQ(offsets.entry(0), std::nullopt);
  EXPECT_EQ(offsets.entry(11), std::nullopt);
  EXPECT_EQ(offsets.lastLine(9), std::nullopt);  // a tenth device has no entry
}

// The detector field against systems registered in the settings, each with its configuration
// file; the system at address 7 has "ППКП1" = "-4", "ППКП2" = "-8", "ППКП3" = "НЕТ",
// "ППКП4" = "-8" (after a gap), "ППКП5" = "-x", "ППКП6" a long text.
class DetectorCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString config = folder.file(QStringLiteral("башня.cnf"));
    writeBytes(config, cp1251Lines("[СИСТЕМА]\nАДРЕС=07\n[ПРИБОРЫ]\nПУ-П=-4\nППКП1=-4\nППКП2=-8\n"
                                   "ППКП3=НЕТ\nППКП4=-8\nППКП5=-x\nППКП6=невесть что\n"));
    settings.WriteString(settings::kAddress, settings::addressKey(7), config);
    settings.WriteString(settings::kAddress, settings::addressKey(9),
                         folder.file(QStringLiteral("missing.cnf")));
  }

  TempFolder folder;
  IniFile settings{folder.file(QStringLiteral("KalvoServiceP.ini"))};
};

TEST_F(DetectorCheckTest, OnlyADetectorOfTheSystemIsGood) {
  const struct {
    int address;
    const char* text;
    const char* hint;  // empty: good
  } cases[] = {
      {7, "И01-01", ""},
      {7, "И08-60", ""},  // the console has eight lines whatever its configuration says
      {7, "И14-05", ""},
      {7, "И28-01", ""},
      {7, "И41-60", ""},
      {0, "И03-10", ""},  // console detectors need no registered system
      {7, "И15-01", "У ППКП1 линии 1-4"},
      {7, "И31-01", "ППКП3 нет в системе 07"},
      {7, "И71-01", "ППКП7 нет в системе 07"},
      {7, "И61-01", "Число линий ППКП6 в конфигурации: \"невесть \u2026\""},
      {7, "И51-01", "Число линий ППКП5 в конфигурации: \"-x\""},
      {0, "И11-01", "Система с адресом 00 не зарегистрирована"},
      {9, "И11-01", "Нет файла конфигурации системы 09"},
      // Every field in its place and range.
      {7, "И91-01", "Прибор: 0 (ПУ-П) или 1-8 (ППКП)"},
      {7, "Иx1-01", "Прибор: 0 (ПУ-П) или 1-8 (ППКП)"},
      {7, "И\uFF111-01", "Прибор: 0 (ПУ-П) или 1-8 (ППКП)"},  // a full-width digit
      {7, "И00-01", "Линия: 1-8"},
      {7, "И09-01", "Линия: 1-8"},
      {7, "И12-00", "Номер извещателя: 01-60"},
      {7, "И12-61", "Номер извещателя: 01-60"},
      {7, "И12-0x", "Номер извещателя: 01-60"},
      {7, "И12-0", "Извещатель: И, прибор, линия, \"-\", номер (И01-01)"},
      {7, "И12-050", "Извещатель: И, прибор, линия, \"-\", номер (И01-01)"},
      {7, "И12-05 ", "Извещатель: И, прибор, линия, \"-\", номер (И01-01)"},
      {7, "и12-05", "Извещатель: И, прибор, линия, \"-\", номер (И01-01)"},
      {7, "A12-05", "Извещатель: И, прибор, линия, \"-\", номер (И01-01)"},  // the module letter
      {7, "И12+05", "Извещатель: И, прибор, линия, \"-\", номер (И01-01)"},
      {7, "", "Извещатель: И, прибор, линия, \"-\", номер (И01-01)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.address << " " << c.text);
    const DetectorCheck check =
        checkDetector(QString::fromUtf8(c.text), readSystemComposition(settings, c.address));
    EXPECT_EQ(check.hint, QString::fromUtf8(c.hint));
    EXPECT_EQ(check.detector.has_value(), check.hint.isEmpty());
    if (check.detector) {
      EXPECT_EQ(check.detector->text(), QString::fromUtf8(c.text));
    }
  }
}

// A command that reads the detector field queues nothing for a detector that is not good, and
// the plan says why; the other commands do not look at the field.
TEST_F(DetectorCheckTest, ABadDetectorPlansNoFrameForTheDetectorAndPanelCommands) {
  const SystemComposition system = readSystemComposition(settings, 7);
  AddressInputs fields;
  fields.linkUnit = 2;
  fields.system = 7;
  fields.detector = QStringLiteral("И15-01");
  for (int i = 0; i <= static_cast<int>(CommandId::AdsOff); ++i) {
    const auto id = static_cast<CommandId>(i);
    SCOPED_TRACE(i);
    const CommandPlan plan = planCommand(id, fields, system);
    if (readsDetectorField(id)) {
      EXPECT_EQ(plan.refusal, QStringLiteral("У ППКП1 линии 1-4"));
      EXPECT_TRUE(plan.frames.empty());
    } else {
      EXPECT_TRUE(plan.refusal.isEmpty());
      EXPECT_FALSE(plan.frames.empty());
    }
  }
}

}  // namespace
}  // namespace kalvo::service::test
