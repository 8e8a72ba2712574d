/*
 * Fills the configuration bank of a console image from the configuration file: relays, relay
 * units, address modules, directions, zone names, detector tables with their display texts, the
 * header and the smoke sections. ZoneNameIndex turns zone names into zone indexes by the first or
 * the last zone that carries each name. ConfigBankEncoder moves three cursors through the bank.
 * ImageCursor starts at the module table, passes the modules, skips the smoke page and then writes
 * the directions, so EncodeModules must run before EncodeDirections. EncodeDevice checks
 * EntryCursor against the layout's base for that device, so devices must be encoded in the order
 * their pages follow.
 */
#include "configurator/image/encoder/bankencoder.h"

#include <stdexcept>

#include "common/inifile.h"
#include "common/textcodec.h"
#include "complex/valueforms.h"
#include "configurator/image/encoder/encodeerror.h"
#include "configurator/image/imagebytes.h"

namespace kalvo {
namespace {

// The smoke-control page lies between the modules and the directions; it is written last.
constexpr std::size_t kSmokePageSkip = 0x100;
// A panel's name is this prefix followed by its number; device 3 gives "ППКОП 3".
const QString kPanelNamePrefix = QStringLiteral("ППКОП ");

// Only ASCII a to z are raised; cp1251 Cyrillic bytes fall outside that range and stay as they
// are, so "abc" and "ABC" fold to one key while Cyrillic case still differs.
QByteArray foldLatin(QByteArray bytes) {
  for (char& c : bytes) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return bytes;
}

}  // namespace

// The console must be present, or there is no composition. Panels are read from index 1 and the
// loop stops at the first absent one, so a gap drops every later panel: console 4, panel 8,
// absent, 4 gives panelLines {8}.
std::optional<Composition> compositionSnapshot(const LineCountTexts& texts) {
  const LineCountValue console = LineCountValue::read(texts[0]);
  if (!console.isPresent()) return std::nullopt;
  Composition c;
  c.consoleLines = console.lineCount();
  for (std::size_t panel = 1; panel < texts.size(); ++panel) {
    const LineCountValue value = LineCountValue::read(texts[panel]);
    if (!value.isPresent()) break;
    c.panelLines.push_back(value.lineCount());
  }
  return c;
}

// Device 0 keeps its section key as its name; every panel gets the prefixed number.
QString deviceNameText(int device) {
  return device == 0 ? deviceKey(0) : kPanelNamePrefix + QString::number(device);
}

// ---- ZoneNameIndex

ZoneNameIndex::ZoneNameIndex(const QStringList& names) {
  // matches_ keeps the first and last zone number that carry each name: "Склад" at zones 3 and 7
  // gives {3, 7}. A list shorter than kZoneCount leaves the remaining zones with the empty name.
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    const auto i = static_cast<std::size_t>(zone - 1);
    // A missing name is the empty one; null and empty strings must be one key.
    names_[i] = zone <= names.size() ? names[zone - 1] : QString();
    if (names_[i].isNull()) names_[i] = QLatin1String("");
    const auto found = matches_.find(names_[i]);
    if (found == matches_.end()) {
      matches_.insert(names_[i], {zone, zone});
    } else {
      found->last = zone;
    }
  }
}

const QString& ZoneNameIndex::name(int zone) const {
  // Zone numbers are 1-based here, unlike the 0-based indexes the lookups return.
  if (zone < 1 || zone > kZoneCount) throw std::out_of_range("no such zone");
  return names_[static_cast<std::size_t>(zone - 1)];
}

// Returns the 0-based index of the first zone with this name, so {3, 7} gives 2.
std::optional<int> ZoneNameIndex::firstIndex(const QString& name) const {
  // An empty name is a detector in no zone (the decoder writes it so), not a zone left unnamed.
  if (name.isEmpty()) return std::nullopt;
  const auto found = matches_.constFind(name);
  if (found == matches_.constEnd()) return std::nullopt;
  return found->first - 1;
}

