#pragma once

#include <QString>
#include <QStringList>

#include "complex/valueforms.h"

namespace kalvo {

class IniFile;

// The configurator's window caption; the file's [СИСТЕМА] "ВЕРСИЯ" is taken from it.
inline const QString kConfiguratorCaption = QStringLiteral("КалвоКонфигуратор(V2.06)");

// "V2.06": five characters of the caption from its 19th.
QString configuratorVersion();

// Row label of zone 1..256 in the zone grid: number and group of 32, "001 (01)".
QString zoneLabel(int zone);
// Name of zone n in a new configuration: "ЗОНА n".
QString defaultZoneName(int zone);

// Names of the files of one configuration. They are derived from the configuration file itself,
// and the new extension takes the letter case of the old one position by position, so that
// "tower.CNF" has the tables "tower.TB0".."tower.TB8" and "tower.cnf" has "tower.tb0": on a
// case-sensitive file system the two sets are different files.
QString siblingPath(const QString& configFile, const QString& extension);
// ".tb" followed by the device digit, beside the configuration file.
QString detectorTablePath(const QString& configFile, int device);
// The name chosen for a new configuration with the extension ".cnf"; a name that already ends in
// ".cnf" in any letter case is kept as typed.
QString newConfigPath(const QString& chosen);

// Deletes the detector tables of a configuration from .tb<firstDevice> to .tb8, so that a new
// configuration under an old name starts without the old detectors. Throws FileWriteError for a
// table that exists and cannot be removed.
void removeDetectorTables(const QString& configFile, int firstDevice = 0);

// Writes the skeleton of a new configuration, key by key, into an empty file: [СИСТЕМА],
// [АДРЕС ПУ-П], [ПРИБОРЫ] (the console with consoleLineCount, every panel absent),
// [ОБЩИЙ ПЛАН], [ЗОНА] ("ЗОНА 1".."ЗОНА 256"), [ПЛАН ЗОНЫ ], [БКА] (64 free slots).
void writeNewConfig(IniFile& ini, const QString& consoleLineCount);

// Text that a configuration file value can hold: Windows-1251 only, no line break (it would split
// the INI line), no NUL.
bool fitsIniValue(const QString& text);

// [ЗОНА] "1".."256" (empty where missing).
QStringList readZoneNames(const IniFile& ini);
// Writes the 256 names to [ЗОНА]. Checks them all first: a name that the file cannot hold
// (a character outside Windows-1251, a line break) throws kalvo::Error before anything is written.
void writeZoneNames(IniFile& ini, const QStringList& names);

// Whether the scenario list would show a mode for some scenario: "РЕЖИМ" of [СЦЕНАРИЙ 01] to
// [СЦЕНАРИЙ 64] holds 1 to 7.
bool configHasScenarioModes(const IniFile& config);

// The console's menu-text bank beside the program ("LNG/rus.lng").
QString menuBankPath();

// Status text naming the source of a configuration: "  ИСТОЧНИК:  tower".
QString sourceText(const QString& configFile);

}  // namespace kalvo
