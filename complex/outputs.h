#pragma once

// What the actuator and additional-device tabs show of a configuration: which line relays, relay-
// unit relays and module slots are configured, and which relay groups the composition shows. Read
// in one look at the file, so that a tab is set from one state of it.

#include <QString>
#include <array>
#include <optional>

#include "complex/valueforms.h"

namespace kalvo {

class IniFile;

// The captions of the relay boxes, which are also the element dialog's names for the relays:
// "Р" + device digit + relay digit (Cyrillic Р), "К" + unit digit + relay digit (Cyrillic К).
QString lineRelayCaption(int device, int relay);  // device 0..8, relay 1..8
QString unitRelayCaption(int unit, int relay);    // unit 1..6, relay 1..8

// One flag per relay 1..8: its section exists (holds a key).
using RelayFlags = std::array<bool, kRelaysPerUnit>;

// The line relays of a present device.
struct LineRelayGroup {
  // Relays 5..8 show unless [ПРИБОРЫ] holds exactly "-4" for the device: any other line count
  // text shows all eight.
  bool upperRelaysShown = true;
  RelayFlags configured{};
  bool operator==(const LineRelayGroup&) const = default;
};

// Index = device digit; none for a device whose [ПРИБОРЫ] value is "НЕТ" (or missing): its group
// is hidden and keeps what it showed.
using LineRelayGroups = std::array<std::optional<LineRelayGroup>, kDeviceCount>;
LineRelayGroups readLineRelayGroups(const IniFile& config);

struct AuxDevices {
  std::array<RelayFlags, kRelayUnitCount> unitRelays{};  // index = unit - 1
  // [БКА] "АДРЕС k" of slots 1..64 (index = slot - 1), empty for a free slot.
  std::array<QString, kModuleSlotCount> moduleSlots;
};
AuxDevices readAuxDevices(const IniFile& config);

}  // namespace kalvo
