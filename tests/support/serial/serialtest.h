#pragma once

#include <chrono>
#include <functional>

#include "port/commtypes.h"

namespace kalvo::test {

// Processes events (so that the port's hand-overs run) until done() holds or the time-out ends;
// returns done()'s last value. Checks about every millisecond.
bool processUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Changes the port timing (commPortTiming()) for its lifetime, then puts it back.
class ScopedPortTiming {
 public:
  explicit ScopedPortTiming(const CommPortTiming& timing);
  ~ScopedPortTiming();
  ScopedPortTiming(const ScopedPortTiming&) = delete;
  ScopedPortTiming& operator=(const ScopedPortTiming&) = delete;

  // The component's own timing without the pauses at the end of an open and a close.
  static CommPortTiming withoutPauses();

 private:
  CommPortTiming saved_;
};

}  // namespace kalvo::test
