/*
 * Scheduled actions sit in a map keyed by (time, sequence), so runNext always takes the earliest,
 * and actions due at the same time run in the order they were scheduled. wait() runs actions up to
 * its deadline until finish() or cancel() sets the ending. VirtualTimer schedules itself again
 * through after().
 */
#include "tests/support/virtualclock.h"

#include <algorithm>

namespace kalvo::test {

void VirtualClock::after(milliseconds delay, std::function<void()> action) {
  events_.emplace(std::make_pair(now_ + std::max(delay, milliseconds(0)), nextSeq_++),
                  std::move(action));
}

bool VirtualClock::runNext(milliseconds limit) {
  if (events_.empty() || events_.begin()->first.first > limit) return false;
  auto node = events_.extract(events_.begin());
  now_ = std::max(now_, node.key().first);
  node.mapped()();
  return true;
}

void VirtualClock::advance(milliseconds span) {
  const milliseconds target = now_ + span;
  while (runNext(target)) {
  }
  now_ = std::max(now_, target);
}

LineClock::Outcome VirtualClock::wait(milliseconds timeout) {
  // A wait begun from an action that runs inside another wait is refused at once as Cancelled and
  // is counted.
  if (waiting_) {
    ++refusedWaits;
    return Outcome::Cancelled;
  }
  waiting_ = true;
  ending_.reset();
  const milliseconds deadline = now_ + timeout;
  const std::size_t record = waits.size();
  waits.push_back({now_, timeout});
  while (!ending_) {
    if (!runNext(deadline)) {
      now_ = std::max(now_, deadline);
      ending_ = Outcome::TimedOut;
    }
  }
  waiting_ = false;
  waits[record].end = now_;
  waits[record].outcome = *ending_;
  return *ending_;
}

void VirtualClock::end(Outcome outcome) {
  if (waiting_) ending_ = outcome;
}

void VirtualTimer::setInterval(milliseconds interval) {
  interval_ = interval;
  if (active_) start();
}

void VirtualTimer::start() {
  active_ = true;
  ++generation_;
  arm();
}

void VirtualTimer::stop() {
  active_ = false;
  ++generation_;
}

void VirtualTimer::arm() {
  const std::uint64_t generation = generation_;
  // The captured generation turns an old firing into a no-op: after stop() or a restart, the
  // action scheduled earlier still runs but returns at once.
  clock_.after(interval_, [this, generation] {
    if (!active_ || generation != generation_) return;
    arm();
    if (onTimeout) onTimeout();
  });
}

}  // namespace kalvo::test
