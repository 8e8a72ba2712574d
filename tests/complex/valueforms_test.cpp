/*
 * Checks, through GoogleTest tables, the text forms the program reads and writes for stored
 * configuration values: fixed names and numbered section keys, fields taken by position, line
 * counts, detector and module ids, relay references, output addresses, scenario steps, valve tags,
 * БДУ references and mode names. Most tests run a table of texts through a parse or read function,
 * compare the fields it yields, then require text() to give back the same characters. The
 * exhaustive loops build every value in a domain with make and require parse(text()) to return it.
 * Refusals are checked as empty optionals or empty strings. Several cases swap one Cyrillic letter
 * for its Latin look-alike and require that text to be refused.
 */
#include "complex/valueforms.h"
#include "complex/configkeys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "common/textcodec.h"

// Readable failure messages for the texts compared below.
static void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace kalvo {
namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }

// ---- Letters and names

TEST(ValueFormLetters, LookAlikesHaveTheirCodePoints) {
  // Each constant is checked by its code point because a Cyrillic letter and its Latin look-alike
  // render the same. The detector letter and the two caption letters are Cyrillic, while the
  // module, relay-number and relay-unit-object letters are Latin.
  EXPECT_EQ(kDetectorLetter.unicode(), 0x0418);          // Cyrillic И
  EXPECT_EQ(kModuleLetter.unicode(), 0x0041);            // Latin A
  EXPECT_EQ(kRelayNumberLetter.unicode(), 0x004B);       // Latin K
  EXPECT_EQ(kRelayUnitObjectLetter.unicode(), 0x0042);   // Latin B
  EXPECT_EQ(kLineRelayCaptionLetter.unicode(), 0x0420);  // Cyrillic Р
  EXPECT_EQ(kRelayUnitCaptionLetter.unicode(), 0x041A);  // Cyrillic К

  // The letters reach the texts built from them.
  EXPECT_EQ(DetectorId::make(0, 1, 1)->text()[0].unicode(), 0x0418);
  EXPECT_EQ(ModuleId::make(1, 2, 5)->text()[0].unicode(), 0x0041);
  EXPECT_EQ(RelayRef::lineRelay(2, 7)->screenNumber()[0].unicode(), 0x004B);
}

// Every name and fixed value is Windows-1251 text (the files cannot hold anything else) and its
// letters are all Cyrillic: a Latin look-alike typed by mistake would name another section.
TEST(ValueFormLetters, NamesAreCyrillicWindows1251Text) {
  // Collects the fixed names and one result from each numbered name builder. The builders are
  // called with in-range numbers, so each returns a real name rather than an empty string.
  const std::vector<QString> names = {kAbsentText,
                                      kAnyZoneText,
                                      kStateOnText,
                                      kStateOffText,
                                      kStepOnText,
                                      kStepOffText,
                                      kScenarioScreenDevice,
                                      kSystemSection,
                                      kSystemNameKey,
                                      kSystemVersionKey,
                                      kAddressKey,
                                      kConsoleAddressSection,
                                      kDevicesSection,
                                      kOverallPlanSection,
                                      kZoneSection,
                                      kZonePlanSection,
                                      kModuleSlotsSection,
                                      kRelayModeKey,
                                      kRelayZoneKey,
                                      kRelayDelayKey,
                                      kRelayPulseKey,
                                      kRelayControlKey,
                                      kRelayExtinguishingKey,
                                      kRelaySmokeObjectKey,
                                      kRelaySmokeDirectionKey,
                                      kDirectionZoneKey,
                                      kDirectionLaunchKey,
                                      kDirectionReserveKey,
                                      kDirectionTechnologicalKey,
                                      kScenarioModeKey,
                                      kScenarioGroupZoneKey,
                                      kScenarioDirectionKey,
                                      kScenarioValveKey,
                                      kDetectorTypeKey,
                                      kDetectorZoneKey,
                                      kDetectorTextKey,
                                      kDetectorStateKey,
                                      deviceKey(0),
                                      deviceKey(1),
                                      moduleSlotKey(1),
                                      lineRelaySection(0, 1),
                                      unitRelaySection(1, 1),
                                      directionSection(1),
                                      directionBduKey(1),
                                      scenarioSection(1),
                                      scenarioStepKey(1),
                                      smokeSection(1),
                                      valveZoneKey(1),
                                      valveOutputKey(1),
                                      OutputDevice::console().text(),
                                      OutputDevice::panel(1)->text(),
                                      OutputDevice::relayUnit(1)->text(),
                                      OutputDevice::moduleLine(1, 1)->text(),
                                      RelayRef::scenario(1)->text(),
                                      DetectorId::make(0, 1, 1)->text()};
  // Copies the list so the generated type and mode texts can be appended to it.
  std::vector<QString> all = names;
  all.insert(all.end(), kSmokeFixedObjectKeys.begin(), kSmokeFixedObjectKeys.end());
  // Codes 0 to 7 cover the eight detector types and, for relay modes, None plus the seven modes.
  // The dereferences rely on each of these codes being accepted, which the type and mode tests
  // below confirm.
  for (int code = 0; code <= 7; ++code) {
    all.push_back(detectorTypeText(*detectorTypeFromCode(code)));
    all.push_back(relayModeText(*relayModeFromCode(code)));
  }
  // Scenario modes are numbered 1 to 7, so this loop starts at 1, unlike the code loop above.
  for (int number = 1; number <= 7; ++number) {
    all.push_back(scenarioModeText(*scenarioModeFromNumber(number)));
  }
  for (const QString& name : all) {
    // An empty name would pass the letter check with nothing to check, so emptiness is refused
    // first.
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(cp1251::canEncode(name)) << name.toStdString();
    for (const QChar c : name) {
      if (c.isLetter()) {
        // U+0410 to U+044F is the run of basic Cyrillic capitals and small letters, А to я.
        // Digits, blanks and punctuation are not letters and are skipped. A Latin letter, or Ё,
        // falls outside the run and fails with its code point printed in hex.
        EXPECT_TRUE(c.unicode() >= 0x0410 && c.unicode() <= 0x044F)
            << name.toStdString() << " has U+" << std::hex << int{c.unicode()};
      }
    }
  }
}

// ---- Fields by position

