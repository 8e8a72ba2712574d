/*
 * Checks how relay captions, the device composition and the relay sections of a configuration file
 * become what the output dialogs show. The reading tests write a cp1251 file into a temporary
 * folder, open it with IniFile, and compare readLineRelayGroups or readAuxDevices with arrays
 * built by hand. The caption test needs no file; it checks that every caption parses back to the
 * element kind and the section it names.
 */
#include <gtest/gtest.h>

#include "common/inifile.h"
#include "complex/configkeys.h"
#include "complex/elements.h"
#include "complex/outputs.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::TempFolder;
using test::writeBytes;

// Relay numbers are 1-based, so flags({1, 5}) sets entries 0 and 4; callers pass only numbers from
// 1 up.
RelayFlags flags(std::initializer_list<int> relays) {
  RelayFlags set{};
  for (const int relay : relays) set[static_cast<std::size_t>(relay - 1)] = true;
  return set;
}

TEST(OutputsTest, RelayCaptionsAreTheElementDialogsNames) {
  // A caption is a prefix letter, then the device or unit digit, then the relay digit: device 0
  // relay 5 gives the digits 05.
  EXPECT_EQ(lineRelayCaption(1, 1), QStringLiteral("\u0420") + QStringLiteral("11"));
  EXPECT_EQ(lineRelayCaption(0, 5), QStringLiteral("\u0420") + QStringLiteral("05"));
  EXPECT_EQ(unitRelayCaption(6, 8), QStringLiteral("\u041A") + QStringLiteral("68"));
  for (int device = 0; device < kDeviceCount; ++device) {
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      // Every caption must parse back to the LineRelay kind and the same section that
      // lineRelaySection names, so captions and sections cannot drift apart.
      const auto name = parseElementName(lineRelayCaption(device, relay));
      ASSERT_TRUE(name.has_value());
      EXPECT_EQ(name->kind, ElementKind::LineRelay);
      EXPECT_EQ(name->section, lineRelaySection(device, relay));
    }
  }
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    const auto name = parseElementName(unitRelayCaption(unit, 3));
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->kind, ElementKind::UnitRelay);
    EXPECT_EQ(name->section, unitRelaySection(unit, 3));
  }
}

// Which groups show, whether relays 5..8 show, and which relays count as configured.
TEST(OutputsTest, LineRelayGroupsFollowTheCompositionAndTheSections) {
  TempFolder dir;
  const QString path = dir.file(QStringLiteral("tower.cnf"));
  writeBytes(path,
             cp1251Lines("[ПРИБОРЫ]\n"
                         "ПУ-П=НЕТ\n"    // the console absent: the panels still load
                         "ППКП1= -4 \n"  // blanks round "-4": four relays
                         "ППКП2=НЕТ\n"
                         "ППКП3=-8\n"  // a gap before it does not matter here
                         "ППКП4=24 зн.\n"
                         "ППКП5=-4\n"
                         "ППКП6=нет\n"  // only the exact "НЕТ" is absent
                         "[РЕЛЕ 01]\nРЕЖИМ=ПОЖАР\n"
                         "[РЕЛЕ 11]\nРЕЖИМ=ПОЖАР\n"
                         "[РЕЛЕ 15]\nРЕЖИМ=1 В ЗОНЕ\nЗОНА=ХОЛЛ\n"  // hidden relay, still configured
                         "[РЕЛЕ 18]\n"                             // no key: absent
                         "[РЕЛЕ 21]\nРЕЖИМ=ПОЖАР\n"
                         "[РЕЛЕ 33]\nТУШЕНИЕ=1\n"  // only a key the dialog does not manage
                         "[РЕЛЕ 48]\nРЕЖИМ=ВСЕГДА\n"
                         "[реле 57]\nРЕЖИМ=ПОЖАР\n"));  // section names compare without case
  const LineRelayGroups groups = readLineRelayGroups(IniFile(path));

  struct Expected {
    bool shown;
    bool upperRelaysShown;
    RelayFlags configured;
  };
  // Device 0 is the console and devices 1 to 8 are the panels. Device 1 reads "-4", so relays 5..8
  // are hidden, yet [РЕЛЕ 15] still marks relay 5. Device 3 counts [РЕЛЕ 33] even though its only
  // key is ТУШЕНИЕ, and device 5 counts [реле 57]. [РЕЛЕ 01] and [РЕЛЕ 21] show nowhere, since
  // devices 0 and 2 are absent.
  const Expected expected[kDeviceCount] = {
      {false, true, {}},        {true, false, flags({1, 5})},
      {false, true, {}},        {true, true, flags({3})},
      {true, true, flags({8})}, {true, false, flags({7})},
      {true, true, {}},         {false, true, {}},
      {false, true, {}},
  };
  for (int device = 0; device < kDeviceCount; ++device) {
    SCOPED_TRACE(device);
    const auto& group = groups[static_cast<std::size_t>(device)];
    const Expected& e = expected[device];
    ASSERT_EQ(group.has_value(), e.shown);
    if (!group) continue;
    EXPECT_EQ(group->upperRelaysShown, e.upperRelaysShown);
    EXPECT_EQ(group->configured, e.configured);
  }
}

