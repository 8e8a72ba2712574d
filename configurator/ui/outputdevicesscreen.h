#pragma once

#include <array>

#include "complex/valueforms.h"
#include "configurator/ui/configscreen.h"

class QCheckBox;
class QGroupBox;

namespace kalvo {

class RelayBoxes;

// The actuator screen on the tab "Исполнительные у-ва" (TabSheet2): the line relays of the
// console and of panels 1 to 8, a group of eight boxes per device, each box handed to RelayBoxes,
// which opens the element dialog on it. The groups stand side by side and stay hidden until the
// loader shows them; a hidden group or relay keeps its place. The groups are GroupBox16 "ПУ-П"
// for device 0 and GroupBox4..GroupBox11 "ППКП 1".."ППКП 8" for 1..8; the box of relay r of
// device d has the caption "Р" + d + r; the console's relays 1..4 are CheckBox97..CheckBox100
// and 5..8 CheckBox141..CheckBox144, panel p's relays CheckBox 8(p - 1) + 1 .. 8p.
class OutputDevicesScreen : public ConfigScreen {
  Q_OBJECT
 public:
  OutputDevicesScreen(ConfigState& state, RelayBoxes& boxes, QWidget* parent = nullptr);

  // Sets the boxes and the groups' visibility from the open configuration file: a present
  // device's group shows, its boxes checked where the relay's section exists, relays 5..8 hidden
  // for a "-4" device (and still set from the file); an absent device's group hides and keeps
  // its boxes' states. The console's group follows the same rule as the panels': a console
  // marked "НЕТ" does not stop the panels from loading.
  void LoadOutputDevicesTab();

 private:
  QCheckBox* Box(int device, int relay) const;  // relay 1..8 of device 0..8
  QGroupBox* Group(int device) const;

  RelayBoxes& boxes_;
  std::array<QGroupBox*, kDeviceCount> groups_{};
  std::array<std::array<QCheckBox*, kRelaysPerUnit>, kDeviceCount> relays_{};
};

}  // namespace kalvo
