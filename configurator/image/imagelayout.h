#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "complex/configkeys.h"
#include "configurator/image/configimage.h"
#include "configurator/image/imagerecords.h"

#include "complex/valueforms.h"

// Where everything lies in the configuration bank, for any composition of the complex.
namespace kalvo {

inline constexpr std::size_t kPageSize = 256;
inline constexpr std::size_t kSlotSize = 4;
inline constexpr int kDeviceNameSlot = 60;  // on a device's last line
inline constexpr int kLineRelaySlot = 62;   // also the output index of a line relay: 0x3E
// The fixed objects of a smoke section, then its valves.
inline constexpr int kSmokeOutputsPerSection =
    static_cast<int>(kSmokeFixedObjectKeys.size()) + kValveCount;

// `ImageHeader`, fixed at 0x3FC (slot 63 of the console's fourth line, whatever the composition).
inline constexpr std::size_t kImageHeaderAddress = 0x3FC;

// Bytes written over the line pages: the empty entry in slot 60 of line indexes 0 to 2, and 0x05
// at 0x7FF (the smoke-control table, written later, covers it on a console of 4 lines alone).
inline constexpr std::array<std::size_t, 3> kFixedEntryAddresses = {0x0F0, 0x1F0, 0x2F0};
inline constexpr std::array<std::uint8_t, 4> kFixedEntryBytes = {0x87, 0xF8, 0xFF, 0xFF};
inline constexpr std::size_t kFixedByteAddress = 0x7FF;
inline constexpr std::uint8_t kFixedByteValue = 0x05;

// The console and the chain of present panels, each with 4 or 8 detector lines.
struct Composition {
  int consoleLines = 8;
  std::vector<int> panelLines;  // panels 1 to N in order

  int panelCount() const { return static_cast<int>(panelLines.size()); }  // N
  int deviceCount() const { return panelCount() + 1; }
  int lineCount() const;          // L
  int linesOf(int device) const;  // device digit 0 to N; throws std::out_of_range
  bool isValid() const;           // 4 or 8 lines each, at most 8 panels
  bool operator==(const Composition&) const = default;
};

// Device and line number (1-based) of a line index.
struct DeviceLine {
  int device = 0;
  int line = 0;
  bool operator==(const DeviceLine&) const = default;
};

// Line code of line `line` (1 to 8) of device `device` (0 to 8), counted as if every device had
// 8 lines: used by scenario steps, the БДУ references of directions and the smoke-link groups.
constexpr int lineCode(int device, int line) { return device * 8 + line - 1; }

// `LineTable`: E0 to EN (the last line index of each device), then 0, then the checksum.
struct LineTable {
  std::vector<std::uint8_t> lastLineIndexes;

  std::size_t size() const { return lastLineIndexes.size() + 2; }  // N + 3
  std::uint8_t checksum() const;  // complement of the 8-bit sum of E0 to EN
  std::vector<std::uint8_t> toBytes() const;
  bool operator==(const LineTable&) const = default;
};

// `ImageHeader`, the four bytes at 0x3FC through which readers find the tables.
struct ImageHeader {
  std::uint8_t tablePage = 0xFF;         // 0x3FC: page of the first `LineTable` copy
  std::uint8_t lineTableLow = 0xFF;      // 0x3FD: low byte of its address, 0
  std::uint8_t secondCopyOffset = 0xFF;  // 0x3FE: from tablePage * 256
  std::uint8_t zoneNamesOffset = 0xFF;   // 0x3FF: from tablePage * 256

  std::size_t lineTableAddress() const { return tablePage * kPageSize + lineTableLow; }
  std::size_t secondCopyAddress() const { return tablePage * kPageSize + secondCopyOffset; }
  std::size_t zoneNameTableAddress() const { return tablePage * kPageSize + zoneNamesOffset; }
  bool operator==(const ImageHeader&) const = default;