TEST(ValueFormFields, ReadByPositionWithinTheText) {
  // Each case gives a TextField as {first, count}, with first counting from 1, then the characters
  // fieldText should return and the number fieldNumber should return. For the 17-character step,
  // {7, 2} covers the characters at positions 7 and 8, "02", which reads as 2.
  struct Case {
    const char* text;
    TextField field;
    const char* chars;
    std::optional<int> number;
  } cases[] = {
      {"ППКП3/02/ВЫКЛ/010", {7, 2}, "02", 2},
      {"ППКП3/02/ВЫКЛ/010", {15, 3}, "010", 10},
      {"ППКП3/02/ВЫКЛ/010", {5, 1}, "3", 3},
      {"ППКП3/02/ВЫКЛ/010", {10, 4}, "ВЫКЛ", std::nullopt},
      {"ППКП3/02/ВЫКЛ/010", {17, 1}, "0", 0},
      {"ППКП3/02/ВЫКЛ/010", {17, 2}, "0", std::nullopt},  // runs past the end
      {"ППКП3/02/ВЫКЛ/010", {18, 1}, "", std::nullopt},
      {"ППКП3/0", {7, 2}, "0", std::nullopt},
      {"", {1, 1}, "", std::nullopt},
      {"12", {0, 1}, "", std::nullopt},  // positions count from 1
      {"12", {1, 0}, "", std::nullopt},  // an empty field is no number
      {"12", {1, -1}, "", std::nullopt},
      {"+1", {1, 2}, "+1", std::nullopt},
      {" 1", {1, 2}, " 1", std::nullopt},
      {"1 ", {1, 2}, "1 ", std::nullopt},
      {"\u0663\u0664", {1, 2}, "\u0663\u0664", std::nullopt},  // Arabic-Indic digits
      {"\uFF11\uFF12", {1, 2}, "\uFF11\uFF12", std::nullopt},  // fullwidth digits
      {"999999999", {1, 9}, "999999999", 999999999},
      {"1234567890", {1, 10}, "1234567890", std::nullopt},  // more than an int holds
  };
  for (const Case& c : cases) {
    const QString text = qs(c.text);
    // Labels every failure inside the loop with the case's text and field, since the table repeats
    // the same text many times.
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.field.first << "+" << c.field.count);
    // fieldText clips a field that runs past the end to whatever is there. fieldNumber gives a
    // number only when the whole field exists and every character is an ASCII digit. So {17, 2}
    // yields the text "0" but no number, and signs, blanks and non-ASCII digits are refused.
    EXPECT_EQ(fieldText(text, c.field), qs(c.chars));
    EXPECT_EQ(fieldNumber(text, c.field), c.number);
  }
}

// ---- Line counts

TEST(LineCountValueForm, ConfiguratorReading) {
  // The configurator's reading, per the cases: blanks around the text are ignored, and the exact
  // Cyrillic НЕТ means absent with 0 lines. Exactly -8 means 8 lines. Every other text, including
  // empty, lower-case or malformed ones, reads as 4 lines.
  struct Case {
    const char* stored;
    int lines;
  } cases[] = {
      {"НЕТ", 0},
      {" НЕТ ", 0},
      {"-8", 8},
      {" -8", 8},
      {"-8 ", 8},
      {"-4", 4},
      {" -4", 4},
      {"", 4},
      {"24 зн.", 4},
      {"нет", 4},
      {"H\u0415T", 4},  // Latin H and T:
                        // not the Cyrillic
                        // "НЕТ"
      {"8", 4},
      {"-88", 4},
      {"- 8", 4},
      {"-\uFF18", 4},
  };
  for (const Case& c : cases) {
    const LineCountValue value = LineCountValue::read(qs(c.stored));
    EXPECT_EQ(value.lineCount(), c.lines) << c.stored;
    // isPresent must agree with the count: present exactly when the count is nonzero.
    EXPECT_EQ(value.isPresent(), c.lines != 0) << c.stored;
  }
}

TEST(LineCountValueForm, WrittenFormsReadBack) {
  // Each value has two written texts: the plain one, and the decoder's, which adds a leading blank
  // to the numeric forms. Both must read back to the same value, and withLines must rebuild the
  // value from its count.
  struct Case {
    LineCountValue value;
    const char* text;
    const char* decoderText;
  } cases[] = {
      {LineCountValue::absent(), "НЕТ", "НЕТ"},
      {LineCountValue::fourLines(), "-4", " -4"},
      {LineCountValue::eightLines(), "-8", " -8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.text(), qs(c.text));
    EXPECT_EQ(c.value.decoderText(), qs(c.decoderText));
    EXPECT_EQ(LineCountValue::read(c.value.text()), c.value) << c.text;
    EXPECT_EQ(LineCountValue::read(c.value.decoderText()), c.value) << c.decoderText;
    EXPECT_EQ(LineCountValue::withLines(c.value.lineCount()), c.value);
  }
  // withLines accepts only 0, 4 and 8. Any other count, negatives included, gives an empty
  // optional.
  for (const int lines : {-8, -4, 1, 2, 5, 7, 9, 16}) {
    EXPECT_FALSE(LineCountValue::withLines(lines).has_value()) << lines;
  }
}

// The service console's reader is stricter than LineCountValue::read and reports a Status instead
// of falling back. Per the cases, after trimming, НЕТ is absent and 24 зн. is four lines.
// Otherwise the character after the first must be a digit 1 to 8 and becomes the count, so x1
// gives 1 line. When that character is refused, field holds it (е for lower-case нет). field stays
// empty for an empty or one-character text.
TEST(LineCountValueForm, ServiceConsoleReading) {
  using Status = ServiceLineCount::Status;
  struct Case {
    const char* stored;
    Status status;
    int lines;
    const char* field;
  } cases[] = {
      {"НЕТ", Status::Absent, 0, ""},
      {" НЕТ", Status::Absent, 0, ""},
      {"-4", Status::Present, 4, ""},
      {"-8", Status::Present, 8, ""},
      {" -8", Status::Present, 8, ""},     // the decoder's form
      {"24 зн.", Status::Present, 4, ""},  // the older-file conversion's form
      {"x1", Status::Present, 1, ""},
      {"", Status::Malformed, 0, ""},
      {"-", Status::Malformed, 0, ""},
      {"-x", Status::Malformed, 0, "x"},
      {"-0", Status::Malformed, 0, "0"},  // no panel has 0 or 9 lines
      {"-9", Status::Malformed, 0, "9"},
      {"нет", Status::Malformed, 0, "е"},
      {"H\u0415T", Status::Malformed, 0, "\u0415"},  // Latin H and T
      {"-\u0664", Status::Malformed, 0, "\u0664"},   // Arabic-Indic four
  };
  for (const Case& c : cases) {
    const ServiceLineCount count = readServiceLineCount(qs(c.stored));
    EXPECT_EQ(count.status, c.status) << c.stored;
    EXPECT_EQ(count.lines, c.lines) << c.stored;
    EXPECT_EQ(count.field, qs(c.field)) << c.stored;
  }
}

// ---- DetectorId and ModuleId

TEST(DetectorIdForm, ParsesOnlyTheExactForm) {
  // A DetectorId text is exactly six characters: the Cyrillic detector letter, a device digit 0 to
  // 8, a line digit 1 to 8, a hyphen and a two-digit number 01 to 60. Any blank, other separator,
  // lower-case letter or the module's Latin A is refused, as is any number outside those ranges.
  struct Case {
    const char* text;
    bool valid;
    int device = 0, line = 0, number = 0;
  } cases[] = {
      {"И01-01", true, 0, 1, 1},
      {"И88-60", true, 8, 8, 60},
      {"И12-05", true, 1, 2, 5},
      {"И81-01", true, 8, 1, 1},
      {"", false},
      {"И", false},
      {"И01-0", false},
      {"И01-001", false},
      {"И01-01 ", false},
      {" И01-01", false},
      {"И01_01", false},
      {"И91-01", false},  // device 9
      {"И00-01", false},  // line 0
      {"И09-01", false},  // line 9
      {"И01-00", false},
      {"И01-61", false},
      {"И0A-01", false},
      {"И01-1A", false},
      {"и01-01", false},
      {"\u004101-01", false},  // a ModuleId is not a DetectorId
  };
  for (const Case& c : cases) {
    const auto id = DetectorId::parse(qs(c.text));
    ASSERT_EQ(id.has_value(), c.valid) << c.text;
    if (!id) continue;
    EXPECT_EQ(id->device(), c.device) << c.text;
    EXPECT_EQ(id->line(), c.line) << c.text;
    EXPECT_EQ(id->number(), c.number) << c.text;
    // text() must return the parsed characters exactly, so parsing and formatting agree on zero
    // padding.
    EXPECT_EQ(id->text(), qs(c.text));
  }
}

// A ModuleId has the DetectorId layout but starts with Latin A, U+0041. The Cyrillic А, a
// lower-case a and the detector letter are all refused, and its digits obey the same ranges.
TEST(ModuleIdForm, ParsesOnlyTheLatinA) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"\u004112-05", true},
      {"\u004101-01", true},
      {"\u004188-60", true},
      {"\u041012-05", false},  // Cyrillic А
      {"\u0061"
       "12-05",
       false},  // lower-case Latin a
      {"И12-05", false},
      {"\u004112-61", false},
      {"\u004190-01", false},
      {"\u004110-01", false},
      {"\u004112-05 ", false},
      {"\u0041", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const auto id = ModuleId::parse(qs(c.text));
    EXPECT_EQ(id.has_value(), c.valid) << c.text;
    if (id) {
      EXPECT_EQ(id->text(), qs(c.text));
    }
  }
}

