/*
 * Binds or releases the configuration's IniFile, and names the detector tables and sibling files
 * after ConfigFile.
 */
#include "complex/configstate.h"

#include "complex/configfiles.h"

namespace kalvo {

void ConfigState::Bind(const QString& configFile) {
  ConfigIni = std::make_unique<IniFile>(configFile);
  ConfigFile = configFile;
  // Bind also resets ConfigPath, so a table loaded earlier no longer counts as current.
  ConfigPath = configFile;
}

void ConfigState::Release() { ConfigIni.reset(); }

QString ConfigState::TablePath(int device) const { return detectorTablePath(ConfigFile, device); }

QString ConfigState::SiblingPath(const QString& extension) const {
  return siblingPath(ConfigFile, extension);
}

}  // namespace kalvo
