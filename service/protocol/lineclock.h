#pragma once

#include <chrono>

namespace kalvo::service {

// The waits of the protocol: events are processed while a wait runs (the port's data event ends
// it early with finish()), so the window stays alive. Only one wait runs at a time: a second
// one is refused with Cancelled. The program runs them in a nested event loop; tests run them
// on a virtual clock.
class LineClock {
 public:
  enum class Outcome { Done, TimedOut, Cancelled };

  virtual ~LineClock() = default;
  virtual Outcome wait(std::chrono::milliseconds timeout) = 0;
  virtual void finish() = 0;  // ends the current wait with Done; nothing when none runs
  virtual void cancel() = 0;  // ends the current wait with Cancelled; nothing when none runs
  virtual bool waiting() const = 0;
};

// The poll timer (Timer2): repeats at its interval while active.
class PollTimer {
 public:
  virtual ~PollTimer() = default;
  virtual void setInterval(std::chrono::milliseconds interval) = 0;
  virtual std::chrono::milliseconds interval() const = 0;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

}  // namespace kalvo::service
