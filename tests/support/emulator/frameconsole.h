#pragma once

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "tests/support/emulator/emulatedline.h"

// The far end of the service console's serial line: alarm consoles on a bus of 7-byte frames and,
// in the remote mode, the link unit in front of them.
//
// A frame is destination, source, code, argument 1, argument 2, argument 3 and a checksum (the
// bitwise NOT of the 8-bit sum of the six bytes before it). A reply may carry a data block: then
// argument 3 is its length N, and N data bytes and a block checksum follow the header. The link
// unit greets every open of the port with the single byte "!".
//
// What the devices do:
// - The link unit (Options::linkUnit) sends "!" once after each open of the program's port, and
//   confirms a frame addressed to a link unit (32 to 36) from that address with the frame's code
//   and arguments.
// - A console confirms a frame addressed to it with a frame of its code set: the code with bit 7
//   set (an older console) or cleared (a newer one), and the frame's two arguments. It answers
//   the debug request (code 0x0E): an older console with a reply whose 7-byte block holds the
//   sign, the status and the line as its 4th, 5th and 6th bytes; a newer one with a frame of code
//   0x2E carrying them in argument 1, argument 2 and the source byte (as the program reads them).
// - Frames to any other address are heard and not answered.
// - Unasked, the consoles send any bytes at all (sendRaw: an eventFrame, noise, a frame made by
//   hand, printer text).
//
// Received bytes are cut into frames by count and checksum: a window of 7 bytes whose checksum
// fails loses its first byte, so that the next frame is found again. A pseudo-terminal carries
// 8 bits a byte: the parity of the bytes (the local mode's mark-parity address byte) cannot be
// seen here, so none is recorded; the fake serial device under the port shows parity.
//
// Thread safety: the test calls the public functions from any thread; the line calls the
// LineDevice functions on its own thread.
namespace kalvo::test {

class FrameConsole final : public LineDevice {
 public:
  static constexpr int kFrameSize = 7;
  static constexpr std::uint8_t kServiceAddress = 0x20;  // the service console on the bus
  static constexpr std::uint8_t kLinkAck = 0x21;         // "!"
  static constexpr std::uint8_t kFirstLinkUnit = 32;
  static constexpr std::uint8_t kLastLinkUnit = 36;
  static constexpr std::uint8_t kDebugRequest = 0x0E;
  static constexpr std::uint8_t kNewerDebugCode = 0x2E;
  static constexpr int kDebugBlockSize = 7;

  enum class CodeSet { Older, Newer };

  struct Console {
    std::uint8_t address = 0;
    CodeSet codeSet = CodeSet::Older;
    std::uint8_t debugSign = 0;  // what the debug reply carries
    std::uint8_t debugStatus = 0;
    std::uint8_t debugLine = 0;
  };

  struct Options {
    bool linkUnit = true;  // the remote mode: a link unit between the port and the consoles
    std::vector<Console> consoles{Console{}};
    std::chrono::milliseconds ackDelay{5};    // from an open to the link unit's "!"
    std::chrono::milliseconds replyDelay{5};  // from a frame's last byte to its answer
  };

  // What goes wrong with one answer (the link unit's "!" or a reply).
  enum class Fault {
    None,
    Silence,           // no answer
    BadChecksum,       // the header checksum is wrong; for "!", another byte comes instead
    BadBlockChecksum,  // the block checksum is wrong (a reply without a block goes out good)
    Late,              // the answer comes `delay` later
    Split,       // the answer comes in two writes: `splitAt` bytes, then the rest `delay` later
    ExtraBytes,  // `bytes` come behind the answer: in its write, or `delay` after it
    Noise,       // `bytes` come in place of the answer
  };
  struct FaultStep {
    Fault kind = Fault::None;
    std::chrono::milliseconds delay{0};
    int splitAt = 3;
    QByteArray bytes;  // empty: one byte 0x55 for ExtraBytes, five garbage bytes for Noise
    int times = 1;     // answers in a row that it applies to; -1: every one from now on
  };

  // A frame the consoles' side heard.
  struct Heard {
    QByteArray bytes;      // the 7 bytes as they came
    int open = 0;          // the program's opens of the port when it came (1: the first open)
    bool greeted = false;  // the link unit had sent "!" in that open before it came
    bool answered = false;
  };

  explicit FrameConsole(Options options);

  // Faults for the answers that come next, applied in order (after those already planned);
  // answers beyond the plan are good. Acknowledgements and replies have plans of their own.
  void planAcks(const std::vector<FaultStep>& steps);
  void planReplies(const std::vector<FaultStep>& steps);

  // Unasked bytes, `delay` from now, in one write. False when no line serves the device. Bytes
  // sent while the program's port is closed are dropped by its next open.
  bool sendRaw(const QByteArray& bytes, std::chrono::milliseconds delay = {});

  std::vector<Heard> frames() const;
  QByteArray receivedBytes() const;  // every byte from the program, in order
  int discardedBytes() const;        // bytes that belonged to no frame
  int greetings() const;             // "!" sent (or its fault played in its place)
  // The program's opens the line has told of: what is sent after one reaches that session (what
  // was queued before the program's open is dropped with the old session).
  int opensHeard() const;

  // Frame building, for the tests as for the device.
  static std::uint8_t checksum(const QByteArray& bytes);
  static QByteArray frame(std::uint8_t dest, std::uint8_t src, std::uint8_t code, std::uint8_t arg1,
                          std::uint8_t arg2, std::uint8_t arg3 = 0);
  // A header with N = block size, the block and its checksum (a plain frame for an empty block).
  static QByteArray reply(std::uint8_t dest, std::uint8_t src, std::uint8_t code, std::uint8_t arg1,
                          std::uint8_t arg2, const QByteArray& block);
  // An event frame to the service console.
  static QByteArray eventFrame(std::uint8_t source, std::uint8_t code, std::uint8_t arg1,
                               std::uint8_t arg2);

  // LineDevice, on the line's thread.
  void sessionStarted() override;
  void received(std::uint8_t byte, WireClock::time_point at, LineSender& line) override;
  void programOpened(WireClock::time_point at, LineSender& line) override;
  void attached(EmulatedLine* line) override;

 private:
  QByteArray defaultAnswer(const QByteArray& frame) const;
  static FaultStep takeFault(std::deque<FaultStep>& plan);
  // Sends `answer` at `at` as `fault` has it; false when nothing of it goes out.
  static bool play(const FaultStep& fault, QByteArray answer, WireClock::time_point at,
                   LineSender& line);

  mutable std::mutex mutex_;
  Options options_;
  std::deque<FaultStep> ackPlan_;
  std::deque<FaultStep> replyPlan_;
  EmulatedLine* line_ = nullptr;

  std::vector<Heard> frames_;
  QByteArray received_;
  QByteArray partial_;  // bytes of a frame still coming
  int discarded_ = 0;
  int greetings_ = 0;
  int opensHeard_ = 0;
  int greetedOpen_ = 0;                             // the open of the last "!"
  std::optional<WireClock::time_point> greetedAt_;  // ... and when it went out
};

}  // namespace kalvo::test
