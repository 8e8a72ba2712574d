#include "configurator/image/decoder/imagedecoder.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/textcodec.h"
#include "complex/configfiles.h"
#include "complex/valueforms.h"
#include "configurator/image/decoder/displaytext.h"
#include "configurator/image/imagebytes.h"
#include "configurator/image/imagerecords.h"
#include "configurator/image/lcdcharset.h"

namespace kalvo {
namespace {

constexpr std::size_t kSmokeFixedObjects = kSmokeFixedObjectKeys.size();

std::span<const std::uint8_t> bankOf(const ConfigImage& image) { return image.range(ConfigBank); }

// Display codes as the file's text: what cp1251::decode(blankControlBytes(...)) makes of the
// Windows-1251 bytes, in one string (a read makes hundreds of them).
QString fileText(std::span<const std::uint8_t> codes) {
  // Most zones of a console have no name: their 16 blanks share one string.
  static const QString unnamed(static_cast<qsizetype>(kZoneNameSize), QLatin1Char(' '));
  if (codes.size() == kZoneNameSize &&
      std::all_of(codes.begin(), codes.end(), [](std::uint8_t c) { return c == ' '; })) {
    return unnamed;
  }
  QString text(static_cast<qsizetype>(codes.size()), Qt::Uninitialized);
  std::transform(codes.begin(), codes.end(), text.begin(), [](std::uint8_t code) {
    const std::uint8_t ansi = LcdToAnsi(code);
    return cp1251::fromByte(isControlByte(ansi) ? ' ' : ansi);
  });
  return text;
}

std::size_t toSize(int value) { return static_cast<std::size_t>(value); }

// A value as the INI reader gives it back: without the blanks around it (and only blanks: a
// no-break space stays).
QString withoutBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == QLatin1Char(' ')) ++begin;
  while (end > begin && text[end - 1] == QLatin1Char(' ')) --end;
  if (begin == end) return {};
  return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

// ---- Relays

struct RelayKeys {
  RelayMode mode = RelayMode::None;
  std::optional<QString> zone;  // modes 1, 6 and 7
  std::optional<int> group;     // modes 4 and 5
  int delay = 0;
  bool pulse = false;
  bool control = false;
  bool extinguishing = false;
};

// Name of zone number index + 1, as the file holds it.
using ZoneName = std::function<QString(int index)>;

// The keys of a relay record with a mode, or none when its delay lies outside its key's domain.
// The group byte is kept as read, also past group 8: the encoder writes it back as it stands.
std::optional<RelayKeys> relayKeys(const TRelayRecord& record, const ZoneName& zoneName) {
  RelayKeys keys;
  keys.mode = record.mode;
  keys.delay = 2 * record.delay;
  keys.pulse = record.pulse;
  keys.control = record.lineControl;
  keys.extinguishing = record.extinguishing;
  if (keys.delay > kMaxDelay) return std::nullopt;
  if (relayModeUsesGroup(record.mode)) {
    keys.group = record.group;
  } else if (relayModeUsesZone(record.mode)) {
    QString name = zoneName(record.zone);
    // Byte 255 is any zone in every zone mode. Written as "В ЛЮБОЙ", which the encoder turns
    // back into 255; an empty zone would drop the relay at the next write.
    if (name.isEmpty() &&
        (record.mode == RelayMode::OnFailure || record.zone == TRelayRecord::kAnyZone)) {
      name = kAnyZoneText;
    }
    keys.zone = name;
  }
  return keys;
}

void writeRelay(IniFile& ini, const QString& section, const RelayKeys& keys) {
  ini.WriteString(section, kRelayModeKey, relayModeText(keys.mode));
  if (keys.zone) ini.WriteString(section, kRelayZoneKey, *keys.zone);
  if (keys.group) ini.WriteInteger(section, kRelayZoneKey, *keys.group);
  ini.WriteInteger(section, kRelayDelayKey, keys.delay);
  if (keys.pulse) ini.WriteInteger(section, kRelayPulseKey, 1);
  if (keys.control) ini.WriteInteger(section, kRelayControlKey, 1);
  if (keys.extinguishing) ini.WriteInteger(section, kRelayExtinguishingKey, 1);
}

// The relay record at an address, decoded into the section when it has a mode.
void decodeRelayAt(IniFile& ini, std::span<const std::uint8_t> bank, std::size_t address,
                   const QString& section, const ZoneName& zoneName) {
  const auto record = TRelayRecord::decode(bank, address);
  if (!record || record->mode == RelayMode::None || section.isEmpty()) return;
  if (const auto keys = relayKeys(*record, zoneName)) writeRelay(ini, section, *keys);
}

// ---- Detectors

struct DetectorKeys {
  QString type;
  QString zone;
  QString state;
  QString text;
};

// The keys of a detector slot that holds a detector, or none when its text lies outside the text
// area or its zone value outside 0 to 256.
std::optional<DetectorKeys> detectorKeys(const TDetectorEntry& entry,
                                         std::span<const std::uint8_t> bank,
                                         const ImageLayout& layout, const ZoneName& zoneName) {
  if (entry.textAddress < layout.textArea || entry.textAddress >= layout.textAreaEnd) {
    return std::nullopt;
  }
  if (entry.zoneValue > TDetectorEntry::kNoZoneMatch) return std::nullopt;
  DetectorKeys keys;
  keys.type = detectorTypeText(static_cast<DetectorType>(entry.type));
  // 256: the detector's zone matched no zone name when it was written, so it has none.
  keys.zone =
      entry.zoneValue == TDetectorEntry::kNoZoneMatch ? QString() : zoneName(entry.zoneValue);
  keys.state = detectorStateText(!entry.switchedOff);
  keys.text = fileText(displayTextCodes(bank.first(layout.textAreaEnd), entry.textAddress));
  return keys;
}

// ---- Scenario steps and direction targets

std::optional<OutputAddressText> stepOutput(const TScenarioStep& step, const ImageLayout& layout) {
  const int index = step.outputIndex;
  if (step.outputCode == layout.relayUnitCode()) {
    const auto unit = OutputDevice::relayUnit(index / 8 + 1);
    return unit ? OutputAddressText::make(*unit, index % 8 + 1) : std::nullopt;
  }
  const int device = static_cast<int>(bitField(step.outputCode, 3, 4));
  const int line = static_cast<int>(bitField(step.outputCode, 0, 3)) + 1;
  // Codes past the last panel belong to the relay units or to nothing: such a step is no output
  // of this complex, and a write would refuse it.
  if (device > layout.panelCount) return std::nullopt;
  if (index != kLineRelaySlot) {
    const auto modules = OutputDevice::moduleLine(device, line);
    return modules ? OutputAddressText::make(*modules, index + 1) : std::nullopt;
  }
  if (device == 0) return OutputAddressText::make(OutputDevice::console(), line);
  const auto panel = OutputDevice::panel(device);
  return panel ? OutputAddressText::make(*panel, line) : std::nullopt;
}

std::optional<QString> stepText(const TScenarioStep& step, const ImageLayout& layout) {
  const auto output = stepOutput(step, layout);
  if (!output) return std::nullopt;
  const auto text = ScenarioStepText::make(
      *output, step.switchOff ? StepAction::Off : StepAction::On, step.delay);
  return text ? std::optional<QString>(text->text()) : std::nullopt;
}

// A direction target code (not 0xFF) as a `RelayRef`; none outside the form's domain (relay-unit
// 7 from codes 0xF8 to 0xFE, scenarios above 64).
std::optional<RelayRef> targetRef(std::uint8_t code) {
  if (bitField(code, 7, 1) == 0) return RelayRef::scenario(code + 1);
  const int device = static_cast<int>(bitField(code, 3, 4));
  const int relay = static_cast<int>(bitField(code, 0, 3)) + 1;
  return device <= kPanelCount ? RelayRef::lineRelay(device, relay)
                               : RelayRef::unitRelay(device - kPanelCount, relay);
}

// One target of a direction: absent (0xFF), a reference, or damaged.
struct Target {
  bool damaged = false;
  std::optional<RelayRef> ref;
};

Target targetOf(std::uint8_t code) {
  if (code == kNoTarget) return {};
  const auto ref = targetRef(code);
  return {!ref.has_value(), ref};
}

struct Bdu {
  bool damaged = false;
  std::optional<BduRef> ref;
};

Bdu bduOf(const TBduRef& bdu) {
  if (bdu.lineCode == 0xFF) return {};
  const auto ref = BduRef::make(bdu.lineCode / 8, bdu.lineCode % 8 + 1, bdu.zeroBasedAddress + 1);
  return {!ref.has_value(), ref};
}

// True when any of the slot's 64 outputs is set (first byte not 0xFF). The whole slot counts: a
// section may use only its later valves. An output's second byte alone sets nothing (the fixed
// byte 0x05 at 0x7FF lies there on a console of 4 lines alone).
bool smokeSlotUsed(std::span<const std::uint8_t> bank, std::size_t slot) {
  for (int i = 0; i < kSmokeOutputsPerSection; ++i) {
    const auto output = TOutputAddress::decode(bank, slot + TOutputAddress::kSize * toSize(i));
    if (output && !output->isNone()) return true;
  }
  return false;
}

}  // namespace

