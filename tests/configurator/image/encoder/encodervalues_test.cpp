/*
 * Checks the image encoder's text parsers one value kind at a time: target codes, smoke-output
 * addresses, module references, scenario steps, relay delays and module digits. Each table test
 * lists texts with the outcome each must give. It passes them to expectValues with a lambda that
 * calls one parser and turns its result into bytes. Parsers that write in place get a buffer
 * filled with 0xFF, so a byte a parser leaves alone shows as 0xFF in the expected values. Errors
 * are checked by type and message, and every refusal must name its text and kPlace's section and
 * key.
 */
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "configurator/image/encoder/encodeerror.h"
#include "configurator/image/encoder/encodervalues.h"
#include "tests/configurator/image/encoder/encoderfixtures.h"

namespace kalvo {
namespace {

using test::Bytes;

// Section and key handed to every parser; the refusal checks look for both in the message, so a
// parser that drops its place fails there.
const ValuePlace kPlace{QStringLiteral("НАПРАВЛЕНИЕ 1"), QStringLiteral("ЗАПУСК")};

// What a value text must give: bytes, or one of the two errors.
enum class Outcome { Written, NoBytes, NotANumber, OutOfRange, AbsentDevice };

// One row of a table test: bytes is read only for Written and field only for NotANumber.
struct ValueCase {
  const char* text;
  Outcome outcome;
  Bytes bytes = {};
  const char* field = "";  // the text that ConvertError quotes
};

// Runs `encode` on each case and checks its bytes or its error; `encode` answers none for a text
// that gives no bytes.
void expectValues(const std::vector<ValueCase>& cases,
                  const std::function<std::optional<Bytes>(const QString&)>& encode) {
  for (const ValueCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    // A throw in a Written or NoBytes case escapes the lambda, and gtest reports it as a failure
    // of the whole test.
    switch (c.outcome) {
      case Outcome::Written:
        EXPECT_EQ(encode(text), c.bytes);
        break;
      case Outcome::NoBytes:
        EXPECT_EQ(encode(text), std::nullopt);
        break;
      case Outcome::NotANumber:
        // ADD_FAILURE is reached only when encode returns; an exception of any other type than
        // ConvertError leaves the loop and ends the test.
        try {
          encode(text);
          ADD_FAILURE() << "no conversion error";
        } catch (const ConvertError& e) {
          EXPECT_EQ(
              e.message(),
              QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(c.field)));
        }
        break;
      case Outcome::OutOfRange:
      case Outcome::AbsentDevice:
        try {
          encode(text);
          ADD_FAILURE() << "no refusal";
        } catch (const EncodeError& e) {
          // OutOfRange and AbsentDevice share this block and differ only in the EncodeError kind
          // checked here.
          EXPECT_EQ(e.kind(), c.outcome == Outcome::OutOfRange ? EncodeError::Kind::InvalidValue
                                                               : EncodeError::Kind::AbsentDevice);
          EXPECT_TRUE(e.message().contains(text)) << e.what();
          EXPECT_TRUE(e.message().contains(kPlace.section)) << e.what();
          EXPECT_TRUE(e.message().contains(kPlace.key)) << e.what();
        }
        break;
    }
  }
}

TEST(EncoderValues, DirectionTargetCodes) {
  // Codes traced from the rows: СЦЕН n gives n - 1 (05 → 0x04); РЕЛЕ dr gives 0x80 + 8·d + r - 1
  // (13 → 0x80 + 8 + 2 = 0x8A); БРВУ ur gives 0xC8 + 8·(u - 1) + r - 1 (27 → 0xC8 + 8 + 6 = 0xD6);
  // an unmatched kind gives 0xFF. РЕЛЕ 93 would land at 0xCA among the БРВУ codes, and РЕЛЕ 10 at
  // 0x87, the code of РЕЛЕ 08, so both are refused.
  expectValues(
      {
          {"СЦЕН 05", Outcome::Written, {0x04}},
          {"СЦЕН 01", Outcome::Written, {0x00}},
          {"СЦЕН 64", Outcome::Written, {0x3F}},
          {"РЕЛЕ 13", Outcome::Written, {0x8A}},  // relay 3 of panel 1
          {"РЕЛЕ 01", Outcome::Written, {0x80}},
          {"РЕЛЕ 88", Outcome::Written, {0xC7}},
          {"БРВУ 27", Outcome::Written, {0xD6}},  // relay 7 of relay unit 2
          {"БРВУ 11", Outcome::Written, {0xC8}},
          {"БРВУ 68", Outcome::Written, {0xF7}},
          {"ПОЖАР", Outcome::Written, {0xFF}},
          {"рЕЛЕ 13", Outcome::Written, {0xFF}},  // kinds are matched exactly
          {"РЕЛЕ x3", Outcome::NotANumber, {}, "x"},
          {"РЕЛЕ 1", Outcome::NotANumber, {}, ""},
          {"СЦЕН 5", Outcome::NotANumber, {}, "5"},
          {"РЕЛЕ 93", Outcome::OutOfRange},  // no device 9: would read as a relay-unit code
          {"РЕЛЕ 10", Outcome::OutOfRange},  // relay 0: would read as the code before it
          {"БРВУ 71", Outcome::OutOfRange},  // unit 7 would wrap to scenario codes
          {"БРВУ 19", Outcome::OutOfRange},
          {"СЦЕН 00", Outcome::OutOfRange},
          {"СЦЕН 65", Outcome::OutOfRange},
      },
      [](const QString& text) -> std::optional<Bytes> {
        // The lambda wraps the single code, so it never answers none and no row here uses NoBytes.
        return Bytes{TargetCodeFromText(text, kPlace)};
      });
}

TEST(EncoderValues, SmokeOutputAddresses) {
  // ППКП p/r gives 0x10·p + r (3/05 → 0x35), ПУ-П gives the relay alone, and БРВУ u/r gives 0x80 +
  // 0x10·u + r (6/08 → 0xE8); these leave the second byte at its 0xFF fill. БКА dl/a writes the
  // digits dl as they read in hex and the address in binary (08/60 → 0x08, 0x3C). Empty or unknown
  // text gives no output.
  expectValues(
      {
          {"ППКП3/05", Outcome::Written, {0x35, 0xFF}},
          {"БРВУ2/07", Outcome::Written, {0xA7, 0xFF}},
          {"БРВУ6/08", Outcome::Written, {0xE8, 0xFF}},
          {"БКА12/05", Outcome::Written, {0x12, 0x05}},  // the module address itself
          {"БКА08/60", Outcome::Written, {0x08, 0x3C}},
          {"ПУ-П /04", Outcome::Written, {0x04, 0xFF}},
          {"", Outcome::NoBytes},
          {"ВЕНТИЛЯТОР", Outcome::NoBytes},
          {"ППКП3/5", Outcome::NotANumber, {}, "5"},
          {"ППКПx/05", Outcome::NotANumber, {}, "x"},
          {"БКА1", Outcome::NotANumber, {}, ""},
          {"ППКП9/01", Outcome::OutOfRange},
          {"ПУ-П /09", Outcome::OutOfRange},
          {"БРВУ0/01", Outcome::OutOfRange},
          {"БКА19/01", Outcome::OutOfRange},
          {"БКА12/61", Outcome::OutOfRange},
      },
      [](const QString& text) -> std::optional<Bytes> {
        // Two bytes of 0xFF, so each row shows which bytes its output type writes; encode writes
        // from offset 0.
        Bytes bytes(2, 0xFF);
        const auto output = outputAddressFromText(text, kPlace);
        if (!output) return std::nullopt;
        output->encode(bytes, 0);
        return bytes;
      });
}

TEST(EncoderValues, BduReferences) {
  // A reference gives the line code 8·d + l - 1 and the address less one: 88/60 → 64 + 7 = 0x47
  // and 59 = 0x3B. Empty text is not refused but gives 0xFF and 0x00.
  expectValues(
      {
          {"12/05", Outcome::Written, {0x09, 0x04}},  // line code of panel 1 line 2, address - 1
          {"88/60", Outcome::Written, {0x47, 0x3B}},
          {"01/01", Outcome::Written, {0x00, 0x00}},
          {"", Outcome::Written, {0xFF, 0x00}},
          {"1x/05", Outcome::NotANumber, {}, "x"},
          {"12/5", Outcome::NotANumber, {}, "5"},
          {"19/05", Outcome::OutOfRange},
          {"12/00", Outcome::OutOfRange},
          {"92/05", Outcome::OutOfRange},
      },
      [](const QString& text) -> std::optional<Bytes> {
        const TBduRef bdu = bduFromText(text, kPlace);
        return Bytes{bdu.lineCode, bdu.zeroBasedAddress};
      });
}

TEST(EncoderValues, ScenarioSteps) {
  // Binds the panel count, because both which panels exist and the relay-unit code depend on it.
  const auto withPanels = [](int panelCount) {
    return [panelCount](const QString& text) -> std::optional<Bytes> {
      // A step takes three bytes: a code with 0x80 set for ВЫКЛ, a second byte, and the delay.
      // With two panels, БРВУ3/05/ВЫКЛ/010 gives 0x18 | 0x80 = 0x98, relay (3 - 1)·8 + 5 - 1 =
      // 0x14 and 10 = 0x0A. ППКП2/02/ВЫКЛ gives line code 2·8 + 1 = 0x11, with 0x80 set 0x91, then
      // 0x3E. ППКП3/01 reaches the relay-unit code 0x18 and is refused as an absent device.
      Bytes bytes(3, 0xFF);
      const auto step = scenarioStepFromText(text, panelCount, kPlace);
      if (!step) return std::nullopt;
      step->encode(bytes, 0);
      return bytes;
    };
  };
  // Two panels: relay units have the code 0x18.
  expectValues(
      {
          {"БРВУ3/05/ВЫКЛ/010", Outcome::Written, {0x98, 0x14, 0x0A}},
          {"БРВУ1/01/ВКЛ /000", Outcome::Written, {0x18, 0x00, 0x00}},
          {"ПУ-П /03/ВКЛ /000", Outcome::Written, {0x02, 0x3E, 0x00}},
          {"ППКП2/02/ВЫКЛ/255", Outcome::Written, {0x91, 0x3E, 0xFF}},
          {"БКА12/05/ВКЛ /007", Outcome::Written, {0x09, 0x04, 0x07}},
          {"БКА28/60/ВЫКЛ/001", Outcome::Written, {0x97, 0x3B, 0x01}},
          {"ПУ-П /01/вЫКЛ/001", Outcome::Written, {0x00, 0x3E, 0x01}},  // only "ВЫКЛ" is off
          {"", Outcome::NoBytes},
          {"ШАГ", Outcome::NoBytes},
          {"ППКП2/02/ВКЛ /0x1", Outcome::NotANumber, {}, "0x1"},
          {"ППКП2/02/ВКЛ", Outcome::NotANumber, {}, ""},
          {"БРВУ7/01/ВКЛ /000", Outcome::OutOfRange},
          {"ППКП2/09/ВКЛ /000", Outcome::OutOfRange},
          // Beyond the two panels: ППКП3 relay 1 would take the relay units' code 0x18.
          {"ППКП3/01/ВКЛ /000", Outcome::AbsentDevice},
          {"БКА31/01/ВКЛ /000", Outcome::AbsentDevice},
          {"ПУ-П /00/ВКЛ /000", Outcome::OutOfRange},  // would be the end mark 0xFF
          {"ППКП2/02/ВКЛ /256", Outcome::OutOfRange},
      },
      withPanels(2));
  // Three panels: 0x20, and 0xA0 switched off.
  expectValues({{"БРВУ1/01/ВЫКЛ/000", Outcome::Written, {0xA0, 0x00, 0x00}}}, withPanels(3));
}

TEST(EncoderValues, DelayIsHalvedAndKeptToOneByte) {
  // Halving rounds down: 45 → 22, 7 → 3, 1 → 0; 511 → 255, the largest value a byte holds.
  const std::vector<std::pair<int, int>> cases = {{45, 22}, {7, 3}, {0, 0}, {1, 0}, {511, 255}};
  for (const auto& [delay, expected] : cases) EXPECT_EQ(relayDelayByte(delay), expected) << delay;
}

// Digits are taken by position: index 1 is the device, index 2 the line, and the address needs two
// characters after the dash, so A12-5 throws, as does a non-digit device.
TEST(EncoderValues, ModuleDigitsByPosition) {
  const ModuleDigits m = moduleDigitsFromText(QStringLiteral("A12-05"));
  EXPECT_EQ(m.device, 1);
  EXPECT_EQ(m.line, 2);
  EXPECT_EQ(m.address, 5);
  EXPECT_THROW(moduleDigitsFromText(QStringLiteral("Ax2-05")), ConvertError);
  EXPECT_THROW(moduleDigitsFromText(QStringLiteral("A12-5")), ConvertError);
}

}  // namespace
}  // namespace kalvo
