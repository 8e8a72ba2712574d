#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "port/wakeevent.h"
#include "tests/support/serial/ptyport.h"

// The far end of a serial line, played over a pseudo-terminal that the program opens as COM n:
// a thread of its own reads what the program sends, hands it byte by byte to a device (what the
// console does with it) and writes the device's replies back. Devices plug in through LineDevice;
// the line itself knows nothing of any protocol.
namespace kalvo::test {

using WireClock = std::chrono::steady_clock;

class EmulatedLine;

// What a device may do on its line: queue bytes to be sent.
class LineSender {
 public:
  virtual ~LineSender() = default;
  // Queues `bytes` to leave no earlier than `at`, in one write (a paced line sends them one byte
  // time apart, each once its bits would have crossed the wire). Two sends are two writes.
  virtual void send(const QByteArray& bytes, WireClock::time_point at) = 0;
};

// The device at the far end. Every call comes on the line's thread, one at a time.
class LineDevice {
 public:
  virtual ~LineDevice() = default;
  // The program's side was closed, or opened again: the exchange starts over. Replies still
  // queued were dropped.
  virtual void sessionStarted() = 0;
  // One byte from the program; `at` is when its last bit arrived (on a paced line, one byte time
  // after the byte before it at the earliest).
  virtual void received(std::uint8_t byte, WireClock::time_point at, LineSender& line) = 0;
  // The program opened its side of the line, once per open, after the open has dropped what
  // waited for it: a device that speaks first does so here (a link unit greets every reopened
  // port). Nothing by default.
  virtual void programOpened(WireClock::time_point at, LineSender& line) {
    (void)at;
    (void)line;
  }
  // The line begins serving the device (before its thread runs), or has stopped (nullptr, after
  // its thread ended). Through it a device may act of its own accord (EmulatedLine::post).
  virtual void attached(EmulatedLine* line) { (void)line; }
};

struct LineOptions {
  // Pace both directions at the byte time of the line below; otherwise bytes pass at once.
  bool paced = false;
  int baud = 19200;
  int bitsPerByte = 11;  // start bit, 8 data bits, parity, stop bit

  std::chrono::nanoseconds byteTime() const {
    return std::chrono::nanoseconds(std::int64_t{1'000'000'000} * bitsPerByte / baud);
  }
};

// The pseudo-terminal of COM n (KALVO_COM<n> names it while this object lives) and the thread
// that serves `device` on it, from construction to stop() or destruction. The device must outlive
// the line.
//
// Sessions: TCommPort drops its output queue at every open and every close of the port; the
// master runs in packet mode, so that flush is seen even when a close and the next open come too
// close together for the hang-up between them to be noticed. Either sign starts a new session
// (so does a PurgeOut of the program's own, which the configurator never makes).
//
// Opens: a flush does not tell an open from a close, so the line also watches the device node
// (inotify reports every open and close of it, in order). LineDevice::programOpened comes once
// per open, after that open's flush has been seen (or, should the flush have been read before
// the open, a little later), so that what the device sends then reaches the program.
class EmulatedLine final : private LineSender {
 public:
  EmulatedLine(int comNumber, LineDevice& device, LineOptions options = {});
  ~EmulatedLine() override;
  EmulatedLine(const EmulatedLine&) = delete;
  EmulatedLine& operator=(const EmulatedLine&) = delete;

  bool ok() const { return running_; }
  // The line can tell the program's opens apart (LineDevice::programOpened is called).
  bool seesOpens() const { return notifyFd_ >= 0; }
  PtyPort& pty() { return pty_; }

  // Ends the thread; queued replies are dropped. Safe to call twice.
  void stop();

  // From any thread: runs `action` on the line's thread at its next pass (at once when it is
  // idle), with the time and the line to send on. Actions posted after stop() never run.
  using Action = std::function<void(WireClock::time_point now, LineSender& line)>;
  void post(Action action);

  // Opens of the program's side since construction (a probe that opens and closes at once counts
  // too); safe from any thread.
  int programOpens() const { return opens_; }

 private:
  struct Pending {
    WireClock::time_point due;
    QByteArray bytes;
  };

  void send(const QByteArray& bytes, WireClock::time_point at) override;
  void run();
  void startSession();
  // Reads what waits at the master; false when the program's side is closed.
  bool readMaster();
  // Writes every queued reply that is due; returns when the next one is due.
  std::optional<WireClock::time_point> flushDue();
  void runPosted();
  // Takes the opens and closes of the program's side that the device node reported.
  void readNotify();
  // Tells the device of an open once it is safe to speak; returns when that will be, if pending.
  std::optional<WireClock::time_point> announceOpen();

  PtyPort pty_;
  LineDevice& device_;
  const LineOptions options_;
  WakeEvent stopEvent_;
  WakeEvent postEvent_;
  std::mutex postMutex_;
  std::deque<Action> posted_;  // under postMutex_
  std::atomic<bool> stopping_{false};
  bool running_ = false;
  std::thread thread_;

  // Line thread only.
  std::deque<Pending> pending_;
  WireClock::time_point rxClock_{};  // arrival of the last byte received
  WireClock::time_point txClock_{};  // departure of the last byte queued
  bool programClosed_ = true;
  int notifyFd_ = -1;
  int openCount_ = 0;         // opens of the program's side minus its closes, as reported
  bool openPending_ = false;  // an open not yet announced to the device
  bool flushSeen_ = false;    // ... and its flush was seen
  WireClock::time_point openAt_{};

  std::atomic<int> opens_{0};
};

}  // namespace kalvo::test
