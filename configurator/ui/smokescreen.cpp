#include "configurator/ui/smokescreen.h"

#include "complex/configstate.h"
#include "configurator/ui/screenhost.h"

namespace kalvo {

SmokeScreen::SmokeScreen(ConfigState& state, ScreenHost& host, QWidget* parent)
    : ConfigScreen("SmokeScreen", state, parent), host_(host) {}

void SmokeScreen::LoadSmokeTab() {
  // The [СЕКЦИЯ s] of the current tab is loaded into the grid here.
}

}  // namespace kalvo
