#pragma once

#include "configurator/ui/configscreen.h"

namespace kalvo {

class ScreenHost;

// The fire-extinguishing screen on the tab "Пожаротушение" (TabSheet5): the eight directions, each
// with its zone, its outputs and its smoke-removal units. A save or delete of a direction writes
// relay sections and scenarios, then reloads the pages that show them through the host.
class DirectionsScreen : public ConfigScreen {
  Q_OBJECT
 public:
  DirectionsScreen(ConfigState& state, ScreenHost& host, QWidget* parent = nullptr);

  // Fills the page from the open configuration file; the zone grid takes the names of [ЗОНА]
  // (after the names typed into it have been written).
  void LoadExtinguishingTab();

 private:
  ScreenHost& host_;
};

}  // namespace kalvo
