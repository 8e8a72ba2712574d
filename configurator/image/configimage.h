#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "complex/valueforms.h"

namespace kalvo {

// The console's whole memory as the configurator holds it: 64 KB, addresses 0x0000 to 0xFFFF.
inline constexpr std::size_t kImageSize = 0x10000;
// Unit of transfer over the line: block k holds the addresses 64 * k to 64 * k + 63.
inline constexpr std::size_t kBlockSize = 64;
inline constexpr std::size_t kBlockCount = kImageSize / kBlockSize;

// A range of image addresses [start, start + size).
struct ImageRange {
  std::size_t start = 0;
  std::size_t size = 0;

  constexpr std::size_t end() const { return start + size; }
  constexpr bool contains(std::size_t address, std::size_t length = 1) const {
    return address >= start && address <= end() && length <= end() - address;
  }
  constexpr bool operator==(const ImageRange&) const = default;
};

// The configuration (blocks 0 to 511) and, in an image read from the console, the menu texts,
// scenario table and archives (blocks 512 to 1023).
inline constexpr ImageRange ConfigBank{0x0000, 0x8000};
inline constexpr ImageRange MenuBank{0x8000, 0x8000};

constexpr ImageRange blockRange(std::size_t block) { return {block * kBlockSize, kBlockSize}; }

// Places in the menu bank, as bank offsets.
inline constexpr std::size_t kScenarioTableOffset = 0x1300;
inline constexpr std::size_t kFailureArchivePositionOffset = 0x2FFE;
inline constexpr std::size_t kFailureArchiveOffset = 0x3000;
inline constexpr std::size_t kFireArchivePositionOffset = 0x4FFE;
inline constexpr std::size_t kFireArchiveOffset = 0x5000;

// Every byte that nothing has written holds this value.
inline constexpr std::uint8_t kUnwrittenByte = 0xFF;

// `ConfigImage`: one array, shared by the encoder, the transfer, the decoders and the exports.
// Records are read and written through the functions of imagerecords.h over bytes(); every access
// is checked against the array.
class ConfigImage {
 public:
  ConfigImage();  // all 0xFF

  void reset();  // all 0xFF again

  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::span<std::uint8_t> range(ImageRange r);  // throws std::out_of_range
  std::span<const std::uint8_t> range(ImageRange r) const;

  std::uint8_t at(std::size_t address) const;  // throws std::out_of_range
  void set(std::size_t address, std::uint8_t value);

  // Copies for files and the line (".bin", "rus.lng", blocks); throw std::out_of_range.
  QByteArray copyOut(ImageRange r) const;
  void copyIn(std::size_t address, const QByteArray& data);

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace kalvo
