#include "configurator/ui/outputdevicesscreen.h"

#include "complex/configstate.h"
#include "configurator/ui/relayboxes.h"

namespace kalvo {

OutputDevicesScreen::OutputDevicesScreen(ConfigState& state, RelayBoxes& boxes, QWidget* parent)
    : ConfigScreen("OutputDevicesScreen", state, parent), boxes_(boxes) {}

void OutputDevicesScreen::LoadOutputDevicesTab() {
  // The relay groups are set from [ПРИБОРЫ] and the [РЕЛЕ dr] sections here.
}

}  // namespace kalvo
