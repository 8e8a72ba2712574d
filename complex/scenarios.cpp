/*
 * Reads scenario sections for the list and the editor, maps stored group or zone values to list
 * entries, sorts stored steps into kinds, and writes or erases a scenario. A whole list or a whole
 * scenario is read under one IniFile::Snapshot. saveScenario checks every step text first and then
 * writes under one IniFile::Batch, committed at the end.
 */
#include "complex/scenarios.h"

#include "common/errors.h"
#include "common/inifile.h"
#include "complex/configfiles.h"
#include "complex/configkeys.h"

namespace kalvo {
namespace {

constexpr int kMissing = -1;

// Entries of the zone list: zones 1 to 255, then "В ЛЮБОЙ" in place of zone 256, which no
// scenario can name.
constexpr int kZoneEntries = kZoneCount;

}  // namespace

ScenarioListRow readScenarioListRow(const IniFile& config, int scenario) {
  const QString section = scenarioSection(scenario);
  ScenarioListRow row;
  if (config.ValueExists(section, kScenarioValveKey)) row.note = kValveScenarioNote;
  // When both the valve and direction keys exist, the direction note wins because it is set last.
  if (config.ValueExists(section, kScenarioDirectionKey)) row.note = kDirectionScenarioNote;
  const auto mode = scenarioModeFromNumber(config.ReadInteger(section, kScenarioModeKey, kMissing));
  // A missing or unknown mode number leaves the mode and group/zone empty, keeping only the note.
  if (!mode) return row;
  row.mode = scenarioModeText(*mode);
  // The value shown counts from 1; wide enough for any stored integer.
  const qint64 shown = qint64{config.ReadInteger(section, kScenarioGroupZoneKey, kMissing)} + 1;
  if (scenarioModeUsesGroup(*mode)) {
    row.groupZone = QString::number(shown);
  } else if (scenarioModeUsesZone(*mode)) {
    // The any-zone index shows its text. Any other zone shows the name stored under its 1-based
    // number, so a stored 11 looks up key "12", and a zone with no name shows empty.
    row.groupZone = shown == kAnyZoneIndex + 1
                        ? kAnyZoneText
                        : config.ReadString(kZoneSection, QString::number(shown), QString());
  }
  return row;
}

std::array<ScenarioListRow, kScenarioCount> readScenarioList(const IniFile& config) {
  const IniFile::Snapshot snapshot(config);
  std::array<ScenarioListRow, kScenarioCount> rows;
  for (int scenario = 1; scenario <= kScenarioCount; ++scenario) {
    rows[static_cast<std::size_t>(scenario - 1)] = readScenarioListRow(config, scenario);
  }
  return rows;
}

StoredScenario readScenario(const IniFile& config, int scenario) {
  const QString section = scenarioSection(scenario);
  const IniFile::Snapshot snapshot(config);
  StoredScenario stored;
  stored.mode = scenarioModeFromNumber(config.ReadInteger(section, kScenarioModeKey, kMissing));
  stored.groupZone = config.ReadInteger(section, kScenarioGroupZoneKey, kMissing);
  for (int step = 1; step <= kScenarioStepCount; ++step) {
    stored.steps[static_cast<std::size_t>(step - 1)] =
        config.ReadString(section, scenarioStepKey(step), QString());
  }
  return stored;
}

int groupZoneEntry(const StoredScenario& scenario) {
  if (!scenario.mode) return -1;
  int entries = 0;
  if (scenarioModeUsesGroup(*scenario.mode)) entries = kGroupCount;
  if (scenarioModeUsesZone(*scenario.mode)) entries = kZoneEntries;
  // Only a stored value inside the mode's list is selected: 0..kGroupCount-1 for a group mode,
  // 0..kZoneEntries-1 for a zone mode. Anything else, or no mode, gives -1.
  return scenario.groupZone >= 0 && scenario.groupZone < entries ? scenario.groupZone : -1;
}

QStringList groupZoneItems(ScenarioMode mode, const QStringList& zoneNames) {
  QStringList items;
  if (scenarioModeUsesGroup(mode)) {
    for (int group = 1; group <= kGroupCount; ++group) items << QString::number(group);
  } else if (scenarioModeUsesZone(mode)) {
    // Zone names fill all entries but the last, padded with empty strings when fewer names are
    // given, so the any-zone text always sits at the last index.
    for (qsizetype i = 0; i < kZoneEntries - 1; ++i) {
      items << (i < zoneNames.size() ? zoneNames[i] : QString());
    }
    items << kAnyZoneText;
  }
  return items;
}

StoredStepKind storedStepKind(const QString& stored, const QStringList& deviceItems) {
  if (stored.isEmpty()) return StoredStepKind::Empty;
  const auto step = ScenarioStepText::parse(stored);
  if (!step) return StoredStepKind::Malformed;
  const QString device = step->output().device().text();
  // A step that parses but whose device is not offered is Unlisted, which keeps it apart from text
  // that does not parse.
  return deviceItems.contains(device) ? StoredStepKind::Listed : StoredStepKind::Unlisted;
}

QString scenarioStepText(const QString& device, const QString& number, const QString& state,
                         int delay) {
  const QChar slash(u'/');
  return device + slash + number + slash + state + slash +
         QStringLiteral("%1").arg(delay, 3, 10, QLatin1Char('0'));
}

void saveScenario(IniFile& config, int scenario, const ScenarioEdit& edit) {
  const QString section = scenarioSection(scenario);
  for (const QString& step : edit.steps) {
    // All steps are checked before the batch opens, so a step that cannot be stored throws with
    // nothing written.
    if (!fitsIniValue(step)) {
      throw Error(QStringLiteral("Шаг сценария \"%1\" нельзя записать в файл %2")
                      .arg(step, config.FileName()));
    }
  }
  IniFile::Batch batch(config);
  config.WriteInteger(section, kScenarioModeKey, static_cast<int>(edit.mode));
  if (scenarioModeUsesGroup(edit.mode) || scenarioModeUsesZone(edit.mode)) {
    // A group or zone mode with no chosen entry leaves any stored value in place, while other
    // modes remove the key.
    if (edit.groupZone) config.WriteInteger(section, kScenarioGroupZoneKey, *edit.groupZone);
  } else {
    config.DeleteKey(section, kScenarioGroupZoneKey);
  }
  for (int step = 1; step <= kScenarioStepCount; ++step) {
    const QString& text = edit.steps[static_cast<std::size_t>(step - 1)];
    // An empty step removes its key, so a cleared step does not linger in the file.
    if (text.isEmpty()) {
      config.DeleteKey(section, scenarioStepKey(step));
    } else {
      config.WriteString(section, scenarioStepKey(step), text);
    }
  }
  batch.commit();
}

void eraseScenario(IniFile& config, int scenario) {
  config.EraseSection(scenarioSection(scenario));
}

}  // namespace kalvo
