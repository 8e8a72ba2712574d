#pragma once

#include <QString>

namespace kalvo {
class IniFile;
}

// The service console's two files beside the program: the settings "KalvoServiceP.ini" and the
// tree of systems "KalvoServiceP.cnf". They go to the folder named by KALVO_DATA_DIR when it is
// set (tests, and installs whose program folder is read-only), else to the program's folder.
namespace kalvo::service {

// With a trailing separator.
QString dataFolder();
QString settingsFilePath();
QString systemsFilePath();

// Sections, keys and values of the settings file.
namespace settings {

inline const QString kComPort = QStringLiteral("COM-\u043f\u043e\u0440\u0442");  // Latin "COM"
inline const QString kNumber = QStringLiteral("НОМЕР");
inline const QString kCommunication = QStringLiteral("КОММУНИКАЦИЯ");
inline const QString kDevice = QStringLiteral("УСТРОЙСТВО");
inline const QString kSetup = QStringLiteral("УСТАНОВКА");
inline const QString kState = QStringLiteral("СОСТОЯНИЕ");
inline const QString kAddress = QStringLiteral("АДРЕС");
inline const QString kOn = QStringLiteral("ВКЛ");
inline const QString kOff = QStringLiteral("ВЫКЛ");
inline const QString kFirstRun = QStringLiteral("1");

// "АДС " and the link unit's digit (Cyrillic "АДС").
QString linkUnitSection(int unit);
// Key of [АДРЕС] for a system address: Cyrillic "А" and two digits, "А07".
QString addressKey(int address);

// The keys of a new settings file, in their order: COM1, the remote mode, the first-run mark
// and link unit 1 on.
void writeNew(IniFile& file);
// writeNew when the file does not exist yet.
void createIfMissing(IniFile& file);

}  // namespace settings
}  // namespace kalvo::service
