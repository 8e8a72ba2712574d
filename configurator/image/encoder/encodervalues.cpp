#include "configurator/image/encoder/encodervalues.h"

#include "common/errors.h"
#include "common/valueforms.h"
#include "configurator/image/encoder/encodeerror.h"
#include "configurator/image/imagelayout.h"

namespace kalvo {
namespace {

// The leading characters by which the readers tell the kinds of a value apart.
struct KindPrefixes {
  QString lineRelay = RelayRef::lineRelay(0, 1)->text().left(4);  // "РЕЛЕ"
  QString unitRelay = RelayRef::unitRelay(1, 1)->text().left(4);  // "БРВУ"
  QString scenario = RelayRef::scenario(1)->text().left(4);       // "СЦЕН"
  QString console = OutputDevice::console().text();               // "ПУ-П "
  QString panel = OutputDevice::panel(1)->text();                 // "ППКП1"
  QString relayUnit = OutputDevice::relayUnit(1)->text();         // "БРВУ1"
  QString moduleLine = OutputDevice::moduleLine(0, 1)->text();    // "БКА01"
};

const KindPrefixes& prefixes() {
  static const KindPrefixes p;
  return p;
}

bool hasKind(const QString& text, const QString& model, qsizetype length) {
  return text.size() >= length && QStringView(text).left(length) == QStringView(model).left(length);
}

// The field's decimal digits as a number.
int digits(const QString& text, TextField field) {
  const auto n = fieldNumber(text, field);
  if (!n) throw ConvertError(fieldText(text, field));
  return *n;
}

// The field as a number from `first` to `last`.
int number(const QString& text, TextField field, int first, int last, const ValuePlace& place) {
  const int n = digits(text, field);
  if (n < first || n > last) throw EncodeError::invalidValue(place.section, place.key, text);
  return n;
}

constexpr int kMaxDevice = 8;
constexpr int kMaxLine = 8;
constexpr int kMaxRelay = 8;
constexpr int kMaxModuleAddress = 60;
constexpr int kMaxScenario = 64;
constexpr int kMaxStepDelay = 255;

// Positions in the texts, counted from 1.
constexpr TextField kTargetFirstDigit{6, 1};
constexpr TextField kTargetSecondDigit{7, 1};
constexpr TextField kTargetScenario{6, 2};
constexpr TextField kBduDevice{1, 1};
constexpr TextField kBduLine{2, 1};
constexpr TextField kBduAddress{4, 2};
constexpr TextField kOutputDigit{5, 1};  // panel or unit digit; line digit of a module line
constexpr TextField kOutputModuleDevice{4, 1};
constexpr TextField kOutputNumber{7, 2};
constexpr TextField kModuleDevice{2, 1};
constexpr TextField kModuleLine{3, 1};
constexpr TextField kModuleAddress{5, 2};

}  // namespace

std::uint8_t relayDelayByte(int delay) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(delay / 2) & 0xFFU);
}

std::uint8_t TargetCodeFromText(const QString& text, const ValuePlace& place) {
  const KindPrefixes& k = prefixes();
  if (hasKind(text, k.lineRelay, 4)) {
    const int device = number(text, kTargetFirstDigit, 0, kMaxDevice, place);
    return relayTargetCode(device, number(text, kTargetSecondDigit, 1, kMaxRelay, place));
  }
  if (hasKind(text, k.unitRelay, 4)) {
    const int unit = number(text, kTargetFirstDigit, 1, kRelayUnits, place);
    return relayUnitTargetCode(unit, number(text, kTargetSecondDigit, 1, kMaxRelay, place));
  }
  if (hasKind(text, k.scenario, 4)) {
    return scenarioTargetCode(number(text, kTargetScenario, 1, kMaxScenario, place));
  }
  return kNoTarget;
}