// Walks the whole domain, 9 devices by 8 lines by 60 numbers, 4320 ids. Each DetectorId and
// ModuleId must round-trip through its text and map to the other, and the two texts may differ
// only in their first letter. ASSERT ends the test on the first failure instead of repeating it
// thousands of times.
TEST(DetectorIdForm, EveryIdRoundTripsAndPairsWithItsModule) {
  for (int device = 0; device <= 8; ++device) {
    for (int line = 1; line <= 8; ++line) {
      for (int number = 1; number <= 60; ++number) {
        const auto detector = DetectorId::make(device, line, number);
        const auto module = ModuleId::make(device, line, number);
        ASSERT_TRUE(detector && module) << device << line << number;
        ASSERT_EQ(DetectorId::parse(detector->text()), detector);
        ASSERT_EQ(ModuleId::parse(module->text()), module);
        ASSERT_EQ(detector->addressModule(), *module);
        ASSERT_EQ(module->twinDetector(), *detector);
        ASSERT_EQ(detector->text().mid(1), module->text().mid(1));
      }
    }
  }
  EXPECT_EQ(DetectorId::make(1, 3, 5)->text(), qs("И13-05"));
  EXPECT_EQ(ModuleId::make(1, 2, 5)->text(), qs("\u004112-05"));
}

TEST(DetectorIdForm, RefusesNumbersOutsideTheDomain) {
  struct Case {
    int device, line, number;
  } cases[] = {{-1, 1, 1}, {9, 1, 1}, {0, 0, 1}, {0, 9, 1}, {0, 1, 0}, {0, 1, 61}, {0, 1, -1}};
  for (const Case& c : cases) {
    EXPECT_FALSE(DetectorId::make(c.device, c.line, c.number)) << c.device << c.line << c.number;
    EXPECT_FALSE(ModuleId::make(c.device, c.line, c.number)) << c.device << c.line << c.number;
    EXPECT_FALSE(BduRef::make(c.device, c.line, c.number)) << c.device << c.line << c.number;
  }
}

// ---- Detector type and state

TEST(DetectorTypeForm, TextsAndCodes) {
  // Detector types are numbered 0 to 7 in the order of this table. The code, the enum value, the
  // written text and the parsed text must all agree.
  struct Case {
    const char* text;
    DetectorType type;
  } cases[] = {
      {"ДЫМОВОЙ", DetectorType::Smoke},   {"ТЕПЛОВОЙ", DetectorType::Heat},
      {"РУЧНОЙ", DetectorType::Manual},   {"СВЕТОВОЙ", DetectorType::Flame},
      {"КОНТАКТ", DetectorType::Contact}, {"ТЕХНОЛОГ", DetectorType::Technological},
      {"ШЛЕЙФ", DetectorType::Loop},      {"БКА", DetectorType::AddressModule},
  };
  int code = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.type), code);
    EXPECT_EQ(detectorTypeFromCode(code), c.type);
    EXPECT_EQ(detectorTypeText(c.type), qs(c.text));
    EXPECT_EQ(detectorTypeFromText(qs(c.text)), c.type) << c.text;
    ++code;
  }
  // Codes outside 0 to 7 give no type, and casting the unlisted value 8 gives an empty text rather
  // than a name.
  EXPECT_FALSE(detectorTypeFromCode(8));
  EXPECT_FALSE(detectorTypeFromCode(-1));
  EXPECT_EQ(detectorTypeText(static_cast<DetectorType>(8)), QString());
}

