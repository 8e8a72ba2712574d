/*
 * Recognises configuration files of the older system by their missing [СИСТЕМА] section. It
 * rewrites their keys into the current sections through one batch that commit ends. twoDigitText
 * formats the system address the way the current "АДРЕС" key holds it.
 */
#include "service/systems/oldconfig.h"

#include "common/inifile.h"
#include "complex/configkeys.h"
#include "complex/valueforms.h"

namespace kalvo::service {

namespace {

const QString kOldSystemName = QStringLiteral("ТИРМА");
const QString kOldConsoleLines = QStringLiteral("24 зн.");
const QString kExtraDeviceKey = QStringLiteral("ДВП");
constexpr int kOldRelayUnits = 4;  // "БРВУ1" to "БРВУ4"
const QString kOldTypeKey = QStringLiteral("ТИП");
const QString kFourLinePanelType = QStringLiteral("ППКОП 4");
const QString kOldFourLines = QStringLiteral(" -4");
const QString kOldEightLines = QStringLiteral(" -8");

QString oldPanelSection(int panel) { return QStringLiteral("ПРИБОР №%1").arg(panel); }

}  // namespace

bool isOldFormatConfig(const IniFile& config) { return !config.SectionExists(kSystemSection); }

QString twoDigitText(int value) {
  // Widened before negating, so the lowest int does not overflow; -1 becomes "01" and then "-01".
  const qint64 wide = value;
  const QString digits =
      QString::number(wide < 0 ? -wide : wide).rightJustified(2, QLatin1Char('0'));
  return wide < 0 ? QLatin1Char('-') + digits : digits;
}

void ConvertOldConfig(IniFile& config) {
  // The writes below are collected by this batch and written together by commit at the end.
  IniFile::Batch batch(config);
  config.WriteString(kSystemSection, kSystemNameKey, kOldSystemName);
  config.WriteString(kSystemSection, kAddressKey,
                     twoDigitText(config.ReadInteger(kConsoleAddressSection, kAddressKey, -1)));
  config.WriteString(kDevicesSection, deviceKey(0), kOldConsoleLines);
  config.WriteString(kDevicesSection, kExtraDeviceKey, kAbsentText);
  // The four relay units of the older system are written as absent.
  for (int unit = 1; unit <= kOldRelayUnits; ++unit) {
    config.WriteString(kDevicesSection, QStringLiteral("БРВУ%1").arg(unit), kAbsentText);
  }
  // Device key 0, the console, was written above; panels take keys 1 to kPanelCount.
  for (int panel = 1; panel <= kPanelCount; ++panel) {
    const QString type = config.ReadString(oldPanelSection(panel), kOldTypeKey, QString());
    // A panel without a type is absent. Only the exact type "ППКОП 4" maps to four lines; any
    // other text maps to eight.
    const QString lines = type.isEmpty()               ? kAbsentText
                          : type == kFourLinePanelType ? kOldFourLines
                                                       : kOldEightLines;
    config.WriteString(kDevicesSection, deviceKey(panel), lines);
  }
  batch.commit();
}

}  // namespace kalvo::service
