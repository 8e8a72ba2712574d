#pragma once

#include <poll.h>

#include <chrono>

namespace kalvo {

// An auto-reset event that a thread can wait for together with a device (its fd() goes into the
// same poll()). Signalling is safe from any thread.
class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  void signal();
  // Clears the event; true when it was signalled.
  bool reset();
  // Waits until signalled (and clears it) or the time-out ends; true when signalled.
  bool wait(std::chrono::milliseconds timeout);
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Sleeps for the time given; a poll() that restarts after a signal until the time is up.
void pauseFor(std::chrono::milliseconds time);

// poll() on the given descriptors until one is ready or the time-out ends, restarted after
// signals. Returns poll()'s result (0 when the time ran out).
int pollFor(pollfd* fds, unsigned count, std::chrono::milliseconds timeout);

}  // namespace kalvo
