// Both directions together: configurations written as files, encoded into an image as a write
// does, decoded as a read does, and encoded again.
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <random>
#include <vector>

#include "common/inifile.h"
#include "complex/valueforms.h"
#include "configurator/image/decoder/imagecheck.h"
#include "configurator/image/decoder/imagedecoder.h"
#include "configurator/image/encoder/encodeerror.h"
#include "configurator/image/encoder/imageencoder.h"
#include "tests/configurator/image/decoder/decodedforms.h"
#include "tests/configurator/image/decoder/decodertest.h"
#include "tests/configurator/image/decoder/imagebuilder.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

// Cyrillic capitals without Ь (its display code is the Latin small b, which the encoder's text
// sharing takes for a Latin B), digits and a few signs: texts built from them stay distinct on
// the display, so that no two are shared by the encoder unless they were equal.
const QString kLetters = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЭЮЯ0123456789.-/");

// The image a read brings back after a write: the configuration bank as built and the menu-text
// bank (0xFF here) with the scenario table written into it.
ConfigImage encodeForRead(const QString& cnf) {
  EncodeSummary summary;
  ConfigImage image = encodeConfigFile(cnf, &summary);
  std::vector<std::uint8_t> menu(MenuBank.size, 0xFF);
  EncodeScenarios(menu, IniFile(cnf), summary.panelCount);
  std::copy(menu.begin(), menu.end(),
            image.bytes().begin() + static_cast<std::ptrdiff_t>(MenuBank.start));
  return image;
}

// "same" or where the two images first differ in the range.
std::string compare(const ConfigImage& first, const ConfigImage& second, ImageRange range) {
  for (std::size_t address = range.start; address < range.end(); ++address) {
    if (first.at(address) != second.at(address)) {
      return QStringLiteral("0x%1: 0x%2, then 0x%3")
          .arg(address, 4, 16, QLatin1Char('0'))
          .arg(first.at(address), 2, 16, QLatin1Char('0'))
          .arg(second.at(address), 2, 16, QLatin1Char('0'))
          .toStdString();
    }
  }
  return "same";
}

// Writes a random configuration into a file and its detector tables. Canonical configurations
// are those the configurator's screens make and the image holds whole: distinct zone names and
// texts, every reference to something present, steps without gaps, every valve with its
// scenario, no line control on an extinguishing output. Arbitrary ones break those rules.
class ConfigGenerator {
 public:
  ConfigGenerator(std::uint32_t seed, bool canonical) : random_(seed), canonical_(canonical) {}

  void write(const QString& cnf) {
    IniFile::CreateEmpty(cnf);
    IniFile ini(cnf);
    IniFile::Batch batch(ini);
    composition(ini);
    zones(ini);
    for (int device = 0; device < static_cast<int>(lines_.size()); ++device) {
      detectorTable(cnf.chopped(4) + detectorTableExtension(device), device);
    }
    relays(ini);
    modules(ini);
    scenarios(ini);
    smokeSections(ini);
    directions(ini);
    batch.commit();
  }

