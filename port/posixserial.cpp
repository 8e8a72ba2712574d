#include "port/posixserial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "port/portnames.h"
#include "port/wakeevent.h"

namespace kalvo {

namespace {

using Clock = std::chrono::steady_clock;

// The rates that have a termios constant. Windows drivers also take 14400, 56000, 128000 and
// 256000; Linux has no constant for them, so asking for one leaves the line at the speed it had
// (as a driver that refuses a rate leaves its old settings).
speed_t speedOf(int rate) {
  constexpr struct {
    int rate;
    speed_t speed;
  } kSpeeds[] = {{110, B110},     {300, B300},     {600, B600},      {1200, B1200},
                 {2400, B2400},   {4800, B4800},   {9600, B9600},    {19200, B19200},
                 {38400, B38400}, {57600, B57600}, {115200, B115200}};
  for (const auto& s : kSpeeds) {
    if (s.rate == rate) return s.speed;
  }
  return B0;
}

// The open descriptor, or -1 with the reason in error.
int openTerminal(const QString& path, int& error) {
  error = 0;
  if (path.isEmpty()) {
    error = ENOENT;
    return -1;
  }
  const QByteArray native = QFile::encodeName(path);
  // Non-blocking: no wait for carrier at the open, and reads and writes never wait for the line.
  const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  termios t{};
  // The lock is what keeps a second opener out: TIOCEXCL does not stop root.
  if (tcgetattr(fd, &t) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

DeviceOpen PosixSerialDevice::open(const QString& path, const CommPortTiming& timing) {
  int error = 0;
  const int fd = openTerminal(path, error);
  if (fd < 0) return {nullptr, error};
  (void)ioctl(fd, TIOCEXCL);
  std::unique_ptr<PosixSerialDevice> device(new PosixSerialDevice(fd, path, timing.linePoll));
  // Raw from the start: a pseudo-terminal's slave opens cooked and would echo what arrives.
  device->changeSettings([](termios& t) {
    cfmakeraw(&t);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
  });
  // Bytes that came while nobody had the port open are not for this open.
  tcflush(fd, TCIOFLUSH);
  // The line as it is now, so that the first wait for line events reports changes only.
  int bits = 0;
  device->haveModem_ = ioctl(fd, TIOCMGET, &bits) == 0;
  device->modemBits_ = bits;
  device->haveCounts_ = ioctl(fd, TIOCGICOUNT, &device->counts_) == 0;
  device->lastError_ = 0;
  return {std::move(device), 0};
}

int PosixSerialDevice::probe(const QString& path) {
  int error = 0;
  const int fd = openTerminal(path, error);
  if (fd >= 0) ::close(fd);
  return error;
}

PosixSerialDevice::PosixSerialDevice(int fd, QString path, std::chrono::milliseconds linePoll)
    : fd_(fd), path_(std::move(path)), linePoll_(linePoll) {}

PosixSerialDevice::~PosixSerialDevice() {
  (void)ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also releases the lock
}

void PosixSerialDevice::noteFailure() { lastError_ = errno; }

template <class F>
void PosixSerialDevice::changeSettings(F change) {
  std::lock_guard lock(settingsMutex_);
  termios t{};
  if (tcgetattr(fd_, &t) != 0) {
    noteFailure();
    return;
  }
  change(t);
  // TCSANOW: a parity change must reach the bytes the driver sends next, and waiting for the
  // queue to drain would hang while CTS holds the line. A pseudo-terminal refuses some changes
  // (it keeps CS8 and no parity); the outcome is ignored, as for any device.
  if (tcsetattr(fd_, TCSANOW, &t) != 0) noteFailure();
}

void PosixSerialDevice::setQueueSizes(int /*inSize*/, int /*outSize*/) {
  // The tty layer sizes its own queues; the component's buffers keep the sizes asked for.
}

void PosixSerialDevice::setBaudRate(int rate) {
  const speed_t speed = speedOf(rate);
  changeSettings([speed](termios& t) {
    if (speed != B0) {
      cfsetispeed(&t, speed);
      cfsetospeed(&t, speed);
    }
    // The component's fixed line mode: bytes pass untouched (no echo, no CR/LF translation, no
    // XON/XOFF, bytes with parity or framing errors delivered as they came), output is held
    // while CTS is off and RTS follows the receive queue. Linux has no DSR flow control.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR |
                                        IGNCR | ICRNL | IXON | IXOFF | IXANY | IMAXBEL);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD | CLOCAL | CRTSCTS;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
  });
}

void PosixSerialDevice::setParity(TParity parity) {
  tcflag_t bits = 0;
  switch (parity) {
    case paNone:
      bits = 0;
      break;
    case paOdd:
      bits = PARENB | PARODD;
      break;
    case paEven:
      bits = PARENB;
      break;
    case paMark:
      bits = PARENB | CMSPAR | PARODD;
      break;
    case paSpace:
      bits = PARENB | CMSPAR;
      break;
    default:
      return;
  }
  changeSettings([bits](termios& t) {
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
    t.c_cflag |= bits;
  });
}

void PosixSerialDevice::setStopbits(TStopbits stopbits) {
  if (stopbits > sb2_0) return;
  // termios has one or two stop bits; a UART sends 1.5 for "two" with 5-bit characters.
  changeSettings([stopbits](termios& t) {
    if (stopbits == sb1_0) {
      t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    } else {
      t.c_cflag |= CSTOPB;
    }
  });
}

void PosixSerialDevice::setDatabits(int databits) {
  tcflag_t size = 0;
  switch (databits) {
    case 5:
      size = CS5;
      break;
    case 6:
      size = CS6;
      break;
    case 7:
      size = CS7;
      break;
    case 8:
      size = CS8;
      break;
    default:
      return;  // no such character size: the line keeps its own
  }
  changeSettings([size](termios& t) {
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    t.c_cflag |= size;
  });
}

void PosixSerialDevice::setModemBit(int bit, bool on) {
  if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0) noteFailure();
}

void PosixSerialDevice::setDtr(bool on) { setModemBit(TIOCM_DTR, on); }

void PosixSerialDevice::setRts(bool on) { setModemBit(TIOCM_RTS, on); }

std::optional<ModemLines> PosixSerialDevice::modemLines() {
  int bits = 0;
  if (ioctl(fd_, TIOCMGET, &bits) != 0) return std::nullopt;
  return ModemLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_RNG) != 0,
                    (bits & TIOCM_CAR) != 0};
}

