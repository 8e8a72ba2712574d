/*
 * Finds the detector table of the system registered at a console address, and writes one
 * detector's switched state into it.
 */
#include "service/journal/detectorstate.h"

#include "common/inifile.h"
#include "complex/configfiles.h"
#include "complex/detectortable.h"
#include "service/settings/servicefiles.h"

namespace kalvo::service {

std::optional<QString> registeredDetectorTable(const IniFile& settings, int source, int device) {
  const QString config =
      settings.ReadString(settings::kAddress, settings::addressKey(source), QString());
  // No registration means no table and no write; the caller gets nullopt.
  if (config.isEmpty()) return std::nullopt;
  return detectorTablePath(config, device);
}

std::optional<QString> writeDetectorSwitch(const IniFile& settings, const DetectorSwitch& change) {
  std::optional<QString> path =
      registeredDetectorTable(settings, change.source, change.id.device());
  if (!path) return std::nullopt;
  // The table is opened in the settings' own store.
  IniFile table(*path, settings.Store());
  writeDetectorState(table, change.id, change.on);
  return path;
}

}  // namespace kalvo::service
