/*
 * Encodes and decodes the fixed-size records of the console image, zone names and display texts,
 * each at an address in a byte span. Every decode goes through the const recordBytes and returns
 * none when the record does not fit, so a position read from an image never throws. Each encoder
 * gets its place from the throwing recordBytes and runs any range checks before it writes a byte,
 * so a throw leaves the bytes as they were. TModuleRecord and TScenarioRecord decode their
 * TRelayRecord and TScenarioStep parts at offsets inside their own span. Text passes through
 * AnsiToLcd on writing and LcdToAnsi on reading.
 */
#include "configurator/image/imagerecords.h"

#include <algorithm>

#include "configurator/image/configimage.h"
#include "configurator/image/imagebytes.h"
#include "configurator/image/lcdcharset.h"

namespace kalvo {
namespace {

// The record's bytes, or none when they do not lie wholly inside the array.
std::optional<std::span<const std::uint8_t>> recordBytes(std::span<const std::uint8_t> bytes,
                                                         std::size_t address, std::size_t size) {
  // fitsInside cannot overflow, so a huge address read from an image yields none rather than a
  // wrapped subspan.
  if (!fitsInside(bytes.size(), address, size)) return std::nullopt;
  return bytes.subspan(address, size);
}

std::span<std::uint8_t> recordBytes(std::span<std::uint8_t> bytes, std::size_t address,
                                    std::size_t size, const char* what) {
  // Throws std::out_of_range before any byte is touched.
  requireInside(bytes.size(), address, size, what);
  return bytes.subspan(address, size);
}

constexpr unsigned bit(bool set, unsigned position) { return set ? 1U << position : 0U; }

constexpr bool bitSet(std::uint8_t value, unsigned position) {
  return bitField(value, position, 1) != 0;
}

}  // namespace

// ---- TDetectorEntry: byte 0 = off bit 7, zone bits 5-8 in bits 0-3; byte 1 = zone bits 0-4 in
// bits 3-7, type in bits 0-2; bytes 2-3 = text address.

std::optional<TDetectorEntry> TDetectorEntry::decode(std::span<const std::uint8_t> bytes,
                                                     std::size_t address) {
  const auto b = recordBytes(bytes, address, kSize);
  if (!b) return std::nullopt;
  const std::span<const std::uint8_t> r = *b;
  TDetectorEntry e;
  // The zone is a 9-bit value split across two bytes: bits 5-8 in the low nibble of byte 0, bits
  // 0-4 in the top five bits of byte 1.
  e.switchedOff = bitSet(r[0], 7);
  // Example: a low nibble of 9 in r[0] and r[1] = 0x60 give (9 << 5) | 12 = 300.
  e.zoneValue = static_cast<std::uint16_t>((bitField(r[0], 0, 4) << 5) | bitField(r[1], 3, 5));
  e.type = static_cast<std::uint8_t>(bitField(r[1], 0, 3));
  e.textAddress = bigEndianWord(r[2], r[3]);
  return e;
}

void TDetectorEntry::encode(std::span<std::uint8_t> bytes, std::size_t address) const {
  // Both checks run before the record is touched, so a rejected entry leaves the bytes unchanged.
  requireBetween<unsigned>(zoneValue, 0, kNoZoneMatch, "detector zone value");
  requireBetween<unsigned>(type, 0, 7, "detector type");
  const std::span<std::uint8_t> r = recordBytes(bytes, address, kSize, "detector entry");
  // Zone 300 is stored as 300 >> 5 = 9 in the low nibble of byte 0 and (300 & 31) << 3 = 0x60 in
  // byte 1, with the type OR-ed into bits 0-2.
  r[0] = static_cast<std::uint8_t>(bit(switchedOff, 7) | bitField(zoneValue, 5, 4));
  r[1] = static_cast<std::uint8_t>((bitField(zoneValue, 0, 5) << 3) | unsigned{type});
  r[2] = highByte(textAddress);
  r[3] = lowByte(textAddress);
}

// ---- TRelayRecord

std::optional<TRelayRecord> TRelayRecord::decode(std::span<const std::uint8_t> bytes,
                                                 std::size_t address) {
  const auto b = recordBytes(bytes, address, kSize);
  if (!b) return std::nullopt;
  const std::span<const std::uint8_t> r = *b;
  TRelayRecord rec;
  // Bits 7 and 0 are stored inverted: a clear bit means line control, or extinguishing.
  rec.lineControl = !bitSet(r[0], 7);
  // The three mode bits are bits 4-6; bits 1 and 3 are not read.
  rec.mode = static_cast<RelayMode>(bitField(r[0], 4, 3));
  rec.pulse = bitSet(r[0], 2);
  rec.extinguishing = !bitSet(r[0], 0);
  rec.zone = r[1];
  rec.group = r[2];
  rec.delay = r[3];
  return rec;
}

void TRelayRecord::encode(std::span<std::uint8_t> bytes, std::size_t address) const {
  const auto modeBits = static_cast<unsigned>(mode);
  // A mode above 7 would spill into bit 7, so it is rejected before writing.
  requireBetween<unsigned>(modeBits, 0, 7, "relay mode");
  const std::span<std::uint8_t> r = recordBytes(bytes, address, kSize, "relay record");
  // Bits 1 and 3 are always written as 0.
  r[0] = static_cast<std::uint8_t>(bit(!lineControl, 7) | (modeBits << 4) | bit(pulse, 2) |
                                   bit(!extinguishing, 0));
  r[1] = zone;
  r[2] = group;
  r[3] = delay;
}

// ---- TModuleRecord

std::optional<TModuleRecord> TModuleRecord::decode(std::span<const std::uint8_t> bytes,
                                                   std::size_t address) {
  const auto b = recordBytes(bytes, address, kSize);
  if (!b) return std::nullopt;
  TModuleRecord m;
  // The first four bytes are a relay record, read at offset 0 of the module's own span.
  m.relay = *TRelayRecord::decode(*b, 0);
  m.lineIndex = (*b)[4];
  m.zeroBasedAddress = (*b)[5];
  return m;
}

void TModuleRecord::encode(std::span<std::uint8_t> bytes, std::size_t address) const {
  const std::span<std::uint8_t> r = recordBytes(bytes, address, kSize, "module record");
  relay.encode(r, 0);
  r[4] = lineIndex;
  r[5] = zeroBasedAddress;
  // Bytes 6 and 7 are always written as 0xFF.
  r[6] = 0xFF;
  r[7] = 0xFF;
}

// ---- TOutputAddress

TOutputAddress TOutputAddress::relayOutput(int device, int output) {
  // Relay outputs take device 0 to 14 and output 1 to 8; their module-address byte is 0xFF.
  requireBetween(device, 0, 14, "output device");
  requireBetween(output, 1, 8, "relay output");
  return {checkedByte(device), checkedByte(output), 0xFF};
}

TOutputAddress TOutputAddress::module(int device, int line, int address) {
  // A module is named by its device, its line and its 1-based address on that line.
  requireBetween(device, 0, 8, "module device");
  requireBetween(line, 1, 8, "module line");
  requireBetween(address, 1, 60, "module address");
  return {checkedByte(device), checkedByte(line), checkedByte(address)};
}

std::optional<TOutputAddress> TOutputAddress::decode(std::span<const std::uint8_t> bytes,
                                                     std::size_t address) {
  const auto b = recordBytes(bytes, address, kSize);
  if (!b) return std::nullopt;
  const std::span<const std::uint8_t> r = *b;
  // Byte 0 holds the device in the high nibble and the number in the low nibble; byte 1 is the
  // module address.
  return TOutputAddress{static_cast<std::uint8_t>(bitField(r[0], 4, 4)),
                        static_cast<std::uint8_t>(bitField(r[0], 0, 4)), r[1]};
}

void TOutputAddress::encode(std::span<std::uint8_t> bytes, std::size_t address) const {
  // Both fields must fit a nibble, or they would overlap in byte 0.
  requireBetween<unsigned>(device, 0, 15, "output device");
  requireBetween<unsigned>(number, 0, 15, "output number");
  const std::span<std::uint8_t> r = recordBytes(bytes, address, kSize, "output address");
  r[0] = static_cast<std::uint8_t>((unsigned{device} << 4) | unsigned{number});
  r[1] = moduleAddress;
}

// ---- Direction target codes

std::uint8_t scenarioTargetCode(int scenario) {
  // Scenarios 1 to 64 map to codes 0x00 to 0x3F.
  requireBetween(scenario, 1, 64, "scenario");
  return checkedByte(scenario - 1);
}

std::uint8_t relayTargetCode(int device, int relay) {
  requireBetween(device, 0, 8, "relay device");
  requireBetween(relay, 1, 8, "relay");
  // Device 0 relay 1 gives 0x80; device 8 relay 8 gives 0xC7.
  return checkedByte(0x80 + device * 8 + relay - 1);
}

std::uint8_t relayUnitTargetCode(int unit, int relay) {
  requireBetween(unit, 1, 6, "relay unit");
  requireBetween(relay, 1, 8, "relay");
  // Unit 1 relay 1 gives 0xC0 + 8 = 0xC8, one past the last device-relay code; unit 6 relay 8
  // gives 0xF7.
  return checkedByte(0xC0 + unit * 8 + relay - 1);
}

// ---- TDirectionRecord

std::optional<TDirectionRecord> TDirectionRecord::decode(std::span<const std::uint8_t> bytes,
                                                         std::size_t address) {
  const auto b = recordBytes(bytes, address, kSize);
  if (!b) return std::nullopt;
  const std::span<const std::uint8_t> r = *b;
  TDirectionRecord d;
  // Bytes 0 and 14 are written as zeros and ignored on reading; any non-zero byte 15 reads as
  // defined.
  d.zone = r[1];
  d.start = {r[2], r[3]};
  d.reserve = {r[4], r[5]};
  d.technological = {r[6], r[7]};
  // Each bdu reference is a byte pair from byte 8 on: the line code, then the 0-based address.
  for (std::size_t i = 0; i < d.bdu.size(); ++i) d.bdu[i] = {r[8 + 2 * i], r[9 + 2 * i]};
  d.defined = r[15] != 0;
  return d;
}

void TDirectionRecord::encode(std::span<std::uint8_t> bytes, std::size_t address) const {
  const std::span<std::uint8_t> r = recordBytes(bytes, address, kSize, "direction record");
  r[0] = 0;
  r[1] = zone;
  r[2] = start.code;
  r[3] = start.delay;
  r[4] = reserve.code;
  r[5] = reserve.delay;
  r[6] = technological.code;
  r[7] = technological.delay;
  for (std::size_t i = 0; i < bdu.size(); ++i) {
    r[8 + 2 * i] = bdu[i].lineCode;
    r[9 + 2 * i] = bdu[i].zeroBasedAddress;
  }
  r[14] = 0;
  r[15] = defined ? 1 : 0;
}

// ---- TScenarioStep and TScenarioRecord

std::optional<TScenarioStep> TScenarioStep::decode(std::span<const std::uint8_t> bytes,
                                                   std::size_t address) {
  const auto b = recordBytes(bytes, address, kSize);
  if (!b) return std::nullopt;
  const std::span<const std::uint8_t> r = *b;
  // Bit 7 is the switch-off flag and bits 0-6 are the output code.
  return TScenarioStep{bitSet(r[0], 7), static_cast<std::uint8_t>(bitField(r[0], 0, 7)), r[1],
                       r[2]};
}

void TScenarioStep::encode(std::span<std::uint8_t> bytes, std::size_t address) const {
  // The code must fit 7 bits, or it would overwrite the switch-off bit.
  requireBetween<unsigned>(outputCode, 0, 0x7F, "step output code");
  const std::span<std::uint8_t> r = recordBytes(bytes, address, kSize, "scenario step");
  r[0] = static_cast<std::uint8_t>(bit(switchOff, 7) | unsigned{outputCode});
  r[1] = outputIndex;
  r[2] = delay;
}

int TScenarioRecord::stepCount() const {
  // Steps after the first end step are not counted, even if they hold data.
  const auto end =
      std::find_if(steps.begin(), steps.end(), [](const TScenarioStep& s) { return s.isEnd(); });
  return static_cast<int>(end - steps.begin());
}

std::uint8_t TScenarioRecord::modeByteFor(int mode) {
  requireBetween(mode, 1, 7, "scenario mode");
  // The mode goes in the high nibble and 1 in the low nibble: mode 3 gives 0x31.
  return checkedByte(mode * 16 + 1);
}

std::size_t TScenarioRecord::stepAddress(std::size_t recordAddress, int step) {
  requireBetween(step, 1, kScenarioStepCount, "scenario step");
  // Steps follow the two header bytes (mode, then group or zone): step 1 is at offset 2, and step
  // k at 2 + (k - 1) * the step size.
  return recordAddress + 2 + TScenarioStep::kSize * static_cast<std::size_t>(step - 1);
}

std::optional<TScenarioRecord> TScenarioRecord::decode(std::span<const std::uint8_t> bytes,
                                                       std::size_t address) {
  const auto b = recordBytes(bytes, address, kSize);
  if (!b) return std::nullopt;
  TScenarioRecord rec;
  rec.modeByte = (*b)[0];
  rec.groupOrZone = (*b)[1];
  for (int i = 1; i <= kScenarioStepCount; ++i)
    rec.steps[static_cast<std::size_t>(i - 1)] = *TScenarioStep::decode(*b, stepAddress(0, i));
  return rec;
}

void TScenarioRecord::encode(std::span<std::uint8_t> bytes, std::size_t address) const {
  // Check the whole record first so that a failing step leaves the bytes untouched.
  for (const TScenarioStep& s : steps) requireBetween<unsigned>(s.outputCode, 0, 0x7F, "step code");
  // The record's place is checked here, also before any byte is written.
  const std::span<std::uint8_t> r = recordBytes(bytes, address, kSize, "scenario record");
  r[0] = modeByte;
  r[1] = groupOrZone;
  for (int i = 1; i <= kScenarioStepCount; ++i)
    steps[static_cast<std::size_t>(i - 1)].encode(r, stepAddress(0, i));
}

std::size_t scenarioRecordAddress(std::size_t tableStart, int scenario) {
  requireBetween(scenario, 1, kScenarioCount, "scenario");
  // Records are packed with no gap, and scenario 1 starts at tableStart.
  return tableStart + TScenarioRecord::kSize * static_cast<std::size_t>(scenario - 1);
}

std::uint8_t relayUnitOutputIndex(int unit, int relay) {
  requireBetween(unit, 1, 6, "relay unit");
  requireBetween(relay, 1, 8, "relay");
  // Unit 2 relay 3 gives 10. Indexes run from 0 to 47 in the same order as the relay-unit table
  // records.
  return checkedByte((unit - 1) * 8 + relay - 1);
}

// ---- TSmokeLinkGroup

std::optional<TSmokeLinkGroup> TSmokeLinkGroup::decode(std::span<const std::uint8_t> bytes,
                                                       std::size_t address) {
  const auto b = recordBytes(bytes, address, kSize);
  if (!b) return std::nullopt;
  const std::span<const std::uint8_t> r = *b;
  TSmokeLinkGroup g;
  g.usage = r[0];
  g.direction = r[1];
  // The (page, index) pairs start at byte 2: object j takes bytes 2j and 2j + 1.
  for (std::size_t j = 1; j <= g.objects.size(); ++j) g.objects[j - 1] = {r[2 * j], r[2 * j + 1]};
  return g;
}

void TSmokeLinkGroup::encode(std::span<std::uint8_t> bytes, std::size_t address) const {
  const std::span<std::uint8_t> r = recordBytes(bytes, address, kSize, "smoke-link group");
  r[0] = usage;
  r[1] = direction;
  for (std::size_t j = 1; j <= objects.size(); ++j) {
    r[2 * j] = objects[j - 1].page;
    r[2 * j + 1] = objects[j - 1].index;
  }
}

// ---- Zone names and texts

void writeZoneName(std::span<std::uint8_t> bytes, std::size_t address, const QByteArray& name) {
  const auto length = static_cast<std::size_t>(name.size());
  // The length is checked before any write, so a name that is too long leaves the bytes as they
  // were.
  if (length > kZoneNameSize) {
    throw std::invalid_argument("zone name of " + std::to_string(length) +
                                " characters is longer than 16");
  }
  const std::span<std::uint8_t> r = recordBytes(bytes, address, kZoneNameSize, "zone name");
  // Shorter names are padded with 0x20 to the full 16 bytes; no terminator is written.
  std::fill(r.begin(), r.end(), std::uint8_t{0x20});
  for (std::size_t i = 0; i < length; ++i) {
    r[i] = AnsiToLcd(static_cast<std::uint8_t>(name[static_cast<qsizetype>(i)]));
  }
}

namespace {

// Bytes from `address` to the end of the array, at most `limit`; none when it lies outside.
std::span<const std::uint8_t> availableBytes(std::span<const std::uint8_t> bytes,
                                             std::size_t address, std::size_t limit) {
  // Never throws: an address outside the array gives an empty span, and a field that runs past the
  // end is cut short.
  if (address >= bytes.size()) return {};
  return bytes.subspan(address, std::min(limit, bytes.size() - address));
}

// Display codes to Windows-1251, in one array.
QByteArray ansiOf(std::span<const std::uint8_t> codes) {
  if (codes.empty()) return {};
  // Leaving the array uninitialized is enough, since transform overwrites every byte.
  QByteArray text(static_cast<qsizetype>(codes.size()), Qt::Uninitialized);
  std::transform(codes.begin(), codes.end(), text.begin(),
                 [](std::uint8_t c) { return static_cast<char>(LcdToAnsi(c)); });
  return text;
}

}  // namespace

std::span<const std::uint8_t> zoneNameCodes(std::span<const std::uint8_t> bytes,
                                            std::size_t address) {
  // Gives the full 16 bytes when they fit, padding included.
  return availableBytes(bytes, address, kZoneNameSize);
}

QByteArray readZoneName(std::span<const std::uint8_t> bytes, std::size_t address) {
  return ansiOf(zoneNameCodes(bytes, address));
}

std::optional<std::size_t> writeDisplayText(std::span<std::uint8_t> bytes, std::size_t address,
                                            const QByteArray& text, std::size_t end) {
  // The text needs its length plus one byte for the 0 terminator.
  const std::size_t needed = static_cast<std::size_t>(text.size()) + 1;
  // End must lie inside the array, and the text with its terminator must fit before end; otherwise
  // the result is none and nothing is written.
  if (end > bytes.size() || !fitsInside(end, address, needed)) return std::nullopt;
  for (qsizetype i = 0; i < text.size(); ++i) {
    bytes[address + static_cast<std::size_t>(i)] = AnsiToLcd(static_cast<std::uint8_t>(text[i]));
  }
  bytes[address + needed - 1] = 0;
  // Returns the next free address: 5 characters at 0x2000 end with the 0 at 0x2005 and return
  // 0x2006.
  return address + needed;
}

std::span<const std::uint8_t> displayTextCodes(std::span<const std::uint8_t> bytes,
                                               std::size_t address, std::size_t maxLength) {
  const auto codes = availableBytes(bytes, address, maxLength);
  // Stops at the first 0, at maxLength or at the end of the array, whichever comes first; the 0
  // itself is not included.
  return {codes.begin(), std::find(codes.begin(), codes.end(), std::uint8_t{0})};
}

QByteArray readDisplayText(std::span<const std::uint8_t> bytes, std::size_t address,
                           std::size_t maxLength) {
  return ansiOf(displayTextCodes(bytes, address, maxLength));
}

}  // namespace kalvo
