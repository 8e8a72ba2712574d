#pragma once

#include "configurator/ui/configscreen.h"

namespace kalvo {

class ScreenHost;
class StringGrid;

// The relay-scenario screen on the tab "Релейные сценарии" (TabSheet4): the list of the 64
// scenarios and the editor of one, whose 15 step rows lie over the step grid StringGrid4.
class ScenarioScreen : public ConfigScreen {
  Q_OBJECT
 public:
  ScenarioScreen(ConfigState& state, ScreenHost& host, QWidget* parent = nullptr);

  // The background grid of the 15 scenario steps: 5 columns, the heading row and rows 1 to 15.
  StringGrid* StringGrid4 = nullptr;

  // Rebuilds the list from the open configuration file and closes the editor.
  void LoadScenariosTab();
  // What a write into the console asks before it starts: the list shows a mode for some
  // scenario, so the menu-text bank goes with the configuration.
  bool HasScenarioModes() const;

 private:
  ScreenHost& host_;
};

}  // namespace kalvo