ImageDecoder::ImageDecoder(const ConfigImage& image, const ImageLayout& layout, IniFile& configIni)
    : image_(image), layout_(layout), config_(configIni) {}

void ImageDecoder::DecodeAll() {
  // Nothing reaches the disk before the whole image is decoded: a program stopped on the way
  // keeps the configuration saved under that name as it was.
  IniFile::Replacement replacement(config_);
  keepTables_ = true;
  try {
    config_.WriteString(kSystemSection, kSystemNameKey, kReadSystemName);
    config_.WriteString(kConsoleAddressSection, kAddressKey, kReadConsoleAddress);
    DecodeDeviceList();
    DecodeZoneNames();
    DecodeLinesAndOutputs();
    DecodeScenarios();
    DecodeDirections();
    DecodeSmokeSections();
    commitTables();
    replacement.commit();
  } catch (...) {
    tables_.clear();  // unwritten tables are dropped, their files kept
    keepTables_ = false;
    throw;
  }
  keepTables_ = false;
  // Tables left by an older configuration of that name would show detectors of absent devices.
  removeDetectorTables(config_.FileName(), layout_.panelCount + 1);
}

void ImageDecoder::commitTables() {
  for (Table& table : tables_) table.replacement->commit();
  tables_.clear();
}

void ImageDecoder::DecodeDeviceList() {
  IniFile::Batch batch(config_);
  for (int device = 0; device <= layout_.panelCount; ++device) {
    const auto lines = LineCountValue::withLines(layout_.composition.linesOf(device));
    config_.WriteString(kDevicesSection, deviceKey(device), lines->decoderText());
  }
  batch.commit();
}

