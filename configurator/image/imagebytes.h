#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

// Checked byte arithmetic for the console image: a value that does not fit its byte, or a place
// that does not fit the array, is an error and never a silently wrapped or clipped byte.
namespace kalvo {

// True when `length` bytes from `address` lie inside an array of `size` bytes (no overflow).
constexpr bool fitsInside(std::size_t size, std::size_t address, std::size_t length) {
  return address <= size && length <= size - address;
}

// Throws std::out_of_range when the bytes do not fit (writes of our own: a fault of the caller).
inline void requireInside(std::size_t size, std::size_t address, std::size_t length,
                          const char* what) {
  if (!fitsInside(size, address, length)) {
    throw std::out_of_range(std::string(what) + ": " + std::to_string(length) +
                            " bytes at address " + std::to_string(address) +
                            " do not fit the image of " + std::to_string(size) + " bytes");
  }
}

// The value as one byte; throws std::out_of_range when it does not fit.
template <class T>
constexpr std::uint8_t checkedByte(T value) {
  if (!std::in_range<std::uint8_t>(value)) {
    throw std::out_of_range("value " + std::to_string(value) + " does not fit one byte");
  }
  return static_cast<std::uint8_t>(value);
}

// Throws std::invalid_argument unless first <= value <= last.
template <class T>
constexpr void requireBetween(T value, T first, T last, const char* what) {
  if (value < first || value > last) {
    throw std::invalid_argument(std::string(what) + " " + std::to_string(value) + " is outside " +
                                std::to_string(first) + " to " + std::to_string(last));
  }
}

// `count` bits of `value` from bit `first` on, as an unsigned number (all bit work is unsigned).
constexpr unsigned bitField(unsigned value, unsigned first, unsigned count) {
  return (value >> first) & ((1U << count) - 1U);
}

constexpr std::uint8_t highByte(std::uint16_t value) {
  return static_cast<std::uint8_t>(bitField(value, 8, 8));
}
constexpr std::uint8_t lowByte(std::uint16_t value) {
  return static_cast<std::uint8_t>(bitField(value, 0, 8));
}
constexpr std::uint16_t bigEndianWord(std::uint8_t high, std::uint8_t low) {
  return static_cast<std::uint16_t>((unsigned{high} << 8) | unsigned{low});
}

}  // namespace kalvo
