/*
 * Adapts LineWait and a window's QTimer to the LineClock and PollTimer interfaces. Outcomes map
 * one to one and each timer call is forwarded.
 */
#include "common/qtclock.h"

#include <QTimer>

namespace kalvo {

LineClock::Outcome EventLoopClock::wait(std::chrono::milliseconds timeout) {
  switch (wait_.wait(timeout)) {
    case LineWait::Outcome::Done:
      return Outcome::Done;
    case LineWait::Outcome::TimedOut:
      return Outcome::TimedOut;
    case LineWait::Outcome::Cancelled:
      // Cancelled leaves the switch for the shared return below, so every path returns a value.
      break;
  }
  return Outcome::Cancelled;
}

void QtPollTimer::setInterval(std::chrono::milliseconds interval) { timer_.setInterval(interval); }

std::chrono::milliseconds QtPollTimer::interval() const { return timer_.intervalAsDuration(); }

void QtPollTimer::start() { timer_.start(); }

void QtPollTimer::stop() { timer_.stop(); }

bool QtPollTimer::isActive() const { return timer_.isActive(); }

}  // namespace kalvo
