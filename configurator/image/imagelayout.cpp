/*
 * Computes where each table of the configuration bank lies for a composition, and reads that
 * layout back from a bank. computeLayout is the one place addresses are derived: it builds the
 * running last-line indexes E0 to EN, then places the tables after the L line pages, and every
 * address method of ImageLayout works from those fields. writeLineTables and writeFixedBytes put
 * the layout's fixed bytes into a bank. readImageLayout goes the other way: it rebuilds a
 * Composition from the first LineTable copy, calls computeLayout on it, and lists each header or
 * second-copy byte that disagrees.
 */
#include "configurator/image/imagelayout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "configurator/image/imagebytes.h"

namespace kalvo {
namespace {

// Relay records are 4 bytes each (48 * 4 = 0xC0); the rest of the first table page, up to the
// module table, is fill.
constexpr std::size_t kRelayUnitTableSize = 0xC0;  // 48 relay records
constexpr std::size_t kModuleTableOffset = 0x100;
constexpr std::size_t kSmokeTableOffset = 0x300;
constexpr std::size_t kDirectionTableOffset = 0x400;
constexpr std::size_t kDirectionTableSize = 0x80;  // 8 direction records
constexpr std::size_t kLineTableOffset = 0x500;
// Two smoke-control slots of 128 bytes fill the one page given to that table.
constexpr std::size_t kSmokeSlotSize = 128;
// 256 zone names of 16 bytes each.
constexpr std::size_t kZoneNameTableSize = 4096;

// Rejects negative values before the cast, so a negative index or count cannot wrap into a huge
// address.
std::size_t toSize(int value) {
  if (value < 0) throw std::out_of_range("negative image offset");
  return static_cast<std::size_t>(value);
}

}  // namespace

// ---- Composition

int Composition::lineCount() const {
  int lines = consoleLines;
  // Sums the console and the panels: a console of 8 with panels of 4 and 8 gives L = 20.
  for (const int p : panelLines) lines += p;
  return lines;
}

int Composition::linesOf(int device) const {
  // Device 0 is the console; panel k is stored at panelLines[k - 1].
  if (device < 0 || device > panelCount()) throw std::out_of_range("no such device");
  return device == 0 ? consoleLines : panelLines[static_cast<std::size_t>(device - 1)];
}

bool Composition::isValid() const {
  // Zero panels is allowed, so the console alone is a valid composition.
  const auto valid = [](int lines) { return lines == 4 || lines == 8; };
  return valid(consoleLines) && panelCount() <= kPanelCount &&
         std::all_of(panelLines.begin(), panelLines.end(), valid);
}

// ---- LineTable and ImageHeader

std::uint8_t LineTable::checksum() const {
  // Example: entries 7, 11 and 19 sum to 37 (0x25), and the low byte of its complement is 0xDA.
  unsigned sum = 0;
  for (const std::uint8_t e : lastLineIndexes) sum += e;
  return static_cast<std::uint8_t>(bitField(~sum, 0, 8));
}

std::vector<std::uint8_t> LineTable::toBytes() const {
  // Byte order: E0 to EN, the 0 terminator, then the checksum, N + 3 bytes in all.
  std::vector<std::uint8_t> out = lastLineIndexes;
  out.push_back(0);
  out.push_back(checksum());
  return out;
}

std::optional<ImageHeader> ImageHeader::decode(std::span<const std::uint8_t> bytes) {
  // Gives none when the array ends before 0x3FF; the four bytes are taken as they stand, with no
  // check of their values.
  if (!fitsInside(bytes.size(), kImageHeaderAddress, 4)) return std::nullopt;
  const auto* h = bytes.data() + kImageHeaderAddress;
  return ImageHeader{h[0], h[1], h[2], h[3]};
}

void ImageHeader::encode(std::span<std::uint8_t> bytes) const {
  // Throws before writing, so a short array is never partly written.
  requireInside(bytes.size(), kImageHeaderAddress, 4, "image header");
  bytes[kImageHeaderAddress] = tablePage;
  bytes[kImageHeaderAddress + 1] = lineTableLow;
  bytes[kImageHeaderAddress + 2] = secondCopyOffset;
  bytes[kImageHeaderAddress + 3] = zoneNamesOffset;
}

// ---- ImageLayout

ImageLayout computeLayout(const Composition& composition) {
  if (!composition.isValid()) {
    throw std::invalid_argument("a composition has a console and up to 8 panels of 4 or 8 lines");
  }
  ImageLayout l;
  l.composition = composition;
  l.panelCount = composition.panelCount();
  l.lineCount = composition.lineCount();
  // A running sum that starts at -1 turns line counts into 0-based last indexes: a console of 8
  // with panels of 4 and 8 gives 7, 11, 19.
  int last = -1;
  for (int d = 0; d <= l.panelCount; ++d) {
    last += composition.linesOf(d);
    l.lastLineIndex.push_back(checkedByte(last));
  }
  // The tables follow the L line pages directly. With L = 20, A = 0x1400, so modules start at
  // 0x1500, smoke control at 0x1700, directions at 0x1800 and the line table at 0x1900, which
  // makes TablePage 0x19 = L + 5.
  l.tablesStart = toSize(l.lineCount) * kPageSize;
  l.moduleTable = l.tablesStart + kModuleTableOffset;
  l.smokeControlTable = l.tablesStart + kSmokeTableOffset;
  l.directionTable = l.tablesStart + kDirectionTableOffset;
  l.lineTable = l.tablesStart + kLineTableOffset;
  // L is at most 72 for nine devices of 8 lines, so the page (at most 77) fits one byte.
  l.tablePage = checkedByte(l.lineTable / kPageSize);
  // The two LineTable copies and the zone names follow back to back. With N = 2 the copy is at
  // 0x1905, the zone names at 0x190A and the texts from 0x290A.
  l.lineTableSize = toSize(l.panelCount) + 3;
  l.lineTableCopy = l.lineTable + l.lineTableSize;
  l.zoneNameTable = l.lineTableCopy + l.lineTableSize;
  l.textArea = l.zoneNameTable + kZoneNameTableSize;
  l.textAreaEnd = ConfigBank.end();
  return l;
}

int ImageLayout::firstLineIndex(int device) const {
  // Line indexes run on without gaps across devices, so a device starts one past its predecessor's
  // last index.
  return device == 0 ? 0 : lastLineIndexOf(device - 1) + 1;
}

int ImageLayout::lastLineIndexOf(int device) const {
  // Rejects a device beyond N before indexing lastLineIndex.
  if (device < 0 || device > panelCount) throw std::out_of_range("no such device");
  return lastLineIndex[static_cast<std::size_t>(device)];
}

// Each line index owns one 256-byte page, so a device's base is the page of its first line.
std::size_t ImageLayout::deviceBase(int device) const { return linePage(firstLineIndex(device)); }

int ImageLayout::lineIndex(int device, int line) const {
  // Line is 1-based and bounded by the device's own 4 or 8 lines; linesOf also rejects a bad
  // device.
  if (line < 1 || line > composition.linesOf(device)) throw std::out_of_range("no such line");
  return firstLineIndex(device) + line - 1;
}

std::optional<DeviceLine> ImageLayout::lineOf(int index) const {
  // An out-of-range index gives none. Because EN is L - 1, the last valid index, the scan below
  // always stops.
  if (!hasLineIndex(index)) return std::nullopt;
  int device = 0;
  while (lastLineIndexOf(device) < index) ++device;
  return DeviceLine{device, index - firstLineIndex(device) + 1};
}

std::size_t ImageLayout::linePage(int index) const {
  if (!hasLineIndex(index)) throw std::out_of_range("no such line index");
  return toSize(index) * kPageSize;
}

std::size_t ImageLayout::slotAddress(int index, int slot) const {
  // 64 slots of 4 bytes fill one 256-byte page.
  if (slot < 0 || slot >= kSlotsPerLine) throw std::out_of_range("no such slot");
  return linePage(index) + kSlotSize * toSize(slot);
}

std::size_t ImageLayout::deviceNameEntryAddress(int device) const {
  // The device-name entry sits in slot 60 of the device's last line, not its first.
  return slotAddress(lastLineIndexOf(device), kDeviceNameSlot);
}

std::size_t ImageLayout::relayUnitRecord(int unit, int relay) const {
  if (unit < 1 || unit > kRelayUnitCount || relay < 1 || relay > kRelaysPerUnit) {
    throw std::out_of_range("no such relay-unit relay");
  }
  // Records run unit by unit, 8 relays each: unit 2 relay 3 is record 10, at A + 40.
  return tablesStart + TRelayRecord::kSize * toSize((unit - 1) * kRelaysPerUnit + relay - 1);
}

std::size_t ImageLayout::moduleRecord(int module) const {
  if (module < 1 || module > kModuleSlotCount) throw std::out_of_range("no such module slot");
  return moduleTable + TModuleRecord::kSize * toSize(module - 1);
}

std::size_t ImageLayout::smokeSlot(int slot) const {
  if (slot < 1 || slot > kSmokeSectionCount) throw std::out_of_range("no such smoke-control slot");
  return smokeControlTable + kSmokeSlotSize * toSize(slot - 1);
}

std::size_t ImageLayout::directionRecord(int direction) const {
  if (direction < 1 || direction > kDirectionCount) throw std::out_of_range("no such direction");
  return directionTable + TDirectionRecord::kSize * toSize(direction - 1);
}

std::size_t ImageLayout::zoneName(int zone) const {
  if (zone < 1 || zone > kZoneCount) throw std::out_of_range("no such zone");
  return zoneNameTable + kZoneNameSize * toSize(zone - 1);
}

// Line codes reserve 8 per device, so the code after panel N is 8 * (N + 1): 24 with two panels,
// the same as lineCode(3, 1).
std::uint8_t ImageLayout::relayUnitCode() const { return checkedByte(8 * (panelCount + 1)); }

LineTable ImageLayout::lineTableContents() const { return LineTable{lastLineIndex}; }

ImageHeader ImageLayout::header() const {
  // Offsets are relative to TablePage * 256, and lineTable is page-aligned, so N + 3 and 2 * (N +
  // 3) land exactly on lineTableCopy and zoneNameTable.
  return {tablePage, 0, checkedByte(lineTableSize), checkedByte(2 * lineTableSize)};
}

std::vector<ImageRegionPlace> ImageLayout::regions() const {
  // Each region starts where the previous one ends. The fills pad the relay-unit and direction
  // tables up to the next fixed offset, and the text area runs to textAreaEnd.
  return {
      {ImageRegion::LinePages, {0, tablesStart}},
      {ImageRegion::RelayUnitTable, {tablesStart, kRelayUnitTableSize}},
      {ImageRegion::RelayUnitFill,
       {tablesStart + kRelayUnitTableSize, kModuleTableOffset - kRelayUnitTableSize}},
      {ImageRegion::ModuleTable, {moduleTable, kSmokeTableOffset - kModuleTableOffset}},
      {ImageRegion::SmokeControlTable, {smokeControlTable, kPageSize}},
      {ImageRegion::DirectionTable, {directionTable, kDirectionTableSize}},
      {ImageRegion::DirectionFill,
       {directionTable + kDirectionTableSize,
        kLineTableOffset - kDirectionTableOffset - kDirectionTableSize}},
      {ImageRegion::LineTable, {lineTable, lineTableSize}},
      {ImageRegion::LineTableCopy, {lineTableCopy, lineTableSize}},
      {ImageRegion::ZoneNameTable, {zoneNameTable, kZoneNameTableSize}},
      {ImageRegion::TextArea, {textArea, textAreaEnd - textArea}},
  };
}

void writeLineTables(std::span<std::uint8_t> bytes, const ImageLayout& layout) {
  const std::vector<std::uint8_t> table = layout.lineTableContents().toBytes();
  // The copy lies directly after the first table, so one check of twice its size covers both.
  requireInside(bytes.size(), layout.lineTable, 2 * table.size(), "line tables");
  std::copy(table.begin(), table.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(layout.lineTable));
  std::copy(table.begin(), table.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(layout.lineTableCopy));
}

void writeFixedBytes(std::span<std::uint8_t> bytes) {
  // The bank must reach 0x7FF, the highest fixed address.
  requireInside(bytes.size(), 0, kFixedByteAddress + 1, "fixed bytes");
  // The fixed entries fill slot 60 (offset 0xF0) of the pages of line indexes 0 to 2.
  for (const std::size_t address : kFixedEntryAddresses) {
    std::copy(kFixedEntryBytes.begin(), kFixedEntryBytes.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(address));
  }
  bytes[kFixedByteAddress] = kFixedByteValue;
}

// ---- Reading the layout back

ImageLayoutReading readImageLayout(std::span<const std::uint8_t> bytes) {
  ImageLayoutReading reading;
  auto& issues = reading.issues;
  // A short array ends the reading with only this issue; found is the byte count, clipped to the
  // bank size.
  if (bytes.size() < ConfigBank.size) {
    issues.push_back({LayoutIssueKind::BankTooSmall, 0, 0, static_cast<int>(ConfigBank.size),
                      static_cast<int>(std::min<std::size_t>(bytes.size(), ConfigBank.size))});
    return reading;
  }
  const std::span<const std::uint8_t> bank = bytes.first(ConfigBank.size);
  reading.header = ImageHeader::decode(bank);
  const ImageHeader header = *reading.header;
  // A non-zero low byte is only reported; the table is still sought at the address the header
  // gives.
  if (header.lineTableLow != 0) {
    issues.push_back({LayoutIssueKind::LineTableNotPageAligned, kImageHeaderAddress + 1, 0, 0,
                      header.lineTableLow});
  }

  // The first copy, where the header says it is: E0, then panel entries up to the 0.
  const std::size_t first = header.lineTableAddress();
  // Each out-of-bank address is logged as an issue before the caller stops reading.
  const auto inBank = [&](std::size_t address) {
    if (address < bank.size()) return true;
    issues.push_back({LayoutIssueKind::LineTableOutsideBank, address});
    return false;
  };
  if (!inBank(first)) return reading;
  LineTable table;
  const std::uint8_t console = bank[first];
  // The console entry is 3 or 7, for 4 or 8 lines. Anything else ends the reading, since no later
  // entry can be checked against it.
  if (console != 3 && console != 7) {
    issues.push_back({LayoutIssueKind::BadConsoleEntry, first, 0, 7, console});
    return reading;
  }
  table.lastLineIndexes.push_back(console);
  for (int k = 1;; ++k) {
    const std::size_t address = first + toSize(k);
    if (!inBank(address)) return reading;
    const std::uint8_t entry = bank[address];
    if (entry == 0) break;
    const std::uint8_t previous = table.lastLineIndexes.back();
    // Only reached for a non-zero entry, so a value past the last possible panel means no
    // terminator followed.
    if (k > kPanelCount) {
      issues.push_back({LayoutIssueKind::MissingTerminator, address, k, 0, entry});
      return reading;
    }
    // Byte subtraction wraps, so an entry below its predecessor (7 then 3 gives 0xFC) also fails
    // the 4-or-8 test.
    const auto step = static_cast<std::uint8_t>(entry - previous);
    if (step != 4 && step != 8) {
      issues.push_back({LayoutIssueKind::BadPanelEntry, address, k, previous, entry});
      return reading;
    }
    table.lastLineIndexes.push_back(entry);
  }
  // The checksum byte follows the 0 terminator, at first + N + 2.
  const std::size_t checksumAddress = first + table.size() - 1;
  if (!inBank(checksumAddress)) return reading;
  // The table is kept even when its checksum disagrees, since its structure has already been
  // checked.
  reading.lineTable = table;
  if (bank[checksumAddress] != table.checksum()) {
    issues.push_back({LayoutIssueKind::BadChecksum, checksumAddress, 0, table.checksum(),
                      bank[checksumAddress]});
  }

  Composition composition;
  // Undoes the running sum: E0 + 1 console lines, then each difference is one panel's line count.
  // computeLayout cannot throw here, because every entry passed the 3-or-7 and 4-or-8 checks.
  composition.consoleLines = table.lastLineIndexes[0] + 1;
  for (std::size_t k = 1; k < table.lastLineIndexes.size(); ++k) {
    composition.panelLines.push_back(table.lastLineIndexes[k] - table.lastLineIndexes[k - 1]);
  }
  reading.composition = composition;
  reading.layout = computeLayout(composition);

  const ImageHeader expected = reading.layout->header();
  const auto compare = [&](LayoutIssueKind kind, std::size_t address, std::uint8_t want,
                           std::uint8_t found) {
    if (want != found) issues.push_back({kind, address, 0, want, found});
  };
  // The byte at 0x3FD was checked above, so only the three other header bytes are compared.
  compare(LayoutIssueKind::TablePageMismatch, kImageHeaderAddress, expected.tablePage,
          header.tablePage);
  compare(LayoutIssueKind::SecondCopyOffsetMismatch, kImageHeaderAddress + 2,
          expected.secondCopyOffset, header.secondCopyOffset);
  compare(LayoutIssueKind::ZoneNamesOffsetMismatch, kImageHeaderAddress + 3,
          expected.zoneNamesOffset, header.zoneNamesOffset);

  // The second copy follows the first back to back and repeats it byte for byte.
  const std::size_t copy = first + table.size();
  // Compares all N + 3 bytes, checksum included, and reports every differing byte; it stops only
  // where the copy leaves the bank.
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!inBank(copy + i)) break;
    if (bank[copy + i] != bank[first + i]) {
      issues.push_back({LayoutIssueKind::SecondCopyMismatch, copy + i, static_cast<int>(i),
                        bank[first + i], bank[copy + i]});
    }
  }
  return reading;
}

}  // namespace kalvo
