#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "common/lineclock.h"

namespace kalvo::test {

using std::chrono::milliseconds;

// Time that moves only when a test advances it or a wait runs: scheduled actions and timers run
// in time order, and a wait runs them (as the event loop would) until it is finished, cancelled
// or its time is up. Nothing sleeps.
class VirtualClock final : public LineClock {
 public:
  milliseconds now() const { return now_; }

  // Runs action at now + delay (after the actions already due at that time).
  void after(milliseconds delay, std::function<void()> action);
  // Runs everything due up to now + span.
  void advance(milliseconds span);

  Outcome wait(milliseconds timeout) override;
  void finish() override { end(Outcome::Done); }
  void cancel() override { end(Outcome::Cancelled); }
  bool waiting() const override { return waiting_; }

  struct WaitRecord {
    milliseconds start;
    milliseconds timeout;
    milliseconds end{};
    Outcome outcome = Outcome::Done;
  };
  std::vector<WaitRecord> waits;  // every wait, in order
  int refusedWaits = 0;

 private:
  bool runNext(milliseconds limit);
  void end(Outcome outcome);

  milliseconds now_{0};
  std::uint64_t nextSeq_ = 0;
  std::map<std::pair<milliseconds, std::uint64_t>, std::function<void()>> events_;
  bool waiting_ = false;
  std::optional<Outcome> ending_;
};

// A repeating timer on the virtual clock, like QTimer: start() (re)starts it, a running timer
// that gets a new interval starts anew.
class VirtualTimer final : public PollTimer {
 public:
  explicit VirtualTimer(VirtualClock& clock) : clock_(clock) {}
  std::function<void()> onTimeout;

  void setInterval(milliseconds interval) override;
  milliseconds interval() const override { return interval_; }
  void start() override;
  void stop() override;
  bool isActive() const override { return active_; }

 private:
  void arm();

  VirtualClock& clock_;
  milliseconds interval_{1000};
  bool active_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace kalvo::test