TEST(OutputsTest, MissingCompositionKeysAreAbsentDevices) {
  TempFolder dir;
  const QString path = dir.file(QStringLiteral("empty.cnf"));
  writeBytes(path, cp1251Lines("[РЕЛЕ 01]\nРЕЖИМ=ПОЖАР\n"));
  // Without a [ПРИБОРЫ] section no device is present, so even [РЕЛЕ 01] with a mode yields no
  // group.
  for (const auto& group : readLineRelayGroups(IniFile(path))) EXPECT_FALSE(group.has_value());
}

TEST(OutputsTest, RelayUnitsAndModuleSlots) {
  TempFolder dir;
  const QString path = dir.file(QStringLiteral("tower.cnf"));
  writeBytes(path, cp1251Lines("[ПРИБОРЫ]\nПУ-П=НЕТ\n"
                               "[БРВУ 11]\nРЕЖИМ=ПОЖАР\n"
                               "[БРВУ 58]\nТУШЕНИЕ=1\n"
                               "[БРВУ 68]\nРЕЖИМ=ОПОВЕЩ\n"
                               "[БРВУ 71]\nРЕЖИМ=ПОЖАР\n"  // no unit 7
                               "[БРВУ 22]\n"
                               "[БКА]\nАДРЕС 1=A12-05\nАДРЕС 2=\nАДРЕС 9=  A01-60  \n"
                               "АДРЕС 64=A88-01\nАДРЕС 65=A11-01\n"));
  const AuxDevices aux = readAuxDevices(IniFile(path));
  // [БРВУ 11] marks unit 1 relay 1. [БРВУ 58], which has only ТУШЕНИЕ, and [БРВУ 68] mark relay 8
  // of units 5 and 6. [БРВУ 22] has no key and counts for nothing.
  const RelayFlags units[kRelayUnitCount] = {flags({1}), {}, {}, {}, flags({8}), flags({8})};
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    EXPECT_EQ(aux.unitRelays[static_cast<std::size_t>(unit - 1)], units[unit - 1]) << unit;
  }
  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    const QString& id = aux.moduleSlots[static_cast<std::size_t>(slot - 1)];
    // Module ids come from АДРЕС n with the blanks trimmed, so slot 9 gets A01-60. The empty АДРЕС
    // 2 and every unnamed slot stay empty, and A11-01 from АДРЕС 65 must turn up in no slot.
    switch (slot) {
      case 1:
        EXPECT_EQ(id, QStringLiteral("A12-05"));
        break;
      case 9:
        EXPECT_EQ(id, QStringLiteral("A01-60"));
        break;
      case 64:
        EXPECT_EQ(id, QStringLiteral("A88-01"));
        break;
      default:
        EXPECT_EQ(id, QString());
    }
  }
}

}  // namespace
}  // namespace kalvo
