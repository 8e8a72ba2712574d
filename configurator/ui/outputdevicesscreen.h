#pragma once

#include "configurator/ui/configscreen.h"

namespace kalvo {

class RelayBoxes;

// The actuator screen on the tab "Исполнительные у-ва" (TabSheet2): the line relays of the
// console and of panels 1 to 8, a group of eight boxes per device, each box handed to RelayBoxes,
// which opens the element dialog on it.
class OutputDevicesScreen : public ConfigScreen {
  Q_OBJECT
 public:
  OutputDevicesScreen(ConfigState& state, RelayBoxes& boxes, QWidget* parent = nullptr);

  // Sets the boxes and the groups' visibility from the open configuration file.
  void LoadOutputDevicesTab();

 private:
  RelayBoxes& boxes_;
};

}  // namespace kalvo