// detectorTypeFromText returns a type for every case here. ОХРАНА reads as Technological. Any
// other unknown text reads as Smoke, even one that differs from a known name only by case, a
// trailing blank, a period or a Latin look-alike.
TEST(DetectorTypeForm, OtherTextsReadAsSmokeExceptTheOlderGuardName) {
  EXPECT_EQ(detectorTypeFromText(qs("ОХРАНА")), DetectorType::Technological);
  for (const char* text : {"", "тепловой", "ТЕПЛОВОЙ ", "ТЕХНОЛОГ.", "РУЧН/ БДУ",
                           "Б\u004BА",               // Latin K
                           "\u0411\u041A\u0041"}) {  // Latin A
    EXPECT_EQ(detectorTypeFromText(qs(text)), DetectorType::Smoke) << text;
  }
}

// Only the exact capital ВКЛ counts as on. Any difference in case, a trailing blank, a digit or a
// Latin look-alike reads as off. The writer produces ВКЛ and ВЫКЛ.
TEST(DetectorStateForm, OnlyTheExactOnTextIsOn) {
  EXPECT_TRUE(detectorStateIsOn(qs("ВКЛ")));
  for (const char* text : {"ВЫКЛ", "вкл", "Вкл", "", "ВКЛ ", "1", "\u0042\u041A\u041B"}) {
    EXPECT_FALSE(detectorStateIsOn(qs(text))) << text;
  }
  EXPECT_EQ(detectorStateText(true), qs("ВКЛ"));
  EXPECT_EQ(detectorStateText(false), qs("ВЫКЛ"));
}

// ---- RelayRef

