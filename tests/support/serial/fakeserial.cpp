/*
 * Stands in for one COM number's serial device while the fake lives: its provider is put in front
 * of the current one and passes every other number through. Each opened Device shares one State
 * with the test-side FakeSerialPort, and every access takes that State's mutex. Writes go to
 * `sent`, or to `held` while CTS is off; the test feeds incoming bytes and changes modem lines,
 * errors and CTS, which set event bits. Blocking reads and event waits sleep on wake events until
 * notified, woken through the caller's descriptor, or timed out.
 */
#include "tests/support/serial/fakeserial.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <thread>

#include "port/wakeevent.h"
#include "tests/support/serial/serialtest.h"

namespace kalvo::test {

using Clock = std::chrono::steady_clock;

// Shared through shared_ptr by the fake and each Device it opened, so a Device can still reach it
// after the fake is gone.
struct FakeSerialPort::State {
  mutable std::mutex mutex;
  bool missing = false;
  bool busy = false;
  int refused = 0;  // errno value of a port that is there but will not open
  bool open = false;
  int openCount = 0;
  int baud = 0;
  TParity parity = paNone;
  TStopbits stopbits = sb1_0;
  int databits = 0;
  bool dtr = false;
  bool rts = false;
  QStringList log;
  std::vector<SentByte> sent;
  QByteArray held;  // written while CTS was off
  std::chrono::milliseconds writeDelay{0};
  int writesStarted = 0;
  std::deque<std::uint8_t> received;
  ModemLines lines{true, true, false, false};
  bool modemReadable = true;
  std::uint32_t events = 0;
  int errors = 0;
  WakeEvent receivedNotify;
  WakeEvent eventNotify;

  // With the mutex held.
  void raise(std::uint32_t mask) {
    // Events are gathered only while open; open also clears them, so nothing from a closed period
    // reaches a new open.
    if (!open) return;
    events |= mask;
    eventNotify.signal();
  }
  int outQueue() const { return static_cast<int>(held.size()); }
  int openError() const {
    // Checked in order: missing first, then busy or already open (one open at a time), then the
    // refused errno; 0 lets the open go ahead.
    if (missing) return ENOENT;
    if (busy || open) return EBUSY;
    return refused;
  }
  void send(const QByteArray& bytes) {
    // Each byte is stamped with the parity at send time, so a later parity change leaves earlier
    // bytes as they were.
    for (const char c : bytes) sent.push_back({static_cast<std::uint8_t>(c), parity});
  }
  // A change of a modem line raises its event; false when the line was already so.
  bool setLine(bool ModemLines::*line, bool on, std::uint32_t event) {
    if (lines.*line == on) return false;
    lines.*line = on;
    raise(event);
    return true;
  }
};

namespace {

// Waits on the port's wake-up and one notification of the fake, until ready() holds (checked
// with the mutex held, after the notification was cleared, so that none is lost).
template <class Ready>
void waitFor(FakeSerialPort::State& s, WakeEvent& notify, int wakeFd,
             std::chrono::milliseconds timeout, Ready ready) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Reset before the check under the lock: a signal arriving after the check stays set and ends
    // the next poll at once.
    notify.reset();
    {
      std::lock_guard lock(s.mutex);
      if (ready()) return;
    }
    // Rounded up so that 0.4 ms left waits 1 ms instead of ending early; the wait returns at the
    // deadline, when pollFor gives 0, or when the wake descriptor is readable.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {notify.fd(), POLLIN, 0}};
    if (pollFor(fds, 2, left) == 0 || (fds[0].revents & POLLIN) != 0) return;
  }
}

}  // namespace

class FakeSerialPort::Device final : public SerialDevice {
 public:
  Device(std::shared_ptr<State> state, QString name) : s_(std::move(state)), name_(name) {}
  ~Device() override {
    std::lock_guard lock(s_->mutex);
    // Clearing open and events lets the port be opened again (openError no longer gives EBUSY)
    // without stale events.
    s_->open = false;
    s_->events = 0;
    s_->log << QStringLiteral("close");
  }

  QString name() const override { return name_; }
  void setQueueSizes(int inSize, int outSize) override {
    note(QStringLiteral("queues %1 %2").arg(inSize).arg(outSize));
  }
  // Logged as "<name> <value>", for example "baud 9600"; DTR and RTS log 1 or 0.
  void setBaudRate(int rate) override { set(&State::baud, rate, "baud", rate); }
  void setParity(TParity parity) override { set(&State::parity, parity, "parity", parity); }
  void setStopbits(TStopbits stopbits) override {
    set(&State::stopbits, stopbits, "stopbits", stopbits);
  }
  void setDatabits(int databits) override { set(&State::databits, databits, "databits", databits); }
  void setDtr(bool on) override { set(&State::dtr, on, "dtr", on ? 1 : 0); }
  void setRts(bool on) override { set(&State::rts, on, "rts", on ? 1 : 0); }
  int lastError() const override { return 0; }

