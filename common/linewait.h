#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QEventLoop;

namespace kalvo {

// Waits for the serial line without blocking the window: processes events until finish() is
// called (by a data handler) or the time-out runs out. Only one wait runs at a time; cancel()
// (closing the window, changing mode) ends the current wait at once and the caller stops. A wait
// that times out has lasted at least its time-out.
class LineWait : public QObject {
  Q_OBJECT
 public:
  enum class Outcome { Done, TimedOut, Cancelled };

  explicit LineWait(QObject* parent = nullptr);
  ~LineWait() override;

  // Refuses (returns Cancelled at once) when a wait is already running.
  Outcome wait(std::chrono::milliseconds timeout);
  void finish();
  void cancel();
  bool active() const { return loop_ != nullptr; }

 private:
  void end(Outcome outcome);

  QTimer timer_;
  QEventLoop* loop_ = nullptr;
  Outcome outcome_ = Outcome::Done;
};

}  // namespace kalvo
