#pragma once

#include <chrono>

namespace kalvo::service {

// Every time-out and pause of the service console in one place. Tests may scale them.
struct ServiceTiming {
  std::chrono::milliseconds linkCheckTimeout{800};  // the link unit's "!" after a reopen
  std::chrono::milliseconds addressPause{200};      // after the address byte in the local mode
  std::chrono::milliseconds replyTimeout{2000};
  std::chrono::milliseconds pollPeriod{1000};       // Timer2 with commands queued, or idle
  std::chrono::milliseconds debugPollPeriod{2000};  // Timer2 in debug mode, nothing queued
  std::chrono::milliseconds printerPeriod{500};     // Timer3, the printer capture
  std::chrono::milliseconds firstRunHelpDelay{500};

  // All values multiplied by factor, none below 1 ms.
  ServiceTiming scaled(double factor) const;
};

}  // namespace kalvo::service