// Uses the last matching zone, 0-based, so {3, 7} gives 6; an unknown name gives 255. The empty
// name is not excluded here, so when any zone is unnamed, an empty name maps to the last unnamed
// zone.
std::uint8_t ZoneNameIndex::ZoneIndexByName(const QString& name) const {
  const auto found = matches_.constFind(name);
  return found == matches_.constEnd() ? std::uint8_t{255} : checkedByte(found->last - 1);
}

// ---- ConfigBankEncoder

ConfigBankEncoder::ConfigBankEncoder(std::span<std::uint8_t> bank, const IniFile& config,
                                     const ImageLayout& layout, const ZoneNameIndex& zones)
    : ImageCursor(layout.moduleTable),
      SmokeTableOffset(layout.smokeControlTable),
      TextCursor(layout.textArea),
      bank_(bank),
      config_(config),
      layout_(layout),
      zones_(zones) {
  // The bank's size is checked against the configuration bank's size before any field is written.
  requireInside(bank.size(), 0, ConfigBank.size, "configuration bank");
}

// Every field is read first, and the record is dropped to none only afterwards. A zone mode needs
// a non-empty zone name. A group mode takes its group from the zone key: 255, which is also the
// default when the key is missing, means none. Any other value keeps its low byte, so 300 becomes
// 44.
TRelayRecord ConfigBankEncoder::relayRecord(const QString& section) const {
  TRelayRecord r;
  r.mode = relayModeFromText(config_.ReadString(section, kRelayModeKey, QString()));
  r.pulse = config_.ReadInteger(section, kRelayPulseKey, 0) != 0;
  r.lineControl = config_.ReadInteger(section, kRelayControlKey, 0) != 0;
  r.extinguishing = config_.ReadBool(section, kRelayExtinguishingKey, false);
  r.delay = relayDelayByte(config_.ReadInteger(section, kRelayDelayKey, 0));
  if (r.mode == RelayMode::None) return TRelayRecord::none();
  if (relayModeUsesZone(r.mode)) {
    const QString zone = config_.ReadString(section, kRelayZoneKey, QString());
    if (zone.isEmpty()) return TRelayRecord::none();
    // Zone 256 and a name of no zone both give 255, which the console takes as any zone.
    const auto index = zones_.firstIndex(zone);
    r.zone = index ? checkedByte(*index) : TRelayRecord::kAnyZone;
  } else if (relayModeUsesGroup(r.mode)) {
    const int group = config_.ReadInteger(section, kRelayZoneKey, 255);
    if (group == 255) return TRelayRecord::none();
    r.group = static_cast<std::uint8_t>(static_cast<unsigned>(group) & 0xFFU);
  }
  return r;
}

// The cursor belongs to the caller and advances by one record whether or not a relay was written,
// so later records keep their places.
void ConfigBankEncoder::EncodeRelay(std::size_t& cursor, const QString& section) {
  relayRecord(section).encode(bank_, cursor);
  cursor += TRelayRecord::kSize;
}

void ConfigBankEncoder::EncodeLineTables() { writeLineTables(bank_, layout_); }

// Records run unit by unit from tablesStart: every relay of unit 1, then those of unit 2.
void ConfigBankEncoder::EncodeRelayUnits() {
  std::size_t cursor = layout_.tablesStart;
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      EncodeRelay(cursor, unitRelaySection(unit, relay));
    }
  }
}

void ConfigBankEncoder::EncodeModules() {
  const Composition& composition = layout_.composition;
  // Each slot writes one record, a none record when the slot is empty or the module is absent, so
  // slot n always lies n − 1 records past the module table.
  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    const QString id = config_.ReadString(kModuleSlotsSection, moduleSlotKey(slot), QString());
    TModuleRecord record = TModuleRecord::none();
    if (!id.isEmpty()) {
      const ModuleDigits p = moduleDigitsFromText(id);
      // A module of a device or line that the composition lacks has no line index: it is left
      // out rather than pointed into another device's lines or past the line table.
      const bool present = p.device <= composition.panelCount() && p.line >= 1 &&
                           p.line <= composition.linesOf(p.device) && p.address >= 1 &&
                           p.address <= kDetectorsPerLine;
      if (present) {
        record.relay = relayRecord(id);
        record.lineIndex = checkedByte(layout_.lineIndex(p.device, p.line));
        record.zeroBasedAddress = checkedByte(p.address - 1);
      }
    }
    record.encode(bank_, ImageCursor);
    ImageCursor += TModuleRecord::kSize;
  }
}