TEST(RelayRefForm, ParsesTheThreeForms) {
  using Kind = RelayRef::Kind;
  // Stored relay references take three forms: four letters, a blank and two digits. РЕЛЕ takes
  // device 0 to 8 and relay 1 to 8, БРВУ takes unit 1 to 6 and relay 1 to 8, and СЦЕН takes a
  // scenario from 01 to 64. Fields a kind does not use read as 0, which is why the table fills
  // them with 0.
  struct Case {
    const char* text;
    bool valid;
    Kind kind = Kind::LineRelay;
    int device = 0, unit = 0, relay = 0, scenario = 0;
  } cases[] = {
      {"РЕЛЕ 03", true, Kind::LineRelay, 0, 0, 3, 0},
      {"РЕЛЕ 27", true, Kind::LineRelay, 2, 0, 7, 0},
      {"РЕЛЕ 88", true, Kind::LineRelay, 8, 0, 8, 0},
      {"БРВУ 11", true, Kind::UnitRelay, 0, 1, 1, 0},
      {"БРВУ 68", true, Kind::UnitRelay, 0, 6, 8, 0},
      {"СЦЕН 01", true, Kind::Scenario, 0, 0, 0, 1},
      {"СЦЕН 64", true, Kind::Scenario, 0, 0, 0, 64},
      {"РЕЛЕ 00", false},
      {"РЕЛЕ 09", false},
      {"РЕЛЕ 91", false},
      {"БРВУ 01", false},
      {"БРВУ 71", false},  // what a code of 0xF8 to 0xFE would name
      {"БРВУ 19", false},
      {"СЦЕН 00", false},
      {"СЦЕН 65", false},
      {"СЦЕН 7", false},
      {"СЦЕН 128", false},
      {"РЕЛЕ 3", false},
      {"РЕЛЕ03 ", false},
      {"РЕЛЕ_03", false},
      {"РЕЛЕ 0x", false},
      {"\u0050\u0415\u041B\u0415 03", false},  // Latin P
      {"\u0042\u0420\u0412\u0423 11", false},  // Latin B
      {"\u0421\u0426\u0045\u041D 05", false},  // Latin E
      {"СЦЕН. 05", false},                     // the screen's form is not stored
      {"ПУ-П  \u004B3", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const auto ref = RelayRef::parse(qs(c.text));
    ASSERT_EQ(ref.has_value(), c.valid) << c.text;
    if (!ref) continue;
    EXPECT_EQ(ref->kind(), c.kind) << c.text;
    EXPECT_EQ(ref->device(), c.device) << c.text;
    EXPECT_EQ(ref->unit(), c.unit) << c.text;
    EXPECT_EQ(ref->relay(), c.relay) << c.text;
    EXPECT_EQ(ref->scenario(), c.scenario) << c.text;
    EXPECT_EQ(ref->text(), qs(c.text));
  }
}

// Each reference has a section name, which for a scenario spells out СЦЕНАРИЙ, unlike its stored
// СЦЕН text. It also has a screen form: a five-character device and a two-character number joined
// by a blank. For line relay 0/3 that is ПУ-П with its trailing blank, then a blank, then Latin K
// and 3, eight characters in all.
TEST(RelayRefForm, SectionsAndScreenTexts) {
  struct Case {
    std::optional<RelayRef> ref;
    const char* section;
    const char* device;
    const char* number;
    const char* screen;
  } cases[] = {
      {RelayRef::lineRelay(0, 3), "РЕЛЕ 03", "ПУ-П ", "\u004B3", "ПУ-П  \u004B3"},
      {RelayRef::lineRelay(2, 7), "РЕЛЕ 27", "ППКП2", "\u004B7", "ППКП2 \u004B7"},
      {RelayRef::unitRelay(6, 8), "БРВУ 68", "БРВУ6", "\u004B8", "БРВУ6 \u004B8"},
      {RelayRef::scenario(5), "СЦЕНАРИЙ 05", "СЦЕН.", "05", "СЦЕН. 05"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.ref) << c.section;
    EXPECT_EQ(c.ref->sectionName(), qs(c.section));
    EXPECT_EQ(c.ref->screenDevice(), qs(c.device));
    EXPECT_EQ(c.ref->screenNumber(), qs(c.number));
    EXPECT_EQ(c.ref->screenText(), qs(c.screen));
    EXPECT_EQ(c.ref->screenText().size(), 8);
  }
  EXPECT_EQ(lineRelaySection(2, 7), qs("РЕЛЕ 27"));
  EXPECT_EQ(unitRelaySection(6, 8), qs("БРВУ 68"));
  // Section builders return an empty string when a number is outside its range, here device 9 for
  // a line relay and unit 7 for a relay unit.
  EXPECT_EQ(lineRelaySection(9, 1), QString());
  EXPECT_EQ(unitRelaySection(7, 1), QString());
}

// fromScreen turns the two screen fields back into a stored reference. It accepts a Cyrillic К as
// well as the Latin K, and the console device with or without its one trailing blank. It refuses a
// second blank, a lower-case k, a missing or extra digit, out-of-range numbers, a module device,
// and a scenario number that is not two digits from 01 to 64.
TEST(RelayRefForm, FromTheScreenTexts) {
  struct Case {
    const char* device;
    const char* number;
    const char* stored;  // "" for none
  } cases[] = {
      {"ПУ-П ", "\u004B3", "РЕЛЕ 03"},
      {"ППКП2", "\u004B7", "РЕЛЕ 27"},
      {"БРВУ6", "\u004B8", "БРВУ 68"},
      {"СЦЕН.", "05", "СЦЕН 05"},
      {"ППКП2", "\u041A7", "РЕЛЕ 27"},  // Cyrillic К from a Russian keyboard
      {"ППКП2", "k7", ""},
      {"ППКП2", "\u004B9", ""},
      {"ППКП2", "\u004B0", ""},
      {"ППКП2", "\u004B", ""},
      {"ППКП2", "7", ""},
      {"ППКП2", "\u004B77", ""},
      {"ППКП9", "\u004B1", ""},
      {"БРВУ7", "\u004B1", ""},
      {"БКА12", "\u004B1", ""},        // a module is no direction output
      {"ПУ-П", "\u004B3", "РЕЛЕ 03"},  // typed without the list item's trailing blank
      {"ПУ-П  ", "\u004B3", ""},
      {"", "\u004B3", ""},
      {"СЦЕН.", "65", ""},
      {"СЦЕН.", "00", ""},
      {"СЦЕН.", "5", ""},
      {"СЦЕН.", "\u004B5", ""},
      {"СЦЕН", "05", ""},
  };
  for (const Case& c : cases) {
    const auto ref = RelayRef::fromScreen(qs(c.device), qs(c.number));
    EXPECT_EQ(ref ? ref->text() : QString(), qs(c.stored)) << c.device << " " << c.number;
  }
}

// Builds every valid reference: 8 relays by 9 devices, plus 8 relays by 6 units, plus 64
// scenarios, 184 in all. Both the stored text and the two screen fields must lead back to the same
// reference.
TEST(RelayRefForm, EveryRefRoundTrips) {
  std::vector<RelayRef> refs;
  for (int relay = 1; relay <= 8; ++relay) {
    for (int device = 0; device <= 8; ++device) refs.push_back(*RelayRef::lineRelay(device, relay));
    for (int unit = 1; unit <= 6; ++unit) refs.push_back(*RelayRef::unitRelay(unit, relay));
  }
  for (int number = 1; number <= 64; ++number) refs.push_back(*RelayRef::scenario(number));
  for (const RelayRef& ref : refs) {
    EXPECT_EQ(RelayRef::parse(ref.text()), ref) << ref.text().toStdString();
    EXPECT_EQ(RelayRef::fromScreen(ref.screenDevice(), ref.screenNumber()), ref)
        << ref.text().toStdString();
  }
  // Pairs are {device or unit, relay}, and each puts one member just outside its range.
  struct Refused {
    int first, second;
  } refused[] = {{-1, 1}, {9, 1}, {0, 0}, {0, 9}};
  for (const Refused& r : refused) EXPECT_FALSE(RelayRef::lineRelay(r.first, r.second));
  for (const Refused& r : {Refused{0, 1}, Refused{7, 1}, Refused{1, 0}, Refused{1, 9}}) {
    EXPECT_FALSE(RelayRef::unitRelay(r.first, r.second));
  }
  // Scenario numbers must be 1 to 64.
  for (const int n : {0, 65, -1, 100}) EXPECT_FALSE(RelayRef::scenario(n)) << n;
}

// ---- Output addresses and scenario steps

TEST(OutputAddressForm, ParsesTheFourDevices) {
  using Kind = OutputDevice::Kind;
  struct Case {
    const char* text;
    bool valid;
    Kind kind = Kind::Console;
    int device = 0, unit = 0, line = 0, number = 0;
  } cases[] = {
      {"ПУ-П /03", true, Kind::Console, 0, 0, 0, 3},
      {"ПУ-П /01", true, Kind::Console, 0, 0, 0, 1},
      {"ПУ-П /08", true, Kind::Console, 0, 0, 0, 8},
      {"ППКП3/02", true, Kind::Panel, 3, 0, 0, 2},
      {"ППКП8/08", true, Kind::Panel, 8, 0, 0, 8},
      {"БРВУ1/01", true, Kind::RelayUnit, 0, 1, 0, 1},
      {"БРВУ6/07", true, Kind::RelayUnit, 0, 6, 0, 7},
      {"БКА12/05", true, Kind::ModuleLine, 1, 0, 2, 5},
      {"БКА01/60", true, Kind::ModuleLine, 0, 0, 1, 60},
      {"БКА88/01", true, Kind::ModuleLine, 8, 0, 8, 1},
      {"ПУ-П/03", false},
      {"ПУ-П /03 ", false},
      {"ПУ-П /00", false},
      {"ПУ-П /09", false},  // a relay number is 01 to 08
      {"ППКП3/60", false},
      {"ППКП0/01", false},
      {"ППКП9/01", false},
      {"БРВУ0/01", false},
      {"БРВУ7/01", false},
      {"БКА90/01", false},
      {"БКА10/01", false},
      {"БКА19/01", false},
      {"БКА12/00", false},
      {"БКА12/61", false},
      {"ППКП3-02", false},
      {"ППКП3/2 ", false},
      {"ППКП3/ 2", false},
      {"ПУ-П_/03", false},
      {"/05", false},
      {"\u041F\u041F\u004B\u041F3/02", false},  // Latin K
      {"\u0411\u041A\u0041"
       "12/05",
       false},  // Latin A
      {"\u0411\u004B\u0410"
       "12/05",
       false},  // Latin K
      {"", false},
  };
  for (const Case& c : cases) {
    const auto address = OutputAddressText::parse(qs(c.text));
    ASSERT_EQ(address.has_value(), c.valid) << c.text;
    if (!address) continue;
    EXPECT_EQ(address->device().kind(), c.kind) << c.text;
    EXPECT_EQ(address->device().device(), c.device) << c.text;
    EXPECT_EQ(address->device().unit(), c.unit) << c.text;
    EXPECT_EQ(address->device().line(), c.line) << c.text;
    EXPECT_EQ(address->number(), c.number) << c.text;
    EXPECT_EQ(address->text(), qs(c.text));
  }
}

// Lists every output device once: the console, 8 panels, 6 relay units and 9 by 8 module lines, 87
// in all. The address and step tests both use it.
std::vector<OutputDevice> allOutputDevices() {
  std::vector<OutputDevice> devices = {OutputDevice::console()};
  for (int p = 1; p <= 8; ++p) devices.push_back(*OutputDevice::panel(p));
  for (int u = 1; u <= 6; ++u) devices.push_back(*OutputDevice::relayUnit(u));
  for (int d = 0; d <= 8; ++d) {
    for (int l = 1; l <= 8; ++l) devices.push_back(*OutputDevice::moduleLine(d, l));
  }
  return devices;
}

// For each device, the text must be five characters and parse back. Every number from 1 to the
// device's maximum must make an eight-character address that round-trips, while 0 and the maximum
// plus one are refused.
TEST(OutputAddressForm, EveryAddressRoundTripsAndNumbersStayInRange) {
  for (const OutputDevice& device : allOutputDevices()) {
    ASSERT_EQ(device.text().size(), 5);
    ASSERT_EQ(OutputDevice::parse(device.text()), device) << device.text().toStdString();
    const int max = device.kind() == OutputDevice::Kind::ModuleLine ? 60 : 8;
    EXPECT_EQ(device.maxNumber(), max);
    for (int number = 1; number <= max; ++number) {
      const auto address = OutputAddressText::make(device, number);
      ASSERT_TRUE(address);
      ASSERT_EQ(address->text().size(), 8);
      ASSERT_EQ(OutputAddressText::parse(address->text()), address);
    }
    EXPECT_FALSE(OutputAddressText::make(device, 0));
    EXPECT_FALSE(OutputAddressText::make(device, max + 1));
  }
  // Panel and relay-unit numbers start at 1, unlike module-line devices, which start at device 0.
  EXPECT_FALSE(OutputDevice::panel(0));
  EXPECT_FALSE(OutputDevice::panel(9));
  EXPECT_FALSE(OutputDevice::relayUnit(0));
  EXPECT_FALSE(OutputDevice::relayUnit(7));
  EXPECT_FALSE(OutputDevice::moduleLine(9, 1));
  EXPECT_FALSE(OutputDevice::moduleLine(0, 0));
  EXPECT_FALSE(OutputDevice::moduleLine(0, 9));
}

// A stored step is an output address, a slash, a four-character state, a slash and a three-digit
// delay from 000 to 255, 17 characters in all. Both states fill four characters. The parser also
// rechecks the address ranges, so output 09 on a panel and panel 9 are refused.
TEST(ScenarioStepForm, ParsesOnlyWholeSteps) {
  struct Case {
    const char* text;
    bool valid;
    StepAction action = StepAction::On;
    int delay = 0;
  } cases[] = {
      {"ППКП3/02/ВЫКЛ/010", true, StepAction::Off, 10},
      {"ПУ-П /01/ВКЛ /000", true, StepAction::On, 0},
      {"БРВУ6/08/ВКЛ /255", true, StepAction::On, 255},
      {"БКА12/60/ВЫКЛ/001", true, StepAction::Off, 1},
      {"ППКП3/02/ВЫКЛ/256", false},
      {"ППКП3/02/ВЫКЛ/10", false},
      {"ППКП3/02/ВЫКЛ/0100", false},
      {"ППКП3/02/ВЫКЛ/-10", false},
      {"ППКП3/02/ВЫКЛ/01a", false},
      {"ППКП3/02/ВКЛ/010", false},  // the on state keeps its trailing blank
      {"ППКП3/02/вкл /010", false},
      {"ППКП3/02/\u0042\u042B\u004B\u041B/010", false},  // Latin B and K
      {"ППКП3/02/ВЫКЛ-010", false},
      {"ППКП3-02/ВЫКЛ/010", false},
      {"ППКП3/09/ВЫКЛ/010", false},
      {"ППКП9/02/ВЫКЛ/010", false},
      {"ППКП3/02/ВЫКЛ/010 ", false},
      {"ППКП3/02", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const auto step = ScenarioStepText::parse(qs(c.text));
    ASSERT_EQ(step.has_value(), c.valid) << c.text;
    if (!step) continue;
    EXPECT_EQ(step->action(), c.action) << c.text;
    EXPECT_EQ(step->delay(), c.delay) << c.text;
    EXPECT_EQ(step->text(), qs(c.text));
  }
}

TEST(ScenarioStepForm, MakesTheValveScenarioSteps) {
  const auto valve = OutputAddressText::make(*OutputDevice::moduleLine(1, 2), 5);
  ASSERT_TRUE(valve);
  EXPECT_EQ(ScenarioStepText::make(*valve, StepAction::On, 0)->text(), qs("БКА12/05/ВКЛ /000"));
  EXPECT_EQ(ScenarioStepText::make(*valve, StepAction::Off, 10)->text(), qs("БКА12/05/ВЫКЛ/010"));
  EXPECT_EQ(ScenarioStepText::make(*valve, StepAction::Off, 255)->text().size(), 17);
  EXPECT_FALSE(ScenarioStepText::make(*valve, StepAction::On, -1));
  EXPECT_FALSE(ScenarioStepText::make(*valve, StepAction::On, 256));

  // Covers every device at delays 0, 7 and 255, 261 steps in all. The off action is used only at
  // delay 7, so both actions are round-tripped.
  for (const OutputDevice& device : allOutputDevices()) {
    for (const int delay : {0, 7, 255}) {
      const auto step =
          ScenarioStepText::make(*OutputAddressText::make(device, 1),
                                 delay == 7 ? StepAction::Off : StepAction::On, delay);
      ASSERT_TRUE(step);
      ASSERT_EQ(ScenarioStepText::parse(step->text()), step) << step->text().toStdString();
    }
  }
}

// The readers that take a stored step apart by position, on whole and on broken steps.
TEST(ScenarioStepForm, FieldsByPosition) {
  using S = ScenarioStepText;
  // The S:: fields are fixed positions within the 17-character step. The same field reads the unit
  // digit of БРВУ3 and the panel digit of ППКП3, while a module step has its own device-digit and
  // line-digit fields.
  const QString unitStep = qs("БРВУ3/05/ВЫКЛ/010");
  EXPECT_EQ(fieldText(unitStep, S::kKindField), qs("БРВ"));
  EXPECT_EQ(fieldText(unitStep, S::kDeviceField), qs("БРВУ3"));
  EXPECT_EQ(fieldNumber(unitStep, S::kPanelOrUnitDigitField), 3);
  EXPECT_EQ(fieldText(unitStep, S::kOutputField), qs("БРВУ3/05"));
  EXPECT_EQ(fieldNumber(unitStep, S::kNumberField), 5);
  EXPECT_EQ(fieldText(unitStep, S::kStateField), kStepOffText);
  EXPECT_EQ(fieldNumber(unitStep, S::kDelayField), 10);

  const QString moduleStep = qs("БКА12/60/ВКЛ /255");
  EXPECT_EQ(fieldText(moduleStep, S::kKindField), qs("БКА"));
  EXPECT_EQ(fieldNumber(moduleStep, S::kModuleDeviceDigitField), 1);
  EXPECT_EQ(fieldNumber(moduleStep, S::kModuleLineDigitField), 2);
  EXPECT_EQ(fieldNumber(moduleStep, S::kNumberField), 60);
  EXPECT_EQ(fieldText(moduleStep, S::kStateField), kStepOnText);
  EXPECT_EQ(fieldNumber(moduleStep, S::kDelayField), 255);

  const QString consoleStep = qs("ПУ-П /03/ВКЛ /000");
  // On the console, the character at the panel-or-unit position is a blank, so it reads as no
  // number.
  EXPECT_EQ(fieldText(consoleStep, S::kKindField), qs("ПУ-"));
  EXPECT_EQ(fieldNumber(consoleStep, S::kPanelOrUnitDigitField), std::nullopt);

  // Broken steps: the readers get what is there and no number where digits are missing.
  const QString cut = qs("ППКП3/0");
  // In the seven-character cut text, the panel digit at position 5 still reads as 3. The number
  // field runs past the end and the state field starts beyond it, so they give no number and an
  // empty text.
  EXPECT_EQ(fieldNumber(cut, S::kPanelOrUnitDigitField), 3);
  EXPECT_EQ(fieldNumber(cut, S::kNumberField), std::nullopt);
  EXPECT_EQ(fieldText(cut, S::kStateField), QString());
  EXPECT_EQ(fieldNumber(cut, S::kDelayField), std::nullopt);
  const QString badDelay = qs("ППКП3/02/ВЫКЛ/1x0");
  // A bad delay does not spoil the other fields: the number still reads 2, fieldText still returns
  // 1x0, and fieldNumber gives no delay.
  EXPECT_EQ(fieldNumber(badDelay, S::kNumberField), 2);
  EXPECT_EQ(fieldNumber(badDelay, S::kDelayField), std::nullopt);
  EXPECT_EQ(fieldText(badDelay, S::kDelayField), qs("1x0"));
  EXPECT_EQ(fieldNumber(qs("ППКП3/02/ВЫКЛ/999"), S::kDelayField), 999);  // the reader bounds it
}

// ---- Valve tags and БДУ references

TEST(ValveTagForm, ParsesAndFormats) {
  // A valve tag is a section digit 1 or 2, a slash and a two-digit valve from 01 to 56. Padding
  // must be exact, so 1/7, 1/007 and 01/07 are refused. The loop below round-trips all 112 tags.
  struct Case {
    const char* text;
    bool valid;
    int section = 0, valve = 0;
  } cases[] = {
      {"1/01", true, 1, 1}, {"2/07", true, 2, 7}, {"2/56", true, 2, 56}, {"0/01", false},
      {"3/01", false},      {"1/00", false},      {"1/57", false},       {"1/7", false},
      {"1/007", false},     {"01/07", false},     {"1-07", false},       {"1/0x", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const auto tag = ValveTag::parse(qs(c.text));
    ASSERT_EQ(tag.has_value(), c.valid) << c.text;
    if (!tag) continue;
    EXPECT_EQ(tag->section(), c.section) << c.text;
    EXPECT_EQ(tag->valve(), c.valve) << c.text;
    EXPECT_EQ(tag->text(), qs(c.text));
  }
  for (int section = 1; section <= 2; ++section) {
    for (int valve = 1; valve <= 56; ++valve) {
      const auto tag = ValveTag::make(section, valve);
      ASSERT_TRUE(tag);
      ASSERT_EQ(ValveTag::parse(tag->text()), tag);
    }
  }
  EXPECT_FALSE(ValveTag::make(0, 1));
  EXPECT_FALSE(ValveTag::make(3, 1));
  EXPECT_FALSE(ValveTag::make(1, 0));
  EXPECT_FALSE(ValveTag::make(1, 57));
}

// A БДУ reference is a device digit 0 to 8, a line digit 1 to 8, a slash and a two-digit address
// from 01 to 60: the DetectorId numbers without the letter and hyphen. Only ASCII digits count.
// The loop round-trips 216 references, addresses 1, 30 and 60 on every device and line.
TEST(BduRefForm, ParsesAndFormats) {
  struct Case {
    const char* text;
    bool valid;
    int device = 0, line = 0, address = 0;
  } cases[] = {
      {"12/05", true, 1, 2, 5},
      {"01/01", true, 0, 1, 1},
      {"88/60", true, 8, 8, 60},
      {"13/07", true, 1, 3, 7},
      {"00/01", false},
      {"09/01", false},
      {"91/01", false},
      {"12/00", false},
      {"12/61", false},
      {"12/5", false},
      {"12-05", false},
      {"1/05", false},
      {"12/05 ", false},
      {"\u0661\u0662/05", false},  // Arabic-Indic digits
      {"", false},
  };
  for (const Case& c : cases) {
    const auto ref = BduRef::parse(qs(c.text));
    ASSERT_EQ(ref.has_value(), c.valid) << c.text;
    if (!ref) continue;
    EXPECT_EQ(ref->device(), c.device) << c.text;
    EXPECT_EQ(ref->line(), c.line) << c.text;
    EXPECT_EQ(ref->address(), c.address) << c.text;
    EXPECT_EQ(ref->text(), qs(c.text));
  }
  for (int device = 0; device <= 8; ++device) {
    for (int line = 1; line <= 8; ++line) {
      for (const int address : {1, 30, 60}) {
        const auto ref = BduRef::make(device, line, address);
        ASSERT_TRUE(ref);
        ASSERT_EQ(BduRef::parse(ref->text()), ref);
      }
    }
  }
}

// ---- Modes

TEST(RelayModeForm, TextsCodesAndWhatTheyUse) {
  // Relay modes are coded 1 to 7 in table order, with 0 as None. The zone flag is set for the
  // on-failure mode and the two zone modes, and the group flag only for the two group modes.
  struct Case {
    const char* text;
    RelayMode mode;
    bool zone, group;
  } cases[] = {
      {"ПО ОТКАЗУ", RelayMode::OnFailure, true, false},
      {"ПОЖАР", RelayMode::Fire, false, false},
      {"ОПОВЕЩ", RelayMode::Alert, false, false},
      {"1 В ГРУППЕ", RelayMode::OneInGroup, false, true},
      {"2 В ГРУППЕ", RelayMode::TwoInGroup, false, true},
      {"1 В ЗОНЕ", RelayMode::OneInZone, true, false},
      {"2 В ЗОНЕ", RelayMode::TwoInZone, true, false},
  };
  int code = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.mode), code);
    EXPECT_EQ(relayModeFromCode(code), c.mode);
    EXPECT_EQ(relayModeText(c.mode), qs(c.text));
    EXPECT_EQ(relayModeFromText(qs(c.text)), c.mode) << c.text;
    EXPECT_EQ(relayModeUsesZone(c.mode), c.zone) << c.text;
    EXPECT_EQ(relayModeUsesGroup(c.mode), c.group) << c.text;
    ++code;
  }
  // Code 0 is accepted as None and written as НЕТ, but codes above 7 or below 0 give nothing.
  EXPECT_EQ(relayModeFromCode(0), RelayMode::None);
  EXPECT_FALSE(relayModeFromCode(8));
  EXPECT_FALSE(relayModeFromCode(-1));
  EXPECT_EQ(relayModeText(RelayMode::None), qs("НЕТ"));
  EXPECT_FALSE(relayModeUsesZone(RelayMode::None));
  EXPECT_FALSE(relayModeUsesGroup(RelayMode::None));
  // relayModeFromText reads every text outside the seven names as None. That includes НЕТ itself,
  // empty text, another case, a trailing blank and Latin look-alikes.
  for (const char* text : {"", "НЕТ", "пожар", "ПОЖАР ", "ЗВУК.СИГН.",
                           "1 В ЗОН\u0045" /* Latin E */, "1 \u0042 ЗОНЕ" /* Latin B */}) {
    EXPECT_EQ(relayModeFromText(qs(text)), RelayMode::None) << text;
  }
}

