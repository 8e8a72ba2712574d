/*
 * Waits that keep the event loop running, and a scoped change of the shared port timing:
 * ScopedPortTiming saves commPortTiming() when made and puts it back when destroyed, so nested
 * scopes must end in the reverse order of their making.
 */
#include "tests/support/serial/serialtest.h"

#include <QCoreApplication>

#include "port/wakeevent.h"

namespace kalvo::test {

bool processUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    QCoreApplication::processEvents();
    // done() is tested only after an event pass, so even a condition that already holds gets one
    // pass of events first.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pauseFor(std::chrono::milliseconds(1));
  }
}

ScopedPortTiming::ScopedPortTiming(const CommPortTiming& timing) : saved_(commPortTiming()) {
  commPortTiming() = timing;
}

ScopedPortTiming::~ScopedPortTiming() { commPortTiming() = saved_; }

CommPortTiming ScopedPortTiming::withoutPauses() {
  CommPortTiming t;
  t.openPause = std::chrono::milliseconds(0);
  t.closePause = std::chrono::milliseconds(0);
  return t;
}

}  // namespace kalvo::test