// Continues from wherever EncodeModules left ImageCursor, past the smoke page. A direction without
// a section still takes its place as an undefined record.
void ConfigBankEncoder::EncodeDirections() {
  ImageCursor += kSmokePageSkip;
  for (int direction = 1; direction <= kDirectionCount; ++direction) {
    const QString section = directionSection(direction);
    TDirectionRecord record = TDirectionRecord::undefined();
    if (config_.SectionExists(section)) {
      record.zone =
          zones_.ZoneIndexByName(config_.ReadString(section, kDirectionZoneKey, QString()));
      // An empty reference gives an empty target; otherwise the delay is read from the section the
      // reference names.
      const auto target = [&](const QString& key) {
        const QString ref = config_.ReadString(section, key, QString());
        if (ref.isEmpty()) return TDirectionTarget{};
        const std::uint8_t code = TargetCodeFromText(ref, {section, key});
        // A scenario names no section, so its delay reads as 0.
        return TDirectionTarget{code, relayDelayByte(config_.ReadInteger(ref, kRelayDelayKey, 0))};
      };
      record.start = target(kDirectionLaunchKey);
      record.reserve = target(kDirectionReserveKey);
      record.technological = target(kDirectionTechnologicalKey);
      // The three BDU fields are filled from keys 1 to 3 in order.
      for (int unit = 1; unit <= 3; ++unit) {
        const QString key = directionBduKey(unit);
        record.bdu[static_cast<std::size_t>(unit - 1)] =
            bduFromText(config_.ReadString(section, key, QString()), {section, key});
      }
      record.defined = true;
    }
    record.encode(bank_, ImageCursor);
    ImageCursor += TDirectionRecord::kSize;
  }
}

// Each name goes to its own place in the layout, so a shorter name leaves the rest of its 16 bytes
// as writeZoneName leaves them.
void ConfigBankEncoder::EncodeZoneNames() {
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    // The table holds 16 characters per name; a longer name would run into the next one.
    const QByteArray name = cp1251::encodeLossy(zones_.name(zone)).left(kZoneNameSize);
    writeZoneName(bank_, layout_.zoneName(zone), name);
  }
}

// The row count must be kSlotsPerLine for each line of the device; a device with 4 lines needs 4 ×
// kSlotsPerLine rows.
void ConfigBankEncoder::EncodeDevice(int device, std::span<const DetectorCells> rows) {
  const int lines = layout_.composition.linesOf(device);
  const std::size_t expected =
      static_cast<std::size_t>(kSlotsPerLine) * static_cast<std::size_t>(lines);
  if (rows.size() != expected) throw EncodeError::tableSize(device, rows.size(), expected);
  DeviceEncoding table{device, lines, layout_.deviceBase(device), rows, {}};
  if (EntryCursor != table.base) throw std::logic_error("line pages out of step with the layout");
  for (int row = 1; row <= static_cast<int>(expected); ++row) EncodeDetectorRow(table, row);
}

