/*
 * Turns element captions into kinds and section names, and reads, checks and writes the
 * configuration and detector-table entries behind a detector, relay or address module. Apart from
 * SavedTexts and the cached object-list count, every function works only on the IniFile it is
 * given. Callers run the refusal checks (relayZoneRefusal, moduleSaveRefusal, loopTypeAllowed)
 * before saveRelay, saveModule or copyDetectorGroup. saveModule writes the [БКА] slot first and
 * then the module's section through saveRelay. Messages are returned as text for the caller to
 * show, and only saveModule throws.
 */
#include "complex/elements.h"

#include <algorithm>

#include "common/errors.h"
#include "common/inifile.h"
#include "complex/configkeys.h"

namespace kalvo {
namespace {

// Pads to two digits with leading zeros: 5 gives "05" and 12 stays "12". A value of three digits
// is not cut.
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// "Р" + device + relay or "К" + unit + relay: three characters, two digits.
std::optional<RelayRef> relayCaption(const QString& caption) {
  // Any other length is no relay name, so a longer or shorter caption is refused before its digits
  // are read.
  if (caption.size() != 3) return std::nullopt;
  const auto first = fieldNumber(caption, {2, 1});
  const auto relay = fieldNumber(caption, {3, 1});
  if (!first || !relay) return std::nullopt;
  // The letter is checked only after both digits parse. A caption whose first character is neither
  // relay letter yields none, even with valid digits.
  if (caption[0] == kLineRelayCaptionLetter) return RelayRef::lineRelay(*first, *relay);
  if (caption[0] == kRelayUnitCaptionLetter) return RelayRef::unitRelay(*first, *relay);
  return std::nullopt;
}

// Slots count from 1, matching the "АДРЕС k" keys. 0 and anything past kModuleSlotCount are no
// slot.
bool validSlot(int slot) { return slot >= 1 && slot <= kModuleSlotCount; }

}  // namespace

// ---- Element names

std::optional<ElementName> parseElementName(const QString& caption) {
  ElementName name;
  name.caption = caption;
  // An empty caption is the dialog opened for a module not yet placed, and its section stays
  // empty.
  if (caption.isEmpty()) {
    name.kind = ElementKind::NewModule;
    return name;
  }
  // The detector, module and relay forms are tried in this order, and the first that parses wins.
  // Only the matched id field is filled, so a relay carries neither a detector nor a module.
  if (const auto detector = DetectorId::parse(caption)) {
    name.kind = ElementKind::Detector;
    name.detector = detector;
    name.section = detector->text();
    return name;
  }
  if (const auto module = ModuleId::parse(caption)) {
    name.kind = ElementKind::Module;
    name.module = module;
    name.section = module->text();
    return name;
  }
  if (const auto relay = relayCaption(caption)) {
    name.kind = relay->kind() == RelayRef::Kind::LineRelay ? ElementKind::LineRelay
                                                           : ElementKind::UnitRelay;
    // The section comes from the parsed RelayRef, not from the caption text.
    name.section = relay->sectionName();
    return name;
  }
  return std::nullopt;
}

QString malformedElementText(const QString& caption) {
  return QStringLiteral("Неверное имя элемента \"%1\": элемент не может быть открыт").arg(caption);
}

// ---- Detectors

std::optional<int> groupCopyFirst(const DetectorId& id) {
  // With 60 detectors per line, detector 58 gives 59 as the first copy. 59 and 60 have no later
  // detector to copy to.
  if (id.number() > kDetectorsPerLine - 2) return std::nullopt;
  return id.number() + 1;
}

DetectorCells groupCopyFields(const DetectorCells& source) {
  DetectorCells copy = source;
  // Copies always start switched off, whatever the source's state.
  copy.state = kStateOffText;
  // A loop type becomes smoke in the copies, because a copy never has number 1, the only number
  // allowed a loop.
  if (detectorTypeFromText(source.type) == DetectorType::Loop) {
    copy.type = detectorTypeText(DetectorType::Smoke);
  }
  return copy;
}

std::vector<DetectorId> copyDetectorGroup(IniFile& table, const DetectorId& id, int last,
                                          const DetectorCells& source) {
  std::vector<DetectorId> written;
  const auto first = groupCopyFirst(id);
  if (!first) return written;
  const DetectorCells copy = groupCopyFields(source);
  // A last below first is raised to first, so at least one detector is written. From detector 10
  // with last 5, only 11 is copied, and a last past the line end stops at 60.
  last = std::clamp(last, *first, kDetectorsPerLine);
  // One write of the file for the whole run; what was written before a failure still reaches it.
  IniFile::Batch batch(table);
  for (int number = *first; number <= last; ++number) {
    const auto target = DetectorId::make(id.device(), id.line(), number);
    // A number that DetectorId::make refuses is skipped and left out of the returned list.
    if (!target) continue;
    const QString section = target->text();
    table.WriteString(section, kDetectorTextKey, copy.text);
    table.WriteString(section, kDetectorZoneKey, copy.zone);
    table.WriteString(section, kDetectorTypeKey, copy.type);
    table.WriteString(section, kDetectorStateKey, copy.state);
    written.push_back(*target);
  }
  batch.commit();
  return written;
}

bool loopTypeAllowed(const DetectorId& id) { return id.number() == 1; }

QString loopTypeErrorText() {
  return QStringLiteral("ТИП \"ШЛЕЙФ\" МОЖЕТ БЫТЬ ПРИСВОЕН\rТОЛЬКО ПЕРВОМУ ИЗВЕЩАТЕЛЮ В ЛИНИИ   ");
}

QString loopTypeWarningText(const DetectorId& id) {
  // Device 0 is named " ПУ-П", and any other device " ППКП " followed by its number.
  const QString device = id.device() == 0 ? QStringLiteral(" ПУ-П")
                                          : QStringLiteral(" ППКП ") + QString::number(id.device());
  return QStringLiteral("ЛИНИЯ ") + QString::number(id.line()) + QStringLiteral(" ПРИБОРА ") +
         device + QStringLiteral("    БУДЕТ") + QLatin1Char('\r') +
         QStringLiteral("ПЕРЕВЕДЕНА В БЕЗАДРЕСНЫЙ РЕЖИМ     ");
}

void SavedTexts::add(const QString& text) {
  // Removing every equal entry before prepending keeps each text once and moves a reused text to
  // the front: adding B to [A, B, C] gives [B, A, C].
  items_.removeAll(text);
  items_.prepend(text);
}

// ---- Relays

StoredRelay readRelay(const IniFile& config, const QString& section) {
  StoredRelay stored;
  RelaySettings& s = stored.settings;
  const QString modeText = config.ReadString(section, kRelayModeKey, QString());
  s.mode = relayModeFromText(modeText);
  // Only an unreadable mode text is unknown. An empty text, the absent text and any text that maps
  // to a real mode are all known, so a missing section counts as a known mode None.
  stored.knownMode = s.mode != RelayMode::None || modeText.isEmpty() || modeText == kAbsentText;
  // Zone modes read the zone key as text, and group modes read the same key as an integer. A
  // stored 3 gives group 4, a stored 100 gives kGroupCount, and a missing key (-1) gives 0.
  if (relayModeUsesZone(s.mode)) {
    s.zone = config.ReadString(section, kRelayZoneKey, QString());
  } else if (relayModeUsesGroup(s.mode)) {
    // "ЗОНА" holds group - 1. A value edited by hand past the eight groups must not overflow
    // here; the group spin shows 1..8 whatever it holds.
    s.group = std::clamp(config.ReadInteger(section, kRelayZoneKey, -1), -1, kGroupCount - 1) + 1;
  }
  s.delay = config.ReadInteger(section, kRelayDelayKey, 0);
  // Any value but 0 is a pulse (a supervised) output, as the image encoder reads it.
  s.pulse = config.ReadInteger(section, kRelayPulseKey, 0) != 0;
  s.control = config.ReadInteger(section, kRelayControlKey, 0) != 0;
  const int object = config.ReadInteger(section, kRelaySmokeObjectKey, 0);
  // An object of 0 means no link: enabled stays false and the direction is not read, so it keeps
  // its default of 1.
  if (object != 0) {
    s.smoke.enabled = true;
    s.smoke.object = object;
    s.smoke.direction = config.ReadInteger(section, kRelaySmokeDirectionKey, 1);
  }
  return stored;
}

void saveRelay(IniFile& config, const QString& section, const RelaySettings& settings) {
  // Mode None removes the whole section, including keys this function never writes.
  if (settings.mode == RelayMode::None) {
    config.EraseSection(section);
    return;
  }
  config.WriteString(section, kRelayModeKey, relayModeText(settings.mode));
  // The zone key holds the zone text or group - 1, and is removed for modes that use neither, so a
  // value from an earlier mode does not survive a mode change.
  if (relayModeUsesZone(settings.mode)) {
    config.WriteString(section, kRelayZoneKey, settings.zone);
  } else if (relayModeUsesGroup(settings.mode)) {
    config.WriteInteger(section, kRelayZoneKey, settings.group - 1);
  } else {
    config.DeleteKey(section, kRelayZoneKey);
  }
  config.WriteInteger(section, kRelayDelayKey, settings.delay);
  // A pulse flag set in the dialog is dropped for the on-failure mode.
  const bool pulse = settings.pulse && settings.mode != RelayMode::OnFailure;
  if (pulse) {
    config.WriteInteger(section, kRelayPulseKey, 1);
  } else {
    config.DeleteKey(section, kRelayPulseKey);
  }
  if (settings.control) {
    config.WriteInteger(section, kRelayControlKey, 1);
  } else {
    config.DeleteKey(section, kRelayControlKey);
  }
  // Both link keys go together: disabling the link removes both the object and the direction.
  if (settings.smoke.enabled) {
    config.WriteInteger(section, kRelaySmokeObjectKey, settings.smoke.object);
    config.WriteInteger(section, kRelaySmokeDirectionKey, settings.smoke.direction);
  } else {
    config.DeleteKey(section, kRelaySmokeObjectKey);
    config.DeleteKey(section, kRelaySmokeDirectionKey);
  }
}

std::optional<QString> relayZoneRefusal(RelayMode mode, const QString& zoneText,
                                        const QStringList& zoneNames) {
  // Modes that name no zone are never refused.
  if (!relayModeUsesZone(mode)) return std::nullopt;
  const QString zone = zoneText.trimmed();  // as the file will give it back
  if (zone.isEmpty() || zone == kAnyZoneText) return std::nullopt;
  // indexOf returns the first matching name. A text shared by zone 256 and an earlier zone, say
  // zone 12, resolves to index 11 and passes. Only a name first found at the last index (zone 256)
  // is refused, and a name matching no zone (-1) also passes.
  const qsizetype first = zoneNames.indexOf(zone);
  if (first != kZoneCount - 1) return std::nullopt;
  return QStringLiteral(
             "Зона 256 (\"%1\") не может управлять реле: ПУ-П примет её за любую зону и включит "
             "реле при пожаре в любой зоне. Выберите одну из зон 1 - 255.")
      .arg(zone);
}

QStringList smokeObjectItems() {
  QStringList items = {QStringLiteral("нет"), QStringLiteral("Вентилятор вытяжной"),
                       QStringLiteral("Вентилятор приточный"),
                       QStringLiteral("Технолог. оборудование"),
                       QStringLiteral("Лифтовое оборудование")};
  // The valves follow the five fixed items, so list index 5 is valve 1.
  for (int valve = 1; valve <= 27; ++valve) items << QStringLiteral("ЭМ клапан %1").arg(valve);
  return items;
}

int shownSmokeObject(int object) {
  // The list size is computed once, on the first call, and kept for the rest of the run.
  static const auto count = static_cast<int>(smokeObjectItems().size());
  // Negative or past-the-end objects show as -1, meaning no selected item: 40 gives -1, while 3
  // gives 3.
  return object >= 0 && object < count ? object : -1;
}

// A direction of 0 shows as 1, and anything above kSmokeDirectionCount shows as that maximum.
int shownSmokeDirection(int direction) { return std::clamp(direction, 1, kSmokeDirectionCount); }

SmokeLink smokeLinkToSave(const SmokeLink& loaded, const SmokeLink& shown) {
  SmokeLink link = shown;
  // Where a control still shows what the loaded value mapped to, the raw loaded value is kept. A
  // stored object 40 shows as -1, and if the box still holds -1, the save writes 40 back. The
  // enabled flag always comes from shown.
  if (shown.object == shownSmokeObject(loaded.object)) link.object = loaded.object;
  if (shown.direction == shownSmokeDirection(loaded.direction)) link.direction = loaded.direction;
  return link;
}

// ---- Address modules

std::vector<ModuleDevice> moduleDevices(const LineCountTexts& composition) {
  std::vector<ModuleDevice> devices;
  // Devices whose line-count text reads as not present are skipped, so the result can be empty.
  for (int device = 0; device < kDeviceCount; ++device) {
    const LineCountValue lines =
        LineCountValue::read(composition[static_cast<std::size_t>(device)]);
    if (!lines.isPresent()) continue;
    ModuleDevice d;
    d.device = device;
    d.lineCount = lines.lineCount();
    d.item = device == 0 ? deviceKey(0) : QStringLiteral("ППКОП №%1").arg(device);
    devices.push_back(d);
  }
  return devices;
}

QStringList moduleLineItems(const ModuleDevice& device) {
  QStringList items;
  for (int line = 1; line <= device.lineCount; ++line) {
    // Device and line digits are joined without a separator: device 2 with 4 lines gives "ЛИНИЯ
    // 21" to "ЛИНИЯ 24".
    items << QStringLiteral("ЛИНИЯ %1%2").arg(device.device).arg(line);
  }
  return items;
}

QStringList moduleAddressItems() {
  QStringList items;
  for (int address = 1; address <= kDetectorsPerLine; ++address) {
    items << QStringLiteral("АДРЕС ") + twoDigits(address);
  }
  return items;
}

QString noModuleDeviceText() {
  return QStringLiteral("В составе нет ни одного прибора: модуль БКА некуда подключить");
}

QString noModuleSlotText() {
  return QStringLiteral("Модуль БКА не привязан ни к одной из ячеек \"АДРЕС 1\" - \"АДРЕС 64\"");
}

QString readModuleSlot(const IniFile& config, int slot) {
  // Slot numbers outside 1..kModuleSlotCount read as empty, like a free slot, without touching the
  // file.
  if (!validSlot(slot)) return {};
  return config.ReadString(kModuleSlotsSection, moduleSlotKey(slot), QString());
}

std::optional<QString> moduleSaveRefusal(const IniFile& config, int slot, const ModuleId& id) {
  // An invalid slot is refused first with the no-slot text. Otherwise every other slot is read,
  // and the first one holding the same id (ignoring case) is named in the refusal.
  if (!validSlot(slot)) return noModuleSlotText();
  for (int other = 1; other <= kModuleSlotCount; ++other) {
    // Section names compare without case: a slot holding "a12-05" shares the section of A12-05.
    if (other != slot && readModuleSlot(config, other).toCaseFolded() == id.text().toCaseFolded()) {
      return QStringLiteral("Модуль %1 уже записан в ячейку \"%2\": выберите другой адрес")
          .arg(id.text(), moduleSlotKey(other));
    }
  }
  return std::nullopt;
}

QString twinWithoutTextWarning() {
  return QStringLiteral(
      "ДЛЯ ДАННОГО БКА НА ВКЛАДКЕ \"СИГНАЛИЗАЦИЯ\"\rЖЕЛАТЕЛЬНО ВЫБРАТЬ ЗОНУ И ВВЕСТИ "
      "ТЕКСТОВОЕ\rСООБЩЕНИЕ");
}

bool twinDetectorLacksText(const IniFile& table, const ModuleId& id) {
  // A twin with no section and a twin with no text key both read as empty, so both count as
  // lacking text.
  return table.ReadString(id.twinDetector().text(), kDetectorTextKey, QString()).isEmpty();
}

bool saveModule(IniFile& config, const IniFile& table, int slot, const ModuleId& id,
                const RelaySettings& settings, const std::function<void()>& twinWithoutText) {
  // Only the slot range is enforced here, and the duplicate check is left to the caller. For an
  // invalid slot, moduleSaveRefusal always returns the no-slot text, so the dereference has a
  // value.
  if (!validSlot(slot)) throw Error(*moduleSaveRefusal(config, slot, id));
  config.WriteString(kModuleSlotsSection, moduleSlotKey(slot), id.text());
  // The callback is only a notice: the save goes on whatever it does, and an empty function is
  // skipped.
  if (twinDetectorLacksText(table, id) && twinWithoutText) twinWithoutText();
  // Mode None frees the slot just written, and saveRelay then erases the section, so the result is
  // false.
  if (settings.mode == RelayMode::None) freeModuleSlot(config, slot);
  saveRelay(config, id.text(), settings);
  return settings.mode != RelayMode::None;
}

void deleteModule(IniFile& config, IniFile& table, int slot, const ModuleId& id) {
  // The twin detector goes first. freeModuleSlot ignores an invalid slot, but the module section
  // is erased whatever the slot.
  deleteDetector(table, id.twinDetector());
  freeModuleSlot(config, slot);
  config.EraseSection(id.text());
}

void freeModuleSlot(IniFile& config, int slot) {
  // Freeing writes an empty value instead of deleting the key, and readModuleSlot reads it back as
  // a free slot.
  if (validSlot(slot)) config.WriteString(kModuleSlotsSection, moduleSlotKey(slot), QString());
}

}  // namespace kalvo
