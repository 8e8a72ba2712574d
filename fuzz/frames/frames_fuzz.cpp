// Any bytes from the serial line, in pieces at any times, through the service console's data
// handler and poll cycle, on the fake port and the virtual clock of the tests. The input is a
// script in four parts:
//   setup:   flags (bits 0-1 mode: 1 local, 3 printer, else remote; bit 2 debug mode; bit 3 short
//            format; bits 4-7 commands queued at the start), then 4 bytes per command (destination,
//            code, argument 1, argument 2), then the writer's delay in ms;
//   then three streams, each a 16-bit length (low byte first) and its bytes:
//   greetings: read at every open of the port: what the link unit sends;
//   answers:   read for every frame that leaves the port: what comes back, in pieces;
//   line:      read every 250 ms: unasked bytes, and the user's actions (queue, debug, mode).
// Every frame handed on must be well formed for what was awaited (a reply's block and its
// checksum within the bytes taken), made of bytes that came in one run on the line, or be the
// event that a link unit's confirmation causes. The protocol is compiled in with the standard
// library's bounds checks, so that an index outside a frame stops the run.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "service/protocol/consoleprotocol.h"
#include "tests/support/fakeport.h"
#include "tests/support/virtualclock.h"

namespace {

using kalvo::service::CommMode;
using kalvo::service::ConsoleProtocol;
using kalvo::service::DebugData;
using kalvo::service::Lamp;
using kalvo::service::ReceivedFrame;
using kalvo::service::ReplyKind;
using kalvo::service::ServiceTiming;
using kalvo::test::FakePort;
using kalvo::test::VirtualClock;
using kalvo::test::VirtualTimer;
using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

constexpr milliseconds kLineStep{250};
constexpr milliseconds kRunTime{40'000};

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_frames: %s\n", what);
    std::abort();
  }
}

// NOT of the 8-bit sum, written here apart from the protocol's own.
std::uint8_t notSum(const std::uint8_t* bytes, std::size_t count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<std::uint8_t>(~sum & 0xFFu);
}

Bytes frameOf(std::uint8_t dest, std::uint8_t src, std::uint8_t code, std::uint8_t a1,
              std::uint8_t a2, std::uint8_t a3) {
  Bytes f{dest, src, code, a1, a2, a3, 0};
  f[6] = notSum(f.data(), 6);
  return f;
}