void ConfigBankEncoder::EncodeDetectorRow(DeviceEncoding& table, int row) {
  const int slot = (row - 1) % kSlotsPerLine;
  const int line = (row - 1) / kSlotsPerLine + 1;
  if (slot == kLineRelaySlot) {
    EncodeRelay(EntryCursor, lineRelaySection(table.device, line));
    return;
  }
  const bool nameSlot = slot == kDeviceNameSlot && line == table.lines;
  TDetectorEntry entry = TDetectorEntry::empty();
  if (slot < kDetectorsPerLine || nameSlot) {
    // The rows of slots 60 to 63 carry nothing: the device name takes the other fields of an
    // empty row.
    const DetectorCells detector =
        nameSlot ? DetectorCells{} : table.rows[static_cast<std::size_t>(row - 1)];
    const QString text = nameSlot ? deviceNameText(table.device) : detector.text;
    if (!text.isEmpty()) {
      entry.switchedOff = !detectorStateIsOn(detector.state);
      entry.type = static_cast<std::uint8_t>(detectorTypeFromText(detector.type));
      // A detector whose zone name matches no zone gets kNoZoneMatch instead of an index.
      const auto zone = zones_.firstIndex(detector.zone);
      entry.zoneValue =
          zone ? static_cast<std::uint16_t>(*zone) : std::uint16_t{TDetectorEntry::kNoZoneMatch};

      // Within one device, texts equal after folding share the address of the first one placed,
      // and only that first text's bytes are stored; the count of stored texts rises only for new
      // texts.
      const QByteArray bytes = cp1251::encodeLossy(text);
      const QByteArray key = foldLatin(bytes);
      const auto earlier = table.placed.constFind(key);
      if (earlier != table.placed.constEnd()) {
        entry.textAddress = *earlier;
        ++sharedTexts;
      } else {
        const QString owner =
            nameSlot ? QStringLiteral("название прибора %1").arg(text)
                     : QStringLiteral("извещатель %1")
                           .arg(DetectorId::make(table.device, line, slot + 1)->text());
        entry.textAddress = placeText(text, bytes, owner);
        // The device name is not in the table, so no later row shares it.
        if (!nameSlot) table.placed.insert(key, entry.textAddress);
      }
    }
  }
  entry.encode(bank_, EntryCursor);
  EntryCursor += TDetectorEntry::kSize;
}

// Writes at TextCursor without passing textAreaEnd. On failure it reports one byte more than the
// text as needed, along with the room left, and the cursor stays where it was.
std::uint16_t ConfigBankEncoder::placeText(const QString& text, const QByteArray& bytes,
                                           const QString& owner) {
  const std::size_t at = TextCursor;
  const auto next = writeDisplayText(bank_, at, bytes, layout_.textAreaEnd);
  if (!next) {
    const std::size_t free = layout_.textAreaEnd > at ? layout_.textAreaEnd - at : 0;
    throw EncodeError::textAreaFull(text, owner, static_cast<std::size_t>(bytes.size()) + 1, free,
                                    layout_.textAreaCapacity());
  }
  TextCursor = *next;
  ++storedTexts;
  return static_cast<std::uint16_t>(at);  // inside the bank: below 0x8000
}

// The header goes first, then the fixed bytes.
void ConfigBankEncoder::EncodeHeaderAndFixedBytes() {
  layout_.header().encode(bank_);
  writeFixedBytes(bank_);
}

// The caller picks the start. Each present section writes its fixed objects and then its valves
// back to back, and an absent section takes no room.
void ConfigBankEncoder::EncodeSmokeSections(std::size_t start) {
  std::size_t cursor = start;
  for (int s = 1; s <= kSmokeSectionCount; ++s) {
    const QString section = smokeSection(s);
    if (!config_.SectionExists(section)) continue;  // takes no room: the next one moves up
    for (const QString& key : kSmokeFixedObjectKeys) {
      TextToOutputAddress(cursor, config_.ReadString(section, key, QString()), {section, key});
    }
    for (int valve = 1; valve <= kValveCount; ++valve) {
      const QString key = valveOutputKey(valve);
      TextToOutputAddress(cursor, config_.ReadString(section, key, QString()), {section, key});
    }
  }
}

// A text that gives no output leaves the bank's bytes as they were, but the cursor still advances
// so the following addresses stay in their slots.
void ConfigBankEncoder::TextToOutputAddress(std::size_t& cursor, const QString& text,
                                            const ValuePlace& place) {
  if (const auto output = outputAddressFromText(text, place)) output->encode(bank_, cursor);
  cursor += TOutputAddress::kSize;
}

}  // namespace kalvo
