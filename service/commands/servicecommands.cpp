/*
 * Turns the service page's address fields into frames for the command queue, collected in a
 * CommandPlan with any refusal or warning. Detector-field commands first pass checkDetector, which
 * parses the text and checks it against the registered system's line counts. planCommand then
 * numbers the line with LineOffsets, built from the same device texts. linkUnitAddress gives the
 * link units' bus addresses, and linkUnitResets builds the frames that start the remote mode.
 */
#include "service/commands/servicecommands.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>

#include "common/inifile.h"
#include "service/settings/servicefiles.h"

namespace kalvo::service {

namespace {

constexpr std::uint8_t kReverse = 0x80;  // the "off" variant of a line argument
constexpr std::uint8_t kWholePanel = 0x3F;
constexpr std::uint8_t kCodeControl = 0x82;  // also the reset of a link unit
constexpr std::uint8_t kCodeSoundOff = 0x84;
constexpr std::uint8_t kCodeSwitch = 0x8A;  // panels, detectors, consoles, link units
constexpr std::uint8_t kCodeReserve = 0x8C;
constexpr std::uint8_t kCodeDebug = 0x8E;
constexpr std::uint8_t kCodeLed = 0x90;
constexpr int kLinkUnitBase = 32;  // АДС №1; units 2 to 4 answer at 34 to 36
constexpr int kConsoleLines = 8;   // whatever the console's configuration says

QString status(const char* text) {
  return QStringLiteral("          ") + QString::fromUtf8(text);  // ten blanks
}
QString linkUnitStatus(const char* text) {
  return QStringLiteral("           ") + QString::fromUtf8(text);  // eleven blanks
}
QString linkUnitResetStatus() { return linkUnitStatus("КОМАНДА: СБРОС АДС"); }

// Clamps before narrowing, so values out of range saturate instead of wrapping: -5 gives 0, and
// 300 gives 255.
std::uint8_t byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 0xFF)); }

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Why a text is not a detector identifier, field by field.
QString formHint(const QString& text) {
  // Checked in the order the text is read: first the overall shape, then the device, then the
  // line. The number is blamed only when all three pass.
  if (text.size() != 6 || text[0] != kDetectorLetter || text[3] != QLatin1Char('-')) {
    return QStringLiteral("Извещатель: И, прибор, линия, \"-\", номер (И01-01)");
  }
  const auto device = fieldNumber(text, ModuleId::kDeviceField);
  if (!device || *device > kPanelCount) return QStringLiteral("Прибор: 0 (ПУ-П) или 1-8 (ППКП)");
  const auto line = fieldNumber(text, ModuleId::kLineField);
  if (!line || *line < 1 || *line > kMaxLines) return QStringLiteral("Линия: 1-8");
  return QStringLiteral("Номер извещателя: 01-60");
}

QString panelName(int device) { return QStringLiteral("ППКП%1").arg(device); }

QString unreadableCountHint(int device, const QString& stored) {
  // A value may be 2047 characters long; the hint stays short enough to be seen whole.
  constexpr qsizetype kShown = 8;
  const QString shown = stored.size() > kShown ? stored.left(kShown) + QChar(u'\u2026') : stored;
  return QStringLiteral("Число линий %1 в конфигурации: \"%2\"").arg(panelName(device), shown);
}

