/*
 * Derives a copy of the service timings with every value multiplied by one factor and rounded to
 * whole milliseconds.
 */
#include "service/protocol/timing.h"

#include <algorithm>
#include <cmath>

namespace kalvo::service {

namespace {

std::chrono::milliseconds scale(std::chrono::milliseconds value, double factor) {
  const double ms = std::round(static_cast<double>(value.count()) * factor);
  // The floor of 1 ms keeps a small factor from turning a wait into zero: 200 ms times 0.001
  // rounds to 0 and becomes 1.
  return std::chrono::milliseconds(std::max<long long>(1, static_cast<long long>(ms)));
}

}  // namespace

ServiceTiming ServiceTiming::scaled(double factor) const {
  ServiceTiming t;
  t.linkCheckTimeout = scale(linkCheckTimeout, factor);
  t.addressPause = scale(addressPause, factor);
  t.replyTimeout = scale(replyTimeout, factor);
  t.pollPeriod = scale(pollPeriod, factor);
  t.debugPollPeriod = scale(debugPollPeriod, factor);
  t.printerPeriod = scale(printerPeriod, factor);
  t.firstRunHelpDelay = scale(firstRunHelpDelay, factor);
  return t;
}

}  // namespace kalvo::service
