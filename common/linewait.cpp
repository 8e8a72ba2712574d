/*
 * Runs a nested event loop that ends by finish(), cancel() or the single-shot timer. loop_ points
 * to the loop on the stack only while a wait runs. end() alone stops the timer, records the
 * outcome and quits.
 */
#include "linewait.h"

#include <QEventLoop>

namespace kalvo {

LineWait::LineWait(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  // A time-out is never shorter than asked: coarse timers may fire up to 5 % early.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { end(Outcome::TimedOut); });
}

// Quits any wait still running so that its loop does not outlive this object.
LineWait::~LineWait() { cancel(); }

LineWait::Outcome LineWait::wait(std::chrono::milliseconds timeout) {
  if (loop_ != nullptr) return Outcome::Cancelled;
  QEventLoop loop;
  loop_ = &loop;
  // Stays Done when the loop is quit from outside rather than through end().
  outcome_ = Outcome::Done;
  timer_.start(timeout);
  loop.exec();
  timer_.stop();
  // Cleared after exec returns, so a later finish() or cancel() does nothing.
  loop_ = nullptr;
  return outcome_;
}

void LineWait::finish() { end(Outcome::Done); }

void LineWait::cancel() { end(Outcome::Cancelled); }

void LineWait::end(Outcome outcome) {
  if (loop_ == nullptr) return;
  timer_.stop();
  outcome_ = outcome;
  loop_->quit();
}

}  // namespace kalvo
