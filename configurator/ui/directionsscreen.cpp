#include "configurator/ui/directionsscreen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/errors.h"
#include "common/guard.h"
#include "common/services.h"
#include "complex/composition.h"
#include "complex/configkeys.h"
#include "complex/configstate.h"
#include "configurator/ui/controls.h"
#include "configurator/ui/screenhost.h"

namespace kalvo {
namespace {

// The window layout's names: the group box and the zone list of each direction. The three device
// lists and the six БДУ lists follow the zone list's number; the number lists and the buttons
// count on by direction.
struct GroupNames {
  int group;
  int zone;
};
constexpr std::array<GroupNames, kDirectionCount> kGroupNames = {{
    {22, 57},
    {24, 77},
    {26, 97},
    {27, 107},
    {23, 67},
    {25, 87},
    {28, 117},
    {29, 127},
}};
constexpr int kFirstNumberBox = 140;
constexpr int kFirstSaveButton = 4;
constexpr int kFirstDeleteButton = 18;
constexpr int kGroupsPerRow = 4;
// The widest texts of the lists: devices, and numbers ("K8", "64"), БДУ lines and addresses.
const QString kWidestDevice = QStringLiteral("ППКП8");
const QString kWidestNumber = QStringLiteral("88");

const QString kReminderText = QStringLiteral("Не забудьте сконфигурировать выбранные сценарии");
const QString kReminderCaption = QStringLiteral("Внимание");
const QString kNoZoneText = kAbsentText;

// A list as wide as its widest text, filled or not: its items change with every load and choice.
QComboBox* makeBox(QWidget* parent, int number, const QString& widest) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("ComboBox%1").arg(number));
  // The lists take only their own items: a typed text would reach the relay sections unchecked.
  box->setEditable(false);
  box->setMaxVisibleItems(20);
  box->setFixedWidth(comboWidthFor(box, widest));
  return box;
}

// Changes made from code raise no change handler, as the screens expect.
void select(QComboBox* box, int index) {
  const QSignalBlocker blocker(box);
  box->setCurrentIndex(index);
  box->setPlaceholderText(QString());
}

void refill(QComboBox* box, const QStringList& items, int index) {
  const QSignalBlocker blocker(box);
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(index);
  box->setPlaceholderText(QString());
}

// Shows a stored text: its item when the list has one, else the text itself with no item chosen
// (a relay of a panel that the composition no longer has, a zone renamed since).
void showText(QComboBox* box, const QString& text) {
  const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  select(box, index);
  if (index < 0) box->setPlaceholderText(text);
}

QStringList itemsOf(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

QLabel* requiredMark(QWidget* parent) {
  auto* mark = new QLabel(QStringLiteral("*"), parent);
  mark->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  return mark;
}

}  // namespace

DirectionsScreen::DirectionsScreen(ConfigState& state, ScreenHost& host, QWidget* parent)
    : ConfigScreen("DirectionsScreen", state, parent), host_(host) {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("DirectionGroups"));
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(4);
  for (int direction = 1; direction <= kDirectionCount; ++direction) {
    const int index = direction - 1;
    grid->addWidget(buildGroup(direction), index / kGroupsPerRow, index % kGroupsPerRow);
  }
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(kGroupsPerRow, 1);

  // The groups keep their size; a small window scrolls them.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("DirectionsScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
}

