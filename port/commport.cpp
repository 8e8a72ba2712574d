#include "port/commport.h"

#include <QHash>
#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "port/commthreads.h"
#include "port/handover.h"
#include "port/serialdevice.h"

namespace kalvo {

namespace {

constexpr int kMaxBufferSize = 65535;

// Devices held open by this program's ports, by name: a probe must see them as present although
// opening them again fails.
QMultiHash<QString, const TCustomCommPort*>& openDevices() {
  static QMultiHash<QString, const TCustomCommPort*> devices;
  return devices;
}

HandlerExceptionHandler& handlerExceptionHandler() {
  static HandlerExceptionHandler handler;
  return handler;
}

void passHandlerException(const std::exception_ptr& error) {
  if (const HandlerExceptionHandler handler = handlerExceptionHandler()) {
    handler(error);
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    qWarning("Serial port handler failed: %s", e.what());
  } catch (...) {
    qWarning("Serial port handler failed");
  }
}

// Calls a handler through a copy, so that a handler that replaces itself stays intact.
template <class Handler, class... Args>
void raise(const Handler& handler, Args... args) {
  if (!handler) return;
  const Handler copy = handler;
  copy(args...);
}

}  // namespace

CommPortTiming& commPortTiming() {
  static CommPortTiming timing;
  return timing;
}

PortOpenError probeComPort(int n) {
  SerialDeviceProvider& devices = serialDevices();
  const QString name = devices.deviceName(n);
  if (!name.isEmpty() && openDevices().contains(name)) return {};
  return PortOpenError::fromErrno(name, devices.probe(n));
}

void setHandlerExceptionHandler(HandlerExceptionHandler handler) {
  handlerExceptionHandler() = std::move(handler);
}

TCustomCommPort::TCustomCommPort(QObject* owner) : QObject(owner) {}

TCustomCommPort::~TCustomCommPort() { ClosePort(); }

void TCustomCommPort::setBaudRate(TBaudRate value) {
  if (value > cbr256000) return;
  baudRate_ = value;
  if (IsOpen()) ApplyBaudRate();
}

int TCustomCommPort::Baud() const { return BaudRateTable[baudRate_]; }

void TCustomCommPort::setBaud(int value) {
  const auto* const found = std::find(std::begin(BaudRateTable), std::end(BaudRateTable), value);
  if (found == std::end(BaudRateTable)) return;
  setBaudRate(static_cast<TBaudRate>(found - std::begin(BaudRateTable)));
}

void TCustomCommPort::setParity(TParity value) {
  parity_ = value;
  if (IsOpen()) ApplyParity();
}

void TCustomCommPort::setStopbits(TStopbits value) {
  stopbits_ = value;
  if (IsOpen()) ApplyStopbits();
}

void TCustomCommPort::setDatabits(int value) {
  databits_ = value;
  if (IsOpen()) ApplyDatabits();
}

void TCustomCommPort::setInSize(int value) { inSize_ = std::clamp(value, 1, kMaxBufferSize); }

void TCustomCommPort::setOutSize(int value) { outSize_ = std::clamp(value, 1, kMaxBufferSize); }

void TCustomCommPort::setOpen(bool value) {
  if (value) {
    OpenPort();
  } else {
    ClosePort();
  }
}

void TCustomCommPort::setDTR(bool value) {
  dtrState_ = value;
  if (portOpen_ && handle_) handle_->setDtr(value);
  if (OnDTRSignal && statusThread_) raise(OnDTRSignal, this);
}

void TCustomCommPort::setRTS(bool value) {
  rtsState_ = value;
  if (portOpen_ && handle_) handle_->setRts(value);
}

void TCustomCommPort::ApplyBaudRate() { handle_->setBaudRate(BaudRateTable[baudRate_]); }

void TCustomCommPort::ApplyParity() { handle_->setParity(parity_); }

void TCustomCommPort::ApplyStopbits() { handle_->setStopbits(stopbits_); }

void TCustomCommPort::ApplyDatabits() { handle_->setDatabits(databits_); }

void TCustomCommPort::OpenPort() {
  if (portOpen_) return;
  SerialDeviceProvider& devices = serialDevices();
  // The buffers are made only for a device that opened: a port that is missing, or reopened on
  // every poll tick while it is, costs nothing.
  const CommPortTiming timing = commPortTiming();
  DeviceOpen opened = devices.open(comNumber_, timing);
  if (!opened.device) {
    openError_ = PortOpenError::fromErrno(devices.deviceName(comNumber_),
                                          opened.error != 0 ? opened.error : ENOENT);
    return;
  }
  openError_ = {};
  timing_ = timing;
  handle_ = std::move(opened.device);
  deviceName_ = handle_->name();
  openDevices().insert(deviceName_, this);
  writeBuffer_.assign(static_cast<std::size_t>(outSize_), 0);
  readBuffer_.assign(static_cast<std::size_t>(inSize_), 0);
  writeCount_ = 0;
  readCount_ = 0;
  handle_->setQueueSizes(inSize_, outSize_);
  ApplyBaudRate();
  ApplyParity();
  ApplyStopbits();
  ApplyDatabits();
  closing_ = false;
  for (WakeEvent* e : {&readTrigger_, &writeTrigger_, &statusWake_, &statusStarted_, &readStarted_,
                       &writeStarted_}) {
    e->reset();
  }
  channel_ = std::make_shared<HandOverChannel>(
      [this] { QMetaObject::invokeMethod(this, "ServeHandOver", Qt::QueuedConnection); },
      passHandlerException);
  // The device watches every line event from the start; nothing to set for it here.
  statusThread_ = std::make_unique<TStatusThread>(this);
  statusStarted_.wait(timing_.startWait);
  readThread_ = std::make_unique<TReadThread>(this);
  readStarted_.wait(timing_.startWait);
  writeThread_ = std::make_unique<TWriteThread>(this);
  writeStarted_.wait(timing_.startWait);
  portOpen_ = true;
  const int error = handle_->lastError();
  raise(OnOpen, this, error);
  pauseFor(timing_.openPause);
}

void TCustomCommPort::ClosePort() {
  closing_ = true;
  if (!portOpen_) return;
  ringOn_ = false;
  rlsdOn_ = false;
  // From here no call of a worker reaches the program, and a worker that waits in one goes on at
  // once: the workers end without the main thread, also when this close runs inside a handler.
  channel_->close();
  PurgeOut();
  PurgeIn();
  const auto stop = [](auto& thread, WakeEvent& wake) {
    thread->Terminate();
    wake.signal();
    thread->WaitFor();
    thread.reset();
  };
  stop(writeThread_, writeTrigger_);
  stop(readThread_, readTrigger_);
  stop(statusThread_, statusWake_);
  openDevices().remove(deviceName_, this);
  deviceName_.clear();
  handle_.reset();
  dtrState_ = false;
  std::vector<std::uint8_t>().swap(writeBuffer_);
  std::vector<std::uint8_t>().swap(readBuffer_);
  writeCount_ = 0;
  readCount_ = 0;
  pauseFor(timing_.closePause);
  portOpen_ = false;
  channel_.reset();
}

int TCustomCommPort::Write(const void* buffer, int count) {
  if (!IsOpen() || buffer == nullptr || count <= 0) return 0;
  int n = 0;
  {
    std::lock_guard lock(writeLock_);
    const int used = writeCount_;
    n = std::min(count, static_cast<int>(writeBuffer_.size()) - used);
    if (n <= 0) return 0;
    std::memcpy(writeBuffer_.data() + used, buffer, static_cast<std::size_t>(n));
    writeCount_ = used + n;
  }
  writeTrigger_.signal();
  return n;
}

void TCustomCommPort::WriteByte(std::uint8_t b) { Write(&b, 1); }

int TCustomCommPort::Read(void* buffer, int count) {
  if (!IsOpen() || buffer == nullptr || count <= 0) return 0;
  int n = 0;
  bool wasFull = false;
  {
    std::lock_guard lock(readLock_);
    const int waiting = readCount_;
    wasFull = waiting == static_cast<int>(readBuffer_.size());
    n = std::min(count, waiting);
    if (n <= 0) return 0;
    std::memcpy(buffer, readBuffer_.data(), static_cast<std::size_t>(n));
    std::memmove(readBuffer_.data(), readBuffer_.data() + n, static_cast<std::size_t>(waiting - n));
    readCount_ = waiting - n;
  }
  // The reader stopped taking bytes from the device while the buffer was full.
  if (wasFull) readTrigger_.signal();
  return n;
}

std::uint8_t TCustomCommPort::ReadByte() {
  std::uint8_t b = 0;
  if (readCount_ > 0 && Read(&b, 1) == 1) return b;
  return 0;
}

int TCustomCommPort::OutFree() const {
  // While open, the buffer in use keeps the size it was opened with.
  const int size = IsOpen() ? static_cast<int>(writeBuffer_.size()) : outSize_;
  return size - writeCount_;
}

void TCustomCommPort::PurgeIn() {
  if (IsOpen()) handle_->purge(true, false);
  bool wasFull = false;
  {
    std::lock_guard lock(readLock_);
    wasFull = IsOpen() && readCount_ == static_cast<int>(readBuffer_.size());
    readCount_ = 0;
  }
  if (wasFull) readTrigger_.signal();
}

void TCustomCommPort::PurgeOut() {
  {
    std::lock_guard lock(writeLock_);
    ++writePurges_;
    writeCount_ = 0;
  }
  if (IsOpen()) {
    txPurgePending_ = true;
    PurgeOutDevice();
  }
}

void TCustomCommPort::PurgeOutDevice() {
  while (txPurgePending_) {
    const std::unique_lock lock(deviceLock_, std::try_to_lock);
    // Held by the writer, which calls this again when its write ends.
    if (!lock.owns_lock()) return;
    if (txPurgePending_.exchange(false)) handle_->purge(false, true);
  }
}

void TCustomCommPort::StatusDispatch(TStatusThread* /*Sender*/, std::uint32_t Mask) {
  comStat_ = {};
  int errors = 0;
  if (IsOpen()) {
    const LineStatus status = handle_->takeStatus();
    errors = status.errors;
    comStat_.cbInQue = status.inQueue;
    comStat_.cbOutQue = status.outQueue;
  }
  // A handler may close the port or destroy it; the rest of the events then go unraised.
  const QPointer<TCustomCommPort> self(this);
  const auto notify = [&](std::uint32_t bit, TNotifyEvent TCustomCommPort::*handler) {
    if (self && (Mask & bit) != 0) raise(this->*handler, this);
  };
  notify(EV_RLSD, &TCustomCommPort::OnRLSDSignal);
  notify(EV_BREAK, &TCustomCommPort::OnBreakSignal);
  notify(EV_CTS, &TCustomCommPort::OnCTSSignal);
  notify(EV_DSR, &TCustomCommPort::OnDSRSignal);
  if (self && (Mask & EV_ERR) != 0) raise(OnErrorSignal, this, errors);
  notify(EV_RING, &TCustomCommPort::OnRingSignal);
  notify(EV_TXEMPTY, &TCustomCommPort::OnTxEmptySignal);
}

void TCustomCommPort::ServeHandOver() {
  // A copy: the call may close the port, which lets go of its channel.
  const std::shared_ptr<HandOverChannel> channel = channel_;
  if (channel) channel->serveOne();
}

void TCustomCommPort::RaiseTriggerAvail() {
  // The count at this moment: the program may have taken bytes since the reader's pass.
  const int count = readCount_;
  if (count > 0) raise(OnTriggerAvail, this, static_cast<std::uint16_t>(count));
}

}  // namespace kalvo