 private:
  int number(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
  bool chance(int percent) { return number(1, 100) <= percent; }

  QString word(int minLength, int maxLength) {
    QString text;
    const int length = number(minLength, maxLength);
    for (int i = 0; i < length; ++i) text += kLetters[number(0, int(kLetters.size()) - 1)];
    return text;
  }

  // A present device, or with an arbitrary configuration any device digit (scenario steps
  // excepted: the write refuses a step on a device outside the composition).
  int device() {
    return canonical_ || presentOnly_ || chance(80) ? number(0, int(lines_.size()) - 1)
                                                    : number(0, 8);
  }
  int lineOf(int d) {
    const int lines = d < int(lines_.size()) ? lines_[static_cast<std::size_t>(d)] : 8;
    return number(1, lines);
  }

  QString zoneName() {
    if (!canonical_ && chance(10)) return chance(50) ? QString() : word(1, 5);
    return names_[static_cast<std::size_t>(number(0, int(names_.size()) - 1))];
  }

  // An output of a scenario step or a smoke object.
  OutputAddressText output() {
    switch (number(0, 3)) {
      case 0: {
        const int d = device();
        return *OutputAddressText::make(d == 0 ? OutputDevice::console() : *OutputDevice::panel(d),
                                        number(1, 8));
      }
      case 1:
        return *OutputAddressText::make(*OutputDevice::relayUnit(number(1, 6)), number(1, 8));
      default: {
        const int d = device();
        return *OutputAddressText::make(*OutputDevice::moduleLine(d, lineOf(d)), number(1, 60));
      }
    }
  }

  void composition(IniFile& ini) {
    lines_ = {chance(50) ? 4 : 8};
    const int panels = chance(20) ? 8 : number(0, 3);
    for (int p = 1; p <= panels; ++p) lines_.push_back(chance(50) ? 4 : 8);
    for (int d = 0; d <= 8; ++d) {
      const QString value =
          d < int(lines_.size())
              ? LineCountValue::withLines(lines_[static_cast<std::size_t>(d)])->text()
              : kAbsentText;
      ini.WriteString(kDevicesSection, deviceKey(d), value);
    }
  }

  void zones(IniFile& ini) {
    QSet<QString> used;
    // Often only the first zones have names, as in a new configuration renamed in part.
    const int named = chance(50) ? kZoneCount : number(1, 100);
    for (int zone = 1; zone <= kZoneCount; ++zone) {
      QString name;
      if (canonical_ ? zone <= named : chance(90)) {
        do {
          name = word(1, 12);
        } while (canonical_ && (used.contains(name) || name.trimmed() != name));
      }
      used.insert(name);
      if (!name.trimmed().isEmpty()) names_.push_back(name.trimmed());
      ini.WriteString(kZoneSection, zoneKey(zone), name);
    }
  }

  void detectorTable(const QString& path, int d) {
    IniFile::CreateEmpty(path);
    IniFile table(path);
    IniFile::Batch batch(table);
    const int count = number(0, 12);
    for (int i = 0; i < count; ++i) {
      const int line = number(1, lines_[static_cast<std::size_t>(d)]);
      const QString id = DetectorId::make(d, line, number(1, 60))->text();
      const int type = number(0, 8);
      table.WriteString(
          id, kDetectorTypeKey,
          type == 8 ? QStringLiteral("ОХРАНА") : detectorTypeText(static_cast<DetectorType>(type)));
      table.WriteString(id, kDetectorZoneKey, zoneName());
      // Texts numbered through the configuration never repeat; an arbitrary one may.
      // "+" is no letter of the words: a numbered text never equals another.
      const QString text = canonical_ || chance(70)
                               ? word(0, 12) + QLatin1Char('+') + QString::number(++texts_)
                               : QStringLiteral("ОБЩИЙ");
      table.WriteString(id, kDetectorTextKey, chance(5) ? QString() : text);
      table.WriteString(id, kDetectorStateKey, chance(50) ? kStateOnText : kStateOffText);
    }
    batch.commit();
  }

  // The keys of a relay section. Relays that a direction drives are written again there.
  void relay(IniFile& ini, const QString& section, bool supervised) {
    const auto mode = static_cast<RelayMode>(number(canonical_ ? 1 : 0, 7));
    ini.WriteString(section, kRelayModeKey, relayModeText(mode));
    if (relayModeUsesZone(mode)) {
      ini.WriteString(section, kRelayZoneKey, chance(15) ? kAnyZoneText : zoneName());
    } else if (relayModeUsesGroup(mode)) {
      ini.WriteInteger(section, kRelayZoneKey, number(0, 7));
    }
    ini.WriteInteger(section, kRelayDelayKey, number(0, 255));
    if (chance(50)) ini.WriteInteger(section, kRelayPulseKey, 1);
    if (supervised && chance(50)) ini.WriteInteger(section, kRelayControlKey, 1);
    if (chance(50)) ini.WriteBool(section, kRelayExtinguishingKey, true);
  }

  void relays(IniFile& ini) {
    for (int d = 0; d < int(lines_.size()); ++d) {
      for (int line = 1; line <= lines_[static_cast<std::size_t>(d)]; ++line) {
        if (chance(40)) relay(ini, lineRelaySection(d, line), true);
      }
    }
    for (int unit = 1; unit <= 6; ++unit) {
      for (int r = 1; r <= 8; ++r) {
        if (chance(20)) relay(ini, unitRelaySection(unit, r), true);
      }
    }
  }

  void modules(IniFile& ini) {
    QSet<QString> used;
    for (int slot = 1; slot <= 64; ++slot) {
      if (!chance(15)) continue;
      const int d = number(0, int(lines_.size()) - 1);
      const QString id = ModuleId::make(d, lineOf(d), number(1, 60))->text();
      if (canonical_ && used.contains(id)) continue;
      used.insert(id);
      ini.WriteString(kModuleSlotsSection, moduleSlotKey(slot), id);
      relay(ini, id, true);
    }
  }

  void scenario(IniFile& ini, int n, const QString& firstStep) {
    const QString section = scenarioSection(n);
    const int mode = number(canonical_ ? 1 : 0, 7);
    if (mode > 0) ini.WriteInteger(section, kScenarioModeKey, mode);
    if (mode >= 4 || !canonical_) {
      ini.WriteInteger(section, kScenarioGroupZoneKey,
                       mode == 4 || mode == 5 ? number(0, 7) : number(0, 255));
    }
    const int steps = number(1, 15);
    for (int step = 1; step <= steps; ++step) {
      if (!canonical_ && chance(10)) continue;  // a gap
      presentOnly_ = true;
      const QString out = step == 1 && !firstStep.isEmpty() ? firstStep : output().text();
      presentOnly_ = false;
      const auto text =
          ScenarioStepText::make(*OutputAddressText::parse(out),
                                 chance(50) ? StepAction::On : StepAction::Off, number(0, 255));
      ini.WriteString(section, scenarioStepKey(step), text->text());
    }
    scenarios_.push_back(n);
  }

  int freeScenario() {
    for (int tries = 0; tries < 200; ++tries) {
      const int n = number(1, 64);
      if (std::find(scenarios_.begin(), scenarios_.end(), n) == scenarios_.end()) return n;
    }
    return 0;
  }

  void scenarios(IniFile& ini) {
    const int count = number(0, 12);
    for (int i = 0; i < count; ++i) {
      if (const int n = freeScenario()) scenario(ini, n, {});
    }
  }

  void smokeSections(IniFile& ini) {
    for (int s = 1; s <= 2; ++s) {
      if (chance(40)) continue;
      const QString section = smokeSection(s);
      // A section without any output takes its slot but reads back as none: a canonical one has
      // at least this output (a fixed object, or a valve of index 8 to 63).
      const int always = canonical_ ? number(0, 63) : -1;
      for (std::size_t i = 0; i < kSmokeFixedObjectKeys.size(); ++i) {
        const bool set = chance(40) || static_cast<int>(i) == always;
        ini.WriteString(section, kSmokeFixedObjectKeys[i], set ? output().text() : QString());
      }
      for (int valve = 1; valve <= 56; ++valve) {
        if (!chance(10) && valve + 7 != always) continue;
        const QString out = output().text();
        ini.WriteString(section, valveOutputKey(valve), out);
        // Its scenario, switching the valve's output first.
        if (canonical_ || chance(70)) {
          if (const int n = freeScenario()) scenario(ini, n, out);
        }
      }
    }
  }

  // A direction's output: a scenario that exists, or a relay that has a mode and, canonically,
  // no line control.
  QString target(IniFile& ini) {
    if (chance(30) && !scenarios_.empty()) {
      const int n = scenarios_[static_cast<std::size_t>(number(0, int(scenarios_.size()) - 1))];
      return RelayRef::scenario(n)->text();
    }
    QString section;
    if (chance(50)) {
      const int d = device();
      section = RelayRef::lineRelay(d, lineOf(d))->text();
    } else {
      section = RelayRef::unitRelay(number(1, 6), number(1, 8))->text();
    }
    if (canonical_) {
      relay(ini, section, false);
      ini.DeleteKey(section, kRelayControlKey);
    }
    return section;
  }

  void directions(IniFile& ini) {
    for (int k = 1; k <= 8; ++k) {
      if (chance(50)) continue;
      const QString section = directionSection(k);
      ini.WriteString(section, kDirectionZoneKey, zoneName());
      ini.WriteString(section, kDirectionLaunchKey, target(ini));
      if (chance(50)) ini.WriteString(section, kDirectionReserveKey, target(ini));
      if (chance(50)) ini.WriteString(section, kDirectionTechnologicalKey, target(ini));
      for (int unit = 1; unit <= 3; ++unit) {
        if (chance(30)) {
          const int d = device();
          ini.WriteString(section, directionBduKey(unit),
                          BduRef::make(d, lineOf(d), number(1, 60))->text());
        }
      }
    }
  }

  std::mt19937 random_;
  bool canonical_;
  bool presentOnly_ = false;
  std::vector<int> lines_;
  std::vector<QString> names_;
  std::vector<int> scenarios_;
  int texts_ = 0;
};

TEST(ImageRoundTrip, CanonicalConfigurationsEncodeAgainToTheSameBytes) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    test::TempFolder folder;
    const QString written = folder.file(QStringLiteral("written.cnf"));
    const QString read = folder.file(QStringLiteral("read.cnf"));
    ConfigGenerator(seed, true).write(written);
    const ConfigImage first = encodeForRead(written);
    test::decodeImage(first, read);
    const ConfigImage second = encodeForRead(read);
    ASSERT_EQ(compare(first, second, ConfigBank), "same");
    const ImageRange scenarios{MenuBank.start + kScenarioTableOffset,
                               TScenarioRecord::kSize * kScenarioCount};
    ASSERT_EQ(compare(first, second, scenarios), "same");
    ASSERT_EQ(test::checkDecodedForms(read), QStringList());
  }
}

