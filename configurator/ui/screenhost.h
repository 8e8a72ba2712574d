#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kalvo {

// What a screen of the configurator's main window asks of the window. The screens own their
// widgets and reach the configuration through the ConfigState they are given; everything else
// that crosses from one screen to another goes through here.
class ScreenHost {
 public:
  virtual ~ScreenHost() = default;

  // Opens the element dialog modally on the element `name` names (a DetectorId, "Р" + device +
  // relay, "К" + unit + relay, a ModuleId, or empty for a new module); a name that names no element
  // is reported and opens nothing.
  virtual void ShowElementDialog(const QString& name) = 0;
  // From the start of a showing until the dialog has closed.
  virtual bool ElementDialogShowing() const = 0;
  // `widget` stands on the active page of PageControl1, and that page is a tab the user has
  // entered since the configuration was opened (the marks of the actuator and additional-device
  // tabs).
  virtual bool OnEnteredActivePage(const QWidget* widget) const = 0;

  // The zone names as the zone grid shows them (zone 1 first), names typed but not yet saved
  // included.
  virtual QStringList ZoneNames() const = 0;
  // The zone grid takes the names of [ЗОНА], after the names typed into it have been written.
  virtual void ReloadZoneNames() = 0;

  // The loaders of the pages that show relay sections and scenarios, for a screen that writes
  // them (the directions screen reloads all three, the smoke screen the scenarios).
  virtual void LoadOutputDevicesTab() = 0;
  virtual void LoadAuxDevicesTab() = 0;
  virtual void LoadScenariosTab() = 0;
};

}  // namespace kalvo