void ImageDecoder::DecodeZoneNames() {
  IniFile::Batch batch(config_);
  zoneNames_.reset();
  const auto bank = bankOf(image_);
  ZoneNames names;
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    const QString name = fileText(zoneNameCodes(bank, layout_.zoneName(zone)));
    config_.WriteString(kZoneSection, zoneKey(zone), name);
    names[toSize(zone - 1)] = withoutBlanks(name);
  }
  config_.WriteString(kOverallPlanSection, kOverallPlanKey, QString());
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    config_.WriteString(kZonePlanSection, zoneKey(zone), QString());
  }
  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    config_.WriteString(kModuleSlotsSection, moduleSlotKey(slot), QString());
  }
  batch.commit();
  // What the INI reader gives back: the names were written in full, so no need to read them.
  zoneNames_ = std::move(names);
}

void ImageDecoder::decodeTables(const std::function<QString(int)>& zones,
                                const QStringList& paths) {
  const auto bank = bankOf(image_);
  for (int device = 0; device <= layout_.panelCount; ++device) {
    Table& built = tables_.emplace_back();
    built.ini = std::make_unique<IniFile>(paths[device], config_.Store());
    built.replacement = std::make_unique<IniFile::Replacement>(*built.ini);
    IniFile& table = *built.ini;
    const int first = layout_.firstLineIndex(device);
    for (int index = first; index <= layout_.lastLineIndexOf(device); ++index) {
      const int line = index - first + 1;
      decodeRelayAt(config_, bank, layout_.lineRelayAddress(index), lineRelaySection(device, line),
                    zones);
      for (int slot = 0; slot < kDetectorsPerLine; ++slot) {
        const auto entry = TDetectorEntry::decode(bank, layout_.slotAddress(index, slot));
        if (!entry || !entry->hasText()) continue;
        const auto keys = detectorKeys(*entry, bank, layout_, zones);
        if (!keys) continue;
        const QString section = DetectorId::make(device, line, slot + 1)->text();
        table.WriteString(section, kDetectorTypeKey, keys->type);
        table.WriteString(section, kDetectorZoneKey, keys->zone);
        table.WriteString(section, kDetectorStateKey, keys->state);
        table.WriteString(section, kDetectorTextKey, keys->text);
      }
    }
  }
}

