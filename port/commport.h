#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "port/commtypes.h"
#include "port/portopenerror.h"
#include "port/wakeevent.h"

namespace kalvo {

class SerialDevice;
class HandOverChannel;
class TPortThread;
class TWriteThread;
class TReadThread;
class TStatusThread;

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TTriggerAvailEvent = std::function<void(QObject* Sender, std::uint16_t Count)>;
using TC32ErrorEvent = std::function<void(QObject* Sender, int Errors)>;
using TC32OpenEvent = std::function<void(QObject* Sender, int Error)>;

// Line status as the last line-event dispatch saw it.
struct TComStat {
  int Flags = 0;
  int cbInQue = 0;
  int cbOutQue = 0;
};

// Could port n (named as portnames.h says) be opened now? No error when it could; a port that one
// of this program's TCommPort objects holds open counts as present. Opens nothing that stays open.
PortOpenError probeComPort(int n);

// What the program does with an exception that its handler threw when a worker's call ran it
// (OnTriggerAvail, the line events): the programs show it as any handler's error. The worker goes
// on either way. Until one is set, the message goes to the log. Main thread only.
using HandlerExceptionHandler = std::function<void(const std::exception_ptr&)>;
void setHandlerExceptionHandler(HandlerExceptionHandler handler);

// The serial port: a transmit and a receive buffer of its own between the program and the device,
// emptied and filled by three workers (commthreads.h). The program writes into the transmit
// buffer, reads from the receive buffer and reacts to OnTriggerAvail; every event is raised on the
// main thread. Everything here is called from the main thread.
class TCustomCommPort : public QObject {
  Q_OBJECT
 public:
  explicit TCustomCommPort(QObject* owner = nullptr);
  ~TCustomCommPort() override;  // closes

  int ComNumber() const { return comNumber_; }
  void setComNumber(int value) { comNumber_ = value; }
  TBaudRate BaudRate() const { return baudRate_; }
  void setBaudRate(TBaudRate value);
  int Baud() const;
  void setBaud(int value);
  TParity Parity() const { return parity_; }
  void setParity(TParity value);
  TStopbits Stopbits() const { return stopbits_; }
  void setStopbits(TStopbits value);
  int Databits() const { return databits_; }
  void setDatabits(int value);
  // 1 to 65,535 (OnTriggerAvail's count is 16 bits); used at the next open.
  int InSize() const { return inSize_; }
  void setInSize(int value);
  int OutSize() const { return outSize_; }
  void setOutSize(int value);
  bool Open() const { return portOpen_; }
  void setOpen(bool value);
  bool DTR() const { return dtrState_; }
  void setDTR(bool value);
  bool RTS() const { return rtsState_; }
  void setRTS(bool value);
  int Tag() const { return tag_; }
  void setTag(int value) { tag_ = value; }
  bool IsOpen() const { return handle_ != nullptr; }
  // Why the last open failed; no error after an open that succeeded.
  const PortOpenError& OpenError() const { return openError_; }

  int Write(const void* buffer, int count);
  void WriteByte(std::uint8_t b);
  int Read(void* buffer, int count);
  std::uint8_t ReadByte();
  int InCount() const { return readCount_.load(); }
  int OutFree() const;
  void PurgeIn();
  void PurgeOut();

  // Last known modem lines. A device whose lines cannot be read has CTS and DSR on.
  bool CtsOn() const { return ctsOn_.load(); }
  bool DsrOn() const { return dsrOn_.load(); }
  bool RlsdOn() const { return rlsdOn_.load(); }
  bool RingOn() const { return ringOn_.load(); }

  // Event slots ("assigned" = non-empty), all raised on the main thread.
  TC32OpenEvent OnOpen;
  TNotifyEvent OnBreakSignal, OnCTSSignal, OnDSRSignal;
  TC32ErrorEvent OnErrorSignal;
  TNotifyEvent OnRingSignal, OnRLSDSignal;
  TTriggerAvailEvent OnTriggerAvail;
  TNotifyEvent OnTxEmptySignal, OnDTRSignal;

 private:
  friend class TPortThread;
  friend class TWriteThread;
  friend class TReadThread;
  friend class TStatusThread;

  void OpenPort();
  void ClosePort();
  void ApplyBaudRate();
  void ApplyParity();
  void ApplyStopbits();
  void ApplyDatabits();
  // Main thread, handed over by the workers.
  void StatusDispatch(TStatusThread* Sender, std::uint32_t Mask);
  void RaiseTriggerAvail();
  // Posted by the workers: runs one of their calls.
  Q_INVOKABLE void ServeHandOver();
  // Purges the driver's transmit queue if PurgeOut asked for it and the device is free; else
  // the writer does it when its device write ends. Main thread and writer.
  void PurgeOutDevice();

  std::unique_ptr<SerialDevice> handle_;  // the open device; null while closed
  QString deviceName_;                    // under which handle_ is registered as open
  TComStat comStat_;
  std::unique_ptr<TStatusThread> statusThread_;
  std::unique_ptr<TWriteThread> writeThread_;
  std::unique_ptr<TReadThread> readThread_;
  std::shared_ptr<HandOverChannel> channel_;  // the workers' calls into the program, per open
  CommPortTiming timing_;                     // the values of the current open
  int comNumber_ = 2;
  TBaudRate baudRate_ = cbr19200;
  TParity parity_ = paNone;
  TStopbits stopbits_ = sb1_0;
  int databits_ = 8;
  bool dtrState_ = false;
  bool rtsState_ = false;
  std::atomic<bool> rlsdOn_{false};
  std::atomic<bool> ctsOn_{false};
  std::atomic<bool> dsrOn_{false};
  std::atomic<bool> ringOn_{false};
  bool portOpen_ = false;
  PortOpenError openError_;
  int tag_ = 0;
  WakeEvent readTrigger_;   // wakes the reader
  WakeEvent writeTrigger_;  // wakes the writer: bytes queued, CTS on, close
  WakeEvent statusWake_;    // ends the status thread's wait at the close
  WakeEvent statusStarted_, readStarted_, writeStarted_;
  std::atomic<bool> closing_{false};
  std::mutex writeLock_;
  std::mutex readLock_;
  // Held for a device write and for a purge of the driver's transmit queue: bytes that PurgeOut
  // dropped never reach the device after it. PurgeOut never waits for it (see PurgeOutDevice).
  std::mutex deviceLock_;
  std::atomic<bool> txPurgePending_{false};
  std::vector<std::uint8_t> writeBuffer_;
  int outSize_ = 4096;
  std::atomic<int> writeCount_{0};
  // Counts PurgeOut calls: the writer removes the bytes it sent only when no purge came between.
  std::atomic<std::uint32_t> writePurges_{0};
  std::vector<std::uint8_t> readBuffer_;
  int inSize_ = 2048;
  std::atomic<int> readCount_{0};
};

class TCommPort : public TCustomCommPort {
  Q_OBJECT
 public:
  using TCustomCommPort::TCustomCommPort;
};

}  // namespace kalvo
