#include "tests/support/emulator/eventburst.h"

#include <cstdint>
#include <random>

#include "tests/support/emulator/frameconsole.h"

namespace kalvo::test {

namespace {

QByteArray eventOf(int i) {
  const auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
  const std::uint8_t source = byte(1 + i % 31);
  const std::uint8_t number = byte(i % 60);
  if (i % 2 == 0) {
    // Older set: fire, fault, short circuit, norm, sound off; device 0-7, line 1-8.
    static constexpr std::uint8_t kCodes[] = {0x94, 0x96, 0x98, 0x80, 0x84};
    const std::uint8_t a3 = byte(((i / 2) % 8) << 4 | (i / 3) % 8);
    return FrameConsole::eventFrame(source, kCodes[(i / 2) % 5], a3, number);
  }
  // Newer set: fire, fault, norm, sound off; device 0-8, line 1-8.
  static constexpr std::uint8_t kCodes[] = {0x25, 0x23, 0x21, 0x2A};
  const std::uint8_t a3 = byte(((i / 2) % 9) << 3 | i % 8);
  return FrameConsole::eventFrame(source, kCodes[(i / 2) % 4], a3, number);
}

// Seven bytes from `at` of `bytes` whose last is the checksum of the six before it.
bool passesAsFrame(const QByteArray& bytes, qsizetype at) {
  if (bytes.size() - at < FrameConsole::kFrameSize) return false;
  return FrameConsole::checksum(bytes.mid(at, FrameConsole::kFrameSize - 1)) ==
         static_cast<std::uint8_t>(bytes.at(at + FrameConsole::kFrameSize - 1));
}

}  // namespace

EventBurst eventBurst(int count, int strayEvery, unsigned seed) {
  std::mt19937 random(seed);
  EventBurst burst;
  for (int i = 0; i < count; ++i) {
    const QByteArray frame = eventOf(i);
    if (strayEvery > 0 && i % strayEvery == strayEvery - 1) {
      QByteArray stray;
      for (;;) {
        stray = QByteArray(static_cast<qsizetype>(1 + random() % 4), '\0');
        for (char& b : stray) b = static_cast<char>(random());
        const QByteArray ahead = stray + frame;
        bool clean = true;
        for (qsizetype at = 0; at < stray.size(); ++at) clean = clean && !passesAsFrame(ahead, at);
        if (clean) break;
      }
      burst.stream += stray;
      burst.strayBytes += static_cast<int>(stray.size());
    }
    burst.stream += frame;
    burst.frames.push_back(frame);
  }
  return burst;
}

}  // namespace kalvo::test
