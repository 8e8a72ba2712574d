#pragma once

#include "configurator/ui/configscreen.h"

namespace kalvo {

class ScreenHost;

// The smoke-removal screen on the tab "Дымоудаление" (TabSheet6): the two sections with their
// fixed objects and valves. A section's save or delete generates or erases the valves' scenarios,
// then reloads the scenario page through the host.
class SmokeScreen : public ConfigScreen {
  Q_OBJECT
 public:
  SmokeScreen(ConfigState& state, ScreenHost& host, QWidget* parent = nullptr);

  // Loads the section of the current tab and the zone and device lists from the open
  // configuration file.
  void LoadSmokeTab();

 private:
  ScreenHost& host_;
};

}  // namespace kalvo
