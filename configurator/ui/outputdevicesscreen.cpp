/*
 * Builds the actuator screen as one row of group boxes, one per device from 0 up to kDeviceCount,
 * each a column of kRelaysPerUnit check boxes made by RelayBoxes::AddGroup, which wires their
 * clicks and keys. Every group starts hidden; LoadOutputDevicesTab later shows or hides groups and
 * upper relays from the open configuration and sets the boxes' checks. Hidden groups and boxes
 * keep their layout space, so showing or hiding one never shifts its neighbours. Group and Box
 * look up through at(), so a device or relay out of range throws instead of reading past the
 * arrays.
 */
#include "configurator/ui/outputdevicesscreen.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "complex/configkeys.h"
#include "complex/configstate.h"
#include "complex/outputs.h"
#include "configurator/ui/relayboxes.h"

namespace kalvo {
namespace {

constexpr int kFirstUpperRelay = 5;  // relays 5..8 hide for a device of 4 lines

int boxNumber(int device, int relay) {
  // Console relays split into two name ranges: relay 3 gives CheckBox99, relay 6 gives
  // CheckBox142. A panel counts on from relay 1 of panel 1, so device 2, relay 3 gives
  // kRelaysPerUnit + 3.
  if (device == 0) return relay < kFirstUpperRelay ? 96 + relay : 136 + relay;
  return kRelaysPerUnit * (device - 1) + relay;
}

QString groupName(int device) {
  // Device 0 gives GroupBox16, device 1 GroupBox4, device 8 GroupBox11.
  return QStringLiteral("GroupBox%1").arg(device == 0 ? 16 : device + 3);
}

QString groupCaption(int device) {
  return device == 0 ? deviceKey(0) : QStringLiteral("ППКП %1").arg(device);
}

// With retainSizeWhenHidden, a hidden widget still takes its place in the layout.
void keepPlaceWhenHidden(QWidget* widget) {
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
}

}  // namespace

OutputDevicesScreen::OutputDevicesScreen(ConfigState& state, RelayBoxes& boxes, QWidget* parent)
    : ConfigScreen("OutputDevicesScreen", state, parent), boxes_(boxes) {
  auto* row = new QHBoxLayout;
  for (int device = 0; device < kDeviceCount; ++device) {
    QStringList names;
    QStringList captions;
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      names << QStringLiteral("CheckBox%1").arg(boxNumber(device, relay));
      captions << lineRelayCaption(device, relay);
    }
    const RelayBoxes::Group group =
        boxes_.AddGroup(this, groupName(device), groupCaption(device), names, captions);
    for (QCheckBox* box : group.boxes) keepPlaceWhenHidden(box);
    std::copy(group.boxes.begin(), group.boxes.end(),
              relays_[static_cast<std::size_t>(device)].begin());
    keepPlaceWhenHidden(group.box);
    group.box->hide();
    row->addWidget(group.box);
    groups_[static_cast<std::size_t>(device)] = group.box;
  }
  // Run once every group exists, since the widest group is only known then.
  RelayBoxes::AlignWidths({groups_.begin(), groups_.end()});
  row->addStretch(1);
  auto* page = new QVBoxLayout(this);
  page->addLayout(row);
  page->addStretch(1);
}

QGroupBox* OutputDevicesScreen::Group(int device) const {
  return groups_.at(static_cast<std::size_t>(device));
}

QCheckBox* OutputDevicesScreen::Box(int device, int relay) const {
  return relays_.at(static_cast<std::size_t>(device)).at(static_cast<std::size_t>(relay - 1));
}

void OutputDevicesScreen::LoadOutputDevicesTab() {
  // With no configuration bound, the groups and boxes stay as they were.
  if (!state_.HasConfig()) return;
  const LineRelayGroups groups = readLineRelayGroups(*state_.ConfigIni);
  for (int device = 0; device < kDeviceCount; ++device) {
    const auto& group = groups[static_cast<std::size_t>(device)];
    // Visibility is set before the skip, so an absent device's group hides while its boxes keep
    // their earlier checked states.
    Group(device)->setVisible(group.has_value());
    if (!group) continue;
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      QCheckBox* box = Box(device, relay);
      box->setChecked(group->configured[static_cast<std::size_t>(relay - 1)]);
      // Relays below kFirstUpperRelay are never hidden here; upper relays get their checked state
      // even when they are hidden.
      if (relay >= kFirstUpperRelay) box->setVisible(group->upperRelaysShown);
    }
  }
}

}  // namespace kalvo
