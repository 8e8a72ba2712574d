#include "configurator/ui/auxdevicesscreen.h"

#include "complex/configstate.h"
#include "configurator/ui/relayboxes.h"

namespace kalvo {

AuxDevicesScreen::AuxDevicesScreen(ConfigState& state, RelayBoxes& boxes, QWidget* parent)
    : ConfigScreen("AuxDevicesScreen", state, parent), boxes_(boxes) {}

void AuxDevicesScreen::LoadAuxDevicesTab() {
  // The [БРВУ ur] sections and the module slots of [БКА] set the boxes here.
}

}  // namespace kalvo
