/*
 * Holds the console's 64 KB image as one byte vector filled with the unwritten value. Every range,
 * single byte and copy is checked by requireInside before the vector is touched, so an address
 * outside it throws instead of being read or written. copyOut and copyIn move ranges between the
 * vector and a QByteArray.
 */
#include "configurator/image/configimage.h"

#include <algorithm>

#include "configurator/image/imagebytes.h"

namespace kalvo {

ConfigImage::ConfigImage() : bytes_(kImageSize, kUnwrittenByte) {}

void ConfigImage::reset() { std::fill(bytes_.begin(), bytes_.end(), kUnwrittenByte); }

std::span<std::uint8_t> ConfigImage::range(ImageRange r) {
  requireInside(bytes_.size(), r.start, r.size, "image range");
  return bytes().subspan(r.start, r.size);
}

std::span<const std::uint8_t> ConfigImage::range(ImageRange r) const {
  requireInside(bytes_.size(), r.start, r.size, "image range");
  return bytes().subspan(r.start, r.size);
}

std::uint8_t ConfigImage::at(std::size_t address) const {
  requireInside(bytes_.size(), address, 1, "image byte");
  return bytes_[address];
}

void ConfigImage::set(std::size_t address, std::uint8_t value) {
  requireInside(bytes_.size(), address, 1, "image byte");
  bytes_[address] = value;
}

QByteArray ConfigImage::copyOut(ImageRange r) const {
  const std::span<const std::uint8_t> part = range(r);
  // Leaving the array uninitialized is enough, because std::copy fills every byte of it on the
  // next line.
  QByteArray out(static_cast<qsizetype>(part.size()), Qt::Uninitialized);
  std::copy(part.begin(), part.end(), reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

void ConfigImage::copyIn(std::size_t address, const QByteArray& data) {
  const auto size = static_cast<std::size_t>(data.size());
  // The check comes before the copy, so an array that runs past the image throws without changing
  // any byte.
  requireInside(bytes_.size(), address, size, "image copy");
  const auto* first = reinterpret_cast<const std::uint8_t*>(data.constData());
  std::copy(first, first + size, bytes_.begin() + static_cast<std::ptrdiff_t>(address));
}

}  // namespace kalvo
