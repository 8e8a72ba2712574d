#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "complex/composition.h"
#include "complex/valueforms.h"

namespace kalvo {
class IniFile;
}

// The service commands as frames for the command queue: what each command sends for the address
// fields ("АДС", "ПУ", "ИЗВЕЩАТЕЛЬ") and the system registered at the console address, and which
// detector texts the commands may act on. No widgets: the command pages run these plans.
namespace kalvo::service {

enum class CommandId {
  ControlPU,
  SoundOff,
  PPKPOn,
  PPKPOff,
  DatOn,
  DatOff,
  AddrPB,
  PBAddr,
  OtladOn,
  OtladOff,
  LedOn,
  LedOff,
  PUOn,
  PUOff,
  AdsOn,
  AdsOff,
};

// The commands that take their device, line or detector from "ИЗВЕЩАТЕЛЬ" (Edit1): the two panel
// commands and the eight detector commands.
bool readsDetectorField(CommandId id);

inline const QString kLinkUnitOneWarning = QStringLiteral("АДС №1 включен всегда!");
inline const QString kLinkUnitOneCaption = QStringLiteral("Предупреждение");
// The warning field's text when a console command names a link unit without a bus address (%1:
// the unit).
inline const QString kNoLinkUnitAddressWarning =
    QStringLiteral("КОМАНДА НЕ ПРИНЯТА: АДС №%1 БЕЗ АДРЕСА");

// The system registered at a console address: its configuration file, named by the settings key
// [АДРЕС] "А" + two digits, and the line-count texts of its devices. Every panel reads "НЕТ"
// when no system is registered there or its file is missing.
struct SystemComposition {
  int address = 0;
  QString configFile;  // empty: no key for the address
  bool fileFound = false;
  LineCountTexts devices;
};
SystemComposition readSystemComposition(const IniFile& settings, int address);

// `LineOffsets`: the absolute line indexes of a system. The console always counts eight lines
// (indexes 0 to 7); each present panel follows with its own lines, in device order. Entry d + 1
// is the index before the first line of device d, entry d + 2 the index of its last line.
class LineOffsets {
 public:
  static constexpr int kEntries = 10;

  static LineOffsets LoadLineOffsets(const LineCountTexts& devices);

  // Entry k, 1 to 10; nullopt where a panel up to there has a line count that cannot be read.
  std::optional<int> entry(int k) const;
  // Line l of device d: entry d + 1 + l.
  std::optional<int> lineIndex(int device, int line) const;
  // The last line of device d: entry d + 2.
  std::optional<int> lastLine(int device) const;

 private:
  std::array<std::optional<int>, kEntries + 1> entries_{};  // [0] unused
};

// What "ИЗВЕЩАТЕЛЬ" names in the system at the console address: a detector the commands may act
// on, or the reason they may not, for the operator.
struct DetectorCheck {
  std::optional<DetectorId> detector;
  QString hint;  // empty when the detector is good
};
// Good: "И", a device 0 to 8 that the system has (the console always, with eight lines), a line
// within that device's line count, "-", a number 01 to 60.
DetectorCheck checkDetector(const QString& text, const SystemComposition& system);

// One frame for the command queue, and the text that the status field shows before it is queued.
struct QueuedFrame {
  std::uint8_t dest = 0;
  std::uint8_t code = 0;
  std::uint8_t arg1 = 0;
  std::uint8_t arg2 = 0;
  QString status;
  bool operator==(const QueuedFrame&) const = default;
};

// Bus address of link unit n as the address field holds it: 32 for unit 1, n + 32 for units 2
// to 4; nothing for unit 5 and any other that has no address of its own (n + 32 would be a
// console's address).
std::optional<std::uint8_t> linkUnitAddress(int unit);

// The console at `console` switched on or off through link unit `unit` ("ВКЛЮЧИТЬ ПУ",
// "ВЫКЛЮЧИТЬ ПУ"): the command's and the registration's and removal's frame. Nothing when the unit
// has no bus address; the warning field then says kNoLinkUnitAddressWarning.
std::optional<QueuedFrame> consoleSwitchFrame(int unit, int console, bool on);

// What a command does for the address fields as they stand.
struct CommandPlan {
  QString refusal;                  // nothing may go out: why (the detector is not good)
  QString notSent;                  // nothing goes out, and the warning field says why
  bool linkUnitOneWarning = false;  // "АДС №1 включен всегда!" before anything else
  std::vector<QueuedFrame> frames;  // in the order they go into the queue
  int switchedUnit = 0;             // link unit 2 to 4 whose stored state changes; 0: none
};

struct AddressInputs {
  int linkUnit = 1;  // "АДС"
  int system = 0;    // "ПУ"
  QString detector;  // "ИЗВЕЩАТЕЛЬ"
};

// `system` matters only to the commands that read the detector field.
CommandPlan planCommand(CommandId id, const AddressInputs& fields, const SystemComposition& system);

// The link units' resets with which the remote mode starts, in the order they are sent: link
// units 2, 3 and 4 whose stored state ([АДС n] СОСТОЯНИЕ) is "ВКЛ", then link unit 1 always.
std::vector<QueuedFrame> linkUnitResets(const IniFile& settings);

}  // namespace kalvo::service
