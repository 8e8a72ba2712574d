/*
 * Emulates the consoles' side of the line: the line hands in each byte on its own thread, and
 * received() gathers the bytes into 7-byte frames by checksum. Each frame that addresses the link
 * unit or a configured console gets an answer from defaultAnswer, and play sends it with the next
 * step of the reply plan applied. Each open of the port makes the link unit send its "!" under the
 * ack plan. The open number and time of that greeting let each heard frame record whether it came
 * after the greeting in its own open. One mutex guards all state, because the test reads results
 * from its own thread while the line calls in.
 */
#include "tests/support/emulator/frameconsole.h"

#include <algorithm>
#include <utility>

namespace kalvo::test {

namespace {

std::uint8_t byteAt(const QByteArray& bytes, qsizetype i) {
  return static_cast<std::uint8_t>(bytes.at(i));
}

// Used by play only when a step leaves `bytes` empty: ExtraBytes appends this one byte, and Noise
// replaces the whole answer with the five below.
const QByteArray kDefaultExtra("\x55", 1);
const QByteArray kDefaultNoise("\x13\xC4\x00\xFF\x6A", 5);

}  // namespace

FrameConsole::FrameConsole(Options options) : options_(std::move(options)) {}

void FrameConsole::planAcks(const std::vector<FaultStep>& steps) {
  const std::lock_guard lock(mutex_);
  ackPlan_.insert(ackPlan_.end(), steps.begin(), steps.end());
}

void FrameConsole::planReplies(const std::vector<FaultStep>& steps) {
  const std::lock_guard lock(mutex_);
  replyPlan_.insert(replyPlan_.end(), steps.begin(), steps.end());
}

// The bytes are posted to the line and timed from the `now` its callback receives, so `delay`
// counts from when the line runs the callback, not from this call.
bool FrameConsole::sendRaw(const QByteArray& bytes, std::chrono::milliseconds delay) {
  const std::lock_guard lock(mutex_);
  if (line_ == nullptr) return false;
  line_->post([bytes, delay](WireClock::time_point now, LineSender& line) {
    line.send(bytes, now + delay);
  });
  return true;
}

std::vector<FrameConsole::Heard> FrameConsole::frames() const {
  const std::lock_guard lock(mutex_);
  return frames_;
}

QByteArray FrameConsole::receivedBytes() const {
  const std::lock_guard lock(mutex_);
  return received_;
}

int FrameConsole::discardedBytes() const {
  const std::lock_guard lock(mutex_);
  return discarded_;
}

int FrameConsole::greetings() const {
  const std::lock_guard lock(mutex_);
  return greetings_;
}

int FrameConsole::opensHeard() const {
  const std::lock_guard lock(mutex_);
  return opensHeard_;
}

// The sum is taken over all bytes and only its low 8 bits are inverted. For example, 0x20, 0x01,
// 0x94, 0, 0, 0 sums to 0xB5, which gives 0x4A; an empty input gives 0xFF.
std::uint8_t FrameConsole::checksum(const QByteArray& bytes) {
  unsigned sum = 0;
  for (const char b : bytes) sum += static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(~sum & 0xFFu);
}

QByteArray FrameConsole::frame(std::uint8_t dest, std::uint8_t src, std::uint8_t code,
                               std::uint8_t arg1, std::uint8_t arg2, std::uint8_t arg3) {
  QByteArray f;
  for (const std::uint8_t b : {dest, src, code, arg1, arg2, arg3}) f.append(static_cast<char>(b));
  f.append(static_cast<char>(checksum(f)));
  return f;
}

// Argument 3 carries the block length cast to 8 bits, and the block's own checksum comes after the
// data. An empty block yields the plain 7-byte frame with argument 3 = 0.
QByteArray FrameConsole::reply(std::uint8_t dest, std::uint8_t src, std::uint8_t code,
                               std::uint8_t arg1, std::uint8_t arg2, const QByteArray& block) {
  QByteArray r = frame(dest, src, code, arg1, arg2, static_cast<std::uint8_t>(block.size()));
  if (block.isEmpty()) return r;
  r.append(block);
  r.append(static_cast<char>(checksum(block)));
  return r;
}

QByteArray FrameConsole::eventFrame(std::uint8_t source, std::uint8_t code, std::uint8_t arg1,
                                    std::uint8_t arg2) {
  return frame(kServiceAddress, source, code, arg1, arg2);
}

// The link unit check comes first, so with linkUnit set, addresses 32 to 36 get its echo even if a
// console is configured there. An empty result means the frame is heard but not answered. For
// example, code 0x05 is answered 0x85 by an older console, and code 0x85 is answered 0x05 by a
// newer one.
QByteArray FrameConsole::defaultAnswer(const QByteArray& f) const {
  const std::uint8_t dest = byteAt(f, 0);
  const std::uint8_t code = byteAt(f, 2);
  const std::uint8_t arg1 = byteAt(f, 3);
  const std::uint8_t arg2 = byteAt(f, 4);
  if (options_.linkUnit && dest >= kFirstLinkUnit && dest <= kLastLinkUnit) {
    return frame(kServiceAddress, dest, code, arg1, arg2);
  }
  const auto console = std::find_if(options_.consoles.begin(), options_.consoles.end(),
                                    [dest](const Console& c) { return c.address == dest; });
  if (console == options_.consoles.end()) return {};
  const bool older = console->codeSet == CodeSet::Older;
  if (code == kDebugRequest) {
    if (!older) {
      return frame(kServiceAddress, console->debugLine, kNewerDebugCode, console->debugSign,
                   console->debugStatus);
    }
    // The older debug reply is code 0x8E with a 7-byte block holding sign, status and line at
    // indexes 3, 4 and 5; the remaining bytes stay zero.
    QByteArray block(kDebugBlockSize, '\0');
    block[3] = static_cast<char>(console->debugSign);
    block[4] = static_cast<char>(console->debugStatus);
    block[5] = static_cast<char>(console->debugLine);
    return reply(kServiceAddress, dest, static_cast<std::uint8_t>(code | 0x80u), arg1, arg2, block);
  }
  const auto answered = static_cast<std::uint8_t>(older ? code | 0x80u : code & 0x7Fu);
  return frame(kServiceAddress, dest, answered, arg1, arg2);
}

// A step with times > 1 is counted down in place and stays at the front; times 1 or 0 is removed
// after this use; a negative count is never removed, so it applies to every later answer. An empty
// plan yields a default step, which is Fault::None.
FrameConsole::FaultStep FrameConsole::takeFault(std::deque<FaultStep>& plan) {
  if (plan.empty()) return {};
  FaultStep step = plan.front();
  if (step.times > 1) {
    --plan.front().times;
  } else if (step.times >= 0) {
    plan.pop_front();
  }
  return step;
}

// Silence is the only case that returns false. Split with splitAt outside 1 to size-1 falls
// through to a single write.
bool FrameConsole::play(const FaultStep& fault, QByteArray answer, WireClock::time_point at,
                        LineSender& line) {
  switch (fault.kind) {
    case Fault::None:
      break;
    case Fault::Silence:
      return false;
    case Fault::BadChecksum: {
      // For the one-byte "!", min(1, 7) - 1 = 0 inverts that byte itself; for a reply with a
      // block, only the header checksum changes.
      const qsizetype last = std::min<qsizetype>(answer.size(), kFrameSize) - 1;
      answer[last] = static_cast<char>(~byteAt(answer, last));
      break;
    }
    case Fault::BadBlockChecksum:
      // A reply with a block is at least 7 + 1 + 1 = 9 bytes, so plain 7-byte frames and "!" pass
      // through unchanged.
      if (answer.size() > kFrameSize + 1) {
        answer.back() = static_cast<char>(~byteAt(answer, answer.size() - 1));
      }
      break;
    case Fault::Late:
      at += fault.delay;
      break;
    case Fault::Split:
      if (fault.splitAt > 0 && fault.splitAt < answer.size()) {
        line.send(answer.left(fault.splitAt), at);
        line.send(answer.mid(fault.splitAt), at + fault.delay);
        return true;
      }
      break;
    case Fault::ExtraBytes: {
      const QByteArray extra = fault.bytes.isEmpty() ? kDefaultExtra : fault.bytes;
      if (fault.delay.count() == 0) {
        answer.append(extra);
      } else {
        line.send(answer, at);
        line.send(extra, at + fault.delay);
        return true;
      }
      break;
    }
    case Fault::Noise:
      answer = fault.bytes.isEmpty() ? kDefaultNoise : fault.bytes;
      break;
  }
  line.send(answer, at);
  return true;
}

// Runs before programOpened on each open, so a half-gathered frame from the last session cannot
// combine with new bytes.
void FrameConsole::sessionStarted() {
  const std::lock_guard lock(mutex_);
  // A frame cut short by a close or a reopen is lost with its session.
  partial_.clear();
}

// greetedAt_ is cleared first so that frames in this open are never credited with an earlier
// open's greeting. greetings_ counts even when the ack plan silences the "!".
void FrameConsole::programOpened(WireClock::time_point at, LineSender& line) {
  const std::lock_guard lock(mutex_);
  ++opensHeard_;
  greetedAt_.reset();
  greetedOpen_ = line_ != nullptr ? line_->programOpens() : 0;
  if (!options_.linkUnit) return;
  ++greetings_;
  const FaultStep fault = takeFault(ackPlan_);
  const WireClock::time_point due = at + options_.ackDelay;
  const bool sent = play(fault, QByteArray(1, static_cast<char>(kLinkAck)), due, line);
  // greetedAt_ is set only when a real "!" goes out: Silence sends nothing, BadChecksum sends the
  // inverted byte, and Noise sends other bytes. Late moves the time to when the byte actually
  // leaves.
  if (sent && fault.kind != Fault::BadChecksum && fault.kind != Fault::Noise) {
    greetedAt_ = fault.kind == Fault::Late ? due + fault.delay : due;
  }
}

// Only one 7-byte window is checked per arriving byte. On failure, one byte is dropped and
// counted, which leaves six, so the next byte tests the window shifted by one.
void FrameConsole::received(std::uint8_t byte, WireClock::time_point at, LineSender& line) {
  const std::lock_guard lock(mutex_);
  received_.append(static_cast<char>(byte));
  partial_.append(static_cast<char>(byte));
  if (partial_.size() < kFrameSize) return;
  if (checksum(partial_.left(kFrameSize - 1)) != byteAt(partial_, kFrameSize - 1)) {
    partial_.remove(0, 1);
    ++discarded_;
    return;
  }
  const int open = line_ != nullptr ? line_->programOpens() : 0;
  // A frame counts as greeted only if it is in the same open as the last "!" and that byte left no
  // later than the frame's last byte.
  const bool greeted = open == greetedOpen_ && greetedAt_.has_value() && *greetedAt_ <= at;
  Heard heard{partial_, open, greeted, false};
  partial_.clear();
  const QByteArray answer = defaultAnswer(heard.bytes);
  if (!answer.isEmpty()) {
    // The answer is timed from the frame's last byte plus replyDelay. `answered` stays false for
    // frames nobody addresses and for a Silence step.
    heard.answered = play(takeFault(replyPlan_), answer, at + options_.replyDelay, line);
  }
  frames_.push_back(heard);
}

void FrameConsole::attached(EmulatedLine* line) {
  const std::lock_guard lock(mutex_);
  line_ = line;
}

}  // namespace kalvo::test
