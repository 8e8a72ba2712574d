#pragma once

// Value forms of the configuration file (.cnf) and the detector tables (.tb0 to .tb8): the texts
// that stand in their section names, key names and values, built from typed values and read back
// with bounds checks. Both programs use them.
//
// Rules that hold throughout:
// - Factories that take numbers (make, lineRelay, panel...) return an empty optional outside the
//   domain, so a value object, once made, always formats to a valid text.
// - parse() returns an empty optional unless the whole text is the form: exact length and
//   letters, decimal digits '0'-'9' only, numbers in range. Nothing reads past the text.
// - Name helpers that take a number return an empty QString outside their domain.
// - Texts compare exactly (case and blanks count) unless a function says otherwise; the INI
//   reader has already dropped the blanks around a value.

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "complex/sizes.h"

namespace kalvo {

// ---- Letters that have look-alikes in the other alphabet. The files, the screens and the
// console tell them apart, so each is written once, here, by code point.

inline constexpr QChar kDetectorLetter{u'\u0418'};          // Cyrillic И: DetectorId
inline constexpr QChar kModuleLetter{u'\u0041'};            // Latin A: ModuleId
inline constexpr QChar kRelayNumberLetter{u'\u004B'};       // Latin K: "K1".."K8" (extinguishing)
inline constexpr QChar kRelayUnitObjectLetter{u'\u0042'};   // Latin B: relay unit in event records
inline constexpr QChar kLineRelayCaptionLetter{u'\u0420'};  // Cyrillic Р: caption "Р" + d + r
inline constexpr QChar kRelayUnitCaptionLetter{u'\u041A'};  // Cyrillic К: caption "К" + u + r

// ---- Fields taken by position, counted from 1 as the readers of these files count characters.

struct TextField {
  int first;  // 1-based
  int count;
};

// The field's characters; shorter, or empty, where the text ends early.
QString fieldText(const QString& text, TextField field);
// The field as a number when all of it is there and every character is a digit '0'-'9'.
std::optional<int> fieldNumber(const QString& text, TextField field);

// ---- Common value texts

inline const QString kAbsentText = QStringLiteral("НЕТ");       // no device, no relay mode
inline const QString kAnyZoneText = QStringLiteral("В ЛЮБОЙ");  // a relay's or scenario's any zone
inline constexpr int kAnyZoneIndex = 255;  // "ГРУППА/ЗОНА" of any zone

// ---- `LineCountValue`: a device's entry in [ПРИБОРЫ]: absent, 4 or 8 detector lines.

class LineCountValue {
 public:
  static LineCountValue absent() { return LineCountValue(0); }
  static LineCountValue fourLines() { return LineCountValue(4); }
  static LineCountValue eightLines() { return LineCountValue(8); }
  static std::optional<LineCountValue> withLines(int lines);  // 0 (absent), 4 or 8

  // The configurator's reading: "НЕТ" absent, exactly "-8" eight lines, any other text four.
  // Blanks around the text are dropped first, so the decoder's " -8" reads as "-8".
  static LineCountValue read(const QString& stored);

  bool isPresent() const { return lines_ != 0; }
  int lineCount() const { return lines_; }  // 0, 4 or 8
  QString text() const;                     // "НЕТ", "-4", "-8": written by New and the screens
  QString decoderText() const;              // "НЕТ", " -4", " -8": written by the image decoder
  bool operator==(const LineCountValue&) const = default;

 private:
  explicit LineCountValue(int lines) : lines_(lines) {}
  int lines_;
};

// The service console's reading of a [ПРИБОРЫ] value: "НЕТ" absent, otherwise the digit in
// character 2 (blanks around the value dropped first). A value whose character 2 is missing or is
// not a digit 1 to 8 is Malformed and gives no line count: the caller reports it (the conversion
// error with `field`) instead of numbering lines from it. 0 and 9 count as malformed too, since a
// panel of 9 lines would shift the numbering into the next panel.
struct ServiceLineCount {
  enum class Status { Absent, Present, Malformed };
  Status status = Status::Absent;
  int lines = 0;  // Present: 1 to 8
  QString field;  // Malformed: character 2 as read, empty when the value is shorter
};
ServiceLineCount readServiceLineCount(const QString& stored);

// ---- `DetectorId` "И" + device digit 0-8 + line digit 1-8 + "-" + number 01-60, e.g. "И01-01".
// Also the section name of the detector in its device's detector table.

class ModuleId;

class DetectorId {
 public:
  static std::optional<DetectorId> make(int device, int line, int number);
  static std::optional<DetectorId> parse(const QString& text);

