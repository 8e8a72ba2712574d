#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "complex/directions.h"
#include "complex/valueforms.h"
#include "configurator/ui/configscreen.h"

class QComboBox;
class QGroupBox;
class QPushButton;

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

  // The zone list of a direction changed.
  void DirectionZoneChanged(int direction);
  // An output's device list changed.
  void SetDirectionOutputKind(int direction, DirectionOutput output);
  // "Сохранить" of a direction.
  void SaveDirection(int direction);
  // "Удалить": erases "НАПРАВЛЕНИЕ k" and what it names, then reloads the pages.
  void DeleteDirection(const QString& section);

 private:
  // The controls of direction 1..8 (GroupBox22, ComboBox57, ... as the window layout names them).
  struct DirectionGroup {
    QComboBox* zone = nullptr;
    std::array<QComboBox*, kDirectionOutputCount> devices{};
    std::array<QComboBox*, kDirectionOutputCount> numbers{};
    std::array<QComboBox*, kDirectionBduCount> bduLines{};
    std::array<QComboBox*, kDirectionBduCount> bduAddresses{};
    QPushButton* save = nullptr;
    QPushButton* erase = nullptr;
  };

  DirectionGroup& at(int direction) { return groups_[static_cast<std::size_t>(direction - 1)]; }
  QGroupBox* buildGroup(int direction);
  void showStored(int direction, const StoredDirection& stored);
  void showFree(int direction);
  void setListsEnabled(int direction, bool enabled);
  void reloadPages(bool auxFirst);

  ScreenHost& host_;
  std::array<DirectionGroup, kDirectionCount> groups_;
  // The device list of the reserve as the loader fills it (without "СЦЕН.").
  QStringList reserveItems_;
};

}  // namespace kalvo
