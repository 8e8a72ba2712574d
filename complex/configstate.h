#pragma once

#include <QString>
#include <memory>

#include "common/inifile.h"

namespace kalvo {

// What the configurator's screens share about the configuration being edited. One instance,
// owned by the main window and handed to every screen.
struct ConfigState {
  // The open configuration file; none until a configuration is created, opened or read.
  std::unique_ptr<IniFile> ConfigIni;
  // The file ConfigIni is bound to, exactly as it was opened or created. The detector tables and
  // the image file are named after it (TablePath, SiblingPath), never after ConfigPath.
  QString ConfigFile;
  // The path of the current configuration as the screens pass it on: the configuration file after
  // New and Open, the table of the device shown last after a table is loaded.
  QString ConfigPath;
  // A zone name was typed in the zone grid and not yet written to ConfigFile.
  bool ZoneNamesChanged = false;
  // Send the menu-text bank with the relay scenarios after the configuration.
  bool WriteScenarios = false;
  // The recovery send was accepted: the next write sends the menu-text bank in any case.
  bool RecoveryMode = false;
  // A transfer to or from the console runs; the transfer sets and clears it.
  bool TransferRunning = false;
  // Marks of the actuator tab (TabSheet2) and the additional-device tab (TabSheet3): 1 once the
  // user has entered the tab.
  int TabSheet2Tag = 0;
  int TabSheet3Tag = 0;

  bool HasConfig() const { return ConfigIni != nullptr; }
  // Binds a new ConfigIni to the file and makes it the current configuration.
  void Bind(const QString& configFile);
  void Release();

  // Detector table of device 0..8 beside ConfigFile.
  QString TablePath(int device) const;
  // Another file of the configuration: ".bin".
  QString SiblingPath(const QString& extension) const;
};

}  // namespace kalvo