  int device() const { return device_; }
  int line() const { return line_; }
  int number() const { return number_; }
  QString text() const;
  ModuleId addressModule() const;  // the ModuleId with the same digits
  bool operator==(const DetectorId&) const = default;

 private:
  friend class ModuleId;
  DetectorId(int device, int line, int number) : device_(device), line_(line), number_(number) {}
  int device_;
  int line_;
  int number_;
};

// ---- `ModuleId` Latin "A" + device digit 0-8 + line digit 1-8 + "-" + address 01-60, e.g.
// "A12-05". Also the name of the module's section and the value of its [БКА] slot.

class ModuleId {
 public:
  static std::optional<ModuleId> make(int device, int line, int address);
  static std::optional<ModuleId> parse(const QString& text);

  // Fields of the text, and of a DetectorId, which has the same layout.
  static constexpr TextField kDeviceField{2, 1};
  static constexpr TextField kLineField{3, 1};
  static constexpr TextField kAddressField{5, 2};

  int device() const { return device_; }
  QString text() const;
  DetectorId twinDetector() const;  // the DetectorId with the same digits
  bool operator==(const ModuleId&) const = default;

 private:
  friend class DetectorId;
  ModuleId(int device, int line, int address) : device_(device), line_(line), address_(address) {}
  int device_;
  int line_;
  int address_;
};

// ---- `DetectorType`: the value of "ТИП", codes 0 to 7.

enum class DetectorType : std::uint8_t {
  Smoke = 0,          // "ДЫМОВОЙ"
  Heat = 1,           // "ТЕПЛОВОЙ"
  Manual = 2,         // "РУЧНОЙ"
  Flame = 3,          // "СВЕТОВОЙ"
  Contact = 4,        // "КОНТАКТ"
  Technological = 5,  // "ТЕХНОЛОГ"; "ОХРАНА" reads as this too
  Loop = 6,           // "ШЛЕЙФ"
  AddressModule = 7,  // "БКА"
};

// Exact match; "ОХРАНА" gives Technological; any other text, the empty one included, Smoke.
DetectorType detectorTypeFromText(const QString& text);
std::optional<DetectorType> detectorTypeFromCode(int code);  // 0 to 7
QString detectorTypeText(DetectorType type);                 // empty for a value outside the enum
QStringList detectorTypeTexts();                             // every type's text, by code

// ---- Detector state, the value of "СОСТОЯНИЕ".

inline const QString kStateOnText = QStringLiteral("ВКЛ");
inline const QString kStateOffText = QStringLiteral("ВЫКЛ");
bool detectorStateIsOn(const QString& stored);  // only the exact "ВКЛ" is on ("вкл" is off)
inline QString detectorStateText(bool on) { return on ? kStateOnText : kStateOffText; }

// ---- `RelayRef`: an output of a fire-extinguishing direction. "РЕЛЕ " + device digit 0-8 +
// relay digit 1-8, "БРВУ " + unit digit 1-6 + relay digit 1-8, or "СЦЕН " + scenario 01-64.

class RelayRef {
 public:
  enum class Kind { LineRelay, UnitRelay, Scenario };

  static std::optional<RelayRef> lineRelay(int device, int relay);
  static std::optional<RelayRef> unitRelay(int unit, int relay);
  static std::optional<RelayRef> scenario(int number);
  static std::optional<RelayRef> parse(const QString& text);

  // Fields of the text after its five-character prefix.
  static constexpr TextField kDeviceOrUnitField{6, 1};
  static constexpr TextField kRelayField{7, 1};
  static constexpr TextField kScenarioField{6, 2};

  // From the extinguishing screen's device and number texts: "ПУ-П " (or "ПУ-П"), "ППКП" + p or
  // "БРВУ" + u with "K" + r (a Cyrillic К typed from a Russian keyboard is taken as well), or
  // "СЦЕН." with the two-digit scenario number. Anything else gives none.
  static std::optional<RelayRef> fromScreen(const QString& deviceText, const QString& numberText);

  Kind kind() const { return kind_; }
  int device() const;    // LineRelay: 0 to 8; 0 for the other kinds
  int unit() const;      // UnitRelay: 1 to 6; 0 for the other kinds
  int relay() const;     // LineRelay and UnitRelay: 1 to 8; 0 for a scenario
  int scenario() const;  // Scenario: 1 to 64; 0 for the relays

