#include "tests/support/emulator/emulatedline.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace kalvo::test {

namespace {

using std::chrono::nanoseconds;

// While the program's side is closed the master reports a hang-up at once: look again this often.
constexpr nanoseconds kClosedSlice = std::chrono::milliseconds(1);
// With nothing queued, the thread still wakes now and then to see whether the side reopened.
constexpr nanoseconds kIdleSlice = std::chrono::milliseconds(100);
// An open flushes the line a few system calls after the device node reports it; a device speaks
// no earlier than this after the report, and once the flush has been seen.
constexpr nanoseconds kOpenSettle = std::chrono::milliseconds(10);
// Should the flush have been read before the open's report, the open is announced after this.
constexpr nanoseconds kOpenLimit = std::chrono::milliseconds(100);

timespec toTimespec(nanoseconds d) {
  d = std::max(d, nanoseconds(0));
  timespec t{};
  t.tv_sec = static_cast<time_t>(d.count() / 1'000'000'000);
  t.tv_nsec = static_cast<long>(d.count() % 1'000'000'000);
  return t;
}

nanoseconds until(WireClock::time_point t) {
  return std::max(std::chrono::ceil<nanoseconds>(t - WireClock::now()), nanoseconds(0));
}

}  // namespace

EmulatedLine::EmulatedLine(int comNumber, LineDevice& device, LineOptions options)
    : pty_(comNumber), device_(device), options_(options) {
  if (!pty_.ok()) return;
  int on = 1;
  if (ioctl(pty_.masterFd(), TIOCPKT, &on) != 0) return;
  notifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notifyFd_ >= 0 &&
      inotify_add_watch(notifyFd_, QFile::encodeName(pty_.devicePath()).constData(),
                        IN_OPEN | IN_CLOSE) < 0) {
    ::close(notifyFd_);
    notifyFd_ = -1;
  }
  running_ = true;
  device_.attached(this);
  thread_ = std::thread([this] { run(); });
}

EmulatedLine::~EmulatedLine() {
  stop();
  if (notifyFd_ >= 0) ::close(notifyFd_);
}

void EmulatedLine::stop() {
  {
    const std::lock_guard lock(postMutex_);
    stopping_ = true;
    posted_.clear();
  }
  stopEvent_.signal();
  if (thread_.joinable()) thread_.join();
  if (running_) device_.attached(nullptr);
  running_ = false;
}

void EmulatedLine::post(Action action) {
  {
    const std::lock_guard lock(postMutex_);
    if (stopping_) return;
    posted_.push_back(std::move(action));
  }
  postEvent_.signal();
}

void EmulatedLine::runPosted() {
  std::deque<Action> actions;
  {
    const std::lock_guard lock(postMutex_);
    actions.swap(posted_);
  }
  for (const Action& action : actions) action(WireClock::now(), *this);
}

void EmulatedLine::send(const QByteArray& bytes, WireClock::time_point at) {
  if (bytes.isEmpty()) return;
  if (!options_.paced) {
    txClock_ = std::max(at, txClock_);
    pending_.push_back({txClock_, bytes});
    return;
  }
  // A byte reaches the program one byte time after the one before it, and never before `at`.
  WireClock::time_point leave = std::max(at, txClock_);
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
  device_.sessionStarted();
}

void EmulatedLine::readNotify() {
  if (notifyFd_ < 0) return;
  for (;;) {
    char buffer[4096];
    const ssize_t n = ::read(notifyFd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event event{};
      std::memcpy(&event, buffer + at, sizeof event);
      at += static_cast<ssize_t>(sizeof event + event.len);
      if ((event.mask & IN_OPEN) != 0) {
        ++openCount_;
        ++opens_;
        programClosed_ = false;
        openPending_ = true;
        flushSeen_ = false;
        openAt_ = WireClock::now();
      }
      if ((event.mask & IN_CLOSE) != 0) {
        openCount_ = std::max(openCount_ - 1, 0);
        openPending_ = false;
        // The report comes before the device is released: the hang-up may not show yet.
        if (openCount_ == 0 && !programClosed_) {
          programClosed_ = true;
          startSession();
        }
      }
    }
  }
}

bool EmulatedLine::readMaster() {
  const int fd = pty_.masterFd();
  for (;;) {
    unsigned char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // Packet mode: a first byte other than 0 is a status report, not data.
      if (buffer[0] != TIOCPKT_DATA) {
        if ((buffer[0] & TIOCPKT_FLUSHWRITE) != 0) {
          startSession();
          if (openPending_) flushSeen_ = true;
        }
        continue;
      }
      programClosed_ = false;
      const WireClock::time_point now = WireClock::now();
      for (ssize_t i = 1; i < n; ++i) {
        WireClock::time_point at = now;
        if (options_.paced) at = std::max(now, rxClock_) + options_.byteTime();
        rxClock_ = at;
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

std::optional<WireClock::time_point> EmulatedLine::announceOpen() {
  if (!openPending_) return std::nullopt;
  const WireClock::time_point now = WireClock::now();
  const WireClock::time_point settled = openAt_ + kOpenSettle;
  const WireClock::time_point limit = openAt_ + kOpenLimit;
  if ((flushSeen_ && now >= settled) || now >= limit) {
    openPending_ = false;
    device_.programOpened(now, *this);
    return std::nullopt;
  }
  return flushSeen_ ? settled : limit;
}

std::optional<WireClock::time_point> EmulatedLine::flushDue() {
  const int fd = pty_.masterFd();
  while (!pending_.empty()) {
    if (pending_.front().due > WireClock::now()) return pending_.front().due;
    // What came meanwhile goes first: a new session drops what the old one still had queued.
    readNotify();
    readMaster();
    if (pending_.empty() || pending_.front().due > WireClock::now()) continue;
    Pending& next = pending_.front();
    const ssize_t n = ::write(fd, next.bytes.constData(), static_cast<size_t>(next.bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      // The program's queue is full (EAGAIN), or its side went away: try again a little later.
      return WireClock::now() + kClosedSlice;
    }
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
    runPosted();
    readNotify();
    readMaster();
    nanoseconds timeout = programClosed_ ? kClosedSlice : kIdleSlice;
    if (const auto announce = announceOpen()) timeout = std::min(timeout, until(*announce));
    if (const auto due = flushDue()) timeout = std::min(timeout, until(*due));
    pollfd fds[4] = {{fd, POLLIN, 0},
                     {stopEvent_.fd(), POLLIN, 0},
                     {postEvent_.fd(), POLLIN, 0},
                     {notifyFd_, POLLIN, 0}};
    const timespec wait = toTimespec(timeout);
    const int r = ppoll(fds, 4, &wait, nullptr);
    if (r < 0 && errno != EINTR) break;
    if (stopping_ || (fds[1].revents & POLLIN) != 0) break;
    if ((fds[2].revents & POLLIN) != 0) postEvent_.reset();
    if ((fds[0].revents & POLLIN) != 0) continue;  // read at the top of the next pass
    if ((fds[0].revents & POLLHUP) != 0) {
      if (!programClosed_) {
        programClosed_ = true;
        startSession();
      }
      // A hang-up wakes every poll at once: wait out the slice without the master.
      const timespec slice = toTimespec(kClosedSlice);
      (void)ppoll(fds + 1, 3, &slice, nullptr);
      if ((fds[2].revents & POLLIN) != 0) postEvent_.reset();
    } else if (r >= 0) {
      programClosed_ = false;
    }
  }
  pending_.clear();
}

}  // namespace kalvo::test
