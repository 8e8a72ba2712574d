/*
 * Builds the lists of the fire-extinguishing screen, converts stored relay references to and from
 * their display texts, and reads, saves and deletes directions in the configuration. saveDirection
 * runs one EntryCheck under a snapshot of the file: required fields first, then the zone name, the
 * outputs, the БДУ units and conflicts with the file, stopping at the first refusal. Only a fully
 * checked entry is written, inside one Batch: the typed zone names, the direction section, then
 * the setup of each relay section or scenario it names. deleteDirection erases the named sections
 * and then the direction in one batch. readDirections splits stored values into the pairs the page
 * shows.
 */
#include "complex/directions.h"

#include "common/inifile.h"
#include "complex/configfiles.h"
#include "complex/configkeys.h"
#include "complex/scenariozone.h"

namespace kalvo {
namespace {

// Relay keys a direction writes into the relay sections it names: the launch and reserve relays
// release with a delay (seconds) as a pulse; the technological output only follows the zone.
constexpr int kLaunchDelay = 30;
constexpr int kReserveDelay = 42;
// Relay mode written into every non-scenario relay section that a direction names.
const QString kDirectionRelayMode = QStringLiteral("2 В ЗОНЕ");
const QString kRelayOn = QStringLiteral("1");
// Scenario mode 7, "2ПОЖ. В ЗОНЕ".
constexpr auto kDirectionScenarioMode = ScenarioMode::TwoFiresInZone;

// Appended to every refusal that refuse() builds; the leading blank separates it from the sentence
// before.
const QString kNothingWritten = QStringLiteral(" Ничего не записано.");

// Zero-padded to two digits: 5 gives "05", 12 stays "12".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QStringList twoDigitItems(int count) {
  QStringList items;
  for (int n = 1; n <= count; ++n) items << twoDigits(n);
  return items;
}

bool present(const LineCountTexts& composition, int panel) {
  // The panel number is used as the index as it is; a panel counts as present unless its text is
  // kAbsentText.
  return composition[static_cast<std::size_t>(panel)] != kAbsentText;
}

// Directions, units and zones are 1-based and arrays 0-based: direction 1 is index 0.
std::size_t at(int oneBased) { return static_cast<std::size_t>(oneBased - 1); }
// An output's enum value is its index: Launch 0, Reserve 1, Technological 2.
std::size_t at(DirectionOutput output) { return static_cast<std::size_t>(output); }

// The delay of a relay that releases as a pulse: the launch and the reserve; none for the
// technological output.
std::optional<int> releaseDelay(DirectionOutput output) {
  switch (output) {
    case DirectionOutput::Launch:
      return kLaunchDelay;
    case DirectionOutput::Reserve:
      return kReserveDelay;
    case DirectionOutput::Technological:
      break;
  }
  return std::nullopt;
}

// The key order of [НАПРАВЛЕНИЕ k] after "ЗАПУСК": direction 7 has its technological output first.
std::array<DirectionOutput, 2> laterOutputsInKeyOrder(int direction) {
  // Only the order of the keys differs; both later outputs are still written whenever they are
  // set.
  if (direction == 7) return {DirectionOutput::Technological, DirectionOutput::Reserve};
  return {DirectionOutput::Reserve, DirectionOutput::Technological};
}

// The outputs of an entry, checked.
struct CheckedEntry {
  // The zone's name as the zone grid shows it; it is written as the direction's zone and each
  // relay's zone.
  QString zoneName;
  // Set only for outputs whose device text is filled; indexed like kDirectionOutputs.
  std::array<std::optional<RelayRef>, kDirectionOutputCount> outputs;
  // Set only for units with both line and address filled; index is unit - 1.
  std::array<std::optional<BduRef>, kDirectionBduCount> bdu;
};

// Holds references only, so it must not outlive the config, entry and zone names it was given.
class EntryCheck {
 public:
  EntryCheck(const IniFile& config, int direction, const DirectionEntry& entry,
             const QStringList& zoneNames)
      : config_(config), direction_(direction), entry_(entry), zoneNames_(zoneNames) {}

