#include "tests/support/serial/ptyport.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cerrno>

#include "port/wakeevent.h"

namespace kalvo::test {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

bool onMainThread() {
  return QCoreApplication::instance() != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Waits for the master to be ready for `events`, at most `timeout`; on the main thread in short
// slices with events processed between them.
short waitMaster(int fd, short events, milliseconds timeout) {
  const bool main = onMainThread();
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    pollfd p{fd, events, 0};
    const milliseconds slice = main ? std::min(std::max(left, milliseconds(0)), milliseconds(5))
                                    : std::max(left, milliseconds(0));
    const int r = pollFor(&p, 1, slice);
    if (main) QCoreApplication::processEvents();
    if (r > 0 && (p.revents & events) != 0) return p.revents;
    // POLLHUP alone: the program's side is closed; keep waiting without spinning.
    if (r > 0 && (p.revents & events) == 0) pauseFor(milliseconds(main ? 1 : 5));
    if (Clock::now() >= deadline) return 0;
  }
}

}  // namespace

PtyPort::PtyPort(int comNumber)
    : variable_(QByteArray("KALVO_COM") + QByteArray::number(comNumber)) {
  termios raw{};
  cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | CREAD;
  cfsetspeed(&raw, B19200);
  int slave = -1;
  char name[256] = {};
  if (openpty(&master_, &slave, name, &raw, nullptr) != 0) {
    master_ = -1;
    return;
  }
  // Only the program holds the slave open, so that its open and close show at the master.
  ::close(slave);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  path_ = QString::fromLocal8Bit(name);
  if (qEnvironmentVariableIsSet(variable_.constData())) previous_ = qgetenv(variable_.constData());
  qputenv(variable_.constData(), path_.toLocal8Bit());
}

PtyPort::~PtyPort() {
  if (master_ < 0) return;
  if (previous_) {
    qputenv(variable_.constData(), *previous_);
  } else {
    qunsetenv(variable_.constData());
  }
  ::close(master_);
}

bool PtyPort::programOpen() const {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, 0) < 0) return false;
  return (p.revents & POLLHUP) == 0;
}

bool PtyPort::waitProgramClosed(milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  while (programOpen()) {
    if (Clock::now() >= deadline) return false;
    if (onMainThread()) QCoreApplication::processEvents();
    pauseFor(milliseconds(1));
  }
  return true;
}

// NOLINTNEXTLINE(readability-make-member-function-const): it moves bytes on the line
bool PtyPort::write(const QByteArray& bytes, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || waitMaster(master_, POLLOUT, left) == 0) return false;
  }
  return true;
}

// NOLINTNEXTLINE(readability-make-member-function-const): it moves bytes on the line
QByteArray PtyPort::read(int count, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  QByteArray got;
  while (got.size() < count) {
    char buffer[512];
    const auto want =
        std::min<qsizetype>(static_cast<qsizetype>(sizeof buffer), count - got.size());
    const ssize_t n = ::read(master_, buffer, static_cast<size_t>(want));
    if (n > 0) {
      got.append(buffer, n);
      continue;
    }
    // EAGAIN: nothing yet; EIO: the program's side is closed.
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || waitMaster(master_, POLLIN, left) == 0) break;
  }
  return got;
}

// NOLINTNEXTLINE(readability-make-member-function-const): it moves bytes on the line
QByteArray PtyPort::readAll(milliseconds quiet) {
  QByteArray got;
  for (;;) {
    char buffer[512];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, n);
      continue;
    }
    if (quiet.count() <= 0 || waitMaster(master_, POLLIN, quiet) == 0) return got;
  }
}

}  // namespace kalvo::test