  static std::optional<ImageHeader> decode(std::span<const std::uint8_t> bytes);
  void encode(std::span<std::uint8_t> bytes) const;  // throws std::out_of_range
};

// The areas of the configuration bank, in address order; together they cover it exactly.
enum class ImageRegion {
  LinePages,
  RelayUnitTable,
  RelayUnitFill,  // 0xFF
  ModuleTable,
  SmokeControlTable,
  DirectionTable,
  DirectionFill,  // 0xFF
  LineTable,
  LineTableCopy,
  ZoneNameTable,
  TextArea,
};

struct ImageRegionPlace {
  ImageRegion region;
  ImageRange range;
  bool operator==(const ImageRegionPlace&) const = default;
};

// The layout of the configuration bank for one composition. Addresses are image addresses.
// The address functions throw std::out_of_range for a number outside its table (a caller's fault);
// a number read from an image must be checked first (lineOf, hasLineIndex).
struct ImageLayout {
  Composition composition;
  int panelCount = 0;                       // N
  int lineCount = 0;                        // L
  std::vector<std::uint8_t> lastLineIndex;  // E0 to EN
  std::size_t tablesStart = 0;              // A = L * 256: the relay-unit table
  std::size_t moduleTable = 0;              // A + 0x100
  std::size_t smokeControlTable = 0;        // A + 0x300, the page TablePage - 2
  std::size_t directionTable = 0;           // A + 0x400, the page TablePage - 1
  std::uint8_t tablePage = 0;               // `TablePage` = L + 5
  std::size_t lineTable = 0;                // TablePage * 256 = A + 0x500
  std::size_t lineTableSize = 0;            // N + 3
  std::size_t lineTableCopy = 0;
  std::size_t zoneNameTable = 0;
  std::size_t textArea = 0;
  std::size_t textAreaEnd = ConfigBank.end();  // one past the last byte texts may use

  std::size_t textAreaCapacity() const { return textAreaEnd - textArea; }

  int firstLineIndex(int device) const;
  int lastLineIndexOf(int device) const;
  std::size_t deviceBase(int device) const;  // address of the device's first line page
  int lineIndex(int device, int line) const;
  bool hasLineIndex(int index) const { return index >= 0 && index < lineCount; }
  std::optional<DeviceLine> lineOf(int index) const;  // none beyond the last line

  std::size_t linePage(int index) const;
  std::size_t slotAddress(int index, int slot) const;  // slot 0 to 63 of a line page
  std::size_t lineRelayAddress(int index) const { return slotAddress(index, kLineRelaySlot); }
  std::size_t deviceNameEntryAddress(int device) const;
  std::size_t relayUnitRecord(int unit, int relay) const;  // unit 1 to 6, relay 1 to 8
  std::size_t moduleRecord(int module) const;              // 1 to 64
  std::size_t smokeSlot(int slot) const;                   // 1 or 2
  std::size_t directionRecord(int direction) const;        // 1 to 8
  std::size_t zoneName(int zone) const;                    // 1 to 256

  // Output code of a relay-unit relay in scenario steps: the line code after the last panel.
  std::uint8_t relayUnitCode() const;

  LineTable lineTableContents() const;
  ImageHeader header() const;
  std::vector<ImageRegionPlace> regions() const;
  bool operator==(const ImageLayout&) const = default;
};

// The one computation of the layout; throws std::invalid_argument for an invalid composition.
ImageLayout computeLayout(const Composition& composition);

// The fixed parts of a bank: both `LineTable` copies, the header, the fixed bytes.
void writeLineTables(std::span<std::uint8_t> bytes, const ImageLayout& layout);
void writeFixedBytes(std::span<std::uint8_t> bytes);

// What is wrong with the layout an image describes.
enum class LayoutIssueKind {
  BankTooSmall,              // fewer bytes than the configuration bank
  LineTableOutsideBank,      // a `LineTable` byte lies past the bank; address = that byte
  LineTableNotPageAligned,   // 0x3FD is not 0
  BadConsoleEntry,           // E0 is neither 3 nor 7
  BadPanelEntry,             // entry `index` is neither 0 nor E(k-1) + 4 or + 8
  MissingTerminator,         // nine entries and no 0 after them
  BadChecksum,               // of the first copy
  TablePageMismatch,         // 0x3FC is not L + 5
  SecondCopyOffsetMismatch,  // 0x3FE is not N + 3
  ZoneNamesOffsetMismatch,   // 0x3FF is not 2 * (N + 3)
  SecondCopyMismatch,        // byte `index` of the second copy differs from the first
};

struct LayoutIssue {
  LayoutIssueKind kind;
  std::size_t address = 0;  // the image address of the offending byte
  int index = 0;            // entry or byte number within the table, where one applies
  int expected = 0;
  int found = 0;
  bool operator==(const LayoutIssue&) const = default;
};

// The layout read back from an image's header and `LineTable`. The composition comes from the
// first copy alone; the layout is the one computeLayout gives for it; issues list every
// disagreement of the header, the checksum and the second copy with that layout. Reads stay
// inside the configuration bank of `bytes`.
struct ImageLayoutReading {
  std::optional<ImageHeader> header;
  std::optional<LineTable> lineTable;  // as read, when its structure is sound
  std::optional<Composition> composition;
  std::optional<ImageLayout> layout;
  std::vector<LayoutIssue> issues;

  bool consistent() const { return layout.has_value() && issues.empty(); }
};

ImageLayoutReading readImageLayout(std::span<const std::uint8_t> bytes);

}  // namespace kalvo
