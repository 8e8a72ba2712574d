#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace kalvo {

class TCustomCommPort;
class SerialDevice;
class HandOverChannel;

// A worker of an open port. It starts running when created; the port ends it (Terminate, a
// wake-up, WaitFor) and frees it at the close.
class TPortThread {
 public:
  virtual ~TPortThread();
  TPortThread(const TPortThread&) = delete;
  TPortThread& operator=(const TPortThread&) = delete;

  void Terminate() { terminated_ = true; }
  void WaitFor();

 protected:
  explicit TPortThread(TCustomCommPort* port);
  void Start();
  bool Terminated() const { return terminated_.load(); }
  // Runs fn on the main thread and waits for it; false when the port began closing first.
  bool Synchronize(std::function<void()> fn);
  virtual void Execute() = 0;

  TCustomCommPort* const Port;
  SerialDevice* const Handle;  // the port's device, which outlives the thread

 private:
  std::shared_ptr<HandOverChannel> channel_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

// Empties the transmit buffer into the device while CTS is on.
class TWriteThread final : public TPortThread {
 public:
  explicit TWriteThread(TCustomCommPort* port);
  ~TWriteThread() override;

 protected:
  void Execute() override;
};

// Moves received bytes into the receive buffer and raises OnTriggerAvail while bytes wait.
class TReadThread final : public TPortThread {
 public:
  explicit TReadThread(TCustomCommPort* port);
  ~TReadThread() override;

 protected:
  void Execute() override;
};

// Waits for line events, keeps the modem lines current, wakes the reader and has the events
// dispatched on the main thread.
class TStatusThread final : public TPortThread {
 public:
  explicit TStatusThread(TCustomCommPort* port);
  ~TStatusThread() override;

 protected:
  void Execute() override;

 private:
  std::uint32_t EventMask = 0;
};

}  // namespace kalvo
