#include "complex/smoke.h"

#include "common/errors.h"
#include "common/inifile.h"
#include "complex/configfiles.h"
#include "complex/configkeys.h"
#include "complex/scenariozone.h"

namespace kalvo {
namespace {

// The valve-off step of a generated scenario switches after 10 seconds.
constexpr int kValveOffDelay = 10;

std::size_t at(int row) { return static_cast<std::size_t>(row - 1); }

int valveRow(int valve) { return kSmokeFixedObjectCount + valve; }

// A valve's scenario is generated only when it has both a zone and an output.
bool getsScenario(const SmokeObject& valve) {
  return !valve.zone.isEmpty() && !valve.output.isEmpty();
}

QString stepText(const OutputAddressText& output, StepAction action, int delay) {
  return ScenarioStepText::make(output, action, delay)->text();
}

// A generated scenario as it will be written.
struct ValveScenario {
  int slot = 0;      // 1..64
  int replaced = 0;  // the slot of the scenario it replaces, 0 for none
  int zoneIndex = 0;
  QStringList steps;
  QString tag;
};

// What a save writes besides the section's keys.
struct ScenarioPlan {
  std::vector<int> erased;  // slots of the scenarios of valves that no longer get one
  std::vector<ValveScenario> scenarios;
};

// The scenario slots as the file holds them: which exist and the valve tag of each.
struct ScenarioSlots {
  std::array<bool, kScenarioCount> used{};
  std::array<QString, kScenarioCount> tags;

  explicit ScenarioSlots(const IniFile& config) {
    for (int n = 1; n <= kScenarioCount; ++n) {
      const QString section = scenarioSection(n);
      used[at(n)] = config.SectionExists(section);
      if (used[at(n)]) tags[at(n)] = config.ReadString(section, kScenarioValveKey, QString());
    }
  }

