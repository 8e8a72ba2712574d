#pragma once

// Section and key names of the configuration file (.cnf) and of the detector tables (.tb0 to
// .tb8). Name helpers that take a number return an empty QString outside their domain.

#include <QString>
#include <array>

namespace kalvo {

// ---- Section and key names of the configuration file

inline const QString kSystemSection = QStringLiteral("СИСТЕМА");
inline const QString kSystemNameKey = QStringLiteral("НАИМЕНОВАНИЕ");
inline const QString kSystemVersionKey = QStringLiteral("ВЕРСИЯ");
inline const QString kAddressKey = QStringLiteral("АДРЕС");  // in [СИСТЕМА] and [АДРЕС ПУ-П]
inline const QString kConsoleAddressSection = QStringLiteral("АДРЕС ПУ-П");

inline const QString kDevicesSection = QStringLiteral("ПРИБОРЫ");
QString deviceKey(int device);  // 0 "ПУ-П", 1 to 8 "ППКП1" to "ППКП8"

inline const QString kOverallPlanSection = QStringLiteral("ОБЩИЙ ПЛАН");
inline const QString kOverallPlanKey = QStringLiteral("0");
inline const QString kZoneSection = QStringLiteral("ЗОНА");
inline const QString kZonePlanSection = QStringLiteral("ПЛАН ЗОНЫ ");  // ends with a blank
QString zoneKey(int zone);  // 1 to 256, decimal without leading zeros; also the [ПЛАН ЗОНЫ ] keys

inline const QString kModuleSlotsSection = QStringLiteral("БКА");
QString moduleSlotKey(int slot);  // 1 to 64: "АДРЕС 1" to "АДРЕС 64"

// Relay sections: [РЕЛЕ dr], [БРВУ ur] (the RelayRef texts) and the ModuleId sections.
QString lineRelaySection(int device, int relay);  // device 0-8, relay 1-8
QString unitRelaySection(int unit, int relay);    // unit 1-6, relay 1-8
inline const QString kRelayModeKey = QStringLiteral("РЕЖИМ");
inline const QString kRelayZoneKey = QStringLiteral("ЗОНА");
inline const QString kRelayDelayKey = QStringLiteral("ЗАДЕРЖКА");
inline const QString kRelayPulseKey = QStringLiteral("ИМПУЛЬС");
inline const QString kRelayControlKey = QStringLiteral("КОНТРОЛЬ");
inline const QString kRelayExtinguishingKey = QStringLiteral("ТУШЕНИЕ");
inline const QString kRelaySmokeObjectKey = QStringLiteral("ДЫМОУДАЛЕНИЕ");
inline const QString kRelaySmokeDirectionKey = QStringLiteral("НАПРАВЛЕНИЕ");

QString directionSection(int direction);  // 1 to 8: "НАПРАВЛЕНИЕ 1"
inline const QString kDirectionZoneKey = QStringLiteral("ЗОНА");
inline const QString kDirectionLaunchKey = QStringLiteral("ЗАПУСК");
inline const QString kDirectionReserveKey = QStringLiteral("РЕЗЕРВ");
inline const QString kDirectionTechnologicalKey = QStringLiteral("ТЕХНОЛ");
QString directionBduKey(int unit);  // 1 to 3: "БДУ 01" to "БДУ 03"

QString scenarioSection(int scenario);  // 1 to 64: "СЦЕНАРИЙ 01" to "СЦЕНАРИЙ 64"
QString scenarioStepKey(int step);      // 1 to 15: "ШАГ 01" to "ШАГ 15"
inline const QString kScenarioModeKey = QStringLiteral("РЕЖИМ");
inline const QString kScenarioGroupZoneKey = QStringLiteral("ГРУППА/ЗОНА");
inline const QString kScenarioDirectionKey = QStringLiteral("ТУШЕНИЕ");  // direction 1 to 8
inline const QString kScenarioValveKey = QStringLiteral("СЕКЦИЯ");       // ValveTag

QString smokeSection(int section);  // 1 or 2: "СЕКЦИЯ 1", "СЕКЦИЯ 2"
// The eight fixed objects of a smoke section, in table order; each key holds an
// OutputAddressText or is empty.
inline const std::array<QString, 8> kSmokeFixedObjectKeys = {
    QStringLiteral("ВЕНТ. ВЫТЯЖНОЙ 1"),     QStringLiteral("ВЕНТ. ВЫТЯЖНОЙ 2"),
    QStringLiteral("ВЕНТ. ПРИТОЧНЫЙ 1"),    QStringLiteral("ВЕНТ. ПРИТОЧНЫЙ 2"),
    QStringLiteral("УПРАВЛЕНИЕ ЛИФТАМИ 1"), QStringLiteral("УПРАВЛЕНИЕ ЛИФТАМИ 2"),
    QStringLiteral("ОПОВЕЩЕНИЕ 1"),         QStringLiteral("ОПОВЕЩЕНИЕ 2"),
};
QString valveName(int valve);       // 1 to 56: "Э.М. КЛАПАН 07"
QString valveZoneKey(int valve);    // 1 to 56: "Э.М. КЛАПАН 07_ЗОНА"
QString valveOutputKey(int valve);  // 1 to 56: "Э.М. КЛАПАН 07_РЕЛЕ"

// ---- Detector tables: one per device, sections named by DetectorId.

inline const QString kDetectorTypeKey = QStringLiteral("ТИП");
inline const QString kDetectorZoneKey = QStringLiteral("ЗОНА");
inline const QString kDetectorTextKey = QStringLiteral("ТЕКСТ");
inline const QString kDetectorStateKey = QStringLiteral("СОСТОЯНИЕ");
QString detectorTableExtension(int device);  // 0 to 8: ".tb0" to ".tb8"

}  // namespace kalvo
