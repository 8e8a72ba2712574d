#pragma once

#include <chrono>

// The waits and the repeating timer of a protocol engine over the serial port (the configurator's
// block exchange, the service console's frame protocol). The programs run them on the event loop
// (qtclock.h); tests run them on a virtual clock, where no time passes unless a wait runs.
namespace kalvo {

// Waits for the serial line without blocking the window: events are processed while a wait runs
// (the port's data event ends it early with finish()). Only one wait runs at a time: a second one
// is refused with Cancelled.
class LineClock {
 public:
  enum class Outcome { Done, TimedOut, Cancelled };

  virtual ~LineClock() = default;
  // Done also when the event loop was ended from outside (the application quits): the caller
  // tells that from a real end by the flag its data handler sets.
  virtual Outcome wait(std::chrono::milliseconds timeout) = 0;
  virtual void finish() = 0;  // ends the current wait with Done; nothing when none runs
  virtual void cancel() = 0;  // ends the current wait with Cancelled; nothing when none runs
  virtual bool waiting() const = 0;
};

// A timer that repeats at its interval while active (the service console's poll cycle).
class PollTimer {
 public:
  virtual ~PollTimer() = default;
  virtual void setInterval(std::chrono::milliseconds interval) = 0;
  virtual std::chrono::milliseconds interval() const = 0;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

}  // namespace kalvo
