#include <gtest/gtest.h>

#include <QString>
#include <stdexcept>

#include "common/errors.h"
#include "common/inifile.h"
#include "configurator/image/encoder/encodeerror.h"
#include "configurator/image/encoder/imageencoder.h"
#include "tests/configurator/image/encoder/encoderfixtures.h"

namespace kalvo {
namespace {

using test::Bytes;
using test::sameBytes;

// A menu-text bank whose bytes are all different from 0xFF and from their neighbours, so that a
// byte written where nothing should be shows.
Bytes menuText() {
  Bytes bank(0x8000);
  for (std::size_t i = 0; i < bank.size(); ++i) {
    bank[i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
  }
  return bank;
}

TEST(ScenarioEncoder, WritesOnlyWhatTheScenariosDefine) {
  test::ConfigFolder f;
  f.writeConfig(R"([СЦЕНАРИЙ 01]
РЕЖИМ=2
ГРУППА/ЗОНА=0
ШАГ 01=БРВУ3/05/ВЫКЛ/010
ШАГ 02=ПУ-П /03/ВКЛ /000
ШАГ 04=ППКП2/02/ВЫКЛ/255
ШАГ 05=БКА12/05/ВКЛ /007
ШАГ 15=ПОЖАР
[СЦЕНАРИЙ 03]
ГРУППА/ЗОНА=300
ШАГ 01=ПУ-П /08/ВЫКЛ/001
[СЦЕНАРИЙ 05]
РЕЖИМ=8
ГРУППА/ЗОНА=3
[СЦЕНАРИЙ 64]
РЕЖИМ=7
ГРУППА/ЗОНА=255
)");
  const IniFile config(f.config());
  Bytes bank = menuText();
  EncodeScenarios(bank, config, 2);  // two panels: relay units are 0x18

  test::ExpectedBank expected;
  expected.bytes = menuText();
  // Scenario 01 at 0x1300: mode 2, group 0; step 3 missing and step 15 of no known kind keep
  // the file's bytes, as does byte 47.
  expected.put(0x1300, {0x21, 0x00});
  expected.put(0x1302, {0x98, 0x14, 0x0A});  // relay 5 of unit 3, off, delay 10
  expected.put(0x1305, {0x02, 0x3E, 0x00});  // console relay 3
  expected.put(0x130B, {0x91, 0x3E, 0xFF});  // panel 2 relay 2, off, delay 255
  expected.put(0x130E, {0x09, 0x04, 0x07});  // module 05 on line 2 of panel 1
  // Scenario 03 at 0x1360: no valid mode, so byte 0 stays; 300 kept to its low 8 bits.
  expected.put(0x1361, {0x2C});
  expected.put(0x1362, {0x87, 0x3E, 0x01});
  // Scenario 05 at 0x13C0: mode 8 is no mode.
  expected.put(0x13C1, {0x03});
  // Scenario 64 at 0x1ED0.
  expected.put(0x1ED0, {0x71, 0xFF});
  EXPECT_TRUE(sameBytes(bank, expected.bytes));
}

TEST(ScenarioEncoder, AnErrorLeavesTheBankAsItWas) {
  struct Case {
    const char* name;
    const char* step;
    bool conversion;
  };
  const std::vector<Case> cases = {
      {"digits", "ППКПx/01/ВКЛ /000", true},
      {"out of range", "БРВУ7/01/ВКЛ /000", false},
      {"panel outside the composition", "ППКП3/01/ВКЛ /000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ConfigFolder f;
    // Scenario 01 is encoded before scenario 10 fails: it must not reach the bank either.
    f.writeConfig((std::string("[СЦЕНАРИЙ 01]\nРЕЖИМ=1\nШАГ 01=ПУ-П /01/ВКЛ /000\n"
                               "[СЦЕНАРИЙ 10]\nШАГ 02=") +
                   c.step + "\n")
                      .c_str());
    const IniFile config(f.config());
    Bytes bank = menuText();
    if (c.conversion) {
      EXPECT_THROW(EncodeScenarios(bank, config, 0), ConvertError);
    } else {
      EXPECT_THROW(EncodeScenarios(bank, config, 0), EncodeError);
    }
    EXPECT_TRUE(sameBytes(bank, menuText()));
  }
}

TEST(ScenarioEncoder, RelayUnitCodeFollowsTheLastPanel) {
  test::ConfigFolder f;
  f.writeConfig("[СЦЕНАРИЙ 02]\nШАГ 01=БРВУ1/01/ВЫКЛ/000\nШАГ 02=БРВУ6/08/ВКЛ /000\n");
  const IniFile config(f.config());
  for (const auto& [panels, code] :
       std::vector<std::pair<int, int>>{{0, 0x08}, {3, 0x20}, {8, 0x48}}) {
    Bytes bank = menuText();
    EncodeScenarios(bank, config, panels);
    EXPECT_EQ(test::bytesAt(bank, 0x1332, 6),
              (Bytes{static_cast<std::uint8_t>(code | 0x80), 0x00, 0x00,
                     static_cast<std::uint8_t>(code), 0x2F, 0x00}))
        << panels;
  }
  Bytes small(0x1000);
  EXPECT_THROW(EncodeScenarios(small, config, 0), std::invalid_argument);
}

}  // namespace
}  // namespace kalvo
