// The console emulator itself: sessions as the program opens and closes its port, and pacing.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "port/commport.h"
#include "tests/support/emulator/blockconsole.h"
#include "tests/support/emulator/emulatedline.h"
#include "tests/support/serial/serialtest.h"

namespace kalvo::test {
namespace {

using Mode = BlockConsole::Mode;

QByteArray pattern(int size, int seed) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i);
  return bytes;
}

// Every open starts over at block 0, also when a close and the next open follow at once.
TEST(ConsoleEmulator, EveryOpenOfThePortStartsANewSession) {
  ScopedPortTiming timing{ScopedPortTiming::withoutPauses()};
  BlockConsole console;
  EmulatedLine line(7, console);
  ASSERT_TRUE(line.ok());
  TCommPort port;
  port.setComNumber(7);
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    port.setOpen(true);
    ASSERT_TRUE(port.Open());
    const QByteArray block = pattern(64, round);
    port.Write(block.constData(), 64);
    ASSERT_TRUE(processUntil([&] { return port.InCount() == 1; })) << "round " << round;
    EXPECT_EQ(port.ReadByte(), BlockConsole::kBlockAck);
    port.setOpen(false);
  }
  const std::vector<BlockConsole::Session> sessions = console.sessions();
  ASSERT_EQ(sessions.size(), static_cast<std::size_t>(kRounds));
  for (const BlockConsole::Session& s : sessions) EXPECT_EQ(s.blocks.size(), 1U);
  EXPECT_EQ(console.memory().left(64), pattern(64, kRounds - 1));
}

// A read request in the middle of a block does not count; a block that the program leaves half
// sent is dropped with its session.
TEST(ConsoleEmulator, AHalfBlockIsDroppedWhenThePortCloses) {
  ScopedPortTiming timing{ScopedPortTiming::withoutPauses()};
  BlockConsole console;
  EmulatedLine line(7, console);
  TCommPort port;
  port.setComNumber(7);
  port.setOpen(true);
  port.Write(pattern(40, 1).constData(), 40);
  ASSERT_TRUE(
      console.waitFor([](const auto& s) { return !s.empty() && s.back().received.size() == 40; }));
  port.setOpen(false);
  port.setOpen(true);
  port.Write(pattern(64, 2).constData(), 64);
  ASSERT_TRUE(processUntil([&] { return port.InCount() == 1; }));
  EXPECT_EQ(console.lastSession().blocks.size(), 1U);
  EXPECT_EQ(console.memory().left(64), pattern(64, 2));
  port.setOpen(false);
}

// Paced at 19200 baud, 11 bits a byte: a block takes 64 byte times to arrive.
TEST(ConsoleEmulator, APacedBlockTakesItsWireTime) {
  ScopedPortTiming timing{ScopedPortTiming::withoutPauses()};
  BlockConsole console(Mode::Send);
  console.setMemory(pattern(0x10000, 3));
  LineOptions paced;
  paced.paced = true;
  EXPECT_EQ(paced.byteTime().count(), 572916);
  EmulatedLine line(7, console, paced);
  TCommPort port;
  port.setComNumber(7);
  port.setOpen(true);
  QElapsedTimer clock;
  clock.start();
  port.WriteByte(BlockConsole::kReadRequest);
  ASSERT_TRUE(processUntil([&] { return port.InCount() == 64; }));
  // The request and the block: 65 byte times, 37.2 ms.
  EXPECT_GE(clock.nsecsElapsed(), 65 * paced.byteTime().count());
  QByteArray got(64, '\0');
  port.Read(got.data(), 64);
  EXPECT_EQ(got, pattern(64, 3));
  port.setOpen(false);
}

}  // namespace
}  // namespace kalvo::test