TBduRef bduFromText(const QString& text, const ValuePlace& place) {
  if (text.isEmpty()) return TBduRef{0xFF, 0};
  const int device = number(text, kBduDevice, 0, kMaxDevice, place);
  const int line = number(text, kBduLine, 1, kMaxLine, place);
  const int address = number(text, kBduAddress, 1, kMaxModuleAddress, place);
  return TBduRef{checkedByte(lineCode(device, line)), checkedByte(address - 1)};
}

std::optional<TOutputAddress> outputAddressFromText(const QString& text, const ValuePlace& place) {
  const KindPrefixes& k = prefixes();
  if (hasKind(text, k.console, 2)) {
    return TOutputAddress::relayOutput(0, number(text, kOutputNumber, 1, kMaxRelay, place));
  }
  if (hasKind(text, k.panel, 2)) {
    const int panel = number(text, kOutputDigit, 1, kMaxPanels, place);
    return TOutputAddress::relayOutput(panel, number(text, kOutputNumber, 1, kMaxRelay, place));
  }
  if (hasKind(text, k.relayUnit, 2)) {
    // Relay units follow the panels as devices 9 to 14.
    const int unit = number(text, kOutputDigit, 1, kRelayUnits, place);
    return TOutputAddress::relayOutput(kMaxPanels + unit,
                                       number(text, kOutputNumber, 1, kMaxRelay, place));
  }
  if (hasKind(text, k.moduleLine, 2)) {
    const int device = number(text, kOutputModuleDevice, 0, kMaxDevice, place);
    const int line = number(text, kOutputDigit, 1, kMaxLine, place);
    return TOutputAddress::module(device, line,
                                  number(text, kOutputNumber, 1, kMaxModuleAddress, place));
  }
  return std::nullopt;
}

std::optional<TScenarioStep> scenarioStepFromText(const QString& text, int panelCount,
                                                  const ValuePlace& place) {
  const KindPrefixes& k = prefixes();
  const auto present = [&](int device) {
    if (device > panelCount) throw EncodeError::absentDevice(place.section, place.key, text);
    return device;
  };
  TScenarioStep step;
  if (hasKind(text, k.console, 3)) {
    step.outputCode = checkedByte(number(text, kOutputNumber, 1, kMaxRelay, place) - 1);
    step.outputIndex = checkedByte(kLineRelaySlot);
  } else if (hasKind(text, k.panel, 3)) {
    const int panel =
        present(number(text, ScenarioStepText::kPanelOrUnitDigitField, 1, kMaxPanels, place));
    const int relay = number(text, kOutputNumber, 1, kMaxRelay, place);
    step.outputCode = checkedByte(lineCode(panel, relay));
    step.outputIndex = checkedByte(kLineRelaySlot);
  } else if (hasKind(text, k.relayUnit, 3)) {
    const int unit = number(text, ScenarioStepText::kPanelOrUnitDigitField, 1, kRelayUnits, place);
    step.outputCode = checkedByte(lineCode(panelCount + 1, 1));
    step.outputIndex = relayUnitOutputIndex(unit, number(text, kOutputNumber, 1, kMaxRelay, place));
  } else if (hasKind(text, k.moduleLine, 3)) {
    const int device =
        present(number(text, ScenarioStepText::kModuleDeviceDigitField, 0, kMaxDevice, place));
    const int line = number(text, ScenarioStepText::kModuleLineDigitField, 1, kMaxLine, place);
    const int address = number(text, kOutputNumber, 1, kMaxModuleAddress, place);
    step.outputCode = checkedByte(lineCode(device, line));
    step.outputIndex = checkedByte(address - 1);
  } else {
    return std::nullopt;
  }
  step.switchOff = fieldText(text, ScenarioStepText::kStateField) == kStepOffText;
  step.delay = checkedByte(number(text, ScenarioStepText::kDelayField, 0, kMaxStepDelay, place));
  return step;
}

ModuleDigits moduleDigitsFromText(const QString& text) {
  return {digits(text, kModuleDevice), digits(text, kModuleLine), digits(text, kModuleAddress)};
}

}  // namespace kalvo
