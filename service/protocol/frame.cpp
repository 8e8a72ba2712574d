/*
 * Builds and checks frames of the console bus. makeFrame appends to bytes 0 to 5 their
 * frameChecksum, and headerIntact checks a received header the same way. checkReply goes on to the
 * data block that byte 5 announces. replyLength gives the total length, so a reader knows how many
 * bytes to wait for.
 */
#include "service/protocol/frame.h"

#include <cstddef>

namespace kalvo::service {

std::uint8_t frameChecksum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (const std::uint8_t b : bytes) sum += b;
  // The unsigned sum may pass 255, so only its low byte is kept after the NOT; 0x12 and 0x34 sum
  // to 0x46, giving 0xB9.
  return static_cast<std::uint8_t>(~sum & 0xFFu);
}

Frame makeFrame(std::uint8_t dest, std::uint8_t src, std::uint8_t code, std::uint8_t arg1,
                std::uint8_t arg2, std::uint8_t arg3) {
  Frame f{dest, src, code, arg1, arg2, arg3, 0};
  f[6] = frameChecksum(std::span<const std::uint8_t>(f).first(6));
  return f;
}

bool headerIntact(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < static_cast<std::size_t>(kFrameSize)) return false;
  return frameChecksum(bytes.first(6)) == bytes[6];
}

int replyLength(std::span<const std::uint8_t> header) {
  const int block = header[5];
  // Header, N block bytes and one block checksum: N = 5 gives 7 + 6 = 13, N = 0 gives 7.
  return kFrameSize + (block == 0 ? 0 : block + 1);
}

ReplyCheck checkReply(std::span<const std::uint8_t> reply) {
  if (!headerIntact(reply)) return ReplyCheck::BadHeader;
  const std::size_t blockLength = reply[5];
  if (blockLength == 0) return ReplyCheck::Good;
  // The length comes from the line: the block and its checksum must be among the bytes received.
  if (reply.size() < blockLength + kFrameSize + 1) return ReplyCheck::ShortBlock;
  const auto block = reply.subspan(kFrameSize, blockLength);
  // The block checksum is the byte right after the block, at index 7 + N.
  if (frameChecksum(block) != reply[kFrameSize + blockLength]) return ReplyCheck::BadBlock;
  return ReplyCheck::Good;
}

}  // namespace kalvo::service
