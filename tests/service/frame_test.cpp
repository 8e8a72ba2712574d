#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "service/protocol/frame.h"

namespace kalvo::service {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FrameTest, SevenBytesWithTheNotOfTheSum) {
  // 05 + 20 + 8A + 12 + 03 + 00 = C4, NOT = 3B.
  EXPECT_EQ(makeFrame(0x05, 0x20, 0x8A, 0x12, 0x03, 0x00),
            (Frame{0x05, 0x20, 0x8A, 0x12, 0x03, 0x00, 0x3B}));
  EXPECT_EQ(makeFrame(0, 0, 0, 0, 0, 0)[6], 0xFF);
  EXPECT_EQ(makeFrame(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF)[6], 0x05);  // sum FA modulo 256
}

// A reply header from a console, with the block length in byte 5, followed by the block.
Bytes reply(std::uint8_t blockLength, const Bytes& block, bool blockChecksum = true) {
  const Frame header = makeFrame(0x05, 0x20, 0x0E, 0x00, 0x29, blockLength);
  Bytes out(header.begin(), header.end());
  for (const std::uint8_t b : block) out.push_back(b);
  if (blockChecksum) out.push_back(frameChecksum(block));
  return out;
}

TEST(FrameTest, ReplyIsCheckedHeaderFirstThenTheBlockItAnnounces) {
  Bytes badHeader = reply(0, {}, false);
  badHeader[3] ^= 0x01;
  Bytes badBlock = reply(3, {1, 2, 3});
  badBlock[10] ^= 0x80;
  // A length from the line far beyond the bytes received: no byte past them is read (the
  // sanitizer build checks this with the exact-size buffers below).
  const Bytes huge = [] {
    Bytes b = reply(0xFF, {}, false);
    b.resize(15, 0x00);
    return b;
  }();
  const Bytes tooLongFor15 = [] {
    Bytes b = reply(8, {1, 2, 3, 4, 5, 6, 7, 8});  // 16 bytes announced
    b.resize(15);
    return b;
  }();
  const Bytes trailing = [] {
    Bytes b = reply(3, {9, 8, 7});
    b.resize(15, 0xEE);  // bytes after the block are not looked at
    return b;
  }();

  const struct {
    const char* name;
    Bytes bytes;
    ReplyCheck expected;
  } cases[] = {
      {"plain 7-byte reply", reply(0, {}, false), ReplyCheck::Good},
      {"header checksum wrong", badHeader, ReplyCheck::BadHeader},
      {"fewer than 7 bytes", Bytes{0x05, 0x20, 0x00}, ReplyCheck::BadHeader},
      {"block of 3", reply(3, {0x10, 0x20, 0x30}), ReplyCheck::Good},
      {"block checksum wrong", badBlock, ReplyCheck::BadBlock},
      {"block announced, none received", reply(3, {}, false), ReplyCheck::ShortBlock},
      {"block length 255 in 15 bytes", huge, ReplyCheck::ShortBlock},
      {"block of 8 in 15 bytes", tooLongFor15, ReplyCheck::ShortBlock},
      {"debug reply, block of 7", reply(7, {0, 0, 0, 4, 5, 6, 0}), ReplyCheck::Good},
      {"block shorter than the bytes received", trailing, ReplyCheck::Good},
  };
  for (const auto& c : cases) {
    const Bytes exact = c.bytes;  // heap buffer of exactly the bytes received
    EXPECT_EQ(checkReply(exact), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kalvo::service