// The commands on a panel (its last line) or a detector (its line and number), and whether they
// send the line's "off" or reverse variant.
struct FieldCommand {
  CommandId id;
  std::uint8_t code;
  // When set, the line argument is ORed with kReverse (0x80).
  bool reverse;
  const char* status;
};
// planCommand dereferences its find_if result with no end check, so it relies on
// readsDetectorField having found the same id here.
constexpr FieldCommand kFieldCommands[] = {
    {CommandId::PPKPOn, kCodeSwitch, false, "КОМАНДА: ВКЛЮЧИТЬ ППКП"},
    {CommandId::PPKPOff, kCodeSwitch, true, "КОМАНДА: ВЫКЛЮЧИТЬ ППКП"},
    {CommandId::DatOn, kCodeSwitch, false, "КОМАНДА: ВКЛ.ИЗВЕЩАТЕЛЬ"},
    {CommandId::DatOff, kCodeSwitch, true, "КОМАНДА: ВЫКЛ.ИЗВЕЩАТЕЛЬ"},
    {CommandId::AddrPB, kCodeReserve, true, "КОМАНДА: АДРЕС --> РВ"},
    {CommandId::PBAddr, kCodeReserve, false, "КОМАНДА: РВ --> АДРЕС"},
    {CommandId::OtladOn, kCodeDebug, false, "КОМАНДА: ВКЛ.ОТЛАДКУ"},
    {CommandId::OtladOff, kCodeDebug, true, "КОМАНДА: ВЫКЛ.ОТЛАДКУ"},
    {CommandId::LedOn, kCodeLed, false, "КОМАНДА: ВКЛ. СВЕТОДИОД"},
    {CommandId::LedOff, kCodeLed, true, "КОМАНДА: ВЫКЛ.СВЕТОДИОД"},
};

}  // namespace

std::optional<std::uint8_t> linkUnitAddress(int unit) {
  if (unit < 1 || unit > 4) return std::nullopt;
  // Unit 1 answers at the base itself, 32. Unit n from 2 to 4 answers at 32 + n, so unit 3 is 35
  // and 33 is never produced.
  return byte(unit == 1 ? kLinkUnitBase : kLinkUnitBase + unit);
}

std::optional<QueuedFrame> consoleSwitchFrame(int unit, int console, bool on) {
  const auto dest = linkUnitAddress(unit);
  if (!dest) return std::nullopt;
  // Argument 1 is 0 to switch on, or kReverse to switch off. Argument 2 is the console number
  // clamped to a byte.
  return QueuedFrame{*dest, kCodeSwitch, on ? std::uint8_t{0} : kReverse, byte(console),
                     status(on ? "КОМАНДА: ВКЛЮЧИТЬ ПУ" : "КОМАНДА: ВЫКЛЮЧИТЬ ПУ")};
}

bool readsDetectorField(CommandId id) {
  return std::any_of(std::begin(kFieldCommands), std::end(kFieldCommands),
                     [id](const FieldCommand& c) { return c.id == id; });
}

SystemComposition readSystemComposition(const IniFile& settings, int address) {
  SystemComposition system;
  system.address = address;
  system.configFile =
      settings.ReadString(settings::kAddress, settings::addressKey(address), QString());
  // Filled before any early return, so an unregistered address or a missing file leaves every
  // device reading as absent.
  system.devices.fill(kAbsentText);
  if (system.configFile.isEmpty()) return system;
  // Only a regular file is read; a directory or a missing path leaves fileFound false and the
  // absent texts in place.
  system.fileFound = QFileInfo(system.configFile).isFile();
  if (system.fileFound) system.devices = readComposition(IniFile(system.configFile));
  return system;
}

LineOffsets LineOffsets::LoadLineOffsets(const LineCountTexts& devices) {
  LineOffsets offsets;
  offsets.entries_[1] = -1;
  offsets.entries_[2] = kConsoleLines - 1;
  // Each panel's lines follow those of the devices before it, present or not, so that a panel
  // missing in the middle does not move the later panels onto each other's lines.
  for (std::size_t device = 1; device <= kPanelCount; ++device) {
    const auto before = offsets.entries_[device + 1];
    const ServiceLineCount count = readServiceLineCount(devices[device]);
    // A malformed count stops the chain: this panel's last-line entry and every later entry stay
    // empty, and callers report those lines as unnumbered.
    if (!before || count.status == ServiceLineCount::Status::Malformed) break;
    // Example: panel 1 with 4 lines gives entry 3 = 7 + 4 = 11, so its lines are 8 to 11 and panel
    // 2 starts after 11.
    offsets.entries_[device + 2] = *before + count.lines;
  }
  return offsets;
}

