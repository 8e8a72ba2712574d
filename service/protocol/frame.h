#pragma once

#include <array>
#include <cstdint>
#include <span>

// Frames of the console bus. Everything the service console sends is 7 bytes:
// destination, source, code, argument 1, argument 2, argument 3 (0 when sent; the block length N
// in a reply) and the checksum, the bitwise NOT of the 8-bit sum of bytes 0 to 5. A reply with
// N > 0 carries N data bytes and a block checksum (NOT of their sum) after its header.
namespace kalvo::service {

inline constexpr std::uint8_t kServiceSource = 0x20;  // our address on the bus
inline constexpr std::uint8_t kLinkAck = 0x21;        // "!" of a link unit
inline constexpr std::uint8_t kFirstLinkUnit = 32;    // link units answer from 32 to 36
inline constexpr int kFrameSize = 7;
inline constexpr int kRxFrameSize = 16;

using Frame = std::array<std::uint8_t, kFrameSize>;

// NOT of the 8-bit sum of the bytes.
std::uint8_t frameChecksum(std::span<const std::uint8_t> bytes);

Frame makeFrame(std::uint8_t dest, std::uint8_t src, std::uint8_t code, std::uint8_t arg1,
                std::uint8_t arg2, std::uint8_t arg3);

// At least 7 bytes whose byte 6 is the checksum of bytes 0 to 5.
bool headerIntact(std::span<const std::uint8_t> bytes);

enum class ReplyCheck {
  Good,
  BadHeader,   // header checksum wrong (or fewer than 7 bytes)
  ShortBlock,  // the block that byte 5 announces does not fit in the bytes received
  BadBlock,    // block checksum wrong
};

// The length of the reply whose intact header starts `header`: the header, and the block that its
// byte 5 announces with the block's checksum.
int replyLength(std::span<const std::uint8_t> header);

// Checks a reply as received: the header, then the announced block against the bytes at hand
// (before any block byte is looked at), then the block checksum.
ReplyCheck checkReply(std::span<const std::uint8_t> reply);

}  // namespace kalvo::service
