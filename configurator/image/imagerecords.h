#pragma once

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "complex/valueforms.h"
#include "configurator/image/imagebytes.h"

// The records of the console image, as plain values. Each is read and written at an explicit
// address of a byte array, multi-byte numbers high byte first:
// - decode() answers no record when the record does not lie wholly inside the array, so bytes
//   from a damaged image can never make a read leave it;
// - encode() throws std::out_of_range when the record does not fit the array, and
//   std::invalid_argument when a field does not fit its bits; it writes nothing then.
namespace kalvo {

// `TDetectorEntry`: one slot of a line page.
struct TDetectorEntry {
  static constexpr std::size_t kSize = 4;
  static constexpr std::uint16_t kNoText = 0xFFFF;
  static constexpr std::uint16_t kNoZoneMatch = 256;  // the zone name matched no zone

  bool switchedOff = true;        // byte 0 bit 7
  std::uint16_t zoneValue = 255;  // 9 bits over bytes 0 and 1; 0 to 255 = zone number - 1
  std::uint8_t type = 0;          // byte 1 bits 0 to 2, the `DetectorType` code
  std::uint16_t textAddress = kNoText;

  bool hasText() const { return textAddress != kNoText; }
  // The zone number - 1 that readers take: the low 8 bits of the zone value.
  std::uint8_t zoneIndex() const { return static_cast<std::uint8_t>(bitField(zoneValue, 0, 8)); }

  static TDetectorEntry empty() { return {}; }  // 87 F8 FF FF
  static std::optional<TDetectorEntry> decode(std::span<const std::uint8_t> bytes,
                                              std::size_t address);
  void encode(std::span<std::uint8_t> bytes, std::size_t address) const;  // zone value <= 256
  bool operator==(const TDetectorEntry&) const = default;
};

// `TRelayRecord`: line relays, relay-unit relays and the first half of a module record.
struct TRelayRecord {
  static constexpr std::size_t kSize = 4;
  static constexpr auto kAnyZone = static_cast<std::uint8_t>(kAnyZoneIndex);

  bool lineControl = false;          // byte 0 bit 7 clear
  RelayMode mode = RelayMode::None;  // byte 0 bits 4 to 6
  bool pulse = false;                // byte 0 bit 2
  bool extinguishing = true;         // byte 0 bit 0 clear
  std::uint8_t zone = 0;             // byte 1: zone number - 1, 255 any zone
  std::uint8_t group = 0;            // byte 2: group number - 1
  std::uint8_t delay = 0;            // byte 3: the configured delay / 2

  static TRelayRecord none() { return {}; }  // 80 00 00 00
  static std::optional<TRelayRecord> decode(std::span<const std::uint8_t> bytes,
                                            std::size_t address);
  void encode(std::span<std::uint8_t> bytes, std::size_t address) const;
  bool operator==(const TRelayRecord&) const = default;
};

// `TModuleRecord`: an address module of the module table.
struct TModuleRecord {
  static constexpr std::size_t kSize = 8;

  TRelayRecord relay;
  std::uint8_t lineIndex = 0xFF;         // byte 4
  std::uint8_t zeroBasedAddress = 0xFF;  // byte 5: module address - 1
  // bytes 6 and 7 are always 0xFF

  static TModuleRecord none() { return {}; }  // 80 00 00 00 FF FF FF FF
  static std::optional<TModuleRecord> decode(std::span<const std::uint8_t> bytes,
                                             std::size_t address);
  void encode(std::span<std::uint8_t> bytes, std::size_t address) const;
  bool operator==(const TModuleRecord&) const = default;
};

// `TOutputAddress`: one output of the smoke-control table.
struct TOutputAddress {
  static constexpr std::size_t kSize = 2;

  std::uint8_t device = 0x0F;         // byte 0 high nibble: 0 console, 1-8 panels, 9-14 units
  std::uint8_t number = 0x0F;         // byte 0 low nibble: relay output, or the module's line
  std::uint8_t moduleAddress = 0xFF;  // byte 1: the module address itself; 0xFF = relay output

