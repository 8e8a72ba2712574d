#pragma once

#include "common/lineclock.h"
#include "common/linewait.h"

class QTimer;

namespace kalvo {

// The waits of a protocol engine in the program: a nested event loop, one at a time (LineWait).
class EventLoopClock final : public LineClock {
 public:
  explicit EventLoopClock(LineWait& wait) : wait_(wait) {}
  Outcome wait(std::chrono::milliseconds timeout) override;
  void finish() override { wait_.finish(); }
  void cancel() override { wait_.cancel(); }
  bool waiting() const override { return wait_.active(); }

 private:
  LineWait& wait_;
};

// A window's repeating timer behind the PollTimer interface.
class QtPollTimer final : public PollTimer {
 public:
  explicit QtPollTimer(QTimer& timer) : timer_(timer) {}
  void setInterval(std::chrono::milliseconds interval) override;
  std::chrono::milliseconds interval() const override;
  void start() override;
  void stop() override;
  bool isActive() const override;

 private:
  QTimer& timer_;
};

}  // namespace kalvo
