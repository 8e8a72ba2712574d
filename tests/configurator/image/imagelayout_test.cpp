/*
 * Checks how computeLayout places a configuration bank's tables for a composition of console and
 * panels, and how readImageLayout recovers a composition from bytes. Layout values are compared
 * with known addresses. Then, over every composition from allCompositions, the regions must tile
 * the bank, and the header must lead readers back to the same tables. Tests that read back first
 * call writeLineTables and encode the header. Damage tests start from workedImage, change single
 * bytes, and compare the LayoutIssue list, whose order is part of what is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "configurator/image/configimage.h"
#include "configurator/image/imagelayout.h"

namespace kalvo {

// gtest finds this by lookup in kalvo and uses it to print a LayoutIssue when a comparison of
// issue lists fails; the address prints in hex.
void PrintTo(const LayoutIssue& issue, std::ostream* os) {
  *os << "{kind " << static_cast<int>(issue.kind) << ", address 0x" << std::hex << issue.address
      << std::dec << ", index " << issue.index << ", expected " << issue.expected << ", found "
      << issue.found << '}';
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// Console line count first, then one line count per panel in panel order.
Composition make(int console, std::vector<int> panels = {}) {
  return Composition{console, std::move(panels)};
}

// Every composition there is: the console and 0 to 8 panels, each of 4 or 8 lines.
std::vector<Composition> allCompositions() {
  std::vector<Composition> all;
  for (int panels = 0; panels <= kPanelCount; ++panels) {
    // For n panels the mask has n + 1 bits: bit 0 gives the console 8 lines, bit p gives panel p
    // 8, a clear bit means 4, so n panels give 2^(n+1) compositions.
    for (unsigned mask = 0; mask < (2U << panels); ++mask) {
      Composition c{(mask & 1U) != 0 ? 8 : 4, {}};
      for (int p = 1; p <= panels; ++p) c.panelLines.push_back((mask >> p) & 1U ? 8 : 4);
      all.push_back(c);
    }
  }
  return all;
}

// Copied into a vector so EXPECT_EQ can compare and print the bytes.
Bytes bytesAt(const ConfigImage& image, std::size_t address, std::size_t count) {
  const auto part = image.bytes().subspan(address, count);
  return {part.begin(), part.end()};
}

// Names a composition by its line counts, as 8+8+4, for SCOPED_TRACE.
std::string nameOf(const Composition& c) {
  std::string name = std::to_string(c.consoleLines);
  for (const int p : c.panelLines) name += "+" + std::to_string(p);
  return name;
}

TEST(ImageLayout, PlacesTheTablesOfKnownCompositions) {
  // Rows derived: tablesStart is 0x100 per line (8 + 8 + 4 = 20 lines → 0x1400) and tablePage five
  // pages further (0x19). The line table holds each device's last line index, then 0x00, then 0xFF
  // minus the low byte of the entries' sum: 7 + 15 + 19 = 0x29 gives 0xD6. The header at 0x3FC
  // holds the page, 0x00, the table length and twice it.
  struct Case {
    Composition composition;
    std::size_t tablesStart;
    std::uint8_t tablePage;
    Bytes lineTable;
    std::size_t zoneNames;
    std::size_t textArea;
    Bytes header;
  } cases[] = {
      {make(4), 0x0400, 0x09, {0x03, 0x00, 0xFC}, 0x0906, 0x1906, {0x09, 0x00, 0x03, 0x06}},
      {make(8), 0x0800, 0x0D, {0x07, 0x00, 0xF8}, 0x0D06, 0x1D06, {0x0D, 0x00, 0x03, 0x06}},
      {make(8, {8, 4}),
       0x1400,
       0x19,
       {0x07, 0x0F, 0x13, 0x00, 0xD6},
       0x190A,
       0x290A,
       {0x19, 0x00, 0x05, 0x0A}},
      {make(4, {8, 4, 8}),
       0x1800,
       0x1D,
       {0x03, 0x0B, 0x0F, 0x17, 0x00, 0xCB},
       0x1D0C,
       0x2D0C,
       {0x1D, 0x00, 0x06, 0x0C}},
      {make(8, {8, 8, 8, 8, 8, 8, 8, 8}),
       0x4800,
       0x4D,
       {0x07, 0x0F, 0x17, 0x1F, 0x27, 0x2F, 0x37, 0x3F, 0x47, 0x00, 0xA0},
       0x4D16,
       0x5D16,
       {0x4D, 0x00, 0x0B, 0x16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.composition));
    const ImageLayout layout = computeLayout(c.composition);
    EXPECT_EQ(layout.tablesStart, c.tablesStart);
    EXPECT_EQ(layout.moduleTable, c.tablesStart + 0x100);
    EXPECT_EQ(layout.smokeControlTable, c.tablesStart + 0x300);
    EXPECT_EQ(layout.directionTable, c.tablesStart + 0x400);
    EXPECT_EQ(layout.tablePage, c.tablePage);
    EXPECT_EQ(layout.lineTable, c.tablePage * 0x100U);
    EXPECT_EQ(layout.zoneNameTable, c.zoneNames);
    // Zone names take 0x1000 bytes after the two copies (0x190A + 0x1000 = 0x290A), and the text
    // area runs from there to the bank's end at 0x8000.
    EXPECT_EQ(layout.textArea, c.textArea);
    EXPECT_EQ(layout.textAreaEnd, 0x8000U);

    // A fresh image reads as all 0xFF, as the never-configured case further down expects, so the
    // 0xFF check past the copy finds untouched bytes.
    ConfigImage image;
    writeLineTables(image.bytes(), layout);
    layout.header().encode(image.bytes());
    EXPECT_EQ(bytesAt(image, layout.lineTable, c.lineTable.size()), c.lineTable);
    // The copy follows the first table with no gap, so the header's copy offset equals the table
    // length.
    EXPECT_EQ(bytesAt(image, layout.lineTable + c.lineTable.size(), c.lineTable.size()),
              c.lineTable);
    EXPECT_EQ(layout.zoneNameTable, layout.lineTable + 2 * c.lineTable.size());
    EXPECT_EQ(image.at(layout.zoneNameTable), 0xFF);  // nothing written past the second copy
    EXPECT_EQ(bytesAt(image, 0x3FC, 4), c.header);
  }
}

TEST(ImageLayout, AddressesOfTheWorkedPlacement) {
  // Console 8 lines, panel 1 of 8, panel 2 of 4.
  const ImageLayout l = computeLayout(make(8, {8, 4}));
  EXPECT_EQ(l.panelCount, 2);
  EXPECT_EQ(l.lineCount, 20);
  EXPECT_EQ(l.lastLineIndex, (Bytes{7, 15, 19}));
  EXPECT_EQ(l.deviceBase(0), 0x0000U);
  EXPECT_EQ(l.deviceBase(1), 0x0800U);
  EXPECT_EQ(l.deviceBase(2), 0x1000U);
  EXPECT_EQ(l.deviceNameEntryAddress(0), 0x07F0U);
  EXPECT_EQ(l.deviceNameEntryAddress(1), 0x0FF0U);
  EXPECT_EQ(l.deviceNameEntryAddress(2), 0x13F0U);
  EXPECT_EQ(l.lineRelayAddress(0), 0x00F8U);
  EXPECT_EQ(l.slotAddress(19, 59), 0x13ECU);
  EXPECT_EQ(l.relayUnitRecord(1, 1), 0x1400U);
  EXPECT_EQ(l.relayUnitRecord(6, 8), 0x14BCU);
  EXPECT_EQ(l.moduleRecord(1), 0x1500U);
  EXPECT_EQ(l.moduleRecord(64), 0x16F8U);
  EXPECT_EQ(l.smokeSlot(1), 0x1700U);
  EXPECT_EQ(l.smokeSlot(2), 0x1780U);
  EXPECT_EQ(l.directionRecord(1), 0x1800U);
  EXPECT_EQ(l.directionRecord(8), 0x1870U);
  EXPECT_EQ(l.lineTableCopy, 0x1905U);
  EXPECT_EQ(l.zoneName(1), 0x190AU);
  EXPECT_EQ(l.zoneName(256), 0x28FAU);
  EXPECT_EQ(l.textArea, 0x290AU);
  // The text area ends at 0x8000: 0x8000 - 0x290A = 22262 bytes.
  EXPECT_EQ(l.textAreaCapacity(), 22262U);
  // The line code of the first line past the last panel: 3·8 = 0x18 with two panels, 0x20 with
  // three.
  EXPECT_EQ(l.relayUnitCode(), 0x18);
  EXPECT_EQ(computeLayout(make(8, {8, 8, 8})).relayUnitCode(), 0x20);

  // The largest composition still leaves room for about 425 texts of 20 characters.
  EXPECT_EQ(computeLayout(make(8, std::vector<int>(8, 8))).textAreaCapacity() / 21, 425U);
}

TEST(ImageLayout, LineIndexesAndLineCodesDifferAfterAFourLineDevice) {
  struct Case {
    Composition composition;
    int device, line, lineIndex, lineCode;
  } cases[] = {
      {make(8, {4}), 1, 2, 9, 9},  // every device before has 8 lines: equal
      {make(4, {8}), 1, 2, 5, 9},  // after a 4-line console they differ
      {make(4, {4, 8}), 2, 8, 15, 23},
      {make(8, std::vector<int>(8, 8)), 8, 8, 71, 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.composition));
    const ImageLayout l = computeLayout(c.composition);
    EXPECT_EQ(l.lineIndex(c.device, c.line), c.lineIndex);
    EXPECT_EQ(lineCode(c.device, c.line), c.lineCode);
    EXPECT_EQ(l.lineOf(c.lineIndex), (DeviceLine{c.device, c.line}));
  }
  const ImageLayout l = computeLayout(make(8, {4}));
  // make(8, {4}) has 12 lines, indexes 0 to 11, so lineOf answers none for 12, -1 and 255.
  EXPECT_EQ(l.lineOf(12), std::nullopt);  // beyond the last line
  EXPECT_EQ(l.lineOf(-1), std::nullopt);
  EXPECT_EQ(l.lineOf(255), std::nullopt);
}

TEST(ImageLayout, EveryCompositionTilesTheBankWithoutOverlap) {
  for (const Composition& c : allCompositions()) {
    SCOPED_TRACE(nameOf(c));
    const ImageLayout l = computeLayout(c);
    // The regions follow one another from 0x0000 to 0x7FFF with no gap and no overlap.
    std::size_t next = ConfigBank.start;
    // regions() must come in address order, each starting where the one before ended.
    for (const ImageRegionPlace& r : l.regions()) {
      EXPECT_EQ(r.range.start, next) << static_cast<int>(r.region);
      EXPECT_GT(r.range.size, 0U) << static_cast<int>(r.region);
      EXPECT_TRUE(ConfigBank.contains(r.range.start, r.range.size)) << static_cast<int>(r.region);
      next = r.range.end();
    }
    EXPECT_EQ(next, ConfigBank.end());

    // Line pages: each device's lines are consecutive pages, in device order.
    int index = 0;
    // Also checks deviceBase and that each name entry is slot kDeviceNameSlot of the device's last
    // line page.
    for (int d = 0; d <= l.panelCount; ++d) {
      EXPECT_EQ(l.deviceBase(d), static_cast<std::size_t>(index) * 256);
      for (int line = 1; line <= c.linesOf(d); ++line, ++index) {
        ASSERT_EQ(l.lineIndex(d, line), index);
        ASSERT_EQ(l.lineOf(index), (DeviceLine{d, line}));
      }
      EXPECT_EQ(l.deviceNameEntryAddress(d), l.linePage(index - 1) + kSlotSize * kDeviceNameSlot);
    }
    EXPECT_EQ(index, l.lineCount);

    // The header is slot 63 of the console's fourth line; the fixed entries are slot 60 of its
    // first three lines, which never hold a device name.
    EXPECT_EQ(l.slotAddress(3, 63), kImageHeaderAddress);
    EXPECT_EQ(l.lineOf(3), (DeviceLine{0, 4}));
    for (int line = 0; line < 3; ++line) {
      EXPECT_EQ(l.slotAddress(line, kDeviceNameSlot), kFixedEntryAddresses[std::size_t(line)]);
      EXPECT_NE(l.deviceNameEntryAddress(0), kFixedEntryAddresses[std::size_t(line)]);
    }
    // 0x7FF is slot 63 of line index 7, or the smoke table's last byte on a lone 4-line console.
    if (l.lineCount >= 8) {
      // slotAddress(7, 63) is 0x7FC, so adding 3 reaches that slot's last byte.
      EXPECT_EQ(l.slotAddress(7, 63) + 3, kFixedByteAddress);
    } else {
      // A lone 4-line console has tablesStart 0x400, so its smoke table sits at 0x700 and ends at
      // 0x7FF.
      EXPECT_EQ(l.smokeControlTable + 0xFF, kFixedByteAddress);
    }

    // What readers derive from the header agrees with the layout.
    const ImageHeader h = l.header();
    EXPECT_EQ(h.lineTableAddress(), l.lineTable);
    EXPECT_EQ(h.secondCopyAddress(), l.lineTableCopy);
    EXPECT_EQ(h.zoneNameTableAddress(), l.zoneNameTable);
    EXPECT_EQ((h.tablePage - 1U) * 256, l.directionTable);
    EXPECT_EQ((h.tablePage - 2U) * 256, l.smokeControlTable);
    EXPECT_EQ(l.relayUnitCode(), lineCode(l.panelCount + 1, 1));
  }
}

// Bytes written from a layout must read back as the same composition, layout and line table with
// no issues; writeFixedBytes is included, so its bytes at 0xF0, 0x1F0, 0x2F0 and 0x7FC must not
// disturb reading.
TEST(ImageLayout, EveryCompositionReadsBackFromItsOwnBytes) {
  for (const Composition& c : allCompositions()) {
    SCOPED_TRACE(nameOf(c));
    const ImageLayout l = computeLayout(c);
    ConfigImage image;
    writeLineTables(image.bytes(), l);
    l.header().encode(image.bytes());
    writeFixedBytes(image.bytes());
    const ImageLayoutReading reading = readImageLayout(image.bytes());
    EXPECT_TRUE(reading.consistent());
    EXPECT_EQ(reading.issues, std::vector<LayoutIssue>{});
    EXPECT_EQ(reading.composition, c);
    EXPECT_EQ(reading.layout, l);
    EXPECT_EQ(reading.lineTable, l.lineTableContents());
  }
}

// writeFixedBytes alone writes two bytes at each fixed entry and one at 0x7FF, seven in all, which
// the 0xFF count over the 0x10000-byte image confirms.
TEST(ImageLayout, FixedBytesAndTheSmokeTableOfALoneFourLineConsole) {
  ConfigImage image;
  writeFixedBytes(image.bytes());
  for (const std::size_t a : {0x0F0U, 0x1F0U, 0x2F0U}) {
    EXPECT_EQ(bytesAt(image, a, 4), (Bytes{0x87, 0xF8, 0xFF, 0xFF}));
  }
  EXPECT_EQ(bytesAt(image, 0x7FC, 4), (Bytes{0xFF, 0xFF, 0xFF, 0x05}));
  // The smoke-control table of a lone 4-line console ends at 0x7FF: slot 2's last output.
  const ImageLayout l = computeLayout(make(4));
  // Slot 2 starts at 0x780; with 2-byte outputs, 0x780 + 126 + 1 = 0x7FF, so the last output's
  // second byte shares the fixed byte's address.
  EXPECT_EQ(l.smokeSlot(2) + TOutputAddress::kSize * 63 + 1, kFixedByteAddress);
  // Nothing else was written.
  EXPECT_EQ(std::count(image.bytes().begin(), image.bytes().end(), 0xFF), 0x10000 - 7);
}

TEST(ImageLayout, RefusesWhatNoCompositionHas) {
  // Each row has a device of 6, 0 or 12 lines, or nine panels, one more than the largest
  // composition above.
  for (const Composition& c :
       {make(6), make(0), make(8, {8, 0}), make(8, std::vector<int>(9, 8)), make(8, {12})}) {
    EXPECT_FALSE(c.isValid()) << nameOf(c);
    EXPECT_THROW(computeLayout(c), std::invalid_argument) << nameOf(c);
  }
  // Console 4 and one panel of 8: 12 line pages, slots 0 to 63, relay units 1 to 6 of 8 relays,
  // modules to 64, two smoke slots, directions to 8, zone names 1 to 256.
  const ImageLayout l = computeLayout(make(4, {8}));
  EXPECT_THROW(l.lineIndex(0, 5), std::out_of_range);
  EXPECT_THROW(l.lineIndex(2, 1), std::out_of_range);
  EXPECT_THROW(l.lineIndex(1, 0), std::out_of_range);
  EXPECT_THROW(l.linePage(12), std::out_of_range);
  EXPECT_THROW(l.slotAddress(0, 64), std::out_of_range);
  EXPECT_THROW(l.deviceBase(2), std::out_of_range);
  EXPECT_THROW(l.relayUnitRecord(0, 1), std::out_of_range);
  EXPECT_THROW(l.relayUnitRecord(7, 1), std::out_of_range);
  EXPECT_THROW(l.relayUnitRecord(1, 9), std::out_of_range);
  EXPECT_THROW(l.moduleRecord(65), std::out_of_range);
  EXPECT_THROW(l.smokeSlot(3), std::out_of_range);
  EXPECT_THROW(l.directionRecord(9), std::out_of_range);
  EXPECT_THROW(l.zoneName(0), std::out_of_range);
  EXPECT_THROW(l.zoneName(257), std::out_of_range);
}

// ---- Reading a damaged layout back

// The worked placement (console 8, panels 8 and 4) with its tables and header written.
ConfigImage workedImage() {
  // Line table 07 0F 13 00 D6 at 0x1900, its copy at 0x1905, header 19 00 05 0A at 0x3FC; damage
  // rows overwrite these bytes.
  ConfigImage image;
  const ImageLayout l = computeLayout(make(8, {8, 4}));
  writeLineTables(image.bytes(), l);
  l.header().encode(image.bytes());
  return image;
}

TEST(ImageLayoutReading, ReportsWhatIsInconsistent) {
  using K = LayoutIssueKind;
  const std::optional<Composition> worked = make(8, {8, 4});
  const std::optional<Composition> none;
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, std::uint8_t>> changes;
    // Issues read as kind, address, index, expected, found; for a panel entry expected is the
    // entry before, and for a copy mismatch the first copy's byte.
    std::vector<LayoutIssue> issues;
    // A bad checksum or offset still yields the composition, a bad console or panel entry yields
    // none. An unaligned table is read where it points: 0x3FD = 1 makes 0x1901's 0x0F the console
    // entry.
    std::optional<Composition> composition;
  } cases[] = {
      {"sound", {}, {}, worked},
      {"second-copy offset",
       {{0x3FE, 0x04}},
       {{K::SecondCopyOffsetMismatch, 0x3FE, 0, 5, 4}},
       worked},
      {"zone-name offset",
       {{0x3FF, 0x0B}},
       {{K::ZoneNamesOffsetMismatch, 0x3FF, 0, 10, 11}},
       worked},
      {"checksum of both copies",
       {{0x1904, 0xD7}, {0x1909, 0xD7}},
       {{K::BadChecksum, 0x1904, 0, 0xD6, 0xD7}},
       worked},
      {"checksum of the first copy",
       {{0x1904, 0xD7}},
       {{K::BadChecksum, 0x1904, 0, 0xD6, 0xD7}, {K::SecondCopyMismatch, 0x1909, 4, 0xD7, 0xD6}},
       worked},
      {"second copy",
       {{0x1905, 0x03}, {0x1908, 0x01}},
       {{K::SecondCopyMismatch, 0x1905, 0, 0x07, 0x03},
        {K::SecondCopyMismatch, 0x1908, 3, 0x00, 0x01}},
       worked},
      {"console entry", {{0x1900, 0x05}}, {{K::BadConsoleEntry, 0x1900, 0, 7, 0x05}}, none},
      {"panel entry", {{0x1902, 0x12}}, {{K::BadPanelEntry, 0x1902, 2, 0x0F, 0x12}}, none},
      {"panel of no lines", {{0x1902, 0x0F}}, {{K::BadPanelEntry, 0x1902, 2, 0x0F, 0x0F}}, none},
      {"panel entry below the one before",
       {{0x1901, 0x03}},
       {{K::BadPanelEntry, 0x1901, 1, 0x07, 0x03}},
       none},
      {"line table address not on a page",
       {{0x3FD, 0x01}},
       {{K::LineTableNotPageAligned, 0x3FD, 0, 0, 1}, {K::BadConsoleEntry, 0x1901, 0, 7, 0x0F}},
       none},
      // Readers go where the header points: a sound header and table of another composition.
      {"header and table of another composition",
       {{0x3FC, 0x0D},
        {0x3FE, 0x03},
        {0x3FF, 0x06},
        {0xD00, 0x07},
        {0xD01, 0x00},
        {0xD02, 0xF8},
        {0xD03, 0x07},
        {0xD04, 0x00},
        {0xD05, 0xF8}},
       {},
       make(8)},
      {"table page of another composition",
       {{0x3FC, 0x0D},
        {0xD00, 0x07},
        {0xD01, 0x00},
        {0xD02, 0xF8},
        {0xD03, 0x07},
        {0xD04, 0x00},
        {0xD05, 0xF8}},
       {{K::SecondCopyOffsetMismatch, 0x3FE, 0, 3, 5},
        {K::ZoneNamesOffsetMismatch, 0x3FF, 0, 6, 10}},
       make(8)},
      // A sound table of the console alone on the worked placement's page: the page is wrong.
      {"table on the wrong page",
       {{0x1900, 0x07},
        {0x1901, 0x00},
        {0x1902, 0xF8},
        {0x1903, 0x07},
        {0x1904, 0x00},
        {0x1905, 0xF8},
        {0x3FE, 0x03},
        {0x3FF, 0x06}},
       {{K::TablePageMismatch, 0x3FC, 0, 0x0D, 0x19}},
       make(8)},
  };
  // Each row starts from a fresh worked image, so one row's damage never reaches the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigImage image = workedImage();
    for (const auto& [address, value] : c.changes) image.set(address, value);
    const ImageLayoutReading r = readImageLayout(image.bytes());
    EXPECT_EQ(r.issues, c.issues);
    EXPECT_EQ(r.composition, c.composition);
    EXPECT_EQ(r.layout.has_value(), c.composition.has_value());
    // consistent() holds only with no issues and a composition; the wrong-page row shows a
    // composition can come back together with an issue.
    EXPECT_EQ(r.consistent(), c.issues.empty() && c.composition.has_value());
  }
}

TEST(ImageLayoutReading, ImagesThatHoldNoConfiguration) {
  using K = LayoutIssueKind;
  {
    SCOPED_TRACE("never configured: all 0xFF");
    const ConfigImage image;
    const ImageLayoutReading r = readImageLayout(image.bytes());
    // An all-0xFF header points at 0xFFFF, both unaligned and outside the bank.
    EXPECT_EQ(r.header, (ImageHeader{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(r.issues, (std::vector<LayoutIssue>{{K::LineTableNotPageAligned, 0x3FD, 0, 0, 0xFF},
                                                  {K::LineTableOutsideBank, 0xFFFF}}));
    EXPECT_FALSE(r.composition.has_value());
  }
  {
    SCOPED_TRACE("all 0x00");
    Bytes zeros(kImageSize, 0);
    // All zeros puts the table at 0x0000 with entry 0, not a console entry, so the reading stops
    // there.
    const ImageLayoutReading r = readImageLayout(zeros);
    EXPECT_EQ(r.issues, (std::vector<LayoutIssue>{{K::BadConsoleEntry, 0, 0, 7, 0}}));
  }
  {
    SCOPED_TRACE("nine entries and no end mark");
    ConfigImage image = workedImage();
    // Ten ascending entries with no 0x00: index 9 should have held the end mark, and the reading
    // stops there.
    const Bytes entries = {0x07, 0x0F, 0x17, 0x1F, 0x27, 0x2F, 0x37, 0x3F, 0x47, 0x4F};
    for (std::size_t i = 0; i < entries.size(); ++i) image.set(0x1900 + i, entries[i]);
    EXPECT_EQ(readImageLayout(image.bytes()).issues,
              (std::vector<LayoutIssue>{{K::MissingTerminator, 0x1909, 9, 0, 0x4F}}));
  }
  {
    SCOPED_TRACE("a table at the end of the bank is not continued in the menu bank");
    ConfigImage image = workedImage();
    // Header 7F FE places the table at 0x7FFE; its end mark would fall at 0x8000, in the next
    // bank, which the reader refuses instead of following.
    image.set(0x3FC, 0x7F);
    image.set(0x3FD, 0xFE);
    for (const auto& [address, value] : std::vector<std::pair<std::size_t, std::uint8_t>>{
             {0x7FFE, 0x07}, {0x7FFF, 0x0F}, {0x8000, 0x00}, {0x8001, 0xE9}}) {
      image.set(address, value);
    }
    const ImageLayoutReading r = readImageLayout(image.bytes());
    EXPECT_EQ(r.issues, (std::vector<LayoutIssue>{{K::LineTableNotPageAligned, 0x3FD, 0, 0, 0xFE},
                                                  {K::LineTableOutsideBank, 0x8000}}));
    EXPECT_FALSE(r.layout.has_value());
    // A lone bank (the ".bin" file) gives the same answer.
    const ConfigImage& constImage = image;
    // Passing only ConfigBank's range gives the same issues, so this reading uses no byte past the
    // bank.
    EXPECT_EQ(readImageLayout(constImage.range(ConfigBank)).issues, r.issues);
  }
  {
    SCOPED_TRACE("the second copy would run past the bank");
    ConfigImage image = workedImage();
    image.set(0x3FC, 0x7F);
    image.set(0x3FD, 0xFC);
    for (std::size_t i = 0; i < 3; ++i) image.set(0x7FFC + i, Bytes{7, 0, 0xF8}[i]);
    image.set(0x7FFF, 7);
    const ImageLayoutReading r = readImageLayout(image.bytes());
    // Only the last issue is checked here.
    ASSERT_FALSE(r.issues.empty());
    EXPECT_EQ(r.issues.back(), (LayoutIssue{K::LineTableOutsideBank, 0x8000}));
  }
  {
    SCOPED_TRACE("fewer bytes than a bank");
    const Bytes shortImage(0x7FFF, 0xFF);
    // One byte short of a bank, reported with the needed and actual sizes.
    EXPECT_EQ(readImageLayout(shortImage).issues,
              (std::vector<LayoutIssue>{{K::BankTooSmall, 0, 0, 0x8000, 0x7FFF}}));
  }
}

}  // namespace
}  // namespace kalvo