  std::optional<ModemLines> modemLines() override {
    std::lock_guard lock(s_->mutex);
    if (!s_->modemReadable) return std::nullopt;
    return s_->lines;
  }
  int outQueue() override {
    std::lock_guard lock(s_->mutex);
    return s_->outQueue();
  }
  LineStatus takeStatus() override {
    std::lock_guard lock(s_->mutex);
    // Only the error flags are cleared; the queue counts are reported as they stand.
    LineStatus status{s_->errors, static_cast<int>(s_->received.size()), s_->outQueue()};
    s_->errors = 0;
    return status;
  }
  void purge(bool receive, bool transmit) override {
    std::lock_guard lock(s_->mutex);
    if (receive) {
      s_->received.clear();
      s_->log << QStringLiteral("purge rx");
    }
    if (transmit) {
      s_->held.clear();
      s_->log << QStringLiteral("purge tx");
    }
  }
  int write(const std::uint8_t* data, int count) override {
    std::chrono::milliseconds delay{};
    {
      std::lock_guard lock(s_->mutex);
      // The delay is slept outside the lock, so the test can change lines or read state meanwhile;
      // writesStarted is counted before the sleep, so a write in progress is visible.
      delay = s_->writeDelay;
      ++s_->writesStarted;
    }
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    std::lock_guard lock(s_->mutex);
    const QByteArray bytes(reinterpret_cast<const char*>(data), count);
    // Bytes go straight out only while CTS is on and nothing is held, so they never overtake held
    // bytes. Otherwise they join held, and count is returned either way.
    if (s_->lines.cts && s_->held.isEmpty()) {
      s_->send(bytes);
      if (s_->outQueue() == 0) s_->raise(EV_TXEMPTY);
    } else {
      s_->held += bytes;
    }
    return count;
  }
  int read(std::uint8_t* data, int count) override {
    std::lock_guard lock(s_->mutex);
    // Five queued bytes and a count of 3 return 3 and leave 2 queued.
    const int n = std::min(count, static_cast<int>(s_->received.size()));
    for (int i = 0; i < n; ++i) {
      data[i] = s_->received.front();
      s_->received.pop_front();
    }
    return n;
  }
  void waitReadable(int wakeFd, std::chrono::milliseconds timeout) override {
    waitFor(*s_, s_->receivedNotify, wakeFd, timeout, [&] { return !s_->received.empty(); });
  }
  std::uint32_t waitEvent(int wakeFd, std::chrono::milliseconds timeout) override {
    std::uint32_t mask = 0;
    waitFor(*s_, s_->eventNotify, wakeFd, timeout, [&] {
      // The bits are taken and cleared in one locked step; on a timeout the mask stays 0.
      mask = std::exchange(s_->events, 0);
      return mask != 0;
    });
    return mask;
  }

 private:
  void note(const QString& line) {
    std::lock_guard lock(s_->mutex);
    s_->log << line;
  }
  // Stores a setting and logs it as "<name> <value>".
  template <class T>
  void set(T State::*field, T value, const char* name, int logged) {
    std::lock_guard lock(s_->mutex);
    (*s_).*field = value;
    s_->log << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(logged);
  }
  std::shared_ptr<State> s_;
  const QString name_;
};

class FakeSerialPort::Provider final : public SerialDeviceProvider {
 public:
  Provider(const FakeSerialPort& fake, SerialDeviceProvider* next) : fake_(fake), next_(next) {}
  QString deviceName(int comNumber) override {
    return comNumber == fake_.comNumber_ ? fake_.deviceName() : next_->deviceName(comNumber);
  }
  DeviceOpen open(int comNumber, const CommPortTiming& timing) override {
    // Any other COM number goes to the provider that was current when the fake was made.
    if (comNumber != fake_.comNumber_) return next_->open(comNumber, timing);
    State& s = *fake_.state_;
    std::lock_guard lock(s.mutex);
    // A refusal returns no device together with the errno from openError.
    if (const int error = s.openError(); error != 0) return {nullptr, error};
    s.open = true;
    ++s.openCount;
    s.events = 0;
    s.received.clear();  // as the real layer, which drops what came before the open
    s.held.clear();
    s.log << QStringLiteral("open");
    return {std::make_unique<Device>(fake_.state_, fake_.deviceName()), 0};
  }
  int probe(int comNumber) override {
    // Gives the same error an open would, without opening.
    if (comNumber != fake_.comNumber_) return next_->probe(comNumber);
    const State& s = *fake_.state_;
    std::lock_guard lock(s.mutex);
    return s.openError();
  }

 private:
  const FakeSerialPort& fake_;
  SerialDeviceProvider* const next_;
};

FakeSerialPort::FakeSerialPort(int comNumber)
    : comNumber_(comNumber), state_(std::make_shared<State>()) {
  // The next provider is taken before installing; the destructor reinstalls the one
  // setSerialDevices replaced, so nested fakes must be destroyed in reverse order.
  provider_ = std::make_unique<Provider>(*this, &serialDevices());
  previous_ = setSerialDevices(provider_.get());
}

FakeSerialPort::~FakeSerialPort() { setSerialDevices(previous_); }