  // The refusal, or empty with `checked` filled.
  QString run(CheckedEntry& checked) const {
    // Checked first, and returned bare: this refusal carries neither the direction's name nor the
    // closing sentence.
    if (!requiredFieldsFilled()) return kRequiredFieldsText;
    QString refusal = checkZone(checked.zoneName);
    // Each later check runs only while there is no refusal, so the first failure wins and
    // `checked` may be left partly filled.
    if (refusal.isEmpty()) refusal = checkOutputs(checked.outputs);
    if (refusal.isEmpty()) refusal = checkBdu(checked.bdu);
    if (refusal.isEmpty()) refusal = checkFile(checked.outputs);
    return refusal;
  }

 private:
  bool requiredFieldsFilled() const {
    // Only the launch and БДУ 01 are required; the reserve, the technological output and БДУ 02
    // and 03 may stay empty.
    const ScreenPair& launch = entry_.outputs[at(DirectionOutput::Launch)];
    const ScreenPair& bdu = entry_.bdu[0];
    // Zone 0 is the "НЕТ" item and fails here, as does anything above kZoneCount.
    return entry_.zone >= 1 && entry_.zone <= kZoneCount && !launch.first.isEmpty() &&
           !launch.second.isEmpty() && !bdu.first.isEmpty() && !bdu.second.isEmpty();
  }

  QString refuse(const QString& text) const {
    // For example "Направление 3: " + text + " Ничего не записано.".
    return directionName(direction_) + QStringLiteral(": ") + text + kNothingWritten;
  }

  QString checkZone(QString& zoneName) const {
    const int zone = entry_.zone;
    // A zone that zoneReadsAsAnyZone accepts is refused with the text anyZoneRefusalText builds,
    // not through refuse().
    if (zoneReadsAsAnyZone(zone)) return anyZoneRefusalText(directionName(direction_));
    // Zone k's name is at index k - 1; value() gives an empty string when the list is shorter,
    // which is refused just below.
    zoneName = zoneNames_.value(zone - 1);
    const QString byName = QStringLiteral(
        " Направление и его реле находят свою зону по названию: измените названия зон на "
        "вкладке \"Сигнализация\".");
    if (zoneName.isEmpty()) {
      return refuse(QStringLiteral("у зоны %1 нет названия.").arg(zone) + byName);
    }
    // Every other zone is compared, so a name that is repeated anywhere among the zones is
    // refused.
    for (int other = 1; other <= kZoneCount; ++other) {
      if (other != zone && zoneNames_.value(other - 1) == zoneName) {
        return refuse(QStringLiteral("зона %1 называется \"%2\", как и зона %3.")
                          .arg(zone)
                          .arg(zoneName)
                          .arg(other) +
                      byName);
      }
    }
    // Checked after uniqueness: the name must also be writable as an INI value.
    if (!fitsIniValue(zoneName)) {
      return refuse(QStringLiteral("название зоны %1 нельзя записать в файл: недопустимые символы.")
                        .arg(zone));
    }
    return {};
  }

  QString checkOutputs(std::array<std::optional<RelayRef>, kDirectionOutputCount>& refs) const {
    for (const DirectionOutput output : kDirectionOutputs) {
      const ScreenPair& texts = entry_.outputs[at(output)];
      if (texts.first.isEmpty()) continue;  // no output: its number list is empty and disabled
      if (texts.second.isEmpty()) {
        return refuse(QStringLiteral("для выхода %1 выбран прибор %2, но не выбран номер.")
                          .arg(directionOutputKey(output), texts.first.trimmed()));
      }
      // fromScreen combines the device and number texts; a pair it does not recognise leaves the
      // optional empty.
      refs[at(output)] = RelayRef::fromScreen(texts.first, texts.second);
      if (!refs[at(output)]) {
        return refuse(QStringLiteral("выход %1 \"%2 %3\" не распознан.")
                          .arg(directionOutputKey(output), texts.first, texts.second));
      }
    }
    // An output that is not set counts as not a scenario.
    const auto isScenario = [&](DirectionOutput output) {
      const auto& ref = refs[at(output)];
      return ref && ref->kind() == RelayRef::Kind::Scenario;
    };
    const auto& reserve = refs[at(DirectionOutput::Reserve)];
    // With a reserve set, launch and reserve must both be scenarios or both relays. With no
    // reserve, the launch may be either.
    if (reserve && isScenario(DirectionOutput::Launch) != isScenario(DirectionOutput::Reserve)) {
      return refuse(QStringLiteral(
          "резервом может быть сценарий только при запуске сценарием, а при запуске сценарием - "
          "только сценарий."));
    }
    return {};
  }

