#pragma once

#include "configurator/ui/configscreen.h"

namespace kalvo {

class RelayBoxes;

// The additional-device screen on the tab "Дополнительные у-ва" (TabSheet3): the relays of the
// six relay units and the 64 slots of address modules, each box handed to RelayBoxes, which
// opens the element dialog on it.
class AuxDevicesScreen : public ConfigScreen {
  Q_OBJECT
 public:
  AuxDevicesScreen(ConfigState& state, RelayBoxes& boxes, QWidget* parent = nullptr);

  // Sets the relay-unit boxes and the module slots from the open configuration file.
  void LoadAuxDevicesTab();

 private:
  RelayBoxes& boxes_;
};

}  // namespace kalvo