  // The first slot with the tag, 0 when none.
  int tagged(const QString& tag) const {
    for (int n = 1; n <= kScenarioCount; ++n) {
      if (used[at(n)] && tags[at(n)] == tag) return n;
    }
    return 0;
  }
  int firstFree() const {
    for (int n = 1; n <= kScenarioCount; ++n) {
      if (!used[at(n)]) return n;
    }
    return 0;
  }
  void free(int n) {
    used[at(n)] = false;
    tags[at(n)].clear();
  }
  void take(int n, const QString& tag) {
    used[at(n)] = true;
    tags[at(n)] = tag;
  }
};

void checkWritable(const IniFile& config, const SmokeObjects& objects) {
  for (int row = 1; row <= kSmokeObjectCount; ++row) {
    const SmokeObject& object = objects[at(row)];
    for (const QString& text : {object.zone, object.output}) {
      if (!fitsIniValue(text)) {
        throw Error(QStringLiteral("Текст \"%1\" объекта %2 нельзя записать в файл %3")
                        .arg(text, smokeObjectName(row), config.FileName()));
      }
    }
  }
}

std::optional<SmokeSaveRefusal> refusal(SmokeSaveRefusal::Reason reason,
                                        const std::vector<int>& rows) {
  if (rows.empty()) return std::nullopt;
  return SmokeSaveRefusal{reason, rows};
}

// The zone index of each valve that gets a scenario (index = valve - 1), or why there is none.
std::optional<SmokeSaveRefusal> findZones(const SmokeObjects& objects, const QStringList& zoneNames,
                                          std::array<int, kValveCount>& zoneIndexes) {
  std::vector<int> unknown;
  std::vector<int> anyZone;
  for (int valve = 1; valve <= kValveCount; ++valve) {
    const int row = valveRow(valve);
    if (!getsScenario(objects[at(row)])) continue;
    const int zone = firstZoneNamed(zoneNames, objects[at(row)].zone);
    const auto index = scenarioZoneIndex(zone);
    if (zone == 0) {
      unknown.push_back(row);
    } else if (!index) {
      anyZone.push_back(row);
    } else {
      zoneIndexes[static_cast<std::size_t>(valve - 1)] = *index;
    }
  }
  if (auto refused = refusal(SmokeSaveRefusal::Reason::UnknownZone, unknown)) return refused;
  return refusal(SmokeSaveRefusal::Reason::AnyZone, anyZone);
}

// The outputs of each row that a scenario switches (index = row - 1), or the rows whose output
// no step can hold.
std::optional<SmokeSaveRefusal> parseOutputs(
    const SmokeObjects& objects,
    std::array<std::optional<OutputAddressText>, kSmokeObjectCount>& outputs) {
  bool anyScenario = false;
  for (int valve = 1; valve <= kValveCount; ++valve) {
    anyScenario = anyScenario || getsScenario(objects[at(valveRow(valve))]);
  }
  if (!anyScenario) return std::nullopt;
  std::vector<int> bad;
  for (int row = 1; row <= kSmokeObjectCount; ++row) {
    const SmokeObject& object = objects[at(row)];
    const bool switched = smokeRowValve(row) == 0 ? !object.output.isEmpty() : getsScenario(object);
    if (!switched) continue;
    outputs[at(row)] = OutputAddressText::parse(object.output);
    if (!outputs[at(row)]) bad.push_back(row);
  }
  return refusal(SmokeSaveRefusal::Reason::BadOutput, bad);
}

// Valve on, every fixed object with an output on, valve off.
QStringList valveSteps(
    int valve, const std::array<std::optional<OutputAddressText>, kSmokeObjectCount>& outputs) {
  const OutputAddressText& own = *outputs[at(valveRow(valve))];
  QStringList steps{stepText(own, StepAction::On, 0)};
  for (int row = 1; row <= kSmokeFixedObjectCount; ++row) {
    if (outputs[at(row)]) steps << stepText(*outputs[at(row)], StepAction::On, 0);
  }
  steps << stepText(own, StepAction::Off, kValveOffDelay);
  return steps;
}

std::optional<SmokeSaveRefusal> planScenarios(const IniFile& config, int section,
                                              const SmokeObjects& objects,
                                              const QStringList& zoneNames, ScenarioPlan& plan) {
  std::array<int, kValveCount> zoneIndexes{};
  if (auto refused = findZones(objects, zoneNames, zoneIndexes)) return refused;
  std::array<std::optional<OutputAddressText>, kSmokeObjectCount> outputs;
  if (auto refused = parseOutputs(objects, outputs)) return refused;

  ScenarioSlots taken(config);
  for (int valve = 1; valve <= kValveCount; ++valve) {
    if (getsScenario(objects[at(valveRow(valve))])) continue;
    const QString tag = ValveTag::make(section, valve)->text();
    while (const int n = taken.tagged(tag)) {
      plan.erased.push_back(n);
      taken.free(n);
    }
  }
  // A valve's scenario number is what the engineer knows it by on site: a valve that has a
  // scenario is rewritten in its own slot, and a new one takes the first slot that no valve keeps.
  std::vector<int> withoutSlot;
  for (int valve = 1; valve <= kValveCount; ++valve) {
    const int row = valveRow(valve);
    if (!getsScenario(objects[at(row)])) continue;
    ValveScenario scenario;
    scenario.tag = ValveTag::make(section, valve)->text();
    scenario.replaced = taken.tagged(scenario.tag);
    scenario.slot = scenario.replaced != 0 ? scenario.replaced : taken.firstFree();
    if (scenario.slot == 0) {
      withoutSlot.push_back(row);
      continue;
    }
    taken.take(scenario.slot, scenario.tag);
    scenario.zoneIndex = zoneIndexes[static_cast<std::size_t>(valve - 1)];
    scenario.steps = valveSteps(valve, outputs);
    plan.scenarios.push_back(std::move(scenario));
  }
  return refusal(SmokeSaveRefusal::Reason::NoFreeSlot, withoutSlot);
}

void writeSection(IniFile& config, const QString& name, const SmokeObjects& objects) {
  for (int row = 1; row <= kSmokeFixedObjectCount; ++row) {
    config.WriteString(name, smokeObjectName(row), objects[at(row)].output);
  }
  for (int valve = 1; valve <= kValveCount; ++valve) {
    const SmokeObject& object = objects[at(valveRow(valve))];
    if (object.output.isEmpty()) {
      config.DeleteKey(name, valveZoneKey(valve));
      config.DeleteKey(name, valveOutputKey(valve));
    } else {
      config.WriteString(name, valveZoneKey(valve), object.zone);
      config.WriteString(name, valveOutputKey(valve), object.output);
    }
  }
}

void writeScenario(IniFile& config, const ValveScenario& scenario) {
  if (scenario.replaced != 0) config.EraseSection(scenarioSection(scenario.replaced));
  const QString name = scenarioSection(scenario.slot);
  config.WriteInteger(name, kScenarioGroupZoneKey, scenario.zoneIndex);
  config.WriteInteger(name, kScenarioModeKey, static_cast<int>(ScenarioMode::TwoFiresInZone));
  for (int step = 1; step <= scenario.steps.size(); ++step) {
    config.WriteString(name, scenarioStepKey(step), scenario.steps[step - 1]);
  }
  config.WriteString(name, kScenarioValveKey, scenario.tag);
}

QString sectionName(int section) {
  QString name = smokeSection(section);
  if (name.isEmpty()) throw Error(QStringLiteral("Нет секции дымоудаления %1").arg(section));
  return name;
}

}  // namespace

QString smokeObjectName(int row) {
  if (row >= 1 && row <= kSmokeFixedObjectCount) {
    return kSmokeFixedObjectKeys[static_cast<std::size_t>(row - 1)];
  }
  return valveName(row - kSmokeFixedObjectCount);
}

int smokeRowValve(int row) {
  return row > kSmokeFixedObjectCount && row <= kSmokeObjectCount ? row - kSmokeFixedObjectCount
                                                                  : 0;
}

SmokeObjects readSmokeSection(const IniFile& config, int section) {
  const QString name = sectionName(section);
  const IniFile::Snapshot snapshot(config);
  SmokeObjects objects;
  for (int row = 1; row <= kSmokeFixedObjectCount; ++row) {
    objects[at(row)].output = config.ReadString(name, smokeObjectName(row), QString());
  }
  for (int valve = 1; valve <= kValveCount; ++valve) {
    SmokeObject& object = objects[at(valveRow(valve))];
    object.zone = config.ReadString(name, valveZoneKey(valve), QString());
    object.output = config.ReadString(name, valveOutputKey(valve), QString());
  }
  return objects;
}

std::optional<SmokeSaveRefusal> saveSmokeSection(IniFile& config, int section,
                                                 const SmokeObjects& objects,
                                                 const QStringList& zoneNames) {
  const QString name = sectionName(section);
  // Nothing may fail once the writes have begun: a batch left by an exception still writes what
  // it holds, so everything that could stop the save is checked first, and only the final write
  // of the file can fail (which leaves the file as it was).
  checkWritable(config, objects);
  IniFile::Batch batch(config);  // the checks and the writes see one state of the file
  ScenarioPlan plan;
  if (auto refused = planScenarios(config, section, objects, zoneNames, plan)) return refused;
  writeSection(config, name, objects);
  for (const int n : plan.erased) config.EraseSection(scenarioSection(n));
  for (const ValveScenario& scenario : plan.scenarios) writeScenario(config, scenario);
  batch.commit();
  return std::nullopt;
}

void deleteSmokeSection(IniFile& config, int section) {
  const QString name = sectionName(section);
  const QChar digit = name.back();
  IniFile::Batch batch(config);
  for (int n = 1; n <= kScenarioCount; ++n) {
    const QString scenario = scenarioSection(n);
    if (!config.SectionExists(scenario)) continue;
    const QString tag = config.ReadString(scenario, kScenarioValveKey, QString());
    if (!tag.isEmpty() && tag.front() == digit) config.EraseSection(scenario);
  }
  config.EraseSection(name);
  batch.commit();
}

}  // namespace kalvo