  QString checkBdu(std::array<std::optional<BduRef>, kDirectionBduCount>& refs) const {
    for (int unit = 1; unit <= kDirectionBduCount; ++unit) {
      const ScreenPair& texts = entry_.bdu[at(unit)];
      // БДУ 02 and 03 count only with both their line and address.
      if (texts.first.isEmpty() || texts.second.isEmpty()) continue;
      // Joined as line/address, for example "12" and "05" give "12/05", which BduRef::parse must
      // accept.
      const QString text = texts.first + QLatin1Char('/') + texts.second;
      refs[at(unit)] = BduRef::parse(text);
      if (!refs[at(unit)]) {
        return refuse(QStringLiteral("%1 \"%2\" не распознан.").arg(directionBduKey(unit), text));
      }
    }
    return {};
  }

  QString checkFile(const std::array<std::optional<RelayRef>, kDirectionOutputCount>& refs) const {
    // A direction already in the file is never overwritten here; it has to be deleted first.
    if (config_.SectionExists(directionSection(direction_))) {
      return refuse(
          QStringLiteral("оно уже записано в файле конфигурации. Чтобы ввести его "
                         "заново, удалите его."));
    }
    for (const auto& ref : refs) {
      if (!ref) continue;
      // Each set output is compared with all three stored outputs of every other direction.
      for (int other = 1; other <= kDirectionCount; ++other) {
        if (other == direction_) continue;
        for (const DirectionOutput output : kDirectionOutputs) {
          // Stored values that do not parse as a RelayRef cannot conflict.
          const auto named = RelayRef::parse(
              config_.ReadString(directionSection(other), directionOutputKey(output), QString()));
          if (named && *named == *ref) {
            return refuse(QStringLiteral("выход %1 (%2) уже назначен направлению %3.")
                              .arg(ref->screenText(), ref->text())
                              .arg(other));
          }
        }
      }
      // Only scenarios are checked for the valve key; relays of panels, the console and relay
      // units skip it.
      if (ref->kind() != RelayRef::Kind::Scenario) continue;
      // The presence of the key is enough to refuse, whatever its value, even an empty one.
      if (config_.ValueExists(ref->sectionName(), kScenarioValveKey)) {
        const QString valve = config_.ReadString(ref->sectionName(), kScenarioValveKey, QString());
        return refuse(QStringLiteral("сценарий %1 сформирован для клапана дымоудаления %2.")
                          .arg(twoDigits(ref->scenario()), valve));
      }
    }
    return {};
  }

  const IniFile& config_;
  int direction_;
  const DirectionEntry& entry_;
  const QStringList& zoneNames_;
};

void writeRelaySetup(IniFile& config, const QString& section, DirectionOutput output,
                     const QString& zoneName) {
  // Every relay output gets the same mode and is bound to the zone by its name, not by its number.
  config.WriteString(section, kRelayModeKey, kDirectionRelayMode);
  config.WriteString(section, kRelayZoneKey, zoneName);
  // The launch gets delay 30 and the reserve 42, each with pulse 1; the technological output gets
  // neither.
  if (const auto delay = releaseDelay(output)) {
    config.WriteInteger(section, kRelayDelayKey, *delay);
    config.WriteInteger(section, kRelayPulseKey, 1);
  }
  // The extinguishing flag is "1" for all three outputs.
  config.WriteString(section, kRelayExtinguishingKey, kRelayOn);
}

void writeScenarioSetup(IniFile& config, const QString& section, int direction, int zone) {
  config.WriteInteger(section, kScenarioModeKey, static_cast<int>(kDirectionScenarioMode));
  config.WriteInteger(section, kScenarioDirectionKey, direction);
  // The zone is stored 0-based: zone 5 is written as 4.
  config.WriteInteger(section, kScenarioGroupZoneKey, zone - 1);
}

}  // namespace

QString directionOutputKey(DirectionOutput output) {
  switch (output) {
    case DirectionOutput::Launch:
      return kDirectionLaunchKey;
    case DirectionOutput::Reserve:
      return kDirectionReserveKey;
    case DirectionOutput::Technological:
      return kDirectionTechnologicalKey;
  }
  // Reached only for a value outside the enum, which gets an empty key.
  return {};
}

