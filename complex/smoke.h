#pragma once

// The smoke-removal sections [СЕКЦИЯ 1] and [СЕКЦИЯ 2] as the smoke-removal screen reads, saves
// and deletes them, with the valve scenarios a save generates, without the screen.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "complex/configkeys.h"
#include "complex/valueforms.h"

namespace kalvo {

class IniFile;

// The objects of a section, as the rows 1 to 64 of the section grid: the eight fixed objects
// (rows 1 to 8, in the order of kSmokeFixedObjectKeys), then valves 01 to 56 (rows 9 to 64).
inline constexpr int kSmokeFixedObjectCount = static_cast<int>(kSmokeFixedObjectKeys.size());
inline constexpr int kSmokeObjectCount = kSmokeFixedObjectCount + kValveCount;

// The name of the object of row 1..64: a fixed object's key, or "Э.М. КЛАПАН nn".
QString smokeObjectName(int row);
// The valve 1..56 of a row, 0 for a fixed object's row.
int smokeRowValve(int row);

// One object of a section as the grid holds it.
struct SmokeObject {
  QString zone;    // a valve's zone name; empty for a fixed object, which has no zone
  QString output;  // an OutputAddressText, or empty when the object has no output
  bool operator==(const SmokeObject&) const = default;
};
// Index = row - 1.
using SmokeObjects = std::array<SmokeObject, kSmokeObjectCount>;

// The section's objects: each fixed object's key, each valve's zone and output key (empty where
// missing). A section that does not exist reads as objects without outputs.
SmokeObjects readSmokeSection(const IniFile& config, int section);

// Why a section save was refused. Nothing was written.
struct SmokeSaveRefusal {
  enum class Reason {
    // A valve's zone name is no zone of the zone grid.
    UnknownZone,
    // The first zone of a valve's zone name is zone 256: its scenario would store 255, which the
    // console reads as any zone.
    AnyZone,
    // An output that would become a step of a valve's scenario is not a valid output address.
    BadOutput,
    // All 64 scenario slots are taken: these valves would get no scenario.
    NoFreeSlot,
  };
  Reason reason = Reason::UnknownZone;
  std::vector<int> rows;  // the grid rows concerned (1..64), in row order
  bool operator==(const SmokeSaveRefusal&) const = default;
};

// Saves section 1 or 2 from the grid and generates the valve scenarios, all in one write of the
// file, or nothing:
// - the eight fixed-object keys, empty ones included; a valve with an output gets its zone and
//   output keys, a valve without one loses both;
// - a valve with a zone and an output gets the scenario tagged with its ValveTag ("ГРУППА/ЗОНА" =
//   the index of the first zone of `zoneNames` with its name, "РЕЖИМ" 7, the steps valve on, each
//   fixed object with an output on, valve off after 010, "СЕКЦИЯ" = the tag): the first scenario
//   with that tag is replaced in its own slot, so a valve keeps its scenario number across saves;
//   a valve without one takes the first free slot, never the slot of a valve that keeps its own;
// - the scenarios tagged with a valve that has lost its zone or its output are erased first, so
//   that they no longer switch its output, and their slots serve the others.
// Every valve is checked before anything is written; a refusal says which rows stop the save.
// A text the file cannot hold throws kalvo::Error, a failing write FileWriteError; the file is
// then as it was.
// `zoneNames`: the zone names of the zone grid, zone 1 first.
std::optional<SmokeSaveRefusal> saveSmokeSection(IniFile& config, int section,
                                                 const SmokeObjects& objects,
                                                 const QStringList& zoneNames);

// Erases every scenario whose "СЕКЦИЯ" begins with the section's digit and the section itself, in
// one write of the file.
void deleteSmokeSection(IniFile& config, int section);

}  // namespace kalvo
