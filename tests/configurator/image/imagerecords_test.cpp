/*
 * Tests the fixed-size byte records of the console's configuration image, its zone-name and
 * display-text helpers, and the 64 KiB array that holds them. Each record type has kSize,
 * encode(bytes, address) and a static decode(bytes, address) that returns an optional. Tables of
 * hand-written bytes pin each layout, and loops over raw byte values check that whatever decode
 * reads, encode writes back unchanged. The bounds tests require decode to return no record, and
 * encode to throw without changing a byte, at any address where the record does not fit. A seeded
 * random image then reads every record and text at many addresses, including some past the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/textcodec.h"
#include "configurator/image/configimage.h"
#include "configurator/image/imagelayout.h"
#include "configurator/image/imagerecords.h"

namespace kalvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes at a place inside a larger array of 0xFF and answers exactly the record's bytes, so
// that a write outside the record shows as a changed neighbour.
template <class Record>
Bytes encoded(const Record& record) {
  // Two guard bytes of 0xFF sit before the record written at offset 2 and two after it; the checks
  // below fail if encode touches any of them.
  Bytes bytes(Record::kSize + 4, 0xFF);
  record.encode(bytes, 2);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[Record::kSize + 2], 0xFF);
  EXPECT_EQ(bytes[Record::kSize + 3], 0xFF);
  // The slice is [2, 2 + kSize), so callers compare exactly the record's own bytes.
  return {bytes.begin() + 2, bytes.begin() + 2 + static_cast<std::ptrdiff_t>(Record::kSize)};
}

// Each record of a table is written as its bytes and read back from them as itself.
template <class Record>
void expectRecordBytes(const std::vector<std::pair<Record, Bytes>>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Adds the table index to each failure, since the record itself may not print readably.
    SCOPED_TRACE("case " + std::to_string(i));
    const auto& [record, bytes] = cases[i];
    EXPECT_EQ(encoded(record), bytes);
    // decode returns an optional, so this fails both when no record comes back and when a field
    // differs.
    EXPECT_EQ(Record::decode(bytes, 0), record);
  }
}

TEST(ImageRecords, DetectorEntries) {
  // Takes plain ints so the table can hold zone 256, which needs more than 8 bits and is narrowed
  // only to 16.
  const auto entry = [](bool off, int zone, int type, std::uint16_t text) {
    return TDetectorEntry{off, static_cast<std::uint16_t>(zone), static_cast<std::uint8_t>(type),
                          text};
  };
  // The rows give the layout: byte 0 has the off flag in bit 7 and zone >> 5 in its low bits, byte
  // 1 has (zone & 31) << 3 with the type in bits 0-2, and bytes 2-3 hold the text address high
  // byte first; zone 39, type 1 gives 39 >> 5 = 1 and (7 << 3) | 1 = 0x39.
  expectRecordBytes<TDetectorEntry>({
      // Heat detector, on, zone row 40, text at 0x290A.
      {entry(false, 39, 1, 0x290A), {0x01, 0x39, 0x29, 0x0A}},
      {entry(true, 39, 1, 0x290A), {0x81, 0x39, 0x29, 0x0A}},
      {TDetectorEntry::empty(), {0x87, 0xF8, 0xFF, 0xFF}},
      // A zone that matched no name: zone value 256.
      {entry(false, 256, 3, 0x1906), {0x08, 0x03, 0x19, 0x06}},
      {entry(true, 256, 3, 0x1906), {0x88, 0x03, 0x19, 0x06}},
      {entry(false, 0, 0, 0x0000), {0x00, 0x00, 0x00, 0x00}},
      {entry(false, 31, 7, 0x7FFF), {0x00, 0xFF, 0x7F, 0xFF}},
      {entry(false, 32, 0, 0x8000), {0x01, 0x00, 0x80, 0x00}},
      {entry(true, 255, 7, 0x7FEB), {0x87, 0xFF, 0x7F, 0xEB}},
  });
  EXPECT_FALSE(TDetectorEntry::empty().hasText());
  EXPECT_EQ(entry(false, 256, 0, 0).zoneIndex(), 0);  // readers take the low 8 bits
  EXPECT_EQ(entry(false, 200, 0, 0).zoneIndex(), 200);
}

TEST(ImageRecords, DetectorEntryBitsRoundTrip) {
  // Every first and second byte whose zone value is one the encoder writes comes back unchanged.
  for (int b0 = 0; b0 < 256; ++b0) {
    for (int b1 = 0; b1 < 256; ++b1) {
      const Bytes bytes = {static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1), 0x12,
                           0x34};
      const TDetectorEntry e = *TDetectorEntry::decode(bytes, 0);
      // Bits 4-6 of byte 0 (mask 0x70) carry no field, so a byte with any of them set cannot come
      // back unchanged and is only decoded.
      const bool reservedClear = (b0 & 0x70) == 0;
      // The low four bits of byte 0 and the top five of byte 1 can give zone values up to 15 × 32
      // + 31 = 511, but the encoder writes only up to 256.
      if (reservedClear && e.zoneValue <= 256) {
        ASSERT_EQ(encoded(e), bytes) << b0 << " " << b1;
      } else if (e.zoneValue > 256) {
        ASSERT_THROW(encoded(e), std::invalid_argument) << b0 << " " << b1;
      }
    }
  }
}

TEST(ImageRecords, RelayRecords) {
  // Arguments follow the record's field order; zone, group and delay are cut to 8 bits.
  const auto relay = [](bool control, RelayMode mode, bool pulse, bool ext, int zone, int group,
                        int delay) {
    return TRelayRecord{control,
                        mode,
                        pulse,
                        ext,
                        static_cast<std::uint8_t>(zone),
                        static_cast<std::uint8_t>(group),
                        static_cast<std::uint8_t>(delay)};
  };
  // Byte 0 packs flags and mode: 0xA4 is 0x80 for control off, 0x20 for Fire in bits 4-6 and 0x04
  // for pulse; in these rows bit 0 is set exactly when extinguishing is off, as 0x25 shows. Bytes
  // 1-3 hold zone, group and delay as they stand.
  expectRecordBytes<TRelayRecord>({
      {TRelayRecord::none(), {0x80, 0x00, 0x00, 0x00}},
      // Control off, fire, pulse, extinguishing, delay 30 s.
      {relay(false, RelayMode::Fire, true, true, 0, 0, 15), {0xA4, 0x00, 0x00, 0x0F}},
      {relay(true, RelayMode::Fire, true, false, 0, 0, 15), {0x25, 0x00, 0x00, 0x0F}},
      // Zone mode, zone 255 (any), 45 s kept as 22.
      {relay(true, RelayMode::OneInZone, false, false, 255, 0, 22), {0x61, 0xFF, 0x00, 0x16}},
      {relay(false, RelayMode::TwoInZone, true, false, 254, 0, 255), {0xF5, 0xFE, 0x00, 0xFF}},
      {relay(true, RelayMode::OneInGroup, false, true, 0, 0, 0), {0x40, 0x00, 0x00, 0x00}},
      {relay(false, RelayMode::TwoInGroup, false, false, 0, 7, 1), {0xD1, 0x00, 0x07, 0x01}},
      {relay(true, RelayMode::OnFailure, false, false, 0, 0, 0), {0x11, 0x00, 0x00, 0x00}},
      {relay(true, RelayMode::Alert, false, false, 0, 0, 0), {0x31, 0x00, 0x00, 0x00}},
  });
  // Bits 1 and 3 are always 0: every first byte with them clear comes back unchanged.
  for (int b0 = 0; b0 < 256; ++b0) {
    // Bits 1 and 3 (mask 0x0A) belong to no field, so bytes with them set are left out of the
    // round trip.
    if ((b0 & 0x0A) != 0) continue;
    const Bytes bytes = {static_cast<std::uint8_t>(b0), 1, 2, 3};
    EXPECT_EQ(encoded(*TRelayRecord::decode(bytes, 0)), bytes) << b0;
  }
  // Bits 4-6 hold at most 7, so mode 8 would spill into the control bit; encode refuses it.
  EXPECT_THROW(encoded(relay(true, static_cast<RelayMode>(8), false, false, 0, 0, 0)),
               std::invalid_argument);
}

TEST(ImageRecords, ModuleRecords) {
  TModuleRecord fire;
  // The first four bytes of a module record are its relay record, as in the relay table: 0x21 is
  // control on, Fire, no pulse and no extinguishing.
  fire.relay = TRelayRecord{true, RelayMode::Fire, false, false, 0, 0, 3};
  fire.lineIndex = 9;  // device 1, line 2 after an 8-line console
  fire.zeroBasedAddress = 4;
  // A copy that differs only in position, so its row changes only bytes 4 and 5: 71 is 0x47 and 59
  // is 0x3B.
  TModuleRecord last = fire;
  last.lineIndex = 71;
  last.zeroBasedAddress = 59;
  expectRecordBytes<TModuleRecord>({
      {TModuleRecord::none(), {0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {fire, {0x21, 0x00, 0x00, 0x03, 0x09, 0x04, 0xFF, 0xFF}},
      {last, {0x21, 0x00, 0x00, 0x03, 0x47, 0x3B, 0xFF, 0xFF}},
  });
  // Bytes 6 and 7 are 0xFF whatever the array held before.
  Bytes bytes(8, 0x00);
  // Encoding over zeros, not the helper's 0xFF background, shows that the trailing 0xFF bytes are
  // written rather than left behind.
  fire.encode(bytes, 0);
  EXPECT_EQ(bytes, (Bytes{0x21, 0x00, 0x00, 0x03, 0x09, 0x04, 0xFF, 0xFF}));
}

TEST(ImageRecords, OutputAddresses) {
  // Relay outputs put the unit in the high nibble of byte 0 and the output in the low one, with
  // byte 1 at 0xFF, so unit 8 + 2 = 10 and output 7 give 0xA7; modules put panel and line in the
  // two nibbles and the module number in byte 1.
  expectRecordBytes<TOutputAddress>({
      {TOutputAddress::none(), {0xFF, 0xFF}},
      {TOutputAddress::relayOutput(3, 5), {0x35, 0xFF}},      // output 05 of panel 3
      {TOutputAddress::relayOutput(8 + 2, 7), {0xA7, 0xFF}},  // output 07 of relay unit 2
      {TOutputAddress::module(1, 2, 5), {0x12, 0x05}},        // module 05, line 2, panel 1
      {TOutputAddress::relayOutput(0, 4), {0x04, 0xFF}},      // output 04 of the console
      {TOutputAddress::relayOutput(14, 8), {0xE8, 0xFF}},
      {TOutputAddress::module(8, 8, 60), {0x88, 0x3C}},
      {TOutputAddress::module(0, 1, 1), {0x01, 0x01}},
  });
  EXPECT_TRUE(TOutputAddress::none().isNone());
  EXPECT_FALSE(TOutputAddress::none().isModule());
  EXPECT_FALSE(TOutputAddress::relayOutput(0, 4).isModule());
  EXPECT_TRUE(TOutputAddress::module(1, 2, 5).isModule());
  // Any two bytes come back unchanged; byte 0 = 0xFF is "none" whatever byte 1 holds.
  for (int v = 0; v < 0x10000; ++v) {
    const Bytes bytes = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)};
    const TOutputAddress a = *TOutputAddress::decode(bytes, 0);
    ASSERT_EQ(encoded(a), bytes) << v;
    ASSERT_EQ(a.isNone(), bytes[0] == 0xFF) << v;
  }
  for (const auto& make : std::vector<std::function<void()>>{
           [] { TOutputAddress::relayOutput(15, 1); }, [] { TOutputAddress::relayOutput(-1, 1); },
           [] { TOutputAddress::relayOutput(0, 0); }, [] { TOutputAddress::relayOutput(0, 9); },
           [] { TOutputAddress::module(9, 1, 1); }, [] { TOutputAddress::module(0, 0, 1); },
           [] { TOutputAddress::module(0, 9, 1); }, [] { TOutputAddress::module(0, 1, 0); },
           [] { TOutputAddress::module(0, 1, 61); }}) {
    EXPECT_THROW(make(), std::invalid_argument);
  }
  // Built field by field, 16 in the first field does not fit byte 0's high nibble, so encode
  // throws instead of writing.
  EXPECT_THROW(encoded(TOutputAddress{16, 0, 0xFF}), std::invalid_argument);
}

TEST(ImageRecords, DirectionRecordsAndTargetCodes) {
  TDirectionRecord d;
  d.zone = 39;
  d.start = {scenarioTargetCode(5), 0};
  d.reserve = {relayTargetCode(1, 3), 15};
  d.technological = {relayUnitTargetCode(2, 7), 0};
  // In these tests lineCode(panel, line) comes to panel × 8 + line - 1: 1 × 8 + 2 - 1 = 9 here,
  // 0x0C for (1, 5) and 0x12 for (2, 3).
  d.bdu[0] = {static_cast<std::uint8_t>(lineCode(1, 2)), 4};
  d.defined = true;
  // In d's bytes, byte 1 is zone 39 (0x27), and from byte 2 come code and value pairs: start 0x04,
  // reserve 0x8A with 15, technological 0xD6, then line code 0x09 with 4. The last byte, 0x01,
  // marks the record defined.
  expectRecordBytes<TDirectionRecord>({
      {TDirectionRecord::undefined(),
       {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00,
        0x00}},
      {d,
       {0x00, 0x27, 0x04, 0x00, 0x8A, 0x0F, 0xD6, 0x00, 0x09, 0x04, 0xFF, 0x00, 0xFF, 0x00, 0x00,
        0x01}},
  });

  struct Code {
    std::uint8_t actual, expected;
  } codes[] = {
      {scenarioTargetCode(1), 0x00},     {scenarioTargetCode(5), 0x04},
      {scenarioTargetCode(64), 0x3F},    {relayTargetCode(0, 1), 0x80},
      {relayTargetCode(1, 3), 0x8A},     {relayTargetCode(8, 8), 0xC7},
      {relayUnitTargetCode(1, 1), 0xC8}, {relayUnitTargetCode(2, 7), 0xD6},
      {relayUnitTargetCode(6, 8), 0xF7},
  };
  // The codes split one byte into ranges: scenarios 1-64 as 0x00-0x3F, panel relays as 0x80 +
  // panel × 8 + output - 1 (1, 3 gives 0x8A), and relay-unit outputs as 0xC8 + (unit - 1) × 8 +
  // output - 1 (2, 7 gives 0xD6).
  for (const Code& c : codes) EXPECT_EQ(c.actual, c.expected);
  for (const auto& bad : std::vector<std::function<void()>>{
           [] { scenarioTargetCode(0); }, [] { scenarioTargetCode(65); },
           [] { relayTargetCode(9, 1); }, [] { relayTargetCode(0, 0); },
           [] { relayTargetCode(0, 9); }, [] { relayUnitTargetCode(0, 1); },
           [] { relayUnitTargetCode(7, 1); }, [] { relayUnitTargetCode(10, 1); },
           [] { relayUnitTargetCode(1, 9); }}) {
    // Each call falls outside those ranges: scenario 0 or 65, panel 9, output 0 or 9, or relay
    // unit 0, 7 or 10.
    EXPECT_THROW(bad(), std::invalid_argument);
  }
}

TEST(ImageRecords, ScenarioStepsAndRecords) {
  // The relay-unit code depends on the panel count, so the same kind of step is checked with two
  // and with three panels.
  const ImageLayout twoPanels = computeLayout(Composition{8, {8, 8}});
  const ImageLayout threePanels = computeLayout(Composition{8, {8, 8, 8}});
  // Relay 05 of relay unit 3 switched off after 10 s, with two panels.
  const TScenarioStep unitOff{true, twoPanels.relayUnitCode(), relayUnitOutputIndex(3, 5), 10};
  const TScenarioStep panelRelay{false, static_cast<std::uint8_t>(lineCode(1, 5)), kLineRelaySlot,
                                 0};
  const TScenarioStep module{false, static_cast<std::uint8_t>(lineCode(2, 3)), 59, 255};
  // Byte 0 is the first field in bit 7 over the output code: with two panels the unit code is
  // 0x18, giving 0x80 | 0x18 = 0x98, and with three it is 0x20, giving 0xA0. Byte 1 is the index,
  // (3 - 1) × 8 + 5 - 1 = 20 = 0x14, and byte 2 is the delay.
  expectRecordBytes<TScenarioStep>({
      {unitOff, {0x98, 0x14, 0x0A}},
      {TScenarioStep{true, threePanels.relayUnitCode(), 0, 0}, {0xA0, 0x00, 0x00}},
      {panelRelay, {0x0C, 0x3E, 0x00}},
      {module, {0x12, 0x3B, 0xFF}},
      {TScenarioStep{}, {0xFF, 0xFF, 0xFF}},
  });
  // Only the all-0xFF default is an end here; a step with code 0x7F and zero bytes is not.
  EXPECT_TRUE(TScenarioStep{}.isEnd());
  EXPECT_FALSE((TScenarioStep{false, 0x7F, 0, 0}).isEnd());
  EXPECT_EQ(relayUnitOutputIndex(6, 8), 47);
  EXPECT_THROW(relayUnitOutputIndex(7, 1), std::invalid_argument);
  // Code 0x80 would overlap the flag bit, so it is refused.
  EXPECT_THROW(encoded(TScenarioStep{false, 0x80, 0, 0}), std::invalid_argument);

  TScenarioRecord record;
  // modeByteFor(7) is 7 × 16 + 1 = 0x71.
  record.modeByte = TScenarioRecord::modeByteFor(7);
  record.groupOrZone = 255;
  record.steps[0] = unitOff;
  record.steps[1] = panelRelay;
  Bytes expected(TScenarioRecord::kSize, 0xFF);
  expected[0] = 0x71;
  expected[1] = 0xFF;
  // The two steps take bytes 2-4 and 5-7; every later step stays 0xFF, and stepCount below reports
  // 2.
  for (const auto& [at, b] : std::vector<std::pair<int, std::uint8_t>>{
           {2, 0x98}, {3, 0x14}, {4, 0x0A}, {5, 0x0C}, {6, 0x3E}, {7, 0x00}}) {
    expected[std::size_t(at)] = b;
  }
  // Byte 47 belongs to the menu-text file: it is kept on writing.
  Bytes menu(TScenarioRecord::kSize, 0x5A);
  // The 0x5A background shows which bytes the encoder writes: all but byte 47.
  record.encode(menu, 0);
  expected[47] = 0x5A;
  EXPECT_EQ(menu, expected);
  const TScenarioRecord back = *TScenarioRecord::decode(menu, 0);
  // The decoded record equals the original although byte 47 now holds 0x5A.
  EXPECT_EQ(back, record);
  EXPECT_TRUE(back.present());
  EXPECT_EQ(back.mode(), 7);
  EXPECT_EQ(back.stepCount(), 2);

  Bytes empty(TScenarioRecord::kSize, 0x00);
  // A default record writes 0xFF everywhere except byte 47, which keeps its 0x00, and it reads
  // back as absent.
  TScenarioRecord{}.encode(empty, 0);
  EXPECT_EQ(empty, [] {
    Bytes b(TScenarioRecord::kSize, 0xFF);
    b[47] = 0x00;
    return b;
  }());
  EXPECT_FALSE(TScenarioRecord::decode(empty, 0)->present());

  // Mode 0 is a present scenario without a mode; a full list has 15 steps.
  Bytes raw(TScenarioRecord::kSize, 0x00);
  // Only byte 0 is non-zero; steps of all zeros never end the list, so all 15 count.
  raw[0] = 0x01;
  const TScenarioRecord modeless = *TScenarioRecord::decode(raw, 0);
  EXPECT_TRUE(modeless.present());
  EXPECT_EQ(modeless.mode(), 0);
  EXPECT_EQ(modeless.stepCount(), 15);

  for (int mode = 1; mode <= 7; ++mode)
    EXPECT_EQ(TScenarioRecord::modeByteFor(mode), mode * 16 + 1);
  EXPECT_THROW(TScenarioRecord::modeByteFor(0), std::invalid_argument);
  EXPECT_THROW(TScenarioRecord::modeByteFor(8), std::invalid_argument);
  // Steps begin 2 bytes into the record and take 3 bytes each: step 15 is at 0x1300 + 2 + 14 × 3 =
  // 0x132C and ends just before byte 47.
  EXPECT_EQ(TScenarioRecord::stepAddress(0x1300, 1), 0x1302U);
  EXPECT_EQ(TScenarioRecord::stepAddress(0x1300, 15), 0x132CU);
  // These numbers fit 48-byte records in a table at 0x1300: 0x1300 + 63 × 48 = 0x1ED0 for record
  // 64.
  EXPECT_EQ(scenarioRecordAddress(MenuBank.start + kScenarioTableOffset, 1), 0x9300U);
  EXPECT_EQ(scenarioRecordAddress(kScenarioTableOffset, 64), 0x1ED0U);
  EXPECT_THROW(scenarioRecordAddress(kScenarioTableOffset, 65), std::invalid_argument);
  EXPECT_THROW(TScenarioRecord::stepAddress(0, 16), std::invalid_argument);
}

TEST(ImageRecords, SmokeLinkGroups) {
  TSmokeLinkGroup g;
  EXPECT_EQ(encoded(g), Bytes(64, 0xFF));
  EXPECT_FALSE(g.inUse());
  // Byte 0 is the usage and byte 1 the direction, and 31 two-byte objects fill bytes 2-63, so
  // object 31 sits at 2 + 30 × 2 = 62.
  g.usage = 0x00;
  g.direction = 3;
  g.objects[0] = {0x0C, 0x3E};   // object 1: a line relay
  g.objects[30] = {0x14, 0x05};  // object 31, the group's last two bytes
  Bytes expected(64, 0xFF);
  expected[0] = 0x00;
  expected[1] = 0x03;
  expected[2] = 0x0C;
  expected[3] = 0x3E;
  expected[62] = 0x14;
  expected[63] = 0x05;
  expectRecordBytes<TSmokeLinkGroup>({{g, expected}});
  EXPECT_TRUE(g.inUse());
}

// ---- Bounds

// The last place where a record fits decodes; one byte further, and any place past the end or
// near the largest address, answers no record instead of reading outside.
template <class Record>
void expectBoundedDecode() {
  // Forty spare bytes leave room for addresses past the last fit that are still inside the array.
  const Bytes bytes(40 + Record::kSize, 0x00);
  const std::size_t last = bytes.size() - Record::kSize;
  EXPECT_TRUE(Record::decode(bytes, 0).has_value());
  EXPECT_TRUE(Record::decode(bytes, last).has_value());
  for (const std::size_t address :
       {last + 1, bytes.size() - 1, bytes.size(), bytes.size() + 1,
        std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max() - 1}) {
    EXPECT_FALSE(Record::decode(bytes, address).has_value()) << address;
  }
  EXPECT_FALSE(Record::decode(std::span<const std::uint8_t>(), 0).has_value());
}

// A write that does not fit throws and leaves every byte as it was.
template <class Record>
void expectBoundedEncode() {
  // The 0x33 fill differs from what a default record writes, as the last check confirms, so any
  // write shows.
  Bytes bytes(40 + Record::kSize, 0x33);
  const Bytes before = bytes;
  for (const std::size_t address :
       {bytes.size() - Record::kSize + 1, bytes.size(), std::numeric_limits<std::size_t>::max()}) {
    EXPECT_THROW(Record{}.encode(bytes, address), std::out_of_range) << address;
  }
  EXPECT_EQ(bytes, before);
  // The last fitting address must still be written, so the bound is not one byte too strict.
  Record{}.encode(bytes, bytes.size() - Record::kSize);
  EXPECT_NE(bytes, before);
}

TEST(ImageRecords, NoRecordIsReadOrWrittenOutsideTheArray) {
  expectBoundedDecode<TDetectorEntry>();
  expectBoundedDecode<TRelayRecord>();
  expectBoundedDecode<TModuleRecord>();
  expectBoundedDecode<TOutputAddress>();
  expectBoundedDecode<TDirectionRecord>();
  expectBoundedDecode<TScenarioStep>();
  expectBoundedDecode<TScenarioRecord>();
  expectBoundedDecode<TSmokeLinkGroup>();
  expectBoundedEncode<TDetectorEntry>();
  expectBoundedEncode<TRelayRecord>();
  expectBoundedEncode<TModuleRecord>();
  expectBoundedEncode<TOutputAddress>();
  expectBoundedEncode<TDirectionRecord>();
  expectBoundedEncode<TScenarioStep>();
  expectBoundedEncode<TScenarioRecord>();
  expectBoundedEncode<TSmokeLinkGroup>();

  // Unrepresentable fields are refused before anything is written.
  Bytes bytes(8, 0x33);
  // Zone 257 is above the 256 limit, and type 8 does not fit the 3 type bits.
  EXPECT_THROW((TDetectorEntry{false, 257, 0, 0}.encode(bytes, 0)), std::invalid_argument);
  EXPECT_THROW((TDetectorEntry{false, 0, 8, 0}.encode(bytes, 0)), std::invalid_argument);
  TScenarioRecord badStep;
  // Only the last step is bad, yet the whole record must be refused before steps 0-13 are written.
  badStep.steps[14].outputCode = 0x80;
  Bytes record(TScenarioRecord::kSize, 0x33);
  EXPECT_THROW(badStep.encode(record, 0), std::invalid_argument);
  EXPECT_EQ(bytes, Bytes(8, 0x33));
  EXPECT_EQ(record, Bytes(TScenarioRecord::kSize, 0x33));
}

TEST(ImageRecords, RandomImagesNeverLeadOutsideTheArray) {
  // Bytes from a damaged console: every record and text read at every address stays inside the
  // image (the sanitizer build checks each access), and a layout read back is either refused or
  // wholly inside the bank.
  std::mt19937 random(20240501);
  std::uniform_int_distribution<int> byte(0, 255);
  ConfigImage image;
  for (int round = 0; round < 3; ++round) {
    for (std::uint8_t& b : image.bytes()) b = static_cast<std::uint8_t>(byte(random));
    const std::span<const std::uint8_t> bytes = std::as_const(image).bytes();
    std::size_t decoded = 0;
    // Steps of 61 cover most of the image, then every address through the last 64 bytes and two
    // past the end.
    for (std::size_t a = 0; a < kImageSize + 2; a += (a < kImageSize - 64 ? 61 : 1)) {
      decoded += TDetectorEntry::decode(bytes, a).has_value();
      decoded += TRelayRecord::decode(bytes, a).has_value();
      decoded += TModuleRecord::decode(bytes, a).has_value();
      decoded += TOutputAddress::decode(bytes, a).has_value();
      decoded += TDirectionRecord::decode(bytes, a).has_value();
      decoded += TScenarioRecord::decode(bytes, a).has_value();
      decoded += TSmokeLinkGroup::decode(bytes, a).has_value();
      EXPECT_LE(readZoneName(bytes, a).size(), 16);
      EXPECT_LE(readDisplayText(bytes, a).size(), 20);
      if (const auto e = TDetectorEntry::decode(bytes, a); e && e->hasText()) {
        EXPECT_LE(readDisplayText(bytes, e->textAddress).size(), 20);
      }
    }
    EXPECT_GT(decoded, 0U);
    for (int trial = 0; trial < 200; ++trial) {
      // Each trial writes a value below 0x80 at 0x3FC and 0 at 0x3FD, then reads the layout again;
      // the span taken above views the image, so the reader sees these writes.
      image.set(0x3FC, static_cast<std::uint8_t>(byte(random) & 0x7F));
      image.set(0x3FD, 0);
      const ImageLayoutReading r = readImageLayout(bytes);
      // A refused layout passes; an accepted one must have every region inside ConfigBank.
      if (r.layout) {
        for (const ImageRegionPlace& place : r.layout->regions()) {
          EXPECT_TRUE(ConfigBank.contains(place.range.start, place.range.size));
        }
      }
    }
  }
}

// ---- Zone names and texts

QByteArray ansi(const char16_t* text) { return cp1251::encodeLossy(QString::fromUtf16(text)); }

TEST(ImageTexts, ZoneNamesAreSixteenDisplayBytes) {
  // Three 16-byte slots give the second name neighbours on both sides.
  Bytes bytes(3 * kZoneNameSize, 0xFF);
  writeZoneName(bytes, kZoneNameSize, ansi(u"\u0437\u043E\u043D\u0430 1"));  // "зона 1"
  const Bytes second(bytes.begin() + 16, bytes.begin() + 32);
  // З has its own display code, 0xA4, while О, Н and А are written as the Latin O, H and A, and
  // the name is padded with spaces to 16 bytes.
  EXPECT_EQ(second, (Bytes{0xA4, 0x4F, 0x48, 0x41, 0x20, 0x31, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                           0x20, 0x20, 0x20, 0x20}));
  // Read back through the display charset, only З returns as Cyrillic.
  EXPECT_EQ(readZoneName(bytes, kZoneNameSize), ansi(u"\u0417OHA 1          "));

  writeZoneName(bytes, 0, QByteArray());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), Bytes(16, 0x20));
  writeZoneName(bytes, 32, QByteArray(16, 'Z'));
  EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.end()), Bytes(16, 'Z'));

  // A longer name would run into the next one: refused, nothing written.
  const Bytes before = bytes;
  EXPECT_THROW(writeZoneName(bytes, 0, QByteArray(17, 'Z')), std::invalid_argument);
  // A name at 33 would end at 49, one byte past the 48-byte array, which gives out_of_range; the
  // 17-byte name gives invalid_argument.
  EXPECT_THROW(writeZoneName(bytes, 33, QByteArray("A")), std::out_of_range);
  EXPECT_EQ(bytes, before);

  // Reads stop at the end of the array.
  EXPECT_EQ(readZoneName(bytes, 40), QByteArray(8, 'Z'));
  EXPECT_EQ(readZoneName(bytes, bytes.size()), QByteArray());
  EXPECT_EQ(readZoneName(bytes, std::numeric_limits<std::size_t>::max()), QByteArray());
}

TEST(ImageTexts, TextsEndWithAZeroAndStayInTheirArea) {
  Bytes bytes(16, 0xFF);
  // "ВХОД": Latin B X O, then Д's own code, then the 0 byte.
  EXPECT_EQ(writeDisplayText(bytes, 2, ansi(u"\u0412\u0425\u041E\u0414"), 16), 7U);
  // The returned 7 is the end of what was written, 2 + 4 letters + 1 zero byte; byte 7 keeps its
  // 0xFF.
  EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 8),
            (Bytes{0x42, 0x58, 0x4F, 0xE0, 0x00, 0xFF}));
  EXPECT_EQ(readDisplayText(bytes, 2), ansi(u"BXO\u0414"));

  // A text that ends exactly at the area's end fits; one more byte does not, and nothing is
  // written then.
  EXPECT_EQ(writeDisplayText(bytes, 7, QByteArray(8, 'A'), 16), 16U);
  const Bytes before = bytes;
  // 8 + 8 + 1 = 17 passes the area end of 16 by one byte, while the write above ends exactly at 7
  // + 8 + 1 = 16.
  EXPECT_EQ(writeDisplayText(bytes, 8, QByteArray(8, 'B'), 16), std::nullopt);
  EXPECT_EQ(writeDisplayText(bytes, 0, QByteArray(2, 'B'), 17), std::nullopt);  // end past array
  // An address near SIZE_MAX must be refused rather than wrap around.
  EXPECT_EQ(writeDisplayText(bytes, std::numeric_limits<std::size_t>::max(), "B", 16),
            std::nullopt);
  EXPECT_EQ(bytes, before);

  // Reading: at most 20 characters, up to the 0 byte, never past the array.
  Bytes longText(25, 'Q');
  longText.push_back(0);
  // The read stops after 20 characters even though the zero byte is at 25.
  EXPECT_EQ(readDisplayText(longText, 0), QByteArray(20, 'Q'));
  EXPECT_EQ(readDisplayText(longText, 10), QByteArray(15, 'Q'));
  longText.pop_back();
  // With no zero byte, the read ends at the end of the array, 5 bytes after 20.
  EXPECT_EQ(readDisplayText(longText, 20), QByteArray(5, 'Q'));
  EXPECT_EQ(readDisplayText(longText, 25), QByteArray());
  EXPECT_EQ(readDisplayText(longText, 0, 3), QByteArray(3, 'Q'));
}

// ---- The image array

TEST(ConfigImageArray, BanksBlocksAndCopies) {
  ConfigImage image;
  EXPECT_EQ(image.bytes().size(), 0x10000U);
  EXPECT_EQ(std::count(image.bytes().begin(), image.bytes().end(), 0xFF), 0x10000);
  // Blocks are 64 bytes from address 0; block 511 ends ConfigBank and block 512 starts MenuBank,
  // so ConfigBank is 512 × 64 = 32768 bytes.
  EXPECT_EQ(blockRange(0), (ImageRange{0, 64}));
  EXPECT_EQ(blockRange(511).end(), ConfigBank.end());
  EXPECT_EQ(blockRange(512).start, MenuBank.start);
  EXPECT_EQ(blockRange(kBlockCount - 1).end(), kImageSize);

  // The bytes on both sides keep 0xFF, so copyIn writes exactly the 64 bytes given.
  image.copyIn(blockRange(3).start, QByteArray(64, '\x11'));
  EXPECT_EQ(image.copyOut(blockRange(3)), QByteArray(64, '\x11'));
  EXPECT_EQ(image.at(blockRange(3).start - 1), 0xFF);
  EXPECT_EQ(image.at(blockRange(4).start), 0xFF);
  EXPECT_EQ(image.copyOut(ConfigBank).size(), 32768);
  // An ImageRange is a start and a size, so {0, 0xFFFF} is every byte but the last.
  EXPECT_EQ(image.copyOut({0, 0xFFFF}).size(), 65535);

  const QByteArray before = image.copyOut({0, kImageSize});
  // 0xFFC0 + 65 reaches one byte past 0x10000, so both copies are refused and the image stays as
  // it was.
  EXPECT_THROW(image.copyIn(0xFFC0, QByteArray(65, 'x')), std::out_of_range);
  EXPECT_THROW(image.copyOut({0xFFC0, 65}), std::out_of_range);
  EXPECT_THROW(image.at(0x10000), std::out_of_range);
  EXPECT_THROW(image.set(0x10000, 0), std::out_of_range);
  EXPECT_EQ(image.copyOut({0, kImageSize}), before);

  image.reset();
  EXPECT_EQ(std::count(image.bytes().begin(), image.bytes().end(), 0xFF), 0x10000);
}

}  // namespace
}  // namespace kalvo
