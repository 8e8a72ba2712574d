/*
 * Wraps a Linux eventfd as an auto-reset event that a thread can poll together with a device.
 * pollFor keeps one fixed deadline across signal interruptions, and pauseFor reuses it as a sleep.
 */
#include "port/wakeevent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <thread>

namespace kalvo {

namespace {
using Clock = std::chrono::steady_clock;

int toPollTimeout(std::chrono::milliseconds ms) {
  // Clamped so the cast to int cannot overflow and a negative value never reaches poll() as an
  // endless wait.
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(ms.count(), 0, 1'000'000));
}
}  // namespace

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
  if (fd_ >= 0) close(fd_);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the event's state
void WakeEvent::signal() {
  const std::uint64_t one = 1;
  if (fd_ >= 0) (void)!::write(fd_, &one, sizeof one);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the event's state
bool WakeEvent::reset() {
  std::uint64_t value = 0;
  // One read returns the counter and zeroes it, so several signals collapse into a single reset.
  return fd_ >= 0 && ::read(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

bool WakeEvent::wait(std::chrono::milliseconds timeout) {
  pollfd p{fd_, POLLIN, 0};
  if (pollFor(&p, 1, timeout) <= 0) return false;
  return reset();
}

int pollFor(pollfd* fds, unsigned count, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Rounded up, so 0.4 ms left waits 1 ms instead of polling again at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const int r = poll(fds, count, toPollTimeout(std::max(left, std::chrono::milliseconds(0))));
    if (r >= 0) return r;
    if (errno != EINTR) {
      // Nothing to wait on: keep the pacing rather than spin.
      std::this_thread::sleep_until(deadline);
      return 0;
    }
  }
}

void pauseFor(std::chrono::milliseconds time) {
  if (time.count() > 0) pollFor(nullptr, 0, time);
}

}  // namespace kalvo