class Stream {
 public:
  Stream() = default;
  Stream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t u8() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  Bytes bytes(std::size_t count) {
    Bytes b;
    for (std::size_t i = 0; i < count; ++i) b.push_back(u8());
    return b;
  }
  bool empty() const { return size_ == 0; }
  Stream take(std::size_t count) {
    count = std::min(count, size_);
    Stream part(data_, count);
    data_ += count;
    size_ -= count;
    return part;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

struct Command {
  std::uint8_t dest, code, arg1, arg2;
};

class Run;

// The window as the protocol sees it, checking every frame handed on.
class CheckingView final : public kalvo::service::ProtocolView {
 public:
  explicit CheckingView(Run& run) : run_(run) {}
  void setLamp(Lamp) override {}
  void setCommandText(const QString&) override {}
  void setStateText(const QString&) override {}
  void setDebugData(std::optional<DebugData> d) override;
  int consoleAddress() const override { return address; }
  void frameReceived(const ReceivedFrame& frame) override;

  int address = 0;

 private:
  Run& run_;
  // The last reply handed on; the event frames that came behind it in the same read are handed on
  // before the exchange ends, so before the event that a link unit's reply causes.
  Bytes lastReply_;
  bool lastFromLinkUnit_ = false;
};

class Run {
 public:
  Run(const std::uint8_t* data, std::size_t size) {
    Stream input(data, size);
    const std::uint8_t flags = input.u8();
    const int commands = std::min(flags >> 4, 9);
    for (int i = 0; i < commands; ++i) {
      const Bytes c = input.bytes(4);
      initial_.push_back({c[0], c[1], c[2], c[3]});
    }
    port.writerDelay = milliseconds(input.u8());
    for (Stream* s : {&greetings_, &answers_, &line_}) {
      const std::size_t length = input.u8() | (std::size_t{input.u8()} << 8);
      *s = input.take(length);
    }

    port.setTriggerHandler([this](int count) { protocol.CommPort1TriggerAvail(count); });
    timer2.onTimeout = [this] { protocol.Timer2Timer(); };
    port.setOpen(true);
    port.onOpened = [this] { greet(); };
    port.onFrame = [this](const Bytes& frame) { answer(frame); };
    switch (flags & 3) {
      case 1:
        protocol.setMode(CommMode::Local);
        break;
      case 3:
        protocol.setMode(CommMode::Printer);
        break;
      default:
        protocol.setMode(CommMode::Remote);
        break;
    }
    protocol.setDebugMode((flags & 4) != 0);
    protocol.setShortFormatConsole((flags & 8) != 0);
    for (const Command& c : initial_) queue(c);
    timer2.setInterval(milliseconds(1000));
    timer2.start();
    clock.after(kLineStep, [this] { lineStep(); });
  }

  void go() {
    while (clock.now() < kRunTime) clock.advance(kLineStep);
    protocol.shutdown();
    check(clock.refusedWaits == 0, "a wait was started inside another");
    check(!clock.waiting(), "a wait outlived the run");
    for (const auto& slot : protocol.CommandQueue()) {
      check(slot.TriesLeft <= ConsoleProtocol::kTriesPerCommand, "more tries than a command has");
    }
  }

  bool queued(std::uint8_t code, std::uint8_t arg1, std::uint8_t arg2) const {
    return std::any_of(all_.begin(), all_.end(), [&](const Command& c) {
      return c.code == code && c.arg1 == arg1 && c.arg2 == arg2;
    });
  }
  // The frame came on the line as one run of bytes, in this order.
  bool cameOnTheLine(const Bytes& frame) const {
    return std::search(delivered_.begin(), delivered_.end(), frame.begin(), frame.end()) !=
           delivered_.end();
  }

  VirtualClock clock;
  FakePort port{[this](milliseconds delay, std::function<void()> action) {
                  clock.after(delay, std::move(action));
                },
                [this] { return clock.now(); }};
  VirtualTimer timer2{clock};
  CheckingView view{*this};
  ConsoleProtocol protocol{port, clock, timer2, view, ServiceTiming{}};

 private:
  void queue(const Command& c) {
    all_.push_back(c);
    protocol.QueueCommand(c.dest, c.code, c.arg1, c.arg2);
  }

  // Bytes reach the port after delay, unless it is closed by then.
  void deliver(Bytes bytes, milliseconds delay) {
    if (bytes.empty()) return;
    clock.after(delay, [this, bytes = std::move(bytes)] {
      if (!port.Open()) return;
      port.putWaiting(bytes);
      delivered_.insert(delivered_.end(), bytes.begin(), bytes.end());
      port.raiseTrigger(port.InCount());
    });
  }

  // One piece of what a device sends: raw bytes, a frame, a reply with a block, in one or two
  // writes.
  void piece(Stream& s, const Bytes* asked, milliseconds delay) {
    const std::uint8_t kind = s.u8();
    Bytes bytes;
    switch (kind % 5) {
      case 0:
        bytes = s.bytes(s.u8() % 24);
        break;
      case 1: {
        const Bytes f = s.bytes(5);
        bytes = frameOf(f[0], f[1], f[2], f[3], f[4], 0);
        break;
      }
      case 2: {
        const Bytes f = s.bytes(5);
        const auto n = static_cast<std::uint8_t>(s.u8() % 12);
        bytes = frameOf(f[0], f[1], f[2], f[3], f[4], n);
        const Bytes block = s.bytes(n);
        bytes.insert(bytes.end(), block.begin(), block.end());
        bytes.push_back(
            static_cast<std::uint8_t>(notSum(block.data(), block.size()) ^ (s.u8() & 1)));
        break;
      }
      default:
        // The confirmation of the frame asked, else an event frame.
        if (asked != nullptr) {
          bytes = frameOf(0x20, (*asked)[0], (*asked)[2], (*asked)[3], (*asked)[4], 0);
        } else {
          const Bytes f = s.bytes(4);
          bytes = frameOf(0x20, f[0], f[1], f[2], f[3], 0);
        }
        break;
    }
    if (kind % 5 == 4 && bytes.size() > 1) {
      const std::size_t at = 1 + s.u8() % (bytes.size() - 1);
      deliver(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(at)), delay);
      deliver(Bytes(bytes.begin() + static_cast<long>(at), bytes.end()),
              delay + milliseconds(s.u8() * 4));
    } else {
      deliver(std::move(bytes), delay);
    }
  }

  void greet() {
    const std::uint8_t g = greetings_.u8();
    if (g == 0) return;
    if (g < 0x80) {
      deliver({0x21}, milliseconds(g * 8));
    } else {
      piece(greetings_, nullptr, milliseconds((g & 0x7F) * 8));
    }
  }

  void answer(const Bytes& frame) {
    const int pieces = answers_.u8() % 4;
    for (int i = 0; i < pieces; ++i) piece(answers_, &frame, milliseconds(answers_.u8() * 16));
  }

  void lineStep() {
    const std::uint8_t op = line_.u8();
    switch (op % 10) {
      case 1:
      case 2:
      case 3:
        piece(line_, nullptr, milliseconds(0));
        break;
      case 4: {
        const Bytes c = line_.bytes(4);
        queue({c[0], c[1], c[2], c[3]});
        break;
      }
      case 5:
        protocol.setDebugMode(!protocol.DebugMode());
        break;
      case 6:
        protocol.setMode(static_cast<CommMode>(line_.u8() % 4 - 1));
        protocol.setQueueState(0);
        break;
      case 7:
        // An event that was on its way before the program took bytes: a count gone stale.
        port.raiseTrigger(line_.u8() % 20);
        break;
      case 8:
        view.address = line_.u8() % 100;
        break;
      default:
        break;
    }
    clock.after(kLineStep, [this] { lineStep(); });
  }

  Stream greetings_;
  Stream answers_;
  Stream line_;
  std::vector<Command> initial_;
  std::vector<Command> all_;
  Bytes delivered_;
};

void CheckingView::setDebugData(std::optional<DebugData> d) {
  if (!d) return;
  check(lastReply_.size() == 15, "debug data without a 15-byte reply");
  check(d->sign == lastReply_[10] && d->status == lastReply_[11] && d->line == lastReply_[12],
        "debug data not from the reply's block");
}

void CheckingView::frameReceived(const ReceivedFrame& frame) {
  check(frame.length >= 7 && frame.length <= 15, "a frame of a length that was not awaited");
  const Bytes bytes(frame.bytes.begin(), frame.bytes.begin() + frame.length);
  const ReplyKind kind = run_.protocol.CurrentReplyKind();
  check(kind != ReplyKind::LinkAck, "a link unit's acknowledgement handed on as a frame");
  const bool header = notSum(bytes.data(), 6) == bytes[6];
  const bool onTheLine = run_.cameOnTheLine(bytes);
  // The event caused by a command that a link unit confirmed: the confirmation with the
  // command's code and arguments in place of its own.
  const bool caused = (!header || !onTheLine) && lastFromLinkUnit_ && bytes.size() == 7 &&
                      lastReply_.size() >= 7 &&
                      std::equal(bytes.begin(), bytes.begin() + 2, lastReply_.begin()) &&
                      std::equal(bytes.begin() + 5, bytes.end(), lastReply_.begin() + 5) &&
                      run_.queued(bytes[2], bytes[3], bytes[4]);
  if (!caused) {
    check(header, "a frame with a bad header checksum handed on");
    check(onTheLine, "a frame handed on that did not come on the line as one run");
  }
  if (kind == ReplyKind::Reply && !caused) {
    // The awaited length, or the shorter one that the reply's header announces.
    const int size = static_cast<int>(bytes.size());
    const int announced = 7 + (bytes[5] == 0 ? 0 : bytes[5] + 1);
    check(size == run_.port.Tag() || (size == announced && announced < run_.port.Tag()),
          "a reply of another length");
    const std::size_t n = bytes[5];
    if (n != 0) {
      check(n + 8 <= bytes.size(), "a reply whose block does not fit");
      check(notSum(bytes.data() + 7, n) == bytes[7 + n], "a reply with a bad block checksum");
    }
  } else {
    check(bytes.size() == 7, "an event frame of another length");
  }
  if (caused) {
    lastFromLinkUnit_ = false;
  } else if (kind == ReplyKind::Reply) {
    lastFromLinkUnit_ = bytes[1] >= 32;
    lastReply_ = bytes;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run run(data, size);
  run.go();
  return 0;
}