void ImageDecoder::DecodeLinesAndOutputs() {
  IniFile::Batch batch(config_);
  const ZoneName zones = [this](int index) { return zoneName(index); };
  const auto bank = bankOf(image_);

  QStringList paths;
  paths.reserve(layout_.panelCount + 1);
  const QString configPath = QFileInfo(config_.FileName()).absoluteFilePath();
  for (int device = 0; device <= layout_.panelCount; ++device) {
    paths.append(detectorTablePath(config_.FileName(), device));
    if (QFileInfo(paths.back()).absoluteFilePath() == configPath) {
      throw Error(
          QStringLiteral("Таблица датчиков %1 совпадает с файлом конфигурации").arg(paths.back()));
    }
  }
  try {
    decodeTables(zones, paths);
  } catch (...) {
    tables_.clear();  // unwritten tables are dropped, their files kept
    throw;
  }

  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      decodeRelayAt(config_, bank, layout_.relayUnitRecord(unit, relay),
                    unitRelaySection(unit, relay), zones);
    }
  }

  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    const auto record = TModuleRecord::decode(bank, layout_.moduleRecord(slot));
    if (!record || record->relay.mode == RelayMode::None) continue;
    // The device whose lines hold the line index; none beyond the last line.
    const auto place = layout_.lineOf(record->lineIndex);
    if (!place) continue;
    const auto id = ModuleId::make(place->device, place->line, record->zeroBasedAddress + 1);
    const auto keys = relayKeys(record->relay, zones);
    if (!id || !keys) continue;
    const QString section = id->text();
    config_.WriteString(kModuleSlotsSection, moduleSlotKey(slot), section);
    writeRelay(config_, section, *keys);
  }

  // Older smoke links: the smoke-control page read as four groups of (page, index) pairs.
  const auto unitPage = static_cast<int>(layout_.tablesStart / kPageSize);
  const int modulePage = unitPage + 1;
  for (int group = 0; group < TSmokeLinkGroup::kGroupsPerPage; ++group) {
    const auto links = TSmokeLinkGroup::decode(
        bank, layout_.smokeControlTable + TSmokeLinkGroup::kSize * toSize(group));
    if (!links || !links->inUse()) continue;
    const int direction = links->direction + 1;
    if (direction > kSmokeDirectionCount) continue;
    for (int object = 1; object <= TSmokeLinkGroup::kObjects; ++object) {
      const TSmokeLinkPair pair = links->objects[toSize(object - 1)];
      if (pair.page == 0xFF) continue;
      std::vector<QString> sections;
      if (pair.index == kLineRelaySlot) {
        sections.push_back(lineRelaySection(pair.page / 8, pair.page % 8 + 1));
      }
      if (pair.page == unitPage) {
        sections.push_back(unitRelaySection(pair.index / 8 + 1, pair.index % 8 + 1));
      }
      if (pair.page == modulePage && pair.index < kModuleSlotCount) {
        const auto module = TModuleRecord::decode(bank, layout_.moduleRecord(pair.index + 1));
        if (module) {
          const auto id = ModuleId::make(module->lineIndex / 8, module->lineIndex % 8 + 1,
                                         module->zeroBasedAddress + 1);
          if (id) sections.push_back(id->text());
        }
      }
      for (const QString& section : sections) {
        if (section.isEmpty()) continue;  // outside the relay forms' domain
        config_.WriteInteger(section, kRelaySmokeObjectKey, object);
        config_.WriteInteger(section, kRelaySmokeDirectionKey, direction);
      }
    }
  }
  if (!keepTables_) commitTables();
  batch.commit();
}