// Scenario modes are numbered 1 to 7, and the enum value equals the number. The group flag is set
// only for the two group modes, and the zone flag only for the two zone modes.
TEST(ScenarioModeForm, NumbersTextsAndWhatTheyUse) {
  struct Case {
    const char* text;
    bool group, zone;
  } cases[] = {
      {"ПО СБРОСУ", false, false},     {"ОБЩИЙ ПОЖАР", false, false},
      {"ДВА ПОЖАРА", false, false},    {"ПОЖАР В ГРУППЕ", true, false},
      {"2ПОЖ. В ГРУППЕ", true, false}, {"ПОЖАР В ЗОНЕ", false, true},
      {"2ПОЖ. В ЗОНЕ", false, true},
  };
  int number = 1;
  for (const Case& c : cases) {
    const auto mode = scenarioModeFromNumber(number);
    ASSERT_TRUE(mode) << number;
    EXPECT_EQ(static_cast<int>(*mode), number);
    EXPECT_EQ(scenarioModeText(*mode), qs(c.text));
    EXPECT_EQ(scenarioModeUsesGroup(*mode), c.group) << c.text;
    EXPECT_EQ(scenarioModeUsesZone(*mode), c.zone) << c.text;
    ++number;
  }
  // Numbers outside 1 to 7 give no mode, and the unused value 0 has an empty text.
  for (const int n : {-1, 0, 8, 255}) EXPECT_FALSE(scenarioModeFromNumber(n)) << n;
  EXPECT_EQ(scenarioModeText(static_cast<ScenarioMode>(0)), QString());
}

