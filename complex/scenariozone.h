#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The zone of a scenario that a screen generates from a zone it was given: the directions name
// theirs by position, the smoke-removal valves by name.
namespace kalvo {

// "ГРУППА/ЗОНА" of a scenario that starts on a fire in zone 1..255: zone - 1. None for zone 256,
// which would be stored as 255, the value the console reads as any zone (a scenario meant for one
// zone would start on a fire anywhere), and none for a number outside 1..256.
std::optional<int> scenarioZoneIndex(int zone);

// The first zone 1..256 whose name in `zoneNames` (zone 1 first; missing names count as empty)
// equals `name` exactly, case and blanks included; 0 when none does.
int firstZoneNamed(const QStringList& zoneNames, const QString& name);

}  // namespace kalvo
