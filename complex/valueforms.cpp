/*
 * Converts between the fixed-width texts kept in the configuration and typed values: detector and
 * module positions, relay and scenario references, output devices and addresses, scenario steps,
 * valve tags, BduRef, line counts, detector types and relay and scenario modes. The reference,
 * address and step parsers first check the exact length and the separator positions. They then
 * read their digit fields by 1-based position, in place, and pass the numbers through the same
 * range checks their make factories use. Several text() methods hand numberedName a 1-based place
 * within a fixed count, with a builder that rebuilds the text from that place alone.
 */
#include "complex/valueforms.h"

#include <array>
#include <iterator>

#include "complex/configkeys.h"
#include "complex/formtext.h"

namespace kalvo {
namespace {

using namespace formtext;

// Digit '0'-'9' at a 0-based index; none past the end or for any other character (other
// scripts' digits included).
std::optional<int> digitAt(QStringView text, qsizetype index) {
  // A negative or past-end index gives none, so a field read on a text that is too short fails
  // instead of indexing outside it.
  if (index < 0 || index >= text.size()) return std::nullopt;
  const char16_t c = text[index].unicode();
  if (c < u'0' || c > u'9') return std::nullopt;
  // Example: '7' has code unit u'0' + 7, so this returns 7.
  return c - u'0';
}

// An index outside the text gives false, so a separator check on a short text simply fails.
bool charIs(QStringView text, qsizetype index, QChar c) {
  return index >= 0 && index < text.size() && text[index] == c;
}

// Fixed parts of the texts (QStringLiteral: static data, nothing built at run time).
QString consoleOutputText() { return QStringLiteral("ПУ-П "); }  // trailing blank: 5 characters
QString relayUnitPrefix() { return QStringLiteral("БРВУ"); }
QString moduleLinePrefix() { return QStringLiteral("БКА"); }
QString lineRelayPrefix() { return QStringLiteral("РЕЛЕ "); }
QString unitRelayPrefix() { return QStringLiteral("БРВУ "); }
QString scenarioRefPrefix() { return QStringLiteral("СЦЕН "); }

// Device digit 0-8, line digit 1-8 and a number 01-60: the digits of DetectorId, ModuleId.
struct LinePosition {
  int device;
  int line;
  int number;
};

bool isValidPosition(int device, int line, int number) {
  return inRange(device, 0, kPanelCount) && inRange(line, 1, kMaxLines) &&
         inRange(number, 1, kDetectorsPerLine);
}

// letter, device digit, line digit, "-", two digits
std::optional<LinePosition> parsePosition(const QString& text, QChar letter) {
  if (text.size() != 6 || text[0] != letter || text[3] != QLatin1Char('-')) return std::nullopt;
  const auto device = fieldNumber(text, ModuleId::kDeviceField);
  const auto line = fieldNumber(text, ModuleId::kLineField);
  const auto number = fieldNumber(text, ModuleId::kAddressField);
  // A field that is not all digits, or is out of range, rejects the whole text; "…12-00" fails
  // because number 0 is below 1.
  if (!device || !line || !number || !isValidPosition(*device, *line, *number)) {
    return std::nullopt;
  }
  return LinePosition{*device, *line, *number};
}

QString positionText(QChar letter, int device, int line, int number) {
  // Built in place when every field has its usual width: a table names thousands of detectors.
  if (device >= 0 && device <= 9 && line >= 0 && line <= 9 && number >= 0 && number <= 99) {
    const auto digit = [](int d) { return QChar(static_cast<char16_t>(u'0' + d)); };
    const QChar chars[] = {letter,      digit(device),      digit(line),
                           QChar(u'-'), digit(number / 10), digit(number % 10)};
    return QString(chars, std::size(chars));
  }
  // Reached only with fields wider than one digit (or two for the number), which no valid position
  // has.
  return letter + QString::number(device) + QString::number(line) + QLatin1Char('-') +
         twoDigits(number);
}

// 1-based place of a valid position in the run of all positions, device by device, line by line.
constexpr int kPositionCount = (kPanelCount + 1) * kMaxLines * kDetectorsPerLine;

int positionPlace(int device, int line, int number) {
  return (device * kMaxLines + line - 1) * kDetectorsPerLine + number;
}

// The inverse of positionPlace. Place 545 gives index 544; 544 / 480 = 1 is the device, 544 / 60 %
// 8 + 1 = 2 is the line, and 544 % 60 + 1 = 5 is the number.
LinePosition positionAt(int place) {
  const int index = place - 1;
  return {index / (kMaxLines * kDetectorsPerLine), index / kDetectorsPerLine % kMaxLines + 1,
          index % kDetectorsPerLine + 1};
}

// 1-based place of a valid relay: `first` from `firstLow` on, relays 1 to 8 each.
int relayPlace(int first, int firstLow, int relay) {
  // Example: a line relay (firstLow 0) on device 2, relay 3 is place 19. A unit relay (firstLow 1)
  // on unit 2, relay 3 is place 11.
  return (first - firstLow) * kRelaysPerUnit + relay;
}

// The two digits follow the prefix with no separator, so unit 2 relay 3 becomes "БРВУ 23".
QString relayText(const QString& prefix, int first, int relay) {
  return prefix + QString::number(first) + QString::number(relay);
}

}  // namespace

// ---- Fields by position

QString fieldText(const QString& text, TextField field) {
  // A field starting before position 1 or with no width gives an empty text. mid clips at the end,
  // so a short text yields a shorter or empty result.
  if (field.first < 1 || field.count < 1) return {};
  return text.mid(field.first - 1, field.count);
}

namespace {

// fieldNumber on a part of a text, read in place.
std::optional<int> numberIn(QStringView text, TextField field) {
  // Nine digits always fit an int.
  if (field.first < 1 || field.count < 1 || field.count > 9) return std::nullopt;
  const qsizetype start = field.first - 1;
  // The whole field must lie inside the text. Field {2, 1}, for example, needs at least two
  // characters.
  if (text.size() < start + field.count) return std::nullopt;
  int value = 0;
  // Leading zeros are accepted: "042" reads as 42. Any non-digit character in the field rejects
  // it.
  for (qsizetype i = start; i < start + field.count; ++i) {
    const auto digit = digitAt(text, i);
    if (!digit) return std::nullopt;
    value = value * 10 + *digit;
  }
  return value;
}

}  // namespace

// Reads the QString as a view, without copying the field.
std::optional<int> fieldNumber(const QString& text, TextField field) {
  return numberIn(text, field);
}

// ---- LineCountValue

std::optional<LineCountValue> LineCountValue::withLines(int lines) {
  // Only 0 (absent), 4 and 8 are allowed; any other count gives none.
  if (lines == 0 || lines == 4 || lines == 8) return LineCountValue(lines);
  return std::nullopt;
}

// After trimming, only the absent text and "-8" are recognised. Any other text reads as four
// lines.
LineCountValue LineCountValue::read(const QString& stored) {
  const QString value = stored.trimmed();
  if (value == kAbsentText) return absent();
  if (value == QLatin1String("-8")) return eightLines();
  return fourLines();
}

QString LineCountValue::text() const {
  if (lines_ == 0) return kAbsentText;
  // A count of 4 is the only other count withLines builds, so everything that is not 8 is written
  // as "-4".
  return lines_ == 8 ? QStringLiteral("-8") : QStringLiteral("-4");
}

QString LineCountValue::decoderText() const {
  // Function statics, built on the first call and reused afterwards. The decoder form puts a blank
  // before "-8" or "-4".
  static const QString eight = QLatin1Char(' ') + eightLines().text();
  static const QString four = QLatin1Char(' ') + fourLines().text();
  if (lines_ == 0) return kAbsentText;
  return lines_ == 8 ? eight : four;
}

// Reads the line count from the second character after trimming. "-6" gives Present with 6. "-9"
// gives Malformed with text "9", because 9 exceeds kMaxLines.
ServiceLineCount readServiceLineCount(const QString& stored) {
  const QString value = stored.trimmed();
  if (value == kAbsentText) return {ServiceLineCount::Status::Absent, 0, {}};
  constexpr TextField kLinesField{2, 1};
  const auto lines = fieldNumber(value, kLinesField);
  if (lines && inRange(*lines, 1, kMaxLines))
    return {ServiceLineCount::Status::Present, *lines, {}};
  // Malformed keeps the raw second character for display; it is empty when the trimmed text has
  // fewer than two characters.
  return {ServiceLineCount::Status::Malformed, 0, fieldText(value, kLinesField)};
}

// ---- DetectorId and ModuleId

std::optional<DetectorId> DetectorId::make(int device, int line, int number) {
  if (!isValidPosition(device, line, number)) return std::nullopt;
  return DetectorId(device, line, number);
}

// parsePosition has already applied isValidPosition, so the constructor is called directly.
std::optional<DetectorId> DetectorId::parse(const QString& text) {
  const auto p = parsePosition(text, kDetectorLetter);
  if (!p) return std::nullopt;
  return DetectorId(p->device, p->line, p->number);
}

QString DetectorId::text() const {
  // A table's section names: thousands per read of an image.
  return numberedName<kPositionCount>(positionPlace(device_, line_, number_), [](int place) {
    const LinePosition p = positionAt(place);
    return positionText(kDetectorLetter, p.device, p.line, p.number);
  });
}

// Moves the same device, line and number over unchecked: a detector position and a module address
// share the same ranges.
ModuleId DetectorId::addressModule() const { return ModuleId(device_, line_, number_); }

std::optional<ModuleId> ModuleId::make(int device, int line, int address) {
  if (!isValidPosition(device, line, address)) return std::nullopt;
  return ModuleId(device, line, address);
}

std::optional<ModuleId> ModuleId::parse(const QString& text) {
  const auto p = parsePosition(text, kModuleLetter);
  if (!p) return std::nullopt;
  return ModuleId(p->device, p->line, p->number);
}

QString ModuleId::text() const { return positionText(kModuleLetter, device_, line_, address_); }

// The reverse of addressModule, under the same shared ranges.
DetectorId ModuleId::twinDetector() const { return DetectorId(device_, line_, address_); }

// ---- DetectorType

QString detectorTypeText(DetectorType type) {
  switch (type) {
    case DetectorType::Smoke:
      return QStringLiteral("ДЫМОВОЙ");
    case DetectorType::Heat:
      return QStringLiteral("ТЕПЛОВОЙ");
    case DetectorType::Manual:
      return QStringLiteral("РУЧНОЙ");
    case DetectorType::Flame:
      return QStringLiteral("СВЕТОВОЙ");
    case DetectorType::Contact:
      return QStringLiteral("КОНТАКТ");
    case DetectorType::Technological:
      return QStringLiteral("ТЕХНОЛОГ");
    case DetectorType::Loop:
      return QStringLiteral("ШЛЕЙФ");
    case DetectorType::AddressModule:
      return QStringLiteral("БКА");
  }
  // Reached only for a value outside the enumerators, which then has no text.
  return {};
}

QStringList detectorTypeTexts() {
  QStringList texts;
  // Casts codes 0..7 in order, so an entry's index in the list equals its code, as
  // detectorTypeFromCode expects.
  for (int code = 0; code <= 7; ++code) texts << detectorTypeText(static_cast<DetectorType>(code));
  return texts;
}

std::optional<DetectorType> detectorTypeFromCode(int code) {
  if (!inRange(code, 0, 7)) return std::nullopt;
  return static_cast<DetectorType>(code);
}

// Needs an exact match, with no trimming or case folding.
DetectorType detectorTypeFromText(const QString& text) {
  for (int code = 0; code <= 7; ++code) {
    const auto type = static_cast<DetectorType>(code);
    if (text == detectorTypeText(type)) return type;
  }
  // An older name of the technological input.
  if (text == QStringLiteral("ОХРАНА")) return DetectorType::Technological;
  // Any unrecognised text, an empty one included, falls back to Smoke.
  return DetectorType::Smoke;
}

// An exact comparison: surrounding blanks make the state read as off.
bool detectorStateIsOn(const QString& stored) { return stored == kStateOnText; }

// ---- RelayRef

std::optional<RelayRef> RelayRef::lineRelay(int device, int relay) {
  // Device 0 is the console's own relays; 1..8 are panels.
  if (!inRange(device, 0, kPanelCount) || !inRange(relay, 1, kRelaysPerUnit)) return std::nullopt;
  return RelayRef(Kind::LineRelay, device, relay);
}

std::optional<RelayRef> RelayRef::unitRelay(int unit, int relay) {
  if (!inRange(unit, 1, kRelayUnitCount) || !inRange(relay, 1, kRelaysPerUnit)) return std::nullopt;
  return RelayRef(Kind::UnitRelay, unit, relay);
}

std::optional<RelayRef> RelayRef::scenario(int number) {
  if (!inRange(number, 1, kScenarioCount)) return std::nullopt;
  // Scenario references keep the number in the first field and 0 as the relay.
  return RelayRef(Kind::Scenario, number, 0);
}

std::optional<RelayRef> RelayRef::parse(const QString& text) {
  // All three forms are exactly 7 characters: a 5-character prefix and two digits, e.g. "СЦЕН 12",
  // or "РЕЛЕ 23" as text() writes device 2 relay 3.
  if (text.size() != 7) return std::nullopt;
  // The scenario prefix is tested first because its two digits form one number, not a device and a
  // relay.
  if (text.startsWith(scenarioRefPrefix())) {
    const auto number = fieldNumber(text, kScenarioField);
    return number ? scenario(*number) : std::nullopt;
  }
  const auto first = fieldNumber(text, kDeviceOrUnitField);
  const auto second = fieldNumber(text, kRelayField);
  if (!first || !second) return std::nullopt;
  if (text.startsWith(lineRelayPrefix())) return lineRelay(*first, *second);
  if (text.startsWith(unitRelayPrefix())) return unitRelay(*first, *second);
  return std::nullopt;
}

std::optional<RelayRef> RelayRef::fromScreen(const QString& deviceText, const QString& numberText) {
  if (deviceText == kScenarioScreenDevice) {
    // The scenario number must be exactly two digits: "7" is rejected and "07" gives scenario 7.
    if (numberText.size() != 2) return std::nullopt;
    const auto number = fieldNumber(numberText, {1, 2});
    return number ? scenario(*number) : std::nullopt;
  }
  // The console's list item ends with a blank; a typed "ПУ-П" names the console too.
  const auto device =
      deviceText == deviceKey(0) ? OutputDevice::console() : OutputDevice::parse(deviceText);
  if (!device || numberText.size() != 2) return std::nullopt;
  const QChar letter = numberText[0];
  // Either letter is accepted, and the digit after it is the relay; the lineRelay and unitRelay
  // factories reject relay 0 and 9.
  if (letter != kRelayNumberLetter && letter != kRelayUnitCaptionLetter) return std::nullopt;
  const auto relay = digitAt(numberText, 1);
  if (!relay) return std::nullopt;
  switch (device->kind()) {
    case OutputDevice::Kind::Console:
    case OutputDevice::Kind::Panel:
      return lineRelay(device->device(), *relay);
    case OutputDevice::Kind::RelayUnit:
      return unitRelay(device->unit(), *relay);
    case OutputDevice::Kind::ModuleLine:
      // A module line has no relays, so it gives none.
      break;
  }
  return std::nullopt;
}

// These accessors return 0 for a field the kind does not have. Relay numbers and scenarios start
// at 1, and units at 1, so 0 marks "not this kind" for them; a line relay's device may itself be
// 0, the console.
int RelayRef::device() const { return kind_ == Kind::LineRelay ? first_ : 0; }
int RelayRef::unit() const { return kind_ == Kind::UnitRelay ? first_ : 0; }
int RelayRef::relay() const { return kind_ == Kind::Scenario ? 0 : second_; }
int RelayRef::scenario() const { return kind_ == Kind::Scenario ? first_ : 0; }

QString RelayRef::text() const {
  switch (kind_) {
    case Kind::LineRelay:
      return numberedName<(kPanelCount + 1) * kRelaysPerUnit>(
          relayPlace(first_, 0, second_), [](int place) {
            return relayText(lineRelayPrefix(), (place - 1) / kRelaysPerUnit,
                             (place - 1) % kRelaysPerUnit + 1);
          });
    case Kind::UnitRelay:
      return numberedName<kRelayUnitCount * kRelaysPerUnit>(
          relayPlace(first_, 1, second_), [](int place) {
            return relayText(unitRelayPrefix(), (place - 1) / kRelaysPerUnit + 1,
                             (place - 1) % kRelaysPerUnit + 1);
          });
    case Kind::Scenario:
      return numberedName<kScenarioCount>(first_,
                                          [](int n) { return scenarioRefPrefix() + twoDigits(n); });
  }
  return {};
}

QString RelayRef::sectionName() const {
  // A scenario reference names the scenario's own section through scenarioSection; a relay's
  // section name is its reference text.
  return kind_ == Kind::Scenario ? scenarioSection(first_) : text();
}

QString RelayRef::screenDevice() const {
  switch (kind_) {
    case Kind::LineRelay:
      // The console's text carries a trailing blank. A panel shows panelPrefix followed by its
      // number.
      return first_ == 0 ? consoleOutputText() : panelPrefix() + QString::number(first_);
    case Kind::UnitRelay:
      return relayUnitPrefix() + QString::number(first_);
    case Kind::Scenario:
      return kScenarioScreenDevice;
  }
  return {};
}

QString RelayRef::screenNumber() const {
  if (kind_ == Kind::Scenario) return twoDigits(first_);
  // A relay shows the relay letter and one digit. A scenario shows its two-digit number.
  return kRelayNumberLetter + QString::number(second_);
}

QString RelayRef::screenText() const { return screenDevice() + QLatin1Char(' ') + screenNumber(); }

// ---- OutputDevice and OutputAddressText

namespace {

// An output address's text into a string with room for it: one string per scenario step.
void appendOutputAddress(QString& text, const OutputDevice& device, int number) {
  // Device text, "/", then the number in two digits. Relay unit 2, number 5 gives "БРВУ2/05", 8
  // characters.
  text += device.text();
  text += QLatin1Char('/');
  text += twoDigits(number);
}

}  // namespace

std::optional<OutputDevice> OutputDevice::panel(int panel) {
  if (!inRange(panel, 1, kPanelCount)) return std::nullopt;
  return OutputDevice(Kind::Panel, panel, 0);
}

std::optional<OutputDevice> OutputDevice::relayUnit(int unit) {
  if (!inRange(unit, 1, kRelayUnitCount)) return std::nullopt;
  return OutputDevice(Kind::RelayUnit, unit, 0);
}

std::optional<OutputDevice> OutputDevice::moduleLine(int device, int line) {
  // Device 0 is allowed: the console also has detector lines that can carry modules.
  if (!inRange(device, 0, kPanelCount) || !inRange(line, 1, kMaxLines)) return std::nullopt;
  return OutputDevice(Kind::ModuleLine, device, line);
}

namespace {

// The parsers of output devices, addresses and steps read their parts in place: the form check
// of a read image parses every step.
std::optional<OutputDevice> parseDevice(QStringView text) {
  // Every device text is exactly 5 characters. The console text is matched whole, before any
  // prefix test.
  if (text.size() != 5) return std::nullopt;
  if (text == consoleOutputText()) return OutputDevice::console();
  if (text.startsWith(moduleLinePrefix())) {
    const auto device = numberIn(text, OutputAddressText::kModuleDeviceDigitField);
    const auto line = numberIn(text, OutputAddressText::kModuleLineDigitField);
    return device && line ? OutputDevice::moduleLine(*device, *line) : std::nullopt;
  }
  // Panels and relay units carry one digit after a 4-character prefix; "БРВУ3" reads as unit 3,
  // and the factories check the range.
  const auto digit = numberIn(text, OutputAddressText::kPanelOrUnitDigitField);
  if (!digit) return std::nullopt;
  if (text.startsWith(panelPrefix())) return OutputDevice::panel(*digit);
  if (text.startsWith(relayUnitPrefix())) return OutputDevice::relayUnit(*digit);
  return std::nullopt;
}

std::optional<OutputAddressText> parseOutputAddress(QStringView text) {
  // The address is exactly 8 characters, with "/" at 0-based index 5. The first five characters
  // are the device, and the last two the number.
  if (text.size() != 8 || !charIs(text, 5, QLatin1Char('/'))) return std::nullopt;
  const auto device = parseDevice(text.first(5));
  const auto number = numberIn(text, OutputAddressText::kNumberField);
  if (!device || !number) return std::nullopt;
  // make checks the number against the device's own maximum, so a well-formed text can still be
  // refused.
  return OutputAddressText::make(*device, *number);
}

// fieldText on a part of a text, in place.
QStringView fieldView(QStringView text, TextField field) {
  // The same rules as fieldText, but returning a view into `text` without a copy.
  if (field.first < 1 || field.count < 1) return {};
  return text.mid(field.first - 1, field.count);
}

}  // namespace

std::optional<OutputDevice> OutputDevice::parse(const QString& text) { return parseDevice(text); }

// The console, panels and module lines report first_ as their device; relay units report 0.
int OutputDevice::device() const { return kind_ == Kind::RelayUnit ? 0 : first_; }
int OutputDevice::unit() const { return kind_ == Kind::RelayUnit ? first_ : 0; }
int OutputDevice::line() const { return kind_ == Kind::ModuleLine ? second_ : 0; }

QString OutputDevice::text() const {
  switch (kind_) {
    case Kind::Console:
      return consoleOutputText();
    case Kind::Panel:
      return numberedName<kPanelCount>(first_,
                                       [](int n) { return panelPrefix() + QString::number(n); });
    case Kind::RelayUnit:
      return numberedName<kRelayUnitCount>(
          first_, [](int n) { return relayUnitPrefix() + QString::number(n); });
    case Kind::ModuleLine:
      return numberedName<(kPanelCount + 1) * kMaxLines>(
          first_ * kMaxLines + second_, [](int place) {
            return moduleLinePrefix() + QString::number((place - 1) / kMaxLines) +
                   QString::number((place - 1) % kMaxLines + 1);
          });
  }
  return {};
}

std::optional<OutputAddressText> OutputAddressText::make(const OutputDevice& device, int number) {
  // Numbers run from 1 to the device's maxNumber(); 0 is always refused.
  if (!inRange(number, 1, device.maxNumber())) return std::nullopt;
  return OutputAddressText(device, number);
}

std::optional<OutputAddressText> OutputAddressText::parse(const QString& text) {
  return parseOutputAddress(text);
}

QString OutputAddressText::text() const {
  QString text;
  // An address is always 8 characters, so this reservation avoids regrowing the string.
  text.reserve(8);
  appendOutputAddress(text, device_, number_);
  return text;
}

// ---- ScenarioStepText

std::optional<ScenarioStepText> ScenarioStepText::make(const OutputAddressText& output,
                                                       StepAction action, int delay) {
  // The delay must lie in 0..kMaxDelay (255 seconds); the output was already checked when it was
  // made.
  if (!inRange(delay, 0, kMaxDelay)) return std::nullopt;
  return ScenarioStepText(output, action, delay);
}

std::optional<ScenarioStepText> ScenarioStepText::parse(const QString& text) {
  // Exactly 17 characters: the 8-character address, "/" at index 8, the state, "/" at index 13,
  // and a three-digit delay.
  if (text.size() != 17 || !charIs(text, 8, QLatin1Char('/')) ||
      !charIs(text, 13, QLatin1Char('/'))) {
    return std::nullopt;
  }
  const auto output = parseOutputAddress(fieldView(text, kOutputField));
  const QStringView state = fieldView(text, kStateField);
  const auto delay = fieldNumber(text, kDelayField);
  if (!output || !delay) return std::nullopt;
  // The state must equal one of the two texts exactly. The delay passes through make again, so
  // "300" parses as a number but is refused.
  if (state == kStepOnText) return make(*output, StepAction::On, *delay);
  if (state == kStepOffText) return make(*output, StepAction::Off, *delay);
  return std::nullopt;
}

QString ScenarioStepText::text() const {
  QString text;
  // 8 + 1 + state + 1 + 3 = 17 characters, the length parse requires.
  text.reserve(17);
  appendOutputAddress(text, output_.device(), output_.number());
  text += QLatin1Char('/');
  text += action_ == StepAction::On ? kStepOnText : kStepOffText;
  text += QLatin1Char('/');
  // Zero-padded to three digits: a delay of 10 is written "010".
  text += digits(delay_, 3);
  return text;
}

// ---- ValveTag and BduRef

std::optional<ValveTag> ValveTag::make(int section, int valve) {
  if (!inRange(section, 1, kSmokeSectionCount) || !inRange(valve, 1, kValveCount))
    return std::nullopt;
  return ValveTag(section, valve);
}

std::optional<ValveTag> ValveTag::parse(const QString& text) {
  // The form is a section digit, "/", then a two-digit valve, as text() writes it; make then
  // checks section 1..2 and valve 1..56.
  if (text.size() != 4 || !charIs(text, 1, QLatin1Char('/'))) return std::nullopt;
  const auto section = fieldNumber(text, kSectionField);
  const auto valve = fieldNumber(text, kValveField);
  if (!section || !valve) return std::nullopt;
  return make(*section, *valve);
}

QString ValveTag::text() const {
  return numberedName<kSmokeSectionCount * kValveCount>(
      (section_ - 1) * kValveCount + valve_, [](int place) {
        return QString::number((place - 1) / kValveCount + 1) + QLatin1Char('/') +
               twoDigits((place - 1) % kValveCount + 1);
      });
}

std::optional<BduRef> BduRef::make(int device, int line, int address) {
  if (!isValidPosition(device, line, address)) return std::nullopt;
  return BduRef(device, line, address);
}

std::optional<BduRef> BduRef::parse(const QString& text) {
  // Five characters with "/" at index 2: device and line digits, then a two-digit address, as
  // text() writes "12/05".
  if (text.size() != 5 || !charIs(text, 2, QLatin1Char('/'))) return std::nullopt;
  const auto device = fieldNumber(text, kDeviceField);
  const auto line = fieldNumber(text, kLineField);
  const auto address = fieldNumber(text, kAddressField);
  if (!device || !line || !address) return std::nullopt;
  return make(*device, *line, *address);
}

QString BduRef::text() const {
  return QString::number(device_) + QString::number(line_) + QLatin1Char('/') + twoDigits(address_);
}

// ---- Relay and scenario modes

QString relayModeText(RelayMode mode) {
  switch (mode) {
    case RelayMode::None:
      // None is stored as the absent text, not as a mode name.
      return kAbsentText;
    case RelayMode::OnFailure:
      return QStringLiteral("ПО ОТКАЗУ");
    case RelayMode::Fire:
      return QStringLiteral("ПОЖАР");
    case RelayMode::Alert:
      return QStringLiteral("ОПОВЕЩ");
    case RelayMode::OneInGroup:
      return QStringLiteral("1 В ГРУППЕ");
    case RelayMode::TwoInGroup:
      return QStringLiteral("2 В ГРУППЕ");
    case RelayMode::OneInZone:
      return QStringLiteral("1 В ЗОНЕ");
    case RelayMode::TwoInZone:
      return QStringLiteral("2 В ЗОНЕ");
  }
  return {};
}

std::optional<RelayMode> relayModeFromCode(int code) {
  if (!inRange(code, 0, 7)) return std::nullopt;
  return static_cast<RelayMode>(code);
}

RelayMode relayModeFromText(const QString& stored) {
  // Only codes 1..7 are searched, so any unmatched text, the absent text included, reads as None.
  for (int code = 1; code <= 7; ++code) {
    const auto mode = static_cast<RelayMode>(code);
    if (stored == relayModeText(mode)) return mode;
  }
  return RelayMode::None;
}

bool relayModeUsesZone(RelayMode mode) {
  // OnFailure also takes a zone, like the two zone modes.
  return mode == RelayMode::OnFailure || mode == RelayMode::OneInZone ||
         mode == RelayMode::TwoInZone;
}

bool relayModeUsesGroup(RelayMode mode) {
  return mode == RelayMode::OneInGroup || mode == RelayMode::TwoInGroup;
}

std::optional<ScenarioMode> scenarioModeFromNumber(int number) {
  // Only 1..7 are modes; 0 and anything above 7 give none.
  if (!inRange(number, 1, 7)) return std::nullopt;
  return static_cast<ScenarioMode>(number);
}

QString scenarioModeText(ScenarioMode mode) {
  switch (mode) {
    case ScenarioMode::OnReset:
      return QStringLiteral("ПО СБРОСУ");
    case ScenarioMode::AnyFire:
      return QStringLiteral("ОБЩИЙ ПОЖАР");
    case ScenarioMode::TwoFires:
      return QStringLiteral("ДВА ПОЖАРА");
    case ScenarioMode::FireInGroup:
      return QStringLiteral("ПОЖАР В ГРУППЕ");
    case ScenarioMode::TwoFiresInGroup:
      return QStringLiteral("2ПОЖ. В ГРУППЕ");
    case ScenarioMode::FireInZone:
      return QStringLiteral("ПОЖАР В ЗОНЕ");
    case ScenarioMode::TwoFiresInZone:
      return QStringLiteral("2ПОЖ. В ЗОНЕ");
  }
  return {};
}

// The group modes and the zone modes (below) are disjoint; every other mode uses neither a group
// nor a zone.
bool scenarioModeUsesGroup(ScenarioMode mode) {
  return mode == ScenarioMode::FireInGroup || mode == ScenarioMode::TwoFiresInGroup;
}

bool scenarioModeUsesZone(ScenarioMode mode) {
  return mode == ScenarioMode::FireInZone || mode == ScenarioMode::TwoFiresInZone;
}

}  // namespace kalvo