// ---- Section and key names

TEST(ValueFormNames, NumberedNamesAndTheirBounds) {
  // Each builder returns an empty string where a case's number is refused. Device key 0 gives ПУ-П
  // without the trailing blank that the output-device text carries. The padding differs by
  // builder: direction БДУ keys, scenario sections, steps and valves use two digits, while zones,
  // module slots, directions and smoke sections do not.
  struct Case {
    QString name;
    const char* expected;  // "" where the number is outside the domain
  } cases[] = {
      {deviceKey(0), "ПУ-П"},
      {deviceKey(1), "ППКП1"},
      {deviceKey(8), "ППКП8"},
      {deviceKey(9), ""},
      {deviceKey(-1), ""},
      {zoneKey(1), "1"},
      {zoneKey(256), "256"},
      {zoneKey(0), ""},
      {zoneKey(257), ""},
      {moduleSlotKey(1), "АДРЕС 1"},
      {moduleSlotKey(64), "АДРЕС 64"},
      {moduleSlotKey(0), ""},
      {moduleSlotKey(65), ""},
      {directionSection(1), "НАПРАВЛЕНИЕ 1"},
      {directionSection(8), "НАПРАВЛЕНИЕ 8"},
      {directionSection(9), ""},
      {directionBduKey(1), "БДУ 01"},
      {directionBduKey(3), "БДУ 03"},
      {directionBduKey(4), ""},
      {scenarioSection(1), "СЦЕНАРИЙ 01"},
      {scenarioSection(64), "СЦЕНАРИЙ 64"},
      {scenarioSection(0), ""},
      {scenarioSection(65), ""},
      {scenarioStepKey(1), "ШАГ 01"},
      {scenarioStepKey(15), "ШАГ 15"},
      {scenarioStepKey(16), ""},
      {smokeSection(1), "СЕКЦИЯ 1"},
      {smokeSection(2), "СЕКЦИЯ 2"},
      {smokeSection(3), ""},
      {valveName(7), "Э.М. КЛАПАН 07"},
      {valveZoneKey(1), "Э.М. КЛАПАН 01_ЗОНА"},
      {valveOutputKey(56), "Э.М. КЛАПАН 56_РЕЛЕ"},
      {valveZoneKey(57), ""},
      {valveOutputKey(0), ""},
      {detectorTableExtension(0), ".tb0"},
      {detectorTableExtension(8), ".tb8"},
      {detectorTableExtension(9), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, qs(c.expected));

  EXPECT_EQ(kZonePlanSection, qs("ПЛАН ЗОНЫ "));  // the trailing blank is part of the name
  // The smoke object keys are checked at both ends, so their first and last entries are fixed.
  EXPECT_EQ(kSmokeFixedObjectKeys.front(), qs("ВЕНТ. ВЫТЯЖНОЙ 1"));
  EXPECT_EQ(kSmokeFixedObjectKeys.back(), qs("ОПОВЕЩЕНИЕ 2"));
  // A scenario RelayRef names the scenario's own section.
  EXPECT_EQ(RelayRef::scenario(64)->sectionName(), scenarioSection(64));
}

}  // namespace
}  // namespace kalvo