  bool isNone() const { return device == 0x0F && number == 0x0F; }  // byte 0 = 0xFF
  bool isModule() const { return !isNone() && moduleAddress != 0xFF; }

  static TOutputAddress none() { return {}; }  // FF FF
  // Throw std::invalid_argument outside device 0-14 / output 1-8, and device 0-8, line 1-8,
  // address 1-60.
  static TOutputAddress relayOutput(int device, int output);
  static TOutputAddress module(int device, int line, int address);

  static std::optional<TOutputAddress> decode(std::span<const std::uint8_t> bytes,
                                              std::size_t address);
  void encode(std::span<std::uint8_t> bytes, std::size_t address) const;
  bool operator==(const TOutputAddress&) const = default;
};

// Target codes of a direction's outputs. Throw std::invalid_argument outside scenario 1-64,
// device 0-8, unit 1-6, relay 1-8.
inline constexpr std::uint8_t kNoTarget = 0xFF;
std::uint8_t scenarioTargetCode(int scenario);
std::uint8_t relayTargetCode(int device, int relay);
std::uint8_t relayUnitTargetCode(int unit, int relay);

struct TDirectionTarget {
  std::uint8_t code = kNoTarget;
  std::uint8_t delay = 0;  // the relay's delay / 2
  bool operator==(const TDirectionTarget&) const = default;
};

struct TBduRef {
  std::uint8_t lineCode = 0xFF;       // 0xFF = no unit
  std::uint8_t zeroBasedAddress = 0;  // unit address - 1
  bool operator==(const TBduRef&) const = default;
};

// `TDirectionRecord`: one fire-extinguishing direction.
struct TDirectionRecord {
  static constexpr std::size_t kSize = 16;

  std::uint8_t zone = 0;           // byte 1: zone number - 1; 255 no zone matched
  TDirectionTarget start;          // bytes 2 and 3
  TDirectionTarget reserve;        // bytes 4 and 5
  TDirectionTarget technological;  // bytes 6 and 7
  std::array<TBduRef, 3> bdu{};    // bytes 8 to 13
  bool defined = false;            // byte 15; bytes 0 and 14 are 0

  // 00 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 00 00
  static TDirectionRecord undefined() { return {}; }
  static std::optional<TDirectionRecord> decode(std::span<const std::uint8_t> bytes,
                                                std::size_t address);
  void encode(std::span<std::uint8_t> bytes, std::size_t address) const;
  bool operator==(const TDirectionRecord&) const = default;
};

// `TScenarioStep`: one output switched by a relay scenario.
struct TScenarioStep {
  static constexpr std::size_t kSize = 3;

  // The default is the end mark, FF FF FF.
  bool switchOff = true;           // byte 0 bit 7: "ВЫКЛ"
  std::uint8_t outputCode = 0x7F;  // byte 0 bits 0 to 6
  std::uint8_t outputIndex = 0xFF;
  std::uint8_t delay = 0xFF;

  bool isEnd() const { return switchOff && outputCode == 0x7F; }  // first byte 0xFF
  static std::optional<TScenarioStep> decode(std::span<const std::uint8_t> bytes,
                                             std::size_t address);
  void encode(std::span<std::uint8_t> bytes, std::size_t address) const;
  bool operator==(const TScenarioStep&) const = default;
};

// `TScenarioRecord`: one relay scenario of the menu bank's scenario table. Byte 47 belongs to the
// menu-text file and is neither read nor written.
struct TScenarioRecord {
  static constexpr std::size_t kSize = 48;
  static constexpr std::uint8_t kNoScenario = 0xFF;

  // The default is 47 bytes of 0xFF: no scenario.
  std::uint8_t modeByte = kNoScenario;  // mode * 16 + 1
  std::uint8_t groupOrZone = 0xFF;
  std::array<TScenarioStep, kScenarioStepCount> steps{};

