/*
 * Derives the file names of one configuration and reads and writes its zone names, skeleton and
 * scenario modes through IniFile. Sibling names take the letter case of the configuration's own
 * extension through extensionOf and inCaseOf. Bulk writes run inside an IniFile::Batch that is
 * committed after the last key.
 */
#include "complex/configfiles.h"

#include <QFile>
#include <QFileInfo>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "common/textcodec.h"
#include "complex/configkeys.h"
#include "complex/valueforms.h"

namespace kalvo {

namespace {

// Values that only a new configuration writes.
const QString kSystemName = QStringLiteral("КАЛВО");
const QString kNoConsoleAddress = QStringLiteral("-1");

// Extension of the file name (without the dot), empty when it has none.
QString extensionOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // The dot must come after the last slash, so "old.v2/tower" has no extension instead of
  // "v2/tower".
  return dot > slash ? path.mid(dot + 1) : QString();
}

bool isAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// `extension` (with its dot) in the letter case of `model`, position by position; past the end
// of the model (or at a position without a letter) the case of the model's last letter holds.
QString inCaseOf(const QString& model, const QString& extension) {
  bool upper = false;  // no letter in the model: lower case, as the programs name their files
  QString out = extension;
  // Position 0 is the dot, so character i follows model character i - 1. Model "Cnf" with ".tb3"
  // gives ".Tb3": 'C' makes 't' upper, 'n' makes 'b' lower, and the digit is left alone.
  for (qsizetype i = 1; i < out.size(); ++i) {
    const qsizetype at = i - 1;
    if (at < model.size() && isAsciiLetter(model[at])) upper = model[at].isUpper();
    if (isAsciiLetter(out[i])) out[i] = upper ? out[i].toUpper() : out[i].toLower();
  }
  return out;
}

}  // namespace

// Depends on the caption's exact layout: any change to the text before "(V" shifts the five
// characters taken.
QString configuratorVersion() { return kConfiguratorCaption.mid(18, 5); }

QString zoneLabel(int zone) {
  // Zone padded to three digits and group to two; the group is (zone - 1) / kZoneGroupSize + 1, so
  // zone 1 is always group 01.
  return QStringLiteral("%1 (%2)")
      .arg(zone, 3, 10, QLatin1Char('0'))
      .arg((zone - 1) / kZoneGroupSize + 1, 2, 10, QLatin1Char('0'));
}

QString defaultZoneName(int zone) { return QStringLiteral("ЗОНА %1").arg(zone); }

QString siblingPath(const QString& configFile, const QString& extension) {
  return changeFileExt(configFile, inCaseOf(extensionOf(configFile), extension));
}

QString detectorTablePath(const QString& configFile, int device) {
  // Outside 0 to 8 the extension is empty, and the name is built from the device number directly.
  const QString extension = detectorTableExtension(device);  // made once for devices 0 to 8
  return siblingPath(configFile,
                     extension.isEmpty() ? QStringLiteral(".tb%1").arg(device) : extension);
}

QString newConfigPath(const QString& chosen) {
  // Only "cnf" in any letter case is kept; any other extension, or none, is given to changeFileExt
  // with ".cnf".
  if (extensionOf(chosen).compare(QLatin1String("cnf"), Qt::CaseInsensitive) == 0) return chosen;
  return changeFileExt(chosen, QStringLiteral(".cnf"));
}

void removeDetectorTables(const QString& configFile, int firstDevice) {
  for (int device = firstDevice; device < kDeviceCount; ++device) {
    const QString table = detectorTablePath(configFile, device);
    const QFileInfo info(table);
    // QFileInfo::exists follows a link, so a link whose target is gone still counts and is
    // removed.
    if (!info.exists() && !info.isSymLink()) continue;
    // Stops at the first failure; tables removed before it stay removed.
    if (!QFile::remove(table)) throw FileWriteError(table);
  }
}

void writeNewConfig(IniFile& ini, const QString& consoleLineCount) {
  IniFile::Batch batch(ini);
  ini.WriteString(kSystemSection, kSystemNameKey, kSystemName);
  ini.WriteString(kSystemSection, kSystemVersionKey, configuratorVersion());
  ini.WriteString(kConsoleAddressSection, kAddressKey, kNoConsoleAddress);
  ini.WriteString(kDevicesSection, deviceKey(0), consoleLineCount);
  for (int panel = 1; panel < kDeviceCount; ++panel) {
    ini.WriteString(kDevicesSection, deviceKey(panel), kAbsentText);
  }
  // Empty values still create the keys, so the new file lists every plan, zone and slot.
  ini.WriteString(kOverallPlanSection, kOverallPlanKey, QString());
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    ini.WriteString(kZoneSection, zoneKey(zone), defaultZoneName(zone));
    ini.WriteString(kZonePlanSection, zoneKey(zone), QString());
  }
  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    ini.WriteString(kModuleSlotsSection, moduleSlotKey(slot), QString());
  }
  batch.commit();
}

bool fitsIniValue(const QString& text) {
  for (const QChar c : text) {
    // CR, LF and NUL pass the code-page check, so they are refused here first.
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) return false;
  }
  return cp1251::canEncode(text);
}

QStringList readZoneNames(const IniFile& ini) {
  QStringList names;
  names.reserve(kZoneCount);
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    names << ini.ReadString(kZoneSection, zoneKey(zone), QString());
  }
  return names;
}

void writeZoneNames(IniFile& ini, const QStringList& names) {
  // The whole list is checked before the batch opens, so a bad name leaves the file untouched;
  // names beyond kZoneCount are ignored.
  for (qsizetype i = 0; i < names.size() && i < kZoneCount; ++i) {
    if (!fitsIniValue(names[i])) {
      throw Error(QStringLiteral("Название зоны %1 \"%2\" нельзя записать в файл %3: недопустимые "
                                 "символы")
                      .arg(i + 1)
                      .arg(names[i], ini.FileName()));
    }
  }
  IniFile::Batch batch(ini);
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    const qsizetype i = zone - 1;
    // A list shorter than kZoneCount writes the remaining zones as empty.
    ini.WriteString(kZoneSection, zoneKey(zone), i < names.size() ? names[i] : QString());
  }
  batch.commit();
}

bool configHasScenarioModes(const IniFile& config) {
  for (int scenario = 1; scenario <= kScenarioCount; ++scenario) {
    // A missing key reads as -1; the search stops at the first scenario whose number
    // scenarioModeFromNumber accepts.
    const int mode = config.ReadInteger(scenarioSection(scenario), kScenarioModeKey, -1);
    if (scenarioModeFromNumber(mode)) return true;
  }
  return false;
}

QString menuBankPath() { return besideProgram(QStringLiteral("\\LNG\\rus.lng")); }

QString sourceText(const QString& configFile) {
  return QStringLiteral("  ИСТОЧНИК:  ") + baseNameOf(configFile);
}

}  // namespace kalvo
