/*
 * Resolves where the settings and systems files live and builds the settings file's Cyrillic
 * section and key names. It also writes the first-run keys into a settings file that does not
 * exist yet.
 */
#include "service/settings/servicefiles.h"

#include <QDir>
#include <QFileInfo>

#include "common/inifile.h"
#include "common/paths.h"

namespace kalvo::service {

QString dataFolder() {
  const QString dir = qEnvironmentVariable("KALVO_DATA_DIR");
  // An unset or empty variable falls back to the program folder.
  if (dir.isEmpty()) return programFolder();
  QString folder = QDir::cleanPath(dir);
  // cleanPath drops a trailing slash, so one is put back for the file names appended to this
  // folder.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString settingsFilePath() { return dataFolder() + QStringLiteral("KalvoServiceP.ini"); }

QString systemsFilePath() { return dataFolder() + QStringLiteral("KalvoServiceP.cnf"); }

namespace settings {

QString linkUnitSection(int unit) {
  return QStringLiteral("\u0410\u0414\u0421 ") + QString::number(unit);
}

QString addressKey(int address) {
  // The width of 2 is a minimum: 7 gives "А07", 123 stays "А123".
  return QStringLiteral("\u0410%1").arg(address, 2, 10, QLatin1Char('0'));
}

void writeNew(IniFile& file) {
  file.WriteInteger(kComPort, kNumber, 1);
  file.WriteInteger(kCommunication, kDevice, 0);
  file.WriteString(kSetup, kState, kFirstRun);
  file.WriteString(linkUnitSection(1), kState, kOn);
}

void createIfMissing(IniFile& file) {
  // Only a missing file gets the defaults; an existing one is left as it is, even when empty.
  if (!QFileInfo::exists(file.FileName())) writeNew(file);
}

}  // namespace settings
}  // namespace kalvo::service
