#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "configurator/image/imagerecords.h"

// Stored value texts as the records' fields. Fields are taken by position, as the console's own
// readers of these files take them. Every function throws:
// - ConvertError ("'%s' is not a valid integer value", with the field's text) when a field that
//   must be a decimal number is not one, the empty field of a short text included;
// - EncodeError (InvalidValue) when the number lies outside its form's range, so that a hand-edited
//   value can never turn into the code of another output.
namespace kalvo {

// Where a value was read, for the message of a value out of range.
struct ValuePlace {
  QString section;
  QString key;
};

// A relay's "ЗАДЕРЖКА" as its delay byte: halved with the remainder dropped, low 8 bits kept.
std::uint8_t relayDelayByte(int delay);

// A `RelayRef` as a direction's target code, by its first four characters: "РЕЛЕ" 0x80 + 8 d +
// r - 1, "БРВУ" 0xC0 + 8 u + r - 1, "СЦЕН" nn - 1; any other text 0xFF.
std::uint8_t TargetCodeFromText(const QString& text, const ValuePlace& place);

// A БДУ reference "dl/nn" as line code and address - 1; the empty text is no unit (FF 00).
TBduRef bduFromText(const QString& text, const ValuePlace& place);

// An `OutputAddressText` as a smoke-control output, by its first two characters ("ПУ", "ПП",
// "БР", "БК"); none for any other text, the empty one included: its place keeps its bytes.
std::optional<TOutputAddress> outputAddressFromText(const QString& text, const ValuePlace& place);

// A `ScenarioStepText` as a step, by its first three characters ("ПУ-", "ППК", "БРВ", "БКА"); none
// for any other text, the empty one included: the step keeps its bytes. Relay units take the
// line code after the last of `panelCount` panels, so a step on a panel or module line beyond
// them would reach a relay unit or nothing: it is refused.
std::optional<TScenarioStep> scenarioStepFromText(const QString& text, int panelCount,
                                                  const ValuePlace& place);

// The device digit, line digit and address of a stored `ModuleId`, by position (characters 2, 3
// and 5 to 6). Ranges are not checked here: the caller checks them against the composition.
struct ModuleDigits {
  int device = 0;
  int line = 0;
  int address = 0;
};
ModuleDigits moduleDigitsFromText(const QString& text);

}  // namespace kalvo