int PosixSerialDevice::outQueue() {
  int n = 0;
  return ioctl(fd_, TIOCOUTQ, &n) == 0 ? std::max(n, 0) : 0;
}

LineStatus PosixSerialDevice::takeStatus() {
  LineStatus s;
  s.errors = pendingErrors_.exchange(0);
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) == 0) s.inQueue = std::max(n, 0);
  s.outQueue = outQueue();
  return s;
}

void PosixSerialDevice::purge(bool receive, bool transmit) {
  if (receive && transmit) {
    tcflush(fd_, TCIOFLUSH);
  } else if (receive) {
    tcflush(fd_, TCIFLUSH);
  } else if (transmit) {
    tcflush(fd_, TCOFLUSH);
  }
}

int PosixSerialDevice::write(const std::uint8_t* data, int count) {
  if (count <= 0) return 0;
  const ssize_t n = ::write(fd_, data, static_cast<size_t>(count));
  if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
  if (n > 0) txPending_ = true;
  return static_cast<int>(n);
}

int PosixSerialDevice::read(std::uint8_t* data, int count) {
  if (count <= 0) return 0;
  const ssize_t n = ::read(fd_, data, static_cast<size_t>(count));
  if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
  return static_cast<int>(n);
}

void PosixSerialDevice::waitReadable(int wakeFd, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd_, POLLIN, 0}};
  if (pollFor(fds, 2, timeout) == 0 || (fds[0].revents & POLLIN) != 0) return;
  if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return;
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) == 0 && n > 0) return;
  // Hung up (a pseudo-terminal whose other side closed, a device unplugged): it stays ready with
  // nothing to read, so wait for the wake-up alone rather than spin.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  pollFor(fds, 1, std::max(left, std::chrono::milliseconds(0)));
}

std::uint32_t PosixSerialDevice::lookAtLine() {
  std::uint32_t mask = 0;
  if (haveModem_) {
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) == 0) {
      const int changed = bits ^ modemBits_;
      modemBits_ = bits;
      if ((changed & TIOCM_CTS) != 0) mask |= EV_CTS;
      if ((changed & TIOCM_DSR) != 0) mask |= EV_DSR;
      if ((changed & TIOCM_CAR) != 0) mask |= EV_RLSD;
      if ((changed & bits & TIOCM_RNG) != 0) mask |= EV_RING;
    }
  }
  if (haveCounts_) {
    serial_icounter_struct now{};
    if (ioctl(fd_, TIOCGICOUNT, &now) == 0) {
      // The counters also catch a line that went and came back between two looks.
      if (now.cts != counts_.cts) mask |= EV_CTS;
      if (now.dsr != counts_.dsr) mask |= EV_DSR;
      if (now.dcd != counts_.dcd) mask |= EV_RLSD;
      if (now.rng != counts_.rng) mask |= EV_RING;
      int errors = 0;
      if (now.buf_overrun != counts_.buf_overrun) errors |= CE_RXOVER;
      if (now.overrun != counts_.overrun) errors |= CE_OVERRUN;
      if (now.parity != counts_.parity) errors |= CE_RXPARITY;
      if (now.frame != counts_.frame) errors |= CE_FRAME;
      if (errors != 0) mask |= EV_ERR;
      if (now.brk != counts_.brk) {
        errors |= CE_BREAK;
        mask |= EV_BREAK;
      }
      if (errors != 0) pendingErrors_.fetch_or(errors);
      counts_ = now;
    }
  }
  if (txPending_.load() && outQueue() == 0) {
    txPending_ = false;
    mask |= EV_TXEMPTY;
  }
  return mask;
}

std::uint32_t PosixSerialDevice::waitEvent(int wakeFd, std::chrono::milliseconds timeout) {
  // Linux has no wait for "any line event" that another thread can cut short, so the lines and
  // counters are read every linePoll_.
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (const std::uint32_t mask = lookAtLine(); mask != 0) return mask;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return 0;
    pollfd wake{wakeFd, POLLIN, 0};
    if (pollFor(&wake, 1, std::min(left, linePoll_)) > 0) return 0;
  }
}

QString PosixSerialProvider::deviceName(int comNumber) {
  // One device under two names (a link in /dev/serial/by-id and its target) is one port.
  const QString path = comDevicePath(comNumber);
  const QString canonical = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? path : canonical;
}

DeviceOpen PosixSerialProvider::open(int comNumber, const CommPortTiming& timing) {
  return PosixSerialDevice::open(deviceName(comNumber), timing);
}

int PosixSerialProvider::probe(int comNumber) {
  return PosixSerialDevice::probe(deviceName(comNumber));
}

}  // namespace kalvo