  bool present() const { return modeByte != kNoScenario; }
  std::uint8_t mode() const { return static_cast<std::uint8_t>(bitField(modeByte, 4, 3)); }
  int stepCount() const;  // the steps before the first end mark

  static std::uint8_t modeByteFor(int mode);  // 1 to 7; throws std::invalid_argument
  static std::size_t stepAddress(std::size_t recordAddress, int step);  // step 1 to 15
  static std::optional<TScenarioRecord> decode(std::span<const std::uint8_t> bytes,
                                               std::size_t address);
  void encode(std::span<std::uint8_t> bytes, std::size_t address) const;
  bool operator==(const TScenarioRecord&) const = default;
};

// Address of scenario nn (1 to 64) in a scenario table that starts at `tableStart`: bank offset
// 0x1300 of the menu-text image during a write, image address 0x9300 in an image read back.
std::size_t scenarioRecordAddress(std::size_t tableStart, int scenario);

// Output index of relay r (1 to 8) of relay unit u (1 to 6) in a scenario step: 0 to 47.
std::uint8_t relayUnitOutputIndex(int unit, int relay);

struct TSmokeLinkPair {
  std::uint8_t page = 0xFF;   // P: 0xFF = no object
  std::uint8_t index = 0xFF;  // I
  bool operator==(const TSmokeLinkPair&) const = default;
};

// `TSmokeLinkGroup`: the older reading of the smoke-control page, four groups of 64 bytes; the
// default is an empty group, all 0xFF.
struct TSmokeLinkGroup {
  static constexpr std::size_t kSize = 64;
  static constexpr int kGroupsPerPage = 4;
  static constexpr int kObjects = 31;

  std::uint8_t usage = 0xFF;                       // byte 0: 0xFF = empty group
  std::uint8_t direction = 0xFF;                   // byte 1: smoke-removal direction number - 1
  std::array<TSmokeLinkPair, kObjects> objects{};  // object j at bytes 2j and 2j + 1

  bool inUse() const { return usage != 0xFF; }
  static std::optional<TSmokeLinkGroup> decode(std::span<const std::uint8_t> bytes,
                                               std::size_t address);
  void encode(std::span<std::uint8_t> bytes, std::size_t address) const;
  bool operator==(const TSmokeLinkGroup&) const = default;
};

// Zone names and texts, in Windows-1251 bytes on our side and display codes in the image.
inline constexpr std::size_t kZoneNameSize = kMaxZoneNameLength;

// Writes a name of at most 16 characters, blank-filled to 16 bytes; a longer name throws
// std::invalid_argument (it would overrun the next name).
void writeZoneName(std::span<std::uint8_t> bytes, std::size_t address, const QByteArray& name);
// The 16 characters of a name (fewer when the array ends first), blanks included.
QByteArray readZoneName(std::span<const std::uint8_t> bytes, std::size_t address);
// The same characters as display codes, read in place.
std::span<const std::uint8_t> zoneNameCodes(std::span<const std::uint8_t> bytes,
                                            std::size_t address);

// Writes a text and its 0 byte at `address` when they end by `end` (one past the last byte they
// may use), and answers the address after them; writes nothing and answers none when they do not.
std::optional<std::size_t> writeDisplayText(std::span<std::uint8_t> bytes, std::size_t address,
                                            const QByteArray& text, std::size_t end);
// The characters up to the first 0 byte, at most `maxLength`, stopping at the end of the array.
QByteArray readDisplayText(std::span<const std::uint8_t> bytes, std::size_t address,
                           std::size_t maxLength = static_cast<std::size_t>(kMaxTextLength));
// The same characters as display codes, read in place.
std::span<const std::uint8_t> displayTextCodes(
    std::span<const std::uint8_t> bytes, std::size_t address,
    std::size_t maxLength = static_cast<std::size_t>(kMaxTextLength));

}  // namespace kalvo
