#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The zone of an output that a screen generates from a zone it was given: the directions name
// theirs by position, the smoke-removal valves by name.
//
// Zone 256 is stored as zone index 255 (a scenario's "ГРУППА/ЗОНА", the zone byte of a relay and
// of a direction record), the value the console reads as "any zone". An output that must start on
// a fire in one zone only (an extinguishing direction, a smoke-removal valve) may not take it.
namespace kalvo {

// Zone 1..256, as its position in a zone list.
bool zoneReadsAsAnyZone(int zone);

// The refusal of zone 256; `owner` names what was to take it ("Направление 3").
QString anyZoneRefusalText(const QString& owner);

// "ГРУППА/ЗОНА" of a scenario that starts on a fire in zone 1..255: zone - 1. None for zone 256,
// which would be stored as 255, the value the console reads as any zone (a scenario meant for one
// zone would start on a fire anywhere), and none for a number outside 1..256.
std::optional<int> scenarioZoneIndex(int zone);

// The first zone 1..256 whose name in `zoneNames` (zone 1 first; missing names count as empty)
// equals `name` exactly, case and blanks included; 0 when none does.
int firstZoneNamed(const QStringList& zoneNames, const QString& name);

}  // namespace kalvo