void ImageDecoder::DecodeScenarios() {
  IniFile::Batch batch(config_);
  for (int number = 1; number <= kScenarioCount; ++number) {
    const auto record =
        TScenarioRecord::decode(image_.bytes(), scenarioRecordAddress(kReadScenarioTable, number));
    if (!record || !record->present()) continue;
    const int modeNumber = record->mode();
    const auto mode = scenarioModeFromNumber(modeNumber);
    const QString section = scenarioSection(number);
    if (mode) {
      config_.WriteInteger(section, kScenarioModeKey, modeNumber);
      // As read, also a group past 8: the screens show such a value without changing it, and
      // the encoder writes the byte back as it stands.
      if (scenarioModeUsesGroup(*mode) || scenarioModeUsesZone(*mode)) {
        config_.WriteInteger(section, kScenarioGroupZoneKey, record->groupOrZone);
      }
    }
    for (int step = 1; step <= kScenarioStepCount; ++step) {
      const TScenarioStep& s = record->steps[toSize(step - 1)];
      if (s.isEnd()) break;
      // A step outside the forms' domain is left out; the steps after it are still read.
      if (const auto text = stepText(s, layout_)) {
        config_.WriteString(section, scenarioStepKey(step), *text);
      }
    }
  }
  batch.commit();
}

void ImageDecoder::DecodeDirections() {
  IniFile::Batch batch(config_);
  const auto bank = bankOf(image_);
  const std::array<QString, 3> targetKeys = {kDirectionLaunchKey, kDirectionReserveKey,
                                             kDirectionTechnologicalKey};
  for (int direction = 1; direction <= kDirectionCount; ++direction) {
    const auto record = TDirectionRecord::decode(bank, layout_.directionRecord(direction));
    if (!record || record->start.code == kNoTarget) continue;
    const std::array<Target, 3> targets = {targetOf(record->start.code),
                                           targetOf(record->reserve.code),
                                           targetOf(record->technological.code)};
    std::array<Bdu, 3> bdus;
    for (std::size_t i = 0; i < bdus.size(); ++i) bdus[i] = bduOf(record->bdu[i]);
    // A record with any field outside its form is damaged as a whole: skipped.
    const bool damaged =
        std::any_of(targets.begin(), targets.end(), [](const Target& t) { return t.damaged; }) ||
        std::any_of(bdus.begin(), bdus.end(), [](const Bdu& b) { return b.damaged; });
    if (damaged) continue;

    const QString section = directionSection(direction);
    config_.WriteString(section, kDirectionZoneKey, zoneName(record->zone));
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const auto& ref = targets[i].ref;
      if (!ref) continue;
      config_.WriteString(section, targetKeys[i], ref->text());
      if (ref->kind() == RelayRef::Kind::Scenario) {
        config_.WriteInteger(scenarioSection(ref->scenario()), kScenarioDirectionKey, direction);
      }
      // The relays a direction drives are not supervised by the line control.
      config_.DeleteKey(ref->text(), kRelayControlKey);
    }
    for (std::size_t i = 0; i < bdus.size(); ++i) {
      if (bdus[i].ref) {
        config_.WriteString(section, directionBduKey(static_cast<int>(i) + 1), bdus[i].ref->text());
      }
    }
  }
  batch.commit();
}