QString directionName(int direction) { return QStringLiteral("Направление %1").arg(direction); }

std::optional<int> directionFromSection(const QString& section) {
  for (int direction = 1; direction <= kDirectionCount; ++direction) {
    // Compared with directionSection's text for 1 to kDirectionCount, so the text must match
    // exactly.
    if (section == directionSection(direction)) return direction;
  }
  return std::nullopt;
}

QStringList directionDeviceItems(const LineCountTexts& composition, DirectionOutput output) {
  // The console is always offered, and so are all six relay units.
  QStringList items{QString(), OutputDevice::console().text()};
  for (int panel = 1; panel <= kPanelCount; ++panel) {
    if (present(composition, panel)) items << OutputDevice::panel(panel)->text();
  }
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    items << OutputDevice::relayUnit(unit)->text();
  }
  // The reserve's list lacks the scenario device; reserveScenarioItems offers it once the launch
  // is a scenario.
  if (output != DirectionOutput::Reserve) items << kScenarioScreenDevice;
  return items;
}

QStringList reserveScenarioItems() { return {QString(), kScenarioScreenDevice}; }

QStringList directionNumberItems(const QString& device) {
  if (device == kScenarioScreenDevice) return twoDigitItems(kScenarioCount);
  QStringList items;
  for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
    // Relay numbers are the letter and the digit, for example "K3"; they are not zero-padded.
    items << kRelayNumberLetter + QString::number(relay);
  }
  return items;
}

QStringList bduLineItems(const LineCountTexts& composition) {
  QStringList items{QString()};
  for (int device = 0; device <= kPanelCount; ++device) {
    if (device > 0 && !present(composition, device)) continue;
    for (int line = 1; line <= kMaxLines; ++line) {
      items << QString::number(device) + QString::number(line);
    }
  }
  return items;
}

QStringList bduAddressItems() { return QStringList{QString()} + twoDigitItems(kDetectorsPerLine); }

QString outputScreenText(const QString& stored) {
  // The first four characters pick the kind; fieldText takes the fields by RelayRef's field
  // indexes.
  const QString kind = stored.left(4);
  const QString first = fieldText(stored, RelayRef::kDeviceOrUnitField);
  const QString second = fieldText(stored, RelayRef::kRelayField);
  const QString number = kRelayNumberLetter + second;
  if (kind == QStringLiteral("РЕЛЕ")) {
    // Device 0 shows as the console, padded with two blanks so that the number stands at
    // characters 7 and 8, like "ППКП2 K7".
    if (first == QStringLiteral("0")) return QStringLiteral("ПУ-П  ") + number;
    return QStringLiteral("ППКП") + first + QLatin1Char(' ') + number;
  }
  if (kind == QStringLiteral("БРВУ"))
    return QStringLiteral("БРВУ") + first + QLatin1Char(' ') + number;
  if (kind == QStringLiteral("СЦЕН")) {
    // A scenario shows "СЦЕН." and its scenario field, for example "СЦЕН. 05".
    return kScenarioScreenDevice + QLatin1Char(' ') + fieldText(stored, RelayRef::kScenarioField);
  }
  // Any other prefix, an empty value included, gives an empty text.
  return {};
}

QString RelayRefToScreen(const IniFile& config, const QString& section, const QString& key) {
  return outputScreenText(config.ReadString(section, key, QString()));
}

QString RelayRefFromScreen(const QString& device, const QString& number) {
  const auto ref = RelayRef::fromScreen(device, number);
  // A pair that names no output gives an empty string.
  return ref ? ref->text() : QString();
}

