#include "configurator/ui/directionsscreen.h"

#include "complex/configstate.h"
#include "configurator/ui/screenhost.h"

namespace kalvo {

DirectionsScreen::DirectionsScreen(ConfigState& state, ScreenHost& host, QWidget* parent)
    : ConfigScreen("DirectionsScreen", state, parent), host_(host) {}

void DirectionsScreen::LoadExtinguishingTab() {
  if (!state_.HasConfig()) return;
  host_.ReloadZoneNames();
  // The directions are filled from the [НАПРАВЛЕНИЕ n] sections here.
}

}  // namespace kalvo