void ImageDecoder::DecodeSmokeSections() {
  IniFile::Batch batch(config_);
  const auto bank = bankOf(image_);
  // Each section in its own slot: the encoder stores the present sections from slot 1 on, so a
  // configuration with section 2 alone reads back as section 1.
  std::array<bool, kSmokeSectionCount> used{};
  for (int s = 1; s <= kSmokeSectionCount; ++s) {
    used[toSize(s - 1)] = smokeSlotUsed(bank, layout_.smokeSlot(s));
    if (used[toSize(s - 1)]) config_.WriteString(smokeSection(s), kSmokeFixedObjectKeys[0], {});
  }
  // The output of each scenario's first step, read once: the valves only add keys that no step
  // is read from.
  std::array<QString, kScenarioCount> firstOutputs;
  if (std::find(used.begin(), used.end(), true) != used.end()) {
    for (int number = 1; number <= kScenarioCount; ++number) {
      firstOutputs[toSize(number - 1)] =
          config_.ReadString(scenarioSection(number), scenarioStepKey(1), QString()).left(8);
    }
  }
  for (int s = 1; s <= kSmokeSectionCount; ++s) {
    if (!used[toSize(s - 1)]) continue;
    const QString section = smokeSection(s);
    const std::size_t slot = layout_.smokeSlot(s);
    for (std::size_t i = 0; i < kSmokeFixedObjects; ++i) {
      config_.WriteString(section, kSmokeFixedObjectKeys[i],
                          OutputAddressToText(slot + TOutputAddress::kSize * i));
    }
    for (int valve = 1; valve <= kValveCount; ++valve) {
      const QString output = OutputAddressToText(
          slot + TOutputAddress::kSize * (kSmokeFixedObjects + toSize(valve - 1)));
      if (output.isEmpty()) continue;
      // The valve's scenario is the one whose first step switches the valve's output; when
      // several do, the last decides the zone.
      for (int number = 1; number <= kScenarioCount; ++number) {
        if (firstOutputs[toSize(number - 1)] != output) continue;
        const QString scenario = scenarioSection(number);
        config_.WriteString(scenario, kScenarioValveKey, ValveTag::make(s, valve)->text());
        const int zone = config_.ReadInteger(scenario, kScenarioGroupZoneKey, -1);
        config_.WriteString(section, valveZoneKey(valve), zoneName(zone));
        config_.WriteString(section, valveOutputKey(valve), output);
      }
    }
  }
  batch.commit();
}

const ImageDecoder::ZoneNames& ImageDecoder::zoneNames() {
  if (!zoneNames_) {
    ZoneNames names;
    for (int zone = 1; zone <= kZoneCount; ++zone) {
      // Through the INI reader, so without the trailing blanks the names were written with.
      names[toSize(zone - 1)] = config_.ReadString(kZoneSection, zoneKey(zone), QString());
    }
    zoneNames_ = std::move(names);
  }
  return *zoneNames_;
}

QString ImageDecoder::zoneName(int index) {
  return index >= 0 && index < kZoneCount ? zoneNames()[toSize(index)] : QString();
}

QString ImageDecoder::OutputAddressToText(std::size_t address) const {
  const auto output = TOutputAddress::decode(image_.bytes(), address);
  if (!output || output->isNone()) return {};
  std::optional<OutputDevice> device;
  int number = output->number;
  if (output->moduleAddress == 0xFF) {
    if (output->device == 0) {
      device = OutputDevice::console();
    } else if (output->device <= kPanelCount) {
      device = OutputDevice::panel(output->device);
    } else {
      device = OutputDevice::relayUnit(output->device - kPanelCount);
    }
  } else {
    device = OutputDevice::moduleLine(output->device, output->number);
    number = output->moduleAddress;
  }
  if (!device) return {};
  const auto text = OutputAddressText::make(*device, number);
  return text ? text->text() : QString();
}

}  // namespace kalvo
