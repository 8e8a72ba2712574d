#pragma once

// What the fire-extinguishing screen reads from and writes to the configuration file, without the
// screen: the items of its lists, a stored direction as the page shows it, and the save and delete
// of a direction with the relay sections and scenarios it names.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "complex/composition.h"
#include "complex/valueforms.h"

namespace kalvo {

class IniFile;

// The three outputs of a direction, in the order the save and the delete take them.
enum class DirectionOutput { Launch = 0, Reserve = 1, Technological = 2 };
inline constexpr int kDirectionOutputCount = 3;
inline constexpr std::array<DirectionOutput, kDirectionOutputCount> kDirectionOutputs = {
    DirectionOutput::Launch, DirectionOutput::Reserve, DirectionOutput::Technological};
// "ЗАПУСК", "РЕЗЕРВ", "ТЕХНОЛ": the output's key in [НАПРАВЛЕНИЕ k].
QString directionOutputKey(DirectionOutput output);

// "Направление k", as messages name a direction.
QString directionName(int direction);
// k of "НАПРАВЛЕНИЕ k" (1 to 8); none for any other text.
std::optional<int> directionFromSection(const QString& section);

// ---- The lists of a direction group

// An empty item, "ПУ-П ", "ППКП" n for each panel whose [ПРИБОРЫ] text is not "НЕТ", "БРВУ1" to
// "БРВУ6", and "СЦЕН." for the launch and the technological output (not for the reserve).
QStringList directionDeviceItems(const LineCountTexts& composition, DirectionOutput output);
// The reserve's list once the launch is a scenario: an empty item and "СЦЕН.".
QStringList reserveScenarioItems();
// The numbers of an output of `device`: "01" to "64" for "СЦЕН.", else "K1" to "K8" (Latin K).
QStringList directionNumberItems(const QString& device);
// An empty item, the console's lines "01" to "08", then the codes n1 to n8 of each panel n whose
// [ПРИБОРЫ] text is not "НЕТ", whatever its line count.
QStringList bduLineItems(const LineCountTexts& composition);
// An empty item, then "01" to "60".
QStringList bduAddressItems();

// ---- RelayRef and the screen's texts

// The display text of an output value: eight characters, the device text in 1 to 5 and the
// number text in 7 and 8 ("ПУ-П  K3", "ППКП2 K7", "БРВУ6 K8", "СЦЕН. 05"), taken by position from
// the value as stored; empty for an empty value or one of no known kind.
QString outputScreenText(const QString& stored);
// The display text of the output stored under `key` in `section`.
QString RelayRefToScreen(const IniFile& config, const QString& section, const QString& key);
// The RelayRef text of a device text and a number text of the screen ("ППКП2", "K7" give
// "РЕЛЕ 27"); empty unless the two name an output.
QString RelayRefFromScreen(const QString& device, const QString& number);

// ---- A stored direction as the page shows it

struct ScreenPair {
  QString first;   // device text, or БДУ line
  QString second;  // number text, or БДУ address
  bool operator==(const ScreenPair&) const = default;
};

struct StoredDirection {
  bool exists = false;  // [НАПРАВЛЕНИЕ k] holds a key
  QString zone;         // "ЗОНА" as stored
  // Characters 1 to 5 and 7 to 8 of each output's display text; both empty when none.
  std::array<ScreenPair, kDirectionOutputCount> outputs;
  // Characters 1 to 2 and 4 to 5 of "БДУ 01" to "БДУ 03"; both empty when missing.
  std::array<ScreenPair, kDirectionBduCount> bdu;
};
// Directions 1 to 8 (index = direction - 1), read from one state of the file.
std::array<StoredDirection, kDirectionCount> readDirections(const IniFile& config);

// ---- Save and delete

// What a direction group holds when "Сохранить" is pressed.
struct DirectionEntry {
  int zone = 0;  // position in the zone list: 0 "НЕТ", zone 1 to 256
  std::array<ScreenPair, kDirectionOutputCount> outputs;  // device text, number text
  std::array<ScreenPair, kDirectionBduCount> bdu;         // line text, address text
};

inline const QString kRequiredFieldsText =
    QStringLiteral("Не заполнены обязательные поля обозначенные \"*\"");

struct DirectionSaveResult {
  QString refusal;             // not empty: nothing was written, and this says why
  bool namesScenario = false;  // an output of the saved direction is a scenario
};

// Saves direction `direction` (1 to 8) and prepares what it names, or refuses with nothing written.
// `zoneNames` are the 256 names as the zone grid shows them: the direction takes the name of its
// zone from there. With `zoneNamesTyped` they go into [ЗОНА] in the same write.
//
// Everything is checked before anything is written, and then the zone names, [НАПРАВЛЕНИЕ k], the
// relay sections and the scenarios it names are written in one write of the file. Refused:
// - the required fields (zone, launch device and number, БДУ 01 line and address) missing;
// - zone 256, which the console takes as any zone;
// - a zone without a name, or whose name another zone has too: the direction, its relays and the
//   image find the zone by its name, and would find no zone, or another one;
// - a reserve or technological output with a device but no number, and a reserve scenario while
//   the launch is not a scenario (or the reverse);
// - a direction that the file already holds (another program saved it meanwhile);
// - an output that another direction names, or a scenario generated for a smoke-removal valve:
//   the save would move it to this direction's zone.
// A failing write throws FileWriteError and leaves the file as it was.
DirectionSaveResult saveDirection(IniFile& config, int direction, const DirectionEntry& entry,
                                  const QStringList& zoneNames, bool zoneNamesTyped);

// Erases [НАПРАВЛЕНИЕ k] and every relay section and scenario its outputs name (whoever else uses
// them), in one write of the file; `typedZoneNames` go into [ЗОНА] with it. A value that is no
// RelayRef names no section and erases nothing. A direction that is not stored erases nothing.
void deleteDirection(IniFile& config, int direction,
                     const std::optional<QStringList>& typedZoneNames);

}  // namespace kalvo
