#pragma once

#include <QString>

// Zone 256 is stored as zone index 255 (a scenario's "ГРУППА/ЗОНА", the zone byte of a relay and
// of a direction record), the value the console reads as "any zone". An output that must start on
// a fire in one zone only (an extinguishing direction, a smoke-removal valve) may not take it.
namespace kalvo {

// Zone 1..256, as its position in a zone list.
bool zoneReadsAsAnyZone(int zone);

// The refusal of zone 256; `owner` names what was to take it ("Направление 3").
QString anyZoneRefusalText(const QString& owner);

}  // namespace kalvo
