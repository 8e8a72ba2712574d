#pragma once

#include <QByteArray>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "port/serialdevice.h"

namespace kalvo::test {

// One byte that left the port, with the parity in force when the driver sent it.
struct SentByte {
  std::uint8_t value = 0;
  TParity parity = paNone;
  bool operator==(const SentByte&) const = default;
};

// A serial line beneath TCommPort, for what a pseudo-terminal cannot show: parity per byte,
// modem lines, line errors, driver queue counts. While it lives it is the device layer for its
// port number (other numbers go to the layer that was installed before), so any TCommPort that
// opens that number, the programs' own included, gets it. Destroy fakes in the reverse order of
// their making (as scopes do).
//
// The fake acts as a driver: bytes written while CTS is off are held and go out when CTS comes
// on; bytes given to receive() wait in its receive queue until the port reads them, and an open
// drops what came before it. Every
// change of a modem line raises that line's event at the open port. All calls are thread-safe.
class FakeSerialPort {
 public:
  explicit FakeSerialPort(int comNumber = 1);
  ~FakeSerialPort();
  FakeSerialPort(const FakeSerialPort&) = delete;
  FakeSerialPort& operator=(const FakeSerialPort&) = delete;

  QString deviceName() const;  // "fake:COM<n>"

  // A missing port cannot be opened; a busy one is held by another program. Both default false.
  void setMissing(bool missing);
  void setBusy(bool busy);
  // A port that is there but refuses to open with this errno value (EACCES: no permission); 0,
  // the default, opens.
  void setRefused(int error);

  // The device as the port has set it.
  bool isOpen() const;
  int openCount() const;
  int baudRate() const;  // 0 until a port sets it
  TParity parity() const;
  TStopbits stopbits() const;
  int databits() const;
  bool dtr() const;
  bool rts() const;
  // Every call the port made, in order: "open", "queues 2048 4096", "baud 19200", "parity 3",
  // "stopbits 0", "databits 8", "dtr 1", "rts 0", "purge rx", "purge tx", "close".
  QStringList log() const;
  void clearLog();

  // Transmit side.
  std::vector<SentByte> sent() const;
  QByteArray sentBytes() const;
  // Processes events until count bytes have been sent in all, or the time-out ends.
  bool waitSent(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Each write of the port takes this long in the driver (a device busy writing).
  void setWriteDelay(std::chrono::milliseconds delay);
  // Writes the port has begun, those still in progress included.
  int writesStarted() const;

  // Receive side: bytes that arrive at the port.
  void receive(const QByteArray& bytes);
  int inQueue() const;  // arrived and not yet read by the port

  // Modem lines. Defaults: CTS and DSR on, RING and RLSD off, readable.
  void setCts(bool on);
  void setDsr(bool on);
  void setRing(bool on);
  void setRlsd(bool on);
  // Unreadable: the device has no modem lines to read, as a pseudo-terminal.
  void setModemReadable(bool readable);
  // Line errors (CE_ flags): CE_BREAK raises EV_BREAK, the others EV_ERR; the next line-event
  // dispatch reports them all.
  void raiseErrors(int flags);

  struct State;

 private:
  class Provider;
  class Device;
  const int comNumber_;
  std::shared_ptr<State> state_;
  std::unique_ptr<Provider> provider_;
  SerialDeviceProvider* previous_;
};

}  // namespace kalvo::test