// A group byte past group 8, in a relay or a scenario, goes back into the console as it came.
TEST(ImageRoundTrip, GroupBytesPastGroupEightComeBackAsRead) {
  test::ImageBuilder b(Composition{8, {4}});
  b.lineRelay(0, 1, test::relayFromBytes(0xC1, 0x00, 20, 0x00));
  b.unitRelay(1, 1, test::relayFromBytes(0xD1, 0x00, 0xFE, 0x02));
  TModuleRecord module;
  module.relay = test::relayFromBytes(0x41, 0x00, 8, 0x00);
  module.lineIndex = 9;
  module.zeroBasedAddress = 4;
  b.module(1, module);
  TScenarioRecord scenario;
  scenario.modeByte = 0x41;
  scenario.groupOrZone = 12;
  scenario.steps[0] = {false, 0x00, 0x3E, 0};
  b.scenario(1, scenario);
  scenario.modeByte = 0x51;
  scenario.groupOrZone = 0xFF;
  b.scenario(2, scenario);

  test::TempFolder folder;
  const QString read = folder.file(QStringLiteral("read.cnf"));
  test::decodeImage(b.image(), read);
  const ConfigImage again = encodeForRead(read);
  const ImageLayout& layout = b.layout();
  EXPECT_EQ(compare(b.image(), again, {layout.lineRelayAddress(0), TRelayRecord::kSize}), "same");
  EXPECT_EQ(compare(b.image(), again, {layout.relayUnitRecord(1, 1), TRelayRecord::kSize}), "same");
  EXPECT_EQ(compare(b.image(), again, {layout.moduleRecord(1), TModuleRecord::kSize}), "same");
  EXPECT_EQ(
      compare(b.image(), again, {kReadScenarioTable, TScenarioRecord::kSize * kScenarioCount}),
      "same");
  EXPECT_EQ(test::checkDecodedForms(read), QStringList());
}

TEST(ImageRoundTrip, ArbitraryConfigurationsDecodeTheSameTwice) {
  int decoded = 0;
  for (std::uint32_t seed = 1001; seed <= 1040; ++seed) {
    SCOPED_TRACE(seed);
    test::TempFolder folder;
    const QString written = folder.file(QStringLiteral("written.cnf"));
    ConfigGenerator(seed, false).write(written);
    ConfigImage image;
    try {
      image = encodeForRead(written);
    } catch (const EncodeError&) {
      continue;  // a configuration the write refuses never reaches the console
    }
    ++decoded;
    const QString read = folder.file(QStringLiteral("read.cnf"));
    const QString again = folder.file(QStringLiteral("again.cnf"));
    test::decodeImage(image, read);
    test::decodeImage(image, again);
    ASSERT_EQ(test::readBytes(again), test::readBytes(read));
    for (int device = 0; device <= 8; ++device) {
      const QString ext = detectorTableExtension(device);
      ASSERT_EQ(test::readBytes(again.chopped(4) + ext), test::readBytes(read.chopped(4) + ext));
    }
    ASSERT_EQ(test::checkDecodedForms(read), QStringList());
  }
  EXPECT_GT(decoded, 20);
}

}  // namespace
}  // namespace kalvo
