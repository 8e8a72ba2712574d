/*
 * Builds the configuration file's section and key names from numbers. Most go through
 * numberedName, with the domain size as its template argument and a lambda that formats the
 * number; outside the domain the result is empty. Relay sections come from RelayRef, and valve
 * keys extend valveName.
 */
#include "complex/configkeys.h"

#include "complex/formtext.h"
#include "complex/valueforms.h"

namespace kalvo {

using namespace formtext;

QString deviceKey(int device) {
  // Device 0, the console, has a fixed name and is handled before the panel numbering.
  if (device == 0) return QStringLiteral("ПУ-П");
  return numberedName<kPanelCount>(device,
                                   [](int n) { return panelPrefix() + QString::number(n); });
}

QString zoneKey(int zone) {
  return numberedName<kZoneCount>(zone, [](int n) { return QString::number(n); });
}

QString moduleSlotKey(int slot) {
  return numberedName<kModuleSlotCount>(
      slot, [](int n) { return QStringLiteral("АДРЕС ") + QString::number(n); });
}

QString lineRelaySection(int device, int relay) {
  // Out-of-range device or relay numbers give no RelayRef, and so an empty section name.
  const auto ref = RelayRef::lineRelay(device, relay);
  return ref ? ref->text() : QString();
}

QString unitRelaySection(int unit, int relay) {
  const auto ref = RelayRef::unitRelay(unit, relay);
  return ref ? ref->text() : QString();
}

QString directionSection(int direction) {
  return numberedName<kDirectionCount>(
      direction, [](int n) { return QStringLiteral("НАПРАВЛЕНИЕ ") + QString::number(n); });
}

// twoDigits pads the number, so unit 1 is "БДУ 01" and not "БДУ 1".
QString directionBduKey(int unit) {
  return numberedName<kDirectionBduCount>(
      unit, [](int n) { return QStringLiteral("БДУ ") + twoDigits(n); });
}

QString scenarioSection(int scenario) {
  return numberedName<kScenarioCount>(
      scenario, [](int n) { return QStringLiteral("СЦЕНАРИЙ ") + twoDigits(n); });
}

QString scenarioStepKey(int step) {
  return numberedName<kScenarioStepCount>(
      step, [](int n) { return QStringLiteral("ШАГ ") + twoDigits(n); });
}

QString smokeSection(int section) {
  return numberedName<kSmokeSectionCount>(
      section, [](int n) { return QStringLiteral("СЕКЦИЯ ") + QString::number(n); });
}

QString valveName(int valve) {
  // Checked by hand because valveName is called both directly and from the key lambdas below.
  if (!inRange(valve, 1, kValveCount)) return {};
  return QStringLiteral("Э.М. КЛАПАН ") + twoDigits(valve);
}

QString valveZoneKey(int valve) {
  return numberedName<kValveCount>(valve,
                                   [](int n) { return valveName(n) + QStringLiteral("_ЗОНА"); });
}

QString valveOutputKey(int valve) {
  return numberedName<kValveCount>(valve,
                                   [](int n) { return valveName(n) + QStringLiteral("_РЕЛЕ"); });
}

// Device 0 becomes place 1, which the lambda turns back into ".tb0"; device -1 falls outside the
// domain and gives an empty name.
QString detectorTableExtension(int device) {
  // Devices from 0: the run's place is one past the device.
  return numberedName<kPanelCount + 1>(
      device + 1, [](int place) { return QStringLiteral(".tb") + QString::number(place - 1); });
}

}  // namespace kalvo
