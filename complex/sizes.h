#pragma once

namespace kalvo {

// ---- Sizes of the complex: the files, the screens and the console's image take them from here.

inline constexpr int kPanelCount = 8;                 // panels ППКП1 to ППКП8
inline constexpr int kDeviceCount = kPanelCount + 1;  // device 0 is the console
inline constexpr int kMaxLines = 8;                   // detector lines of a device: 4 or 8
inline constexpr int kSlotsPerLine = 64;              // a line page: slots 0..59 detectors 01..60,
inline constexpr int kDetectorsPerLine = 60;          // the last four carry no detector; also the
                                                      // addresses 01..60 of the modules of a line
inline constexpr int kMaxTextLength = 20;             // a detector's message
inline constexpr int kMaxZoneNameLength = 16;         // a zone name as the console keeps it
inline constexpr int kRelayUnitCount = 6;             // relay units БРВУ1 to БРВУ6
inline constexpr int kRelaysPerUnit = 8;              // relays 1 to 8 of a unit or of a device
inline constexpr int kModuleSlotCount = 64;           // [БКА] "АДРЕС 1" to "АДРЕС 64"
inline constexpr int kZoneCount = 256;                // zones 1 to 256
inline constexpr int kZoneGroupSize = 32;             // zones per group
inline constexpr int kGroupCount = kZoneCount / kZoneGroupSize;  // groups 1 to 8
inline constexpr int kDirectionCount = 8;       // fire-extinguishing directions 1 to 8
inline constexpr int kDirectionBduCount = 3;    // "БДУ 01" to "БДУ 03" of a direction
inline constexpr int kSmokeSectionCount = 2;    // smoke-removal sections 1 and 2
inline constexpr int kValveCount = 56;          // valves of a section, after its fixed objects
inline constexpr int kSmokeDirectionCount = 4;  // "НАПРАВЛЕНИЕ" of a relay's smoke link
inline constexpr int kScenarioCount = 64;       // [СЦЕНАРИЙ 01] to [СЦЕНАРИЙ 64]
inline constexpr int kScenarioStepCount = 15;   // "ШАГ 01" to "ШАГ 15"
inline constexpr int kMaxDelay = 255;  // seconds: relays ("ЗАДЕРЖКА") and scenario steps

}  // namespace kalvo