QGroupBox* DirectionsScreen::buildGroup(int direction) {
  const GroupNames names = kGroupNames[static_cast<std::size_t>(direction - 1)];
  DirectionGroup& g = at(direction);
  auto* group = new QGroupBox(QStringLiteral("НАПРАВЛЕНИЕ %1").arg(direction));
  group->setObjectName(QStringLiteral("GroupBox%1").arg(names.group));
  auto* rows = new QGridLayout(group);
  rows->setContentsMargins(4, 4, 4, 4);
  rows->setHorizontalSpacing(2);
  rows->setVerticalSpacing(3);
  const auto label = [&](const QString& text, int row, int col) {
    auto* l = new QLabel(text, group);
    rows->addWidget(l, row, col);
    return l;
  };

  // At least as wide as the two lists below it, and as wide as the longest zone name where the
  // window has the room (four groups side by side do not at its smallest size); the open list
  // shows the names whole. The room it takes beyond the lists comes from the last column, so that
  // the lists below keep their places.
  g.zone = makeBox(group, names.zone, kNoZoneText);
  g.zone->setMaximumWidth(QWIDGETSIZE_MAX);
  g.zone->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  g.zone->addItem(kNoZoneText);
  label(QStringLiteral("ЗОНА:"), 0, 0)->setBuddy(g.zone);
  auto* zoneRow = new QHBoxLayout;
  zoneRow->setSpacing(rows->horizontalSpacing());
  zoneRow->addWidget(g.zone);
  zoneRow->addWidget(requiredMark(group));
  rows->addLayout(zoneRow, 0, 1, 1, 4);
  rows->setColumnStretch(4, 1);
  connect(g.zone, &QComboBox::currentIndexChanged, this,
          guard(this, [this, direction] { DirectionZoneChanged(direction); }));

  const std::array<QString, kDirectionOutputCount> outputLabels = {
      QStringLiteral("ЗАПУСК"), QStringLiteral("РЕЗЕРВ"), QStringLiteral("ТЕХНОЛ.")};
  for (const DirectionOutput output : kDirectionOutputs) {
    const auto i = static_cast<std::size_t>(output);
    const int row = 1 + static_cast<int>(i);
    g.devices[i] = makeBox(group, names.zone + 1 + static_cast<int>(i), kWidestDevice);
    g.numbers[i] =
        makeBox(group, kFirstNumberBox + 3 * (direction - 1) + static_cast<int>(i), kWidestNumber);
    label(outputLabels[i], row, 0)->setBuddy(g.devices[i]);
    rows->addWidget(g.devices[i], row, 1);
    rows->addWidget(g.numbers[i], row, 2);
    connect(g.devices[i], &QComboBox::currentIndexChanged, this,
            guard(this, [this, direction, output] { SetDirectionOutputKind(direction, output); }));
  }
  rows->addWidget(requiredMark(group), 1, 3);
  g.zone->setMinimumWidth(g.devices[0]->width() + rows->horizontalSpacing() +
                          g.numbers[0]->width());

  label(QStringLiteral("Линия"), 4, 1);
  label(QStringLiteral("Адрес"), 4, 2);
  for (int unit = 1; unit <= kDirectionBduCount; ++unit) {
    const auto i = static_cast<std::size_t>(unit - 1);
    const int row = 4 + unit;
    g.bduLines[i] = makeBox(group, names.zone + 2 + 2 * unit, kWidestDevice);
    g.bduAddresses[i] = makeBox(group, names.zone + 3 + 2 * unit, kWidestNumber);
    g.bduAddresses[i]->addItems(bduAddressItems());
    label(directionBduKey(unit), row, 0)->setBuddy(g.bduLines[i]);
    rows->addWidget(g.bduLines[i], row, 1);
    rows->addWidget(g.bduAddresses[i], row, 2);
  }
  rows->addWidget(requiredMark(group), 5, 3);

  g.save = new QPushButton(QStringLiteral("Сохранить"), group);
  g.save->setObjectName(QStringLiteral("Button%1").arg(kFirstSaveButton + direction - 1));
  g.erase = new QPushButton(QStringLiteral("Удалить"), group);
  g.erase->setObjectName(QStringLiteral("Button%1").arg(kFirstDeleteButton + direction - 1));
  connect(g.save, &QPushButton::clicked, this,
          guard(this, [this, direction] { SaveDirection(direction); }));
  connect(g.erase, &QPushButton::clicked, this,
          guard(this, [this, direction] { DeleteDirection(directionSection(direction)); }));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(g.save);
  buttons->addWidget(g.erase);
  rows->addLayout(buttons, 8, 0, 1, 5);

  // Until a configuration is loaded only the zone list and the buttons are enabled.
  setListsEnabled(direction, false);
  return group;
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void DirectionsScreen::setListsEnabled(int direction, bool enabled) {
  DirectionGroup& g = at(direction);
  for (QComboBox* box : g.devices) box->setEnabled(enabled);
  for (QComboBox* box : g.numbers) box->setEnabled(enabled);
  for (QComboBox* box : g.bduLines) box->setEnabled(enabled);
  for (QComboBox* box : g.bduAddresses) box->setEnabled(enabled);
}

void DirectionsScreen::LoadExtinguishingTab() {
  if (!state_.HasConfig()) return;
  host_.ReloadZoneNames();
  const QStringList zoneItems = QStringList{kNoZoneText} + host_.ZoneNames();
  const LineCountTexts composition = readComposition(*state_.ConfigIni);
  reserveItems_ = directionDeviceItems(composition, DirectionOutput::Reserve);
  const QStringList lineItems = bduLineItems(composition);
  for (int direction = 1; direction <= kDirectionCount; ++direction) {
    DirectionGroup& g = at(direction);
    refill(g.zone, zoneItems, 0);
    for (const DirectionOutput output : kDirectionOutputs) {
      const auto i = static_cast<std::size_t>(output);
      refill(g.devices[i], directionDeviceItems(composition, output), 0);
      refill(g.numbers[i], {}, -1);
    }
    for (QComboBox* box : g.bduLines) refill(box, lineItems, 0);
    for (QComboBox* box : g.bduAddresses) select(box, 0);
  }

  const auto directions = readDirections(*state_.ConfigIni);
  for (int direction = 1; direction <= kDirectionCount; ++direction) {
    const StoredDirection& stored = directions[static_cast<std::size_t>(direction - 1)];
    if (stored.exists) {
      showStored(direction, stored);
    } else {
      showFree(direction);
    }
    // "Удалить" is never disabled.
    at(direction).erase->setEnabled(true);
  }
}

void DirectionsScreen::showStored(int direction, const StoredDirection& stored) {
  DirectionGroup& g = at(direction);
  showText(g.zone, stored.zone);
  for (const DirectionOutput output : kDirectionOutputs) {
    const auto i = static_cast<std::size_t>(output);
    const ScreenPair& shown = stored.outputs[i];
    showText(g.devices[i], shown.first);
    refill(g.numbers[i], shown.first.isEmpty() ? QStringList() : directionNumberItems(shown.first),
           -1);
    showText(g.numbers[i], shown.second);
  }
  for (std::size_t i = 0; i < g.bduLines.size(); ++i) {
    showText(g.bduLines[i], stored.bdu[i].first);
    showText(g.bduAddresses[i], stored.bdu[i].second);
  }
  // A stored direction is not edited in place: it is deleted and entered again.
  g.zone->setEnabled(false);
  setListsEnabled(direction, false);
  g.save->setEnabled(false);
}

void DirectionsScreen::showFree(int direction) {
  DirectionGroup& g = at(direction);
  g.save->setEnabled(true);
  g.zone->setEnabled(true);
  select(g.zone, 0);
  for (QComboBox* box : g.devices) select(box, 0);
  for (QComboBox* box : g.bduLines) select(box, 0);
  for (QComboBox* box : g.bduAddresses) select(box, 0);
  DirectionZoneChanged(direction);
}

void DirectionsScreen::DirectionZoneChanged(int direction) {
  DirectionGroup& g = at(direction);
  if (g.zone->currentIndex() > 0) {
    // The number lists stay as they are until a device is chosen.
    for (QComboBox* box : g.devices) box->setEnabled(true);
    for (QComboBox* box : g.bduLines) box->setEnabled(true);
    for (QComboBox* box : g.bduAddresses) box->setEnabled(true);
    return;
  }
  setListsEnabled(direction, false);
  for (QComboBox* box : g.numbers) select(box, -1);
  for (QComboBox* box : g.devices) select(box, 0);
  for (QComboBox* box : g.bduLines) select(box, 0);
  for (QComboBox* box : g.bduAddresses) select(box, 0);
}

void DirectionsScreen::SetDirectionOutputKind(int direction, DirectionOutput output) {
  DirectionGroup& g = at(direction);
  const auto i = static_cast<std::size_t>(output);
  QComboBox* device = g.devices[i];
  QComboBox* number = g.numbers[i];
  const bool scenario =
      device->currentIndex() > 0 && device->currentText() == kScenarioScreenDevice;
  if (output == DirectionOutput::Launch) {
    const auto reserve = static_cast<std::size_t>(DirectionOutput::Reserve);
    if (scenario) {
      // A launch scenario allows only a scenario, or nothing, as the reserve.
      refill(g.devices[reserve], reserveScenarioItems(), 0);
      refill(g.numbers[reserve], {}, -1);
    } else if (itemsOf(g.devices[reserve]) != reserveItems_) {
      // And a reserve scenario only with a launch scenario: the reserve takes its relays back.
      refill(g.devices[reserve], reserveItems_, 0);
      refill(g.numbers[reserve], {}, -1);
      g.numbers[reserve]->setEnabled(false);
    }
  }
  if (device->currentIndex() <= 0) {
    refill(number, {}, -1);
    number->setEnabled(false);
    return;
  }
  number->setEnabled(true);
  // Nothing chosen yet: the save asks for the number.
  refill(number, directionNumberItems(device->currentText()), -1);
}

void DirectionsScreen::SaveDirection(int direction) {
  if (!state_.HasConfig() || directionSection(direction).isEmpty()) return;
  const DirectionGroup& g = at(direction);
  DirectionEntry entry;
  entry.zone = std::max(g.zone->currentIndex(), 0);
  for (std::size_t i = 0; i < g.devices.size(); ++i) {
    entry.outputs[i] = {g.devices[i]->currentText(), g.numbers[i]->currentText()};
  }
  for (std::size_t i = 0; i < g.bduLines.size(); ++i) {
    entry.bdu[i] = {g.bduLines[i]->currentText(), g.bduAddresses[i]->currentText()};
  }
  // Zone names typed in the grid go with the save: the reload below takes the file's names.
  const bool typed = state_.ZoneNamesChanged;
  const DirectionSaveResult result =
      saveDirection(*state_.ConfigIni, direction, entry, host_.ZoneNames(), typed);
  if (!result.refusal.isEmpty()) {
    showMessage(this, result.refusal, kErrorCaption, MsgIcon::Error);
    return;
  }
  if (typed) state_.ZoneNamesChanged = false;
  // Directions 1 to 3 remind after the pages are loaded again, the others before.
  const bool remindFirst = direction >= 4;
  const auto remind = [&] {
    if (result.namesScenario) {
      showMessage(this, kReminderText, kReminderCaption, MsgIcon::Information);
    }
  };
  if (remindFirst) remind();
  reloadPages(false);
  if (!remindFirst) remind();
}

void DirectionsScreen::DeleteDirection(const QString& section) {
  const auto direction = directionFromSection(section);
  if (!direction || !state_.HasConfig()) return;
  const bool typed = state_.ZoneNamesChanged;
  deleteDirection(*state_.ConfigIni, *direction,
                  typed ? std::optional<QStringList>(host_.ZoneNames()) : std::nullopt);
  if (typed) state_.ZoneNamesChanged = false;
  reloadPages(true);
}

void DirectionsScreen::reloadPages(bool auxFirst) {
  if (auxFirst) {
    host_.LoadAuxDevicesTab();
    host_.LoadOutputDevicesTab();
  } else {
    host_.LoadOutputDevicesTab();
    host_.LoadAuxDevicesTab();
  }
  host_.LoadScenariosTab();
  LoadExtinguishingTab();
}

}  // namespace kalvo
