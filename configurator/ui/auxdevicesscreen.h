#pragma once

#include <array>

#include "complex/valueforms.h"
#include "configurator/ui/configscreen.h"

class QCheckBox;
class QGroupBox;

namespace kalvo {

class RelayBoxes;

// The additional-device screen on the tab "Дополнительные у-ва" (TabSheet3): the relays of the
// six relay units in a row of groups, always shown, and below them the 64 slots of address
// modules in eight columns of eight. Each box is handed to RelayBoxes, which opens the element
// dialog on it; a module box's Tag is its slot.
class AuxDevicesScreen : public ConfigScreen {
  Q_OBJECT
 public:
  AuxDevicesScreen(ConfigState& state, RelayBoxes& boxes, QWidget* parent = nullptr);

  // Sets the relay-unit boxes (checked where the relay's section exists) and the module slots
  // (caption the slot's [БКА] value, checked when it is not empty) from the open configuration
  // file, and shows the module group.
  void LoadAuxDevicesTab();

  QGroupBox* GroupBox17 = nullptr;  // "БКА": the module slots

  // GroupBox12..GroupBox15, GroupBox18, GroupBox19: "БРВУ 1".."БРВУ 6" for unit 1..6.
  QGroupBox* UnitGroup(int unit) const;
  // Box of relay 1..8 of relay unit 1..6, caption "К" + unit + relay.
  QCheckBox* UnitBox(int unit, int relay) const;
  // Box of module slot 1..64.
  QCheckBox* ModuleBox(int slot) const;

 private:
  RelayBoxes& boxes_;
  std::array<QGroupBox*, kRelayUnitCount> units_{};
  std::array<std::array<QCheckBox*, kRelaysPerUnit>, kRelayUnitCount> unitRelays_{};
  std::array<QCheckBox*, kModuleSlotCount> modules_{};
};

}  // namespace kalvo
