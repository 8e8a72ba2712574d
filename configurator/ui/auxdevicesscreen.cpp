/*
 * Builds the additional-device tab: one group of relay boxes per relay unit and a hidden grid of
 * module-slot boxes, all made through RelayBoxes. The constructor keeps each box in unitRelays_ or
 * modules_, so that UnitBox and ModuleBox reach them by 1-based number. LoadAuxDevicesTab runs
 * once a configuration is open; it fills every box from the configuration file and only then shows
 * the module group.
 */
#include "configurator/ui/auxdevicesscreen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "complex/configstate.h"
#include "complex/outputs.h"
#include "configurator/ui/controls.h"
#include "configurator/ui/relayboxes.h"

namespace kalvo {
namespace {

constexpr int kSlotsPerColumn = 8;
constexpr int kColumnGap = 12;  // pixels between two columns of module slots

// Units 1..4 and units 5..6 number their boxes from different bases; with eight relays a unit,
// unit 5 relay 1 gives 112 + 8 * 4 + 1 = 145.
int unitBoxNumber(int unit, int relay) {
  return (unit <= 4 ? 64 : 112) + kRelaysPerUnit * (unit - 1) + relay;
}
// Slot 40 gives CheckBox140, and slot 41 jumps to CheckBox165.
int moduleBoxNumber(int slot) { return slot <= 40 ? 100 + slot : 124 + slot; }

QString unitGroupName(int unit) {
  // The unit groups skip GroupBox16 and GroupBox17, so unit 5 is GroupBox18.
  return QStringLiteral("GroupBox%1").arg(unit <= 4 ? 11 + unit : 13 + unit);
}

}  // namespace

AuxDevicesScreen::AuxDevicesScreen(ConfigState& state, RelayBoxes& boxes, QWidget* parent)
    : ConfigScreen("AuxDevicesScreen", state, parent), boxes_(boxes) {
  auto* unitRow = new QHBoxLayout;
  std::vector<QGroupBox*> units;
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    QStringList names;
    QStringList captions;
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      names << QStringLiteral("CheckBox%1").arg(unitBoxNumber(unit, relay));
      captions << unitRelayCaption(unit, relay);
    }
    const RelayBoxes::Group group = boxes_.AddGroup(
        this, unitGroupName(unit), QStringLiteral("БРВУ %1").arg(unit), names, captions);
    // The group's boxes come in relay order, which UnitBox relies on when it indexes by relay - 1.
    std::copy(group.boxes.begin(), group.boxes.end(),
              unitRelays_[static_cast<std::size_t>(unit - 1)].begin());
    unitRow->addWidget(group.box);
    units.push_back(group.box);
  }
  RelayBoxes::AlignWidths(units);
  unitRow->addStretch(1);

  GroupBox17 = new QGroupBox(QStringLiteral("БКА"), this);
  GroupBox17->setObjectName(QStringLiteral("GroupBox17"));
  auto* slotGrid = new QGridLayout(GroupBox17);
  slotGrid->setHorizontalSpacing(kColumnGap);
  // Wide enough for any ModuleId, whichever slot it lands in.
  QCheckBox sample(ModuleId::make(8, 8, 60)->text());
  sample.setFont(GroupBox17->font());
  const int slotWidth = sample.sizeHint().width();
  // Slot numbers run down each column, so column 1, row 1 is slot 9.
  for (int column = 0; column < kModuleSlotCount / kSlotsPerColumn; ++column) {
    QStringList names;
    for (int row = 1; row <= kSlotsPerColumn; ++row) {
      names << QStringLiteral("CheckBox%1").arg(moduleBoxNumber(column * kSlotsPerColumn + row));
    }
    const std::vector<QCheckBox*> made = boxes_.AddColumn(GroupBox17, slotGrid, column, names);
    for (int row = 1; row <= kSlotsPerColumn; ++row) {
      const int slot = column * kSlotsPerColumn + row;
      QCheckBox* box = made[static_cast<std::size_t>(row - 1)];
      setTag(box, slot);
      box->setFixedWidth(slotWidth);
      modules_[static_cast<std::size_t>(slot - 1)] = box;
    }
  }
  // The group stays hidden until LoadAuxDevicesTab finds an open configuration.
  GroupBox17->hide();
  auto* moduleRow = new QHBoxLayout;
  moduleRow->addWidget(GroupBox17);
  moduleRow->addStretch(1);

  auto* page = new QVBoxLayout(this);
  page->addLayout(unitRow);
  page->addLayout(moduleRow);
  page->addStretch(1);
}

QCheckBox* AuxDevicesScreen::UnitBox(int unit, int relay) const {
  // Both lookups are 1-based; a number outside the arrays makes at() throw std::out_of_range.
  return unitRelays_.at(static_cast<std::size_t>(unit - 1)).at(static_cast<std::size_t>(relay - 1));
}

QCheckBox* AuxDevicesScreen::ModuleBox(int slot) const {
  return modules_.at(static_cast<std::size_t>(slot - 1));
}

void AuxDevicesScreen::LoadAuxDevicesTab() {
  // With no configuration open, every box keeps whatever it showed before.
  if (!state_.HasConfig()) return;
  const AuxDevices aux = readAuxDevices(*state_.ConfigIni);
  GroupBox17->show();
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      UnitBox(unit, relay)
          ->setChecked(aux.unitRelays[static_cast<std::size_t>(unit - 1)]
                                     [static_cast<std::size_t>(relay - 1)]);
    }
  }
  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    const QString& id = aux.moduleSlots[static_cast<std::size_t>(slot - 1)];
    QCheckBox* box = ModuleBox(slot);
    // An empty value leaves the box with no caption and unchecked.
    box->setText(id);
    box->setChecked(!id.isEmpty());
  }
}

}  // namespace kalvo
