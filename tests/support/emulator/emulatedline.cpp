#include "tests/support/emulator/emulatedline.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace kalvo::test {

namespace {

using std::chrono::nanoseconds;

// While the program's side is closed the master reports a hang-up at once: look again this often.
constexpr nanoseconds kClosedSlice = std::chrono::milliseconds(1);
// With nothing queued, the thread still wakes now and then to see whether the side reopened.
constexpr nanoseconds kIdleSlice = std::chrono::milliseconds(100);

timespec toTimespec(nanoseconds d) {
  d = std::max(d, nanoseconds(0));
  timespec t{};
  t.tv_sec = static_cast<time_t>(d.count() / 1'000'000'000);
  t.tv_nsec = static_cast<long>(d.count() % 1'000'000'000);
  return t;
}

}  // namespace

EmulatedLine::EmulatedLine(int comNumber, LineDevice& device, LineOptions options)
    : pty_(comNumber), device_(device), options_(options) {
  if (!pty_.ok()) return;
  int on = 1;
  if (ioctl(pty_.masterFd(), TIOCPKT, &on) != 0) return;
  running_ = true;
  thread_ = std::thread([this] { run(); });
}

EmulatedLine::~EmulatedLine() { stop(); }

void EmulatedLine::stop() {
  stopping_ = true;
  stopEvent_.signal();
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

void EmulatedLine::send(const QByteArray& bytes, LineClock::time_point at) {
  if (bytes.isEmpty()) return;
  if (!options_.paced) {
    txClock_ = std::max(at, txClock_);
    pending_.push_back({txClock_, bytes});
    return;
  }
  // A byte reaches the program one byte time after the one before it, and never before `at`.
  LineClock::time_point leave = std::max(at, txClock_);
  for (const char b : bytes) {
    leave += options_.byteTime();
    pending_.push_back({leave, QByteArray(1, b)});
  }
  txClock_ = leave;
}

void EmulatedLine::startSession() {
  pending_.clear();
  rxClock_ = {};
  txClock_ = {};
  ++sessions_;
  device_.sessionStarted();
}

bool EmulatedLine::readMaster() {
  const int fd = pty_.masterFd();
  for (;;) {
    unsigned char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // Packet mode: a first byte other than 0 is a status report, not data.
      if (buffer[0] != TIOCPKT_DATA) {
        if ((buffer[0] & TIOCPKT_FLUSHWRITE) != 0) startSession();
        continue;
      }
      programClosed_ = false;
      const LineClock::time_point now = LineClock::now();
      for (ssize_t i = 1; i < n; ++i) {
        LineClock::time_point at = now;
        if (options_.paced) at = std::max(now, rxClock_) + options_.byteTime();
        rxClock_ = at;
        ++bytesIn_;
        device_.received(buffer[i], at, *this);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EIO) {
      if (!programClosed_) {
        programClosed_ = true;
        startSession();
      }
      return false;
    }
    return true;  // nothing more for now
  }
}

std::optional<LineClock::time_point> EmulatedLine::flushDue() {
  const int fd = pty_.masterFd();
  while (!pending_.empty()) {
    Pending& next = pending_.front();
    if (next.due > LineClock::now()) return next.due;
    const ssize_t n = ::write(fd, next.bytes.constData(), static_cast<size_t>(next.bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      // The program's queue is full (EAGAIN), or its side went away: try again a little later.
      return LineClock::now() + kClosedSlice;
    }
    bytesOut_ += n;
    if (n < next.bytes.size()) {
      next.bytes.remove(0, n);
      continue;
    }
    pending_.pop_front();
  }
  return std::nullopt;
}

void EmulatedLine::run() {
  const int fd = pty_.masterFd();
  while (!stopping_) {
    const std::optional<LineClock::time_point> due = flushDue();
    nanoseconds timeout = programClosed_ ? kClosedSlice : kIdleSlice;
    if (due) timeout = std::min(timeout, std::chrono::ceil<nanoseconds>(*due - LineClock::now()));
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopEvent_.fd(), POLLIN, 0}};
    const timespec wait = toTimespec(timeout);
    const int r = ppoll(fds, 2, &wait, nullptr);
    if (r < 0 && errno != EINTR) break;
    if (stopping_ || (fds[1].revents & POLLIN) != 0) break;
    if ((fds[0].revents & POLLIN) != 0) {
      readMaster();
    } else if ((fds[0].revents & POLLHUP) != 0) {
      if (!programClosed_) {
        programClosed_ = true;
        startSession();
      }
      // A hang-up wakes every poll at once: wait out the slice on the stop event alone.
      pollfd stop{stopEvent_.fd(), POLLIN, 0};
      const timespec slice = toTimespec(kClosedSlice);
      (void)ppoll(&stop, 1, &slice, nullptr);
    } else if (r >= 0) {
      programClosed_ = false;
    }
  }
  pending_.clear();
}

}  // namespace kalvo::test