std::optional<int> LineOffsets::entry(int k) const {
  if (k < 1 || k > kEntries) return std::nullopt;
  return entries_[static_cast<std::size_t>(k)];
}

std::optional<int> LineOffsets::lineIndex(int device, int line) const {
  const auto base = entry(device + 1);
  if (!base) return std::nullopt;
  return *base + line;
}

std::optional<int> LineOffsets::lastLine(int device) const { return entry(device + 2); }

DetectorCheck checkDetector(const QString& text, const SystemComposition& system) {
  const auto id = DetectorId::parse(text);
  if (!id) return {std::nullopt, formHint(text)};
  const QString address = twoDigits(system.address);
  // Device 0 is the console, which always has eight lines and needs no registration.
  int lines = kConsoleLines;
  if (id->device() != 0) {
    const QString stored = system.devices[static_cast<std::size_t>(id->device())];
    const ServiceLineCount count = readServiceLineCount(stored);
    switch (count.status) {
      // Absent is told apart by cause, in this order: no registration for the address, no
      // configuration file, or the panel not in the system.
      case ServiceLineCount::Status::Absent:
        if (system.configFile.isEmpty()) {
          return {std::nullopt,
                  QStringLiteral("Система с адресом %1 не зарегистрирована").arg(address)};
        }
        if (!system.fileFound) {
          return {std::nullopt, QStringLiteral("Нет файла конфигурации системы %1").arg(address)};
        }
        return {std::nullopt,
                QStringLiteral("%1 нет в системе %2").arg(panelName(id->device()), address)};
      case ServiceLineCount::Status::Malformed:
        return {std::nullopt, unreadableCountHint(id->device(), stored.trimmed())};
      case ServiceLineCount::Status::Present:
        lines = count.lines;
        break;
    }
  }
  // A panel before this one whose line count cannot be read leaves its lines unnumbered.
  const LineOffsets offsets = LineOffsets::LoadLineOffsets(system.devices);
  // Both indexes must exist for planCommand. An empty one comes from a malformed count in an
  // earlier panel, since this panel's own was refused above, so the first such panel is named.
  if (!offsets.lineIndex(id->device(), id->line()) || !offsets.lastLine(id->device())) {
    for (int device = 1; device < id->device(); ++device) {
      const QString stored = system.devices[static_cast<std::size_t>(device)];
      if (readServiceLineCount(stored).status == ServiceLineCount::Status::Malformed) {
        return {std::nullopt, unreadableCountHint(device, stored.trimmed())};
      }
    }
    return {std::nullopt, QStringLiteral("Линии прибора не нумеруются")};
  }
  if (id->line() > lines) {
    return {std::nullopt,
            QStringLiteral("У %1 линии 1-%2").arg(panelName(id->device())).arg(lines)};
  }
  return {id, QString()};
}

