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
// modules in eight columns of eight (GroupBox17 "БКА"). Each box is handed to RelayBoxes, which
// opens the element dialog on it; a module box's Tag is its slot. The unit groups are
// GroupBox12..GroupBox15, GroupBox18, GroupBox19 "БРВУ 1".."БРВУ 6"; the box of relay r of unit u
// has the caption "К" + u + r; units 1..4 hold CheckBox65..CheckBox96, units 5 and 6
// CheckBox145..CheckBox160; slots 1..40 are CheckBox101..CheckBox140, slots 41..64
// CheckBox165..CheckBox188.
class AuxDevicesScreen : public ConfigScreen {
  Q_OBJECT
 public:
  AuxDevicesScreen(ConfigState& state, RelayBoxes& boxes, QWidget* parent = nullptr);

  // Sets the relay-unit boxes (checked where the relay's section exists) and the module slots
  // (caption the slot's [БКА] value, checked when it is not empty) from the open configuration
  // file, and shows the module group.
  void LoadAuxDevicesTab();

 private:
  QCheckBox* UnitBox(int unit, int relay) const;  // relay 1..8 of relay unit 1..6
  QCheckBox* ModuleBox(int slot) const;

  QGroupBox* GroupBox17 = nullptr;  // "БКА": the module slots
  RelayBoxes& boxes_;
  std::array<std::array<QCheckBox*, kRelaysPerUnit>, kRelayUnitCount> unitRelays_{};
  std::array<QCheckBox*, kModuleSlotCount> modules_{};
};

}  // namespace kalvo