  QString text() const;          // "РЕЛЕ 03", "БРВУ 21", "СЦЕН 07"
  QString sectionName() const;   // a relay's own section, or "СЦЕНАРИЙ nn" for a scenario
  QString screenDevice() const;  // "ПУ-П ", "ППКП2", "БРВУ6", "СЦЕН."
  QString screenNumber() const;  // "K3" (Latin K), or "05" for a scenario
  QString screenText() const;    // screenDevice + " " + screenNumber, 8 characters
  bool operator==(const RelayRef&) const = default;

 private:
  RelayRef(Kind kind, int first, int second) : kind_(kind), first_(first), second_(second) {}
  Kind kind_;
  int first_;   // device, unit or scenario
  int second_;  // relay; 0 for a scenario
};

inline const QString kScenarioScreenDevice = QStringLiteral("СЦЕН.");

// ---- Device field of an output address, 5 characters: "ПУ-П " (trailing blank), "ППКП" +
// panel digit 1-8, "БРВУ" + unit digit 1-6, or "БКА" + device digit 0-8 + line digit 1-8 (the
// address modules of that line). Also the items of the output device lists.

class OutputDevice {
 public:
  enum class Kind { Console, Panel, RelayUnit, ModuleLine };

  static OutputDevice console() { return OutputDevice(Kind::Console, 0, 0); }
  static std::optional<OutputDevice> panel(int panel);
  static std::optional<OutputDevice> relayUnit(int unit);
  static std::optional<OutputDevice> moduleLine(int device, int line);
  static std::optional<OutputDevice> parse(const QString& text);  // exactly 5 characters

  Kind kind() const { return kind_; }
  int device() const;  // Console 0, Panel 1 to 8, ModuleLine 0 to 8; 0 for a relay unit
  int unit() const;    // RelayUnit: 1 to 6; 0 for the other kinds
  int line() const;    // ModuleLine: 1 to 8; 0 for the other kinds
  // A module address or a relay.
  int maxNumber() const { return kind_ == Kind::ModuleLine ? kDetectorsPerLine : kRelaysPerUnit; }
  QString text() const;
  bool operator==(const OutputDevice&) const = default;

 private:
  OutputDevice(Kind kind, int first, int second) : kind_(kind), first_(first), second_(second) {}
  Kind kind_;
  int first_;   // device or unit
  int second_;  // line of a module line
};

// ---- `OutputAddressText`, 8 characters: device field, "/", two digits: relay 01-08, or module
// address 01-60 for a "БКА" device. "ПУ-П /03", "ППКП3/02", "БКА12/05".

class OutputAddressText {
 public:
  static std::optional<OutputAddressText> make(const OutputDevice& device, int number);
  static std::optional<OutputAddressText> parse(const QString& text);

  // Fields of the text, for readers that take a stored one apart by position.
  static constexpr TextField kKindField{1, 3};    // "ПУ-", "ППК", "БРВ" or "БКА"
  static constexpr TextField kDeviceField{1, 5};  // the OutputDevice text
  static constexpr TextField kPanelOrUnitDigitField{5, 1};
  static constexpr TextField kModuleDeviceDigitField{4, 1};
  static constexpr TextField kModuleLineDigitField{5, 1};
  static constexpr TextField kNumberField{7, 2};  // relay or module address

  const OutputDevice& device() const { return device_; }
  int number() const { return number_; }
  QString text() const;
  bool operator==(const OutputAddressText&) const = default;

 private:
  OutputAddressText(const OutputDevice& device, int number) : device_(device), number_(number) {}
  OutputDevice device_;
  int number_;
};

// ---- `ScenarioStepText`, 17 characters: `OutputAddressText`, "/", "ВКЛ " (trailing blank) or
// "ВЫКЛ", "/", delay 000-255. "ППКП3/02/ВЫКЛ/010".

enum class StepAction { On, Off };

inline const QString kStepOnText = QStringLiteral("ВКЛ ");
inline const QString kStepOffText = QStringLiteral("ВЫКЛ");

class ScenarioStepText {
 public:
  static std::optional<ScenarioStepText> make(const OutputAddressText& output, StepAction action,
                                              int delay);
  static std::optional<ScenarioStepText> parse(const QString& text);

  // Fields of a stored step, for readers that take it apart by position with fieldText and
  // fieldNumber (a step from a file may be malformed; these never read past it).
  // The step begins with its OutputAddressText, whose fields are the step's too.
  static constexpr TextField kOutputField{1, 8};
  static constexpr TextField kKindField = OutputAddressText::kKindField;
  static constexpr TextField kDeviceField = OutputAddressText::kDeviceField;
  static constexpr TextField kPanelOrUnitDigitField = OutputAddressText::kPanelOrUnitDigitField;
  static constexpr TextField kModuleDeviceDigitField = OutputAddressText::kModuleDeviceDigitField;
  static constexpr TextField kModuleLineDigitField = OutputAddressText::kModuleLineDigitField;
  static constexpr TextField kNumberField = OutputAddressText::kNumberField;
  static constexpr TextField kStateField{10, 4};  // kStepOnText or kStepOffText
  static constexpr TextField kDelayField{15, 3};