CommandPlan planCommand(CommandId id, const AddressInputs& fields,
                        const SystemComposition& system) {
  CommandPlan plan;
  // The "ПУ" field, clamped to a byte, is the destination of console, panel and detector frames
  // and the argument of the console switch.
  const std::uint8_t console = byte(fields.system);
  const auto add = [&plan](std::uint8_t dest, std::uint8_t code, std::uint8_t arg1,
                           std::uint8_t arg2, QString text) {
    plan.frames.push_back(QueuedFrame{dest, code, arg1, arg2, std::move(text)});
  };

  if (readsDetectorField(id)) {
    const DetectorCheck check = checkDetector(fields.detector, system);
    if (!check.detector) {
      plan.refusal = check.hint;
      return plan;
    }
    const DetectorId& detector = *check.detector;
    const LineOffsets offsets = LineOffsets::LoadLineOffsets(system.devices);
    const auto* command = std::find_if(std::begin(kFieldCommands), std::end(kFieldCommands),
                                       [id](const FieldCommand& c) { return c.id == id; });
    const bool panel = id == CommandId::PPKPOn || id == CommandId::PPKPOff;
    // Both dereferences rely on checkDetector, working from the same device texts, having refused
    // when either index was empty.
    const int line = panel ? *offsets.lastLine(detector.device())
                           : *offsets.lineIndex(detector.device(), detector.line());
    const std::uint8_t arg1 = byte(command->reverse ? line | kReverse : line);
    // A panel command names its last line and kWholePanel instead of a detector. Panel 1 with 4
    // lines is switched off with arg1 11 | 0x80 = 0x8B and arg2 0x3F.
    const std::uint8_t arg2 = panel ? kWholePanel : byte(detector.number() - 1);
    // A panel command goes twice, as two entries of the queue.
    for (int i = 0; i < (panel ? 2 : 1); ++i) {
      add(console, command->code, arg1, arg2, status(command->status));
    }
    return plan;
  }

  const int unit = fields.linkUnit;
  switch (id) {
    case CommandId::ControlPU:
      add(console, kCodeControl, 0, 0, status("КОМАНДА: КОНТРОЛЬ"));
      break;
    case CommandId::SoundOff:
      add(console, kCodeSoundOff, 0, 0, status("КОМАНДА: ЗВУК.ОТКЛ"));
      break;
    case CommandId::PUOn:
    case CommandId::PUOff:
      // A unit without a bus address (5) would send the frame to a console at 37.
      if (auto frame = consoleSwitchFrame(unit, console, id == CommandId::PUOn)) {
        plan.frames.push_back(std::move(*frame));
      } else {
        plan.notSent = kNoLinkUnitAddressWarning.arg(unit);
      }
      break;
    case CommandId::AdsOn:
      // Unit 1 cannot be switched. AdsOn warns and still resets it at 32 with one control frame,
      // while AdsOff only warns.
      if (unit == 1) {
        plan.linkUnitOneWarning = true;
        add(kLinkUnitBase, kCodeControl, 0, 0, linkUnitResetStatus());
      } else if (const auto dest = linkUnitAddress(unit)) {
        // For units 2 to 4 the switch goes through unit 1 at 32, with the target's address in
        // arg2, and a reset of the target follows. For unit 3 that is a switch with arg2 35, then
        // a control frame to 35.
        add(kLinkUnitBase, kCodeSwitch, 0, *dest, linkUnitStatus("КОМАНДА: ВКЛЮЧИТЬ АДС"));
        add(*dest, kCodeControl, 0, 0, linkUnitResetStatus());
        // Units outside 1 to 4 leave the plan empty, with no frames and switchedUnit 0.
        plan.switchedUnit = unit;
      }
      break;
    case CommandId::AdsOff:
      if (unit == 1) {
        plan.linkUnitOneWarning = true;
      } else if (const auto dest = linkUnitAddress(unit)) {
        add(kLinkUnitBase, kCodeSwitch, kReverse, *dest, linkUnitStatus("КОМАНДА: ВЫКЛЮЧИТЬ АДС"));
        plan.switchedUnit = unit;
      }
      break;
    default:
      break;
  }
  return plan;
}

std::vector<QueuedFrame> linkUnitResets(const IniFile& settings) {
  std::vector<QueuedFrame> resets;
  // Only units whose stored state equals the "on" text exactly are reset, in the order 2, 3, 4.
  // The dereference holds because these three always have addresses.
  for (const int unit : {2, 3, 4}) {
    const QString state =
        settings.ReadString(settings::linkUnitSection(unit), settings::kState, QString());
    if (state == settings::kOn) {
      resets.push_back({*linkUnitAddress(unit), kCodeControl, 0, 0, linkUnitResetStatus()});
    }
  }
  resets.push_back({kLinkUnitBase, kCodeControl, 0, 0, linkUnitResetStatus()});
  return resets;
}

}  // namespace kalvo::service