std::array<StoredDirection, kDirectionCount> readDirections(const IniFile& config) {
  // One snapshot for all eight directions, so they are read from one state of the file.
  const IniFile::Snapshot snapshot(config);
  std::array<StoredDirection, kDirectionCount> directions;
  for (int direction = 1; direction <= kDirectionCount; ++direction) {
    StoredDirection& d = directions[at(direction)];
    const QString section = directionSection(direction);
    // A missing section leaves this entry at its defaults, with empty output and БДУ pairs.
    d.exists = config.SectionExists(section);
    if (!d.exists) continue;
    d.zone = config.ReadString(section, kDirectionZoneKey, QString());
    for (const DirectionOutput output : kDirectionOutputs) {
      const QString text = RelayRefToScreen(config, section, directionOutputKey(output));
      // Split by position in the eight-character display text: "ППКП2 K7" gives "ППКП2" and "K7".
      if (!text.isEmpty()) d.outputs[at(output)] = {text.left(5), text.mid(6, 2)};
    }
    for (int unit = 1; unit <= kDirectionBduCount; ++unit) {
      const QString stored = config.ReadString(section, directionBduKey(unit), QString());
      // Split at fixed positions: characters 1-2 are the line and 4-5 the address, whatever stands
      // at character 3.
      if (!stored.isEmpty()) d.bdu[at(unit)] = {stored.left(2), stored.mid(3, 2)};
    }
  }
  return directions;
}

DirectionSaveResult saveDirection(IniFile& config, int direction, const DirectionEntry& entry,
                                  const QStringList& zoneNames, bool zoneNamesTyped) {
  // A direction number out of range has an empty section name and is refused before anything is
  // read.
  if (directionSection(direction).isEmpty()) {
    return {QStringLiteral("Нет направления %1.").arg(direction) + kNothingWritten, false};
  }
  CheckedEntry checked;
  {
    // The snapshot covers only the checks and ends before any writing starts.
    const IniFile::Snapshot snapshot(config);
    const QString refusal = EntryCheck(config, direction, entry, zoneNames).run(checked);
    // Nothing has been written yet, so a refusal leaves the file untouched.
    if (!refusal.isEmpty()) return {refusal, false};
  }

  // Everything below is checked: only the file's write itself can fail now, and then nothing of
  // this batch reaches the file.
  const QString section = directionSection(direction);
  DirectionSaveResult result;
  IniFile::Batch batch(config);
  // Typed zone names go into the same batch, so they are committed together with the direction.
  if (zoneNamesTyped) writeZoneNames(config, zoneNames);
  config.WriteString(section, kDirectionZoneKey, checked.zoneName);
  // Dereferenced unchecked: requiredFieldsFilled and checkOutputs together ensure that the launch
  // is set.
  config.WriteString(section, kDirectionLaunchKey,
                     checked.outputs[at(DirectionOutput::Launch)]->text());
  // The reserve and the technological output are written only when set, in the order
  // laterOutputsInKeyOrder gives.
  for (const DirectionOutput output : laterOutputsInKeyOrder(direction)) {
    if (const auto& ref = checked.outputs[at(output)]) {
      config.WriteString(section, directionOutputKey(output), ref->text());
    }
  }
  for (int unit = 1; unit <= kDirectionBduCount; ++unit) {
    if (const auto& bdu = checked.bdu[at(unit)]) {
      config.WriteString(section, directionBduKey(unit), bdu->text());
    }
  }
  for (const DirectionOutput output : kDirectionOutputs) {
    const auto& ref = checked.outputs[at(output)];
    if (!ref) continue;
    if (ref->kind() == RelayRef::Kind::Scenario) {
      // Scenarios take the zone by its number from entry.zone; relays take the zone's name.
      writeScenarioSetup(config, ref->sectionName(), direction, entry.zone);
      // Set as soon as any output of the saved direction is a scenario.
      result.namesScenario = true;
    } else {
      writeRelaySetup(config, ref->sectionName(), output, checked.zoneName);
    }
  }
  batch.commit();
  return result;
}

void deleteDirection(IniFile& config, int direction,
                     const std::optional<QStringList>& typedZoneNames) {
  const QString section = directionSection(direction);
  // A direction number out of range returns before any batch is opened.
  if (section.isEmpty()) return;
  IniFile::Batch batch(config);
  // The typed zone names are written even when the direction section does not exist.
  if (typedZoneNames) writeZoneNames(config, *typedZoneNames);
  for (const DirectionOutput output : kDirectionOutputs) {
    // Only a RelayRef names a section: any other text must not erase [ПРИБОРЫ] or [ЗОНА].
    const auto ref =
        RelayRef::parse(config.ReadString(section, directionOutputKey(output), QString()));
    // The section is erased even if another direction also names it.
    if (ref) config.EraseSection(ref->sectionName());
  }
  // The direction section goes last, because the outputs above are read from it.
  config.EraseSection(section);
  batch.commit();
}

}  // namespace kalvo
