#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "port/commtypes.h"

// The device layer beneath TCommPort: one open serial device, and the provider that opens devices
// by port number. The real provider is the POSIX layer (posixserial.h); tests install a fake one.
namespace kalvo {

struct ModemLines {
  bool cts = false;
  bool dsr = false;
  bool ring = false;
  bool rlsd = false;
};

// What a line-event dispatch learns of the line: errors since the last look, queue counts.
struct LineStatus {
  int errors = 0;  // CE_ flags
  int inQueue = 0;
  int outQueue = 0;
};

// One open device. The component calls the settings, DTR/RTS and purges from the main thread, and
// the rest from its workers; an implementation must allow these calls to overlap. Nothing here
// waits for the line: write and read take what the driver can take or give at once.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  virtual QString name() const = 0;

  // Line settings. Each changes only its own part; a value the device cannot take leaves that
  // part as it was. The component ignores the outcome; lastError() keeps the last failure's code.
  virtual void setQueueSizes(int inSize, int outSize) = 0;
  // Also puts the line in the component's fixed mode: raw bytes, output held while CTS is off.
  virtual void setBaudRate(int rate) = 0;
  virtual void setParity(TParity parity) = 0;
  virtual void setStopbits(TStopbits stopbits) = 0;
  virtual void setDatabits(int databits) = 0;
  virtual void setDtr(bool on) = 0;
  virtual void setRts(bool on) = 0;
  virtual int lastError() const = 0;

  // Empty when the device has no modem lines that can be read.
  virtual std::optional<ModemLines> modemLines() = 0;
  // Bytes still in the driver's transmit queue.
  virtual int outQueue() = 0;
  // Takes the errors gathered since the last call; also the queue counts.
  virtual LineStatus takeStatus() = 0;
  virtual void purge(bool receive, bool transmit) = 0;

  // Bytes taken (0 when the driver has no room now), or -1 on failure.
  virtual int write(const std::uint8_t* data, int count) = 0;
  // Bytes read (0 when none wait), or -1 on failure.
  virtual int read(std::uint8_t* data, int count) = 0;

  // Waits until bytes can be read, wakeFd is readable, or the time-out ends. Leaves wakeFd as it
  // is. A device that is gone (hung up) never ends the wait early without bytes.
  virtual void waitReadable(int wakeFd, std::chrono::milliseconds timeout) = 0;
  // Waits for line events (EV_ mask; EV_RXCHAR is not reported: the reader waits for bytes
  // itself). Returns 0 when woken through wakeFd or when the time-out ended.
  virtual std::uint32_t waitEvent(int wakeFd, std::chrono::milliseconds timeout) = 0;
};

// An open's outcome: the device, or why there is none (an errno value; see PortOpenError).
struct DeviceOpen {
  std::unique_ptr<SerialDevice> device;
  int error = 0;
};

class SerialDeviceProvider {
 public:
  virtual ~SerialDeviceProvider() = default;
  // The name under which the device of port n is known (a path for the POSIX layer).
  virtual QString deviceName(int comNumber) = 0;
  // Opens port n for this program alone, with the timing of this open of the component.
  virtual DeviceOpen open(int comNumber, const CommPortTiming& timing) = 0;
  // 0 when port n could be opened now, else why not. Opens nothing that stays open.
  virtual int probe(int comNumber) = 0;
};

// The provider that opens ports. Installing nullptr restores the POSIX layer. Returns the one
// installed before, so that a test can put it back. Main thread only.
SerialDeviceProvider& serialDevices();
SerialDeviceProvider* setSerialDevices(SerialDeviceProvider* provider);

}  // namespace kalvo
