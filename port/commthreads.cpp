#include "port/commthreads.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "port/commport.h"
#include "port/handover.h"
#include "port/serialdevice.h"

namespace kalvo {

namespace {
// Line events after which the modem lines are read again.
constexpr std::uint32_t kLineEvents = EV_CTS | EV_DSR | EV_RLSD | EV_ERR | EV_RING;
// The lines that the program learns of when the port opens.
constexpr std::uint32_t kInitialEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING;
}  // namespace

TPortThread::TPortThread(TCustomCommPort* port)
    : Port(port), Handle(port->handle_.get()), channel_(port->channel_) {}

TPortThread::~TPortThread() { WaitFor(); }

void TPortThread::Start() {
  thread_ = std::thread([this] { Execute(); });
}

void TPortThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

bool TPortThread::Synchronize(std::function<void()> fn) { return channel_->call(std::move(fn)); }

TWriteThread::TWriteThread(TCustomCommPort* port) : TPortThread(port) { Start(); }

// Joined before the members that Execute uses go.
TWriteThread::~TWriteThread() { WaitFor(); }

void TWriteThread::Execute() {
  TCustomCommPort& port = *Port;
  port.writeStarted_.signal();
  const int size = static_cast<int>(port.writeBuffer_.size());
  std::vector<std::uint8_t> chunk;
  while (!port.closing_ && !Terminated()) {
    if (port.writeCount_ > 0) {
      // No more than the driver's queue has room for.
      int n = std::min(port.writeCount_.load(), size - Handle->outQueue());
      if (n > 0 && !port.closing_ && port.ctsOn_) {
        std::uint32_t purges = 0;
        {
          std::lock_guard lock(port.writeLock_);
          n = std::min(n, port.writeCount_.load());
          chunk.assign(port.writeBuffer_.begin(), port.writeBuffer_.begin() + n);
          purges = port.writePurges_;
        }
        int written = 0;
        {
          std::lock_guard lock(port.deviceLock_);
          if (purges == port.writePurges_) written = Handle->write(chunk.data(), n);
        }
        // A PurgeOut during the write left the driver's queue to be purged here.
        port.PurgeOutDevice();
        if (written > 0) {
          std::lock_guard lock(port.writeLock_);
          // After a PurgeOut the head of the buffer holds bytes queued since: they stay.
          if (purges == port.writePurges_) {
            const int count = port.writeCount_;
            written = std::min(written, count);
            std::memmove(port.writeBuffer_.data(), port.writeBuffer_.data() + written,
                         static_cast<std::size_t>(count - written));
            port.writeCount_ = count - written;
          }
        }
      }
      if (port.closing_) break;
    }
    // Woken at once when bytes are queued; otherwise the next pass comes after writePace.
    port.writeTrigger_.wait(port.timing_.writePace);
  }
}

TReadThread::TReadThread(TCustomCommPort* port) : TPortThread(port) { Start(); }

TReadThread::~TReadThread() { WaitFor(); }

void TReadThread::Execute() {
  TCustomCommPort& port = *Port;
  port.readStarted_.signal();
  const int size = static_cast<int>(port.readBuffer_.size());
  while (!port.closing_ && !Terminated()) {
    // Every way out of the wait (bytes, a trigger, the time-out) leads to a reading pass, so
    // OnTriggerAvail comes again after readRepeat while bytes stay unread. With a full buffer
    // the device is left out of the wait: its bytes stay in the driver until Read makes room.
    if (port.readCount_ < size) {
      Handle->waitReadable(port.readTrigger_.fd(), port.timing_.readRepeat);
      port.readTrigger_.reset();
    } else {
      port.readTrigger_.wait(port.timing_.readRepeat);
    }
    if (port.closing_) break;
    {
      std::lock_guard lock(port.readLock_);
      const int count = port.readCount_;
      const int room = size - count;
      if (room > 0) {
        const int got = Handle->read(port.readBuffer_.data() + count, room);
        if (got > 0) port.readCount_ = count + std::min(got, room);
      }
    }
    if (port.readCount_ > 0) Synchronize([target = Port] { target->RaiseTriggerAvail(); });
  }
}

TStatusThread::TStatusThread(TCustomCommPort* port) : TPortThread(port) { Start(); }

TStatusThread::~TStatusThread() { WaitFor(); }

void TStatusThread::Execute() {
  TCustomCommPort& port = *Port;
  bool initial = false;
  if (const auto lines = Handle->modemLines()) {
    port.ctsOn_ = lines->cts;
    port.dsrOn_ = lines->dsr;
    port.ringOn_ = lines->ring;
    port.rlsdOn_ = lines->rlsd;
    EventMask = kInitialEvents;
    initial = true;
  } else {
    // No modem lines to read (a pseudo-terminal): nothing would ever let the writer send.
    port.ctsOn_ = true;
    port.dsrOn_ = true;
  }
  // Before the first call into the program: the open waits for this without serving calls.
  port.statusStarted_.signal();
  if (initial) Synchronize([this, mask = EventMask] { Port->StatusDispatch(this, mask); });
  while (!port.closing_ && !Terminated()) {
    EventMask = Handle->waitEvent(port.statusWake_.fd(), port.timing_.readRepeat);
    if (port.closing_) break;
    if (EventMask == 0) continue;
    port.readTrigger_.signal();
    if ((EventMask & kLineEvents) != 0) {
      if (const auto lines = Handle->modemLines()) {
        const bool ctsWasOn = port.ctsOn_.exchange(lines->cts);
        port.dsrOn_ = lines->dsr;
        port.rlsdOn_ = lines->rlsd;
        if (lines->cts && !ctsWasOn) port.writeTrigger_.signal();
      }
    }
    Synchronize([this, mask = EventMask] { Port->StatusDispatch(this, mask); });
  }
}

}  // namespace kalvo
