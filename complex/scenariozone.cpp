/*
 * Maps zone numbers 1..256 to the zone index a scenario stores, refusing zone 256 because its
 * index is the any-zone value, and finds a zone by exact name.
 */
#include "complex/scenariozone.h"

#include "complex/valueforms.h"

namespace kalvo {

bool zoneReadsAsAnyZone(int zone) { return zone == kZoneCount; }

QString anyZoneRefusalText(const QString& owner) {
  return QStringLiteral(
             "%1: зону %2 выбрать нельзя. ПУ-П хранит её под номером %3, который означает "
             "\"в любой зоне\": выход включался бы при пожаре в любой зоне. Ничего не записано.")
      .arg(owner)
      .arg(kZoneCount)
      .arg(kAnyZoneIndex);
}

std::optional<int> scenarioZoneIndex(int zone) {
  if (zone < 1 || zone > kZoneCount || zoneReadsAsAnyZone(zone)) return std::nullopt;
  return zone - 1;
}

// Names past the end of `zoneNames` read as empty, so an empty `name` matches the first zone whose
// name is empty or missing.
int firstZoneNamed(const QStringList& zoneNames, const QString& name) {
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    const QString stored = zone <= zoneNames.size() ? zoneNames[zone - 1] : QString();
    if (stored == name) return zone;
  }
  return 0;
}

}  // namespace kalvo
