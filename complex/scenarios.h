#pragma once

// What the relay scenario screen reads from and writes to the [СЦЕНАРИЙ nn] sections, without
// the screen: the rows of the scenario list, a scenario as the editor loads it, and its save.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "complex/valueforms.h"

namespace kalvo {

class IniFile;

// Column 3 of the list: the scenario was generated for a smoke-removal valve ("СЕКЦИЯ"), or an
// extinguishing direction names it ("ТУШЕНИЕ"; this note wins when both keys are there).
inline const QString kValveScenarioNote = QStringLiteral("  Д.У.");
inline const QString kDirectionScenarioNote = QStringLiteral("  П.Т.");

// Columns 1 to 3 of scenario n's row in the list.
struct ScenarioListRow {
  QString mode;       // the mode text; empty unless "РЕЖИМ" is 1 to 7
  QString groupZone;  // group modes: the group 1 to 8; zone modes: the zone's name in [ЗОНА] or
                      // "В ЛЮБОЙ"; empty for the other modes
  QString note;
  bool operator==(const ScenarioListRow&) const = default;
};
ScenarioListRow readScenarioListRow(const IniFile& config, int scenario);
// The rows of scenarios 1 to 64, read from one state of the file.
std::array<ScenarioListRow, kScenarioCount> readScenarioList(const IniFile& config);

// A scenario as the editor opens it.
struct StoredScenario {
  std::optional<ScenarioMode> mode;  // "РЕЖИМ" 1 to 7
  int groupZone = -1;                // "ГРУППА/ЗОНА"; -1 when missing or not a number
  std::array<QString, kScenarioStepCount> steps;  // "ШАГ 01" to "ШАГ 15"; empty where missing
};
StoredScenario readScenario(const IniFile& config, int scenario);

// The entry of the group/zone box that the stored value names: groups 1 to 8 are entries 0 to 7,
// zones 1 to 255 entries 0 to 254 and "В ЛЮБОЙ" entry 255. -1 for a value that names none, and
// for a mode without group or zone. Entries are taken by position, never by name: two zones may
// share a name, and a zone renamed since shows under its new name.
int groupZoneEntry(const StoredScenario& scenario);

// The entries of the group/zone box: "1" to "8" for a group mode; for a zone mode the names of
// zones 1 to 255 (`zoneNames`, zone 1 first; empty names included) and "В ЛЮБОЙ"; none otherwise.
QStringList groupZoneItems(ScenarioMode mode, const QStringList& zoneNames);

// How the editor shows a stored step.
enum class StoredStepKind {
  Empty,     // no step: this one and every later one are left empty
  Listed,    // a well-formed step whose device is an entry of the device list
  Unlisted,  // well-formed, but its device is not in the list (its panel was removed since)
  Malformed  // not a ScenarioStepText (a number field that is no number, say)
};
StoredStepKind storedStepKind(const QString& stored, const QStringList& deviceItems);

// The value of a step key from the four fields of a step row: device "/" number "/" state "/"
// delay as three digits.
QString scenarioStepText(const QString& device, const QString& number, const QString& state,
                         int delay);

// What a save of the editor writes.
struct ScenarioEdit {
  ScenarioMode mode = ScenarioMode::OnReset;
  // Group and zone modes: the entry chosen in the group/zone box; none keeps the stored value,
  // which no entry showed.
  std::optional<int> groupZone;
  // The step keys' values; an empty one deletes its key.
  std::array<QString, kScenarioStepCount> steps;
};

// Writes "РЕЖИМ", "ГРУППА/ЗОНА" (deleted for modes 1 to 3) and "ШАГ 01" to "ШАГ 15" of scenario
// n in one write of the file; "СЕКЦИЯ" and "ТУШЕНИЕ" stay. Everything is checked first: a value
// the file cannot hold throws kalvo::Error and nothing is written.
void saveScenario(IniFile& config, int scenario, const ScenarioEdit& edit);
// Erases [СЦЕНАРИЙ nn] with all its keys, back-links included.
void eraseScenario(IniFile& config, int scenario);

}  // namespace kalvo