  const OutputAddressText& output() const { return output_; }
  StepAction action() const { return action_; }
  int delay() const { return delay_; }  // 0 to 255
  QString text() const;
  bool operator==(const ScenarioStepText&) const = default;

 private:
  ScenarioStepText(const OutputAddressText& output, StepAction action, int delay)
      : output_(output), action_(action), delay_(delay) {}
  OutputAddressText output_;
  StepAction action_;
  int delay_;
};

// ---- `ValveTag`: smoke section 1-2, "/", valve 01-56, e.g. "2/07": the "СЕКЦИЯ" of a scenario
// generated for that valve.

class ValveTag {
 public:
  static std::optional<ValveTag> make(int section, int valve);
  static std::optional<ValveTag> parse(const QString& text);

  static constexpr TextField kSectionField{1, 1};
  static constexpr TextField kValveField{3, 2};

  int section() const { return section_; }
  int valve() const { return valve_; }
  QString text() const;
  bool operator==(const ValveTag&) const = default;

 private:
  ValveTag(int section, int valve) : section_(section), valve_(valve) {}
  int section_;
  int valve_;
};

// ---- БДУ reference: device digit 0-8, line digit 1-8, "/", address 01-60, e.g. "12/05".

class BduRef {
 public:
  static std::optional<BduRef> make(int device, int line, int address);
  static std::optional<BduRef> parse(const QString& text);

  static constexpr TextField kDeviceField{1, 1};
  static constexpr TextField kLineField{2, 1};
  static constexpr TextField kAddressField{4, 2};

  int device() const { return device_; }
  int line() const { return line_; }
  int address() const { return address_; }
  QString text() const;
  bool operator==(const BduRef&) const = default;

 private:
  BduRef(int device, int line, int address) : device_(device), line_(line), address_(address) {}
  int device_;
  int line_;
  int address_;
};

// ---- Relay modes, the value of "РЕЖИМ" in a relay or module section (codes 1 to 7).

enum class RelayMode : std::uint8_t {
  None = 0,        // missing, empty, "НЕТ" or any other text: not configured
  OnFailure = 1,   // "ПО ОТКАЗУ": zone
  Fire = 2,        // "ПОЖАР"
  Alert = 3,       // "ОПОВЕЩ"
  OneInGroup = 4,  // "1 В ГРУППЕ": group
  TwoInGroup = 5,  // "2 В ГРУППЕ": group
  OneInZone = 6,   // "1 В ЗОНЕ": zone
  TwoInZone = 7,   // "2 В ЗОНЕ": zone
};

RelayMode relayModeFromText(const QString& stored);    // exact match, else None
std::optional<RelayMode> relayModeFromCode(int code);  // 0 to 7
QString relayModeText(RelayMode mode);    // None gives "НЕТ"; empty for a value outside the enum
bool relayModeUsesZone(RelayMode mode);   // "ЗОНА" holds a zone name
bool relayModeUsesGroup(RelayMode mode);  // "ЗОНА" holds group number - 1

// ---- Scenario modes, the integer value of "РЕЖИМ" in [СЦЕНАРИЙ nn], with their screen texts.

enum class ScenarioMode : std::uint8_t {
  OnReset = 1,          // "ПО СБРОСУ"
  AnyFire = 2,          // "ОБЩИЙ ПОЖАР"
  TwoFires = 3,         // "ДВА ПОЖАРА"
  FireInGroup = 4,      // "ПОЖАР В ГРУППЕ"
  TwoFiresInGroup = 5,  // "2ПОЖ. В ГРУППЕ"
  FireInZone = 6,       // "ПОЖАР В ЗОНЕ"
  TwoFiresInZone = 7,   // "2ПОЖ. В ЗОНЕ"
};

std::optional<ScenarioMode> scenarioModeFromNumber(int number);  // 1 to 7
QString scenarioModeText(ScenarioMode mode);    // empty for a value outside the enum
bool scenarioModeUsesGroup(ScenarioMode mode);  // "ГРУППА/ЗОНА" holds group number - 1
bool scenarioModeUsesZone(ScenarioMode mode);   // "ГРУППА/ЗОНА" holds a zone index or 255

}  // namespace kalvo