// COM 3 gives "fake:COM3".
QString FakeSerialPort::deviceName() const { return QStringLiteral("fake:COM%1").arg(comNumber_); }

namespace {
template <class F>
auto locked(const std::shared_ptr<FakeSerialPort::State>& state, F read) {
  std::lock_guard lock(state->mutex);
  return read(*state);
}
}  // namespace

void FakeSerialPort::setMissing(bool missing) {
  std::lock_guard lock(state_->mutex);
  state_->missing = missing;
}
void FakeSerialPort::setBusy(bool busy) {
  std::lock_guard lock(state_->mutex);
  state_->busy = busy;
}
void FakeSerialPort::setRefused(int error) {
  std::lock_guard lock(state_->mutex);
  state_->refused = error;
}
bool FakeSerialPort::isOpen() const {
  return locked(state_, [](const State& s) { return s.open; });
}
int FakeSerialPort::openCount() const {
  return locked(state_, [](const State& s) { return s.openCount; });
}
int FakeSerialPort::baudRate() const {
  return locked(state_, [](const State& s) { return s.baud; });
}
TParity FakeSerialPort::parity() const {
  return locked(state_, [](const State& s) { return s.parity; });
}
TStopbits FakeSerialPort::stopbits() const {
  return locked(state_, [](const State& s) { return s.stopbits; });
}
int FakeSerialPort::databits() const {
  return locked(state_, [](const State& s) { return s.databits; });
}
bool FakeSerialPort::dtr() const {
  return locked(state_, [](const State& s) { return s.dtr; });
}
bool FakeSerialPort::rts() const {
  return locked(state_, [](const State& s) { return s.rts; });
}
QStringList FakeSerialPort::log() const {
  return locked(state_, [](const State& s) { return s.log; });
}
std::vector<SentByte> FakeSerialPort::sent() const {
  return locked(state_, [](const State& s) { return s.sent; });
}
int FakeSerialPort::writesStarted() const {
  return locked(state_, [](const State& s) { return s.writesStarted; });
}
int FakeSerialPort::inQueue() const {
  return locked(state_, [](const State& s) { return static_cast<int>(s.received.size()); });
}

void FakeSerialPort::clearLog() {
  std::lock_guard lock(state_->mutex);
  state_->log.clear();
}

// Only the values are kept; the parity stamps are dropped.
QByteArray FakeSerialPort::sentBytes() const {
  QByteArray bytes;
  for (const SentByte& b : sent()) bytes += static_cast<char>(b.value);
  return bytes;
}

bool FakeSerialPort::waitSent(int count, std::chrono::milliseconds timeout) const {
  return processUntil(
      [&] {
        std::lock_guard lock(state_->mutex);
        return static_cast<int>(state_->sent.size()) >= count;
      },
      timeout);
}

void FakeSerialPort::setWriteDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(state_->mutex);
  state_->writeDelay = delay;
}

void FakeSerialPort::receive(const QByteArray& bytes) {
  {
    std::lock_guard lock(state_->mutex);
    for (const char c : bytes) state_->received.push_back(static_cast<std::uint8_t>(c));
  }
  // Signalled after the lock is released; this wakes a waitReadable in progress.
  state_->receivedNotify.signal();
}

void FakeSerialPort::setCts(bool on) {
  std::lock_guard lock(state_->mutex);
  if (!state_->setLine(&ModemLines::cts, on, EV_CTS)) return;
  // Turning CTS on sends the held bytes in order and then raises EV_TXEMPTY; turning it off only
  // raises EV_CTS, and an unchanged line does nothing.
  if (on && !state_->held.isEmpty()) {
    state_->send(state_->held);
    state_->held.clear();
    if (state_->outQueue() == 0) state_->raise(EV_TXEMPTY);
  }
}

void FakeSerialPort::setDsr(bool on) {
  locked(state_, [on](State& s) { s.setLine(&ModemLines::dsr, on, EV_DSR); });
}

void FakeSerialPort::setRing(bool on) {
  locked(state_, [on](State& s) { s.setLine(&ModemLines::ring, on, EV_RING); });
}

void FakeSerialPort::setRlsd(bool on) {
  locked(state_, [on](State& s) { s.setLine(&ModemLines::rlsd, on, EV_RLSD); });
}

void FakeSerialPort::setModemReadable(bool readable) {
  std::lock_guard lock(state_->mutex);
  // While false, modemLines() returns nullopt.
  state_->modemReadable = readable;
}

void FakeSerialPort::raiseErrors(int flags) {
  std::lock_guard lock(state_->mutex);
  // Errors raised while closed are dropped.
  if (!state_->open) return;
  state_->errors |= flags;
  std::uint32_t mask = 0;
  // CE_BREAK maps to EV_BREAK and any other flag to EV_ERR, so CE_BREAK plus another flag raises
  // both.
  if ((flags & CE_BREAK) != 0) mask |= EV_BREAK;
  if ((flags & ~CE_BREAK) != 0) mask |= EV_ERR;
  state_->raise(mask);
}

}  // namespace kalvo::test
