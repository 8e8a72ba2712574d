/*
 * Turns stored value texts into record bytes and codes. Each converter tells a value's kind by
 * comparing its first two, three or four characters with sample texts built once by the value-form
 * types. It then reads numbers from fixed-position fields through number(). That throws
 * ConvertError for a field that is not decimal digits, and EncodeError (InvalidValue) for a number
 * outside its range, before any code is computed. A text of no known kind yields kNoTarget or no
 * value, so the caller leaves those bytes as they are.
 */
#include "configurator/image/encoder/encodervalues.h"

#include "common/errors.h"
#include "complex/valueforms.h"
#include "configurator/image/encoder/encodeerror.h"
#include "configurator/image/imagelayout.h"

namespace kalvo {
namespace {

// The leading characters by which the readers tell the kinds of a value apart.
struct KindPrefixes {
  // The samples come from the forms' own factories, so a prefix follows whatever text those forms
  // produce; callers compare only as many leading characters as they pass to hasKind.
  QString lineRelay = RelayRef::lineRelay(0, 1)->text().left(4);  // "РЕЛЕ"
  QString unitRelay = RelayRef::unitRelay(1, 1)->text().left(4);  // "БРВУ"
  QString scenario = RelayRef::scenario(1)->text().left(4);       // "СЦЕН"
  QString console = OutputDevice::console().text();               // "ПУ-П "
  QString panel = OutputDevice::panel(1)->text();                 // "ППКП1"
  QString relayUnit = OutputDevice::relayUnit(1)->text();         // "БРВУ1"
  QString moduleLine = OutputDevice::moduleLine(0, 1)->text();    // "БКА01"
};

// Function-local static: the samples are built on first use and shared after that.
const KindPrefixes& prefixes() {
  static const KindPrefixes p;
  return p;
}

bool hasKind(const QString& text, const QString& model, qsizetype length) {
  // A text shorter than `length` never matches, so the empty text and short fragments fall through
  // to the "no known kind" result.
  return text.size() >= length && QStringView(text).left(length) == QStringView(model).left(length);
}

// The field's decimal digits as a number.
int digits(const QString& text, TextField field) {
  // An empty optional means the field is not a decimal number; the error carries the field's own
  // text, not the whole value.
  const auto n = fieldNumber(text, field);
  if (!n) throw ConvertError(fieldText(text, field));
  return *n;
}

// The field as a number from `first` to `last`.
int number(const QString& text, TextField field, int first, int last, const ValuePlace& place) {
  // Digits are checked before the range. A field reading 0 where `first` is 1 throws InvalidValue
  // naming the section, the key and the whole text.
  const int n = digits(text, field);
  if (n < first || n > last) throw EncodeError::invalidValue(place.section, place.key, text);
  return n;
}

}  // namespace

std::uint8_t relayDelayByte(int delay) {
  // Integer division truncates: 7 gives 3, and 600 gives 300, masked to 0x2C. A negative delay
  // such as -3 gives -1, which the mask turns into 0xFF.
  return static_cast<std::uint8_t>(static_cast<unsigned>(delay / 2) & 0xFFU);
}

std::uint8_t TargetCodeFromText(const QString& text, const ValuePlace& place) {
  const KindPrefixes& k = prefixes();
  // Line relays accept device 0 (the console) up to kPanelCount, while relay units start at 1.
  if (hasKind(text, k.lineRelay, 4)) {
    const int device = number(text, RelayRef::kDeviceOrUnitField, 0, kPanelCount, place);
    return relayTargetCode(device, number(text, RelayRef::kRelayField, 1, kRelaysPerUnit, place));
  }
  if (hasKind(text, k.unitRelay, 4)) {
    const int unit = number(text, RelayRef::kDeviceOrUnitField, 1, kRelayUnitCount, place);
    return relayUnitTargetCode(unit, number(text, RelayRef::kRelayField, 1, kRelaysPerUnit, place));
  }
  if (hasKind(text, k.scenario, 4)) {
    return scenarioTargetCode(number(text, RelayRef::kScenarioField, 1, kScenarioCount, place));
  }
  return kNoTarget;
}

TBduRef bduFromText(const QString& text, const ValuePlace& place) {
  // The empty text returns before any field is parsed, so an unset reference never throws
  // ConvertError.
  if (text.isEmpty()) return TBduRef{0xFF, 0};
  const int device = number(text, BduRef::kDeviceField, 0, kPanelCount, place);
  const int line = number(text, BduRef::kLineField, 1, kMaxLines, place);
  const int address = number(text, BduRef::kAddressField, 1, kDetectorsPerLine, place);
  // The address is stored zero-based: address 1 becomes byte 0.
  return TBduRef{checkedByte(lineCode(device, line)), checkedByte(address - 1)};
}

std::optional<TOutputAddress> outputAddressFromText(const QString& text, const ValuePlace& place) {
  const KindPrefixes& k = prefixes();
  // Only two characters decide the kind here, so any text starting like the console sample is read
  // as a console relay.
  if (hasKind(text, k.console, 2)) {
    return TOutputAddress::relayOutput(
        0, number(text, OutputAddressText::kNumberField, 1, kRelaysPerUnit, place));
  }
  if (hasKind(text, k.panel, 2)) {
    const int panel =
        number(text, OutputAddressText::kPanelOrUnitDigitField, 1, kPanelCount, place);
    return TOutputAddress::relayOutput(
        panel, number(text, OutputAddressText::kNumberField, 1, kRelaysPerUnit, place));
  }
  if (hasKind(text, k.relayUnit, 2)) {
    // Relay units follow the panels as devices 9 to 14.
    const int unit =
        number(text, OutputAddressText::kPanelOrUnitDigitField, 1, kRelayUnitCount, place);
    // Unit 1 becomes device kPanelCount + 1.
    return TOutputAddress::relayOutput(
        kPanelCount + unit,
        number(text, OutputAddressText::kNumberField, 1, kRelaysPerUnit, place));
  }
  if (hasKind(text, k.moduleLine, 2)) {
    const int device =
        number(text, OutputAddressText::kModuleDeviceDigitField, 0, kPanelCount, place);
    const int line = number(text, OutputAddressText::kModuleLineDigitField, 1, kMaxLines, place);
    return TOutputAddress::module(
        device, line, number(text, OutputAddressText::kNumberField, 1, kDetectorsPerLine, place));
  }
  return std::nullopt;
}

std::optional<TScenarioStep> scenarioStepFromText(const QString& text, int panelCount,
                                                  const ValuePlace& place) {
  const KindPrefixes& k = prefixes();
  // The range check inside number() runs first; a panel that passes it but lies beyond the
  // composition's `panelCount` then throws AbsentDevice.
  const auto present = [&](int device) {
    if (device > panelCount) throw EncodeError::absentDevice(place.section, place.key, text);
    return device;
  };
  TScenarioStep step;
  if (hasKind(text, k.console, 3)) {
    // A console step stores relay - 1 as its code and the line-relay slot as its index.
    step.outputCode =
        checkedByte(number(text, OutputAddressText::kNumberField, 1, kRelaysPerUnit, place) - 1);
    step.outputIndex = checkedByte(kLineRelaySlot);
  } else if (hasKind(text, k.panel, 3)) {
    const int panel =
        present(number(text, OutputAddressText::kPanelOrUnitDigitField, 1, kPanelCount, place));
    const int relay = number(text, OutputAddressText::kNumberField, 1, kRelaysPerUnit, place);
    step.outputCode = checkedByte(lineCode(panel, relay));
    step.outputIndex = checkedByte(kLineRelaySlot);
  } else if (hasKind(text, k.relayUnit, 3)) {
    const int unit =
        number(text, OutputAddressText::kPanelOrUnitDigitField, 1, kRelayUnitCount, place);
    step.outputCode = checkedByte(lineCode(panelCount + 1, 1));
    step.outputIndex = relayUnitOutputIndex(
        unit, number(text, OutputAddressText::kNumberField, 1, kRelaysPerUnit, place));
  } else if (hasKind(text, k.moduleLine, 3)) {
    const int device =
        present(number(text, OutputAddressText::kModuleDeviceDigitField, 0, kPanelCount, place));
    const int line = number(text, OutputAddressText::kModuleLineDigitField, 1, kMaxLines, place);
    const int address = number(text, OutputAddressText::kNumberField, 1, kDetectorsPerLine, place);
    step.outputCode = checkedByte(lineCode(device, line));
    step.outputIndex = checkedByte(address - 1);
  } else {
    return std::nullopt;
  }
  // Only an exact match with kStepOffText switches the output off; any other state text, the empty
  // one included, leaves switchOff false.
  step.switchOff = fieldText(text, ScenarioStepText::kStateField) == kStepOffText;
  // The delay is read only for a recognised kind, so an unknown text never throws here.
  step.delay = checkedByte(number(text, ScenarioStepText::kDelayField, 0, kMaxDelay, place));
  return step;
}

// Only ConvertError can come from here: digits() checks that each field is decimal and nothing
// else.
ModuleDigits moduleDigitsFromText(const QString& text) {
  return {digits(text, ModuleId::kDeviceField), digits(text, ModuleId::kLineField),
          digits(text, ModuleId::kAddressField)};
}

}  // namespace kalvo
