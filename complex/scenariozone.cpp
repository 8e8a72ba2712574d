#include "complex/scenariozone.h"

#include "common/valueforms.h"

namespace kalvo {

std::optional<int> scenarioZoneIndex(int zone) {
  if (zone < 1 || zone >= kZoneCount) return std::nullopt;
  return zone - 1;
}

int firstZoneNamed(const QStringList& zoneNames, const QString& name) {
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    const QString stored = zone <= zoneNames.size() ? zoneNames[zone - 1] : QString();
    if (stored == name) return zone;
  }
  return 0;
}

}  // namespace kalvo
