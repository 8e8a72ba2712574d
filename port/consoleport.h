#pragma once

#include <cstdint>
#include <functional>

#include "port/commtypes.h"
#include "port/portopenerror.h"

namespace kalvo {

// What a protocol engine over the serial line (the configurator's block exchange, the service
// console's frame protocol) uses of the serial port component, on the component's own types.
// The programs put TCommPort behind it (CommPortLink); tests put a fake in its place.
//
// Bytes written go to the port's transmit buffer and leave later; a parity change applies to the
// bytes that leave after it. The trigger handler is called from the event loop (never from inside
// these calls) with the number of bytes waiting, again and again while bytes stay unread.
class ConsolePort {
 public:
  using TriggerHandler = std::function<void(int count)>;

  virtual ~ConsolePort() = default;

  // Could port n be opened now? No error when it could; a port that this port object holds open
  // counts as present.
  virtual PortOpenError Probe(int comNumber) const = 0;
  virtual bool Open() const = 0;
  // Closing drops unsent and unread bytes; a port that cannot be opened stays closed, and
  // OpenError says why.
  virtual void setOpen(bool open) = 0;
  // Why the last open failed; no error after an open that succeeded.
  virtual PortOpenError OpenError() const = 0;
  virtual int ComNumber() const = 0;
  virtual void setComNumber(int number) = 0;
  virtual void setBaudRate(TBaudRate rate) = 0;
  virtual TParity Parity() const = 0;
  virtual void setParity(TParity parity) = 0;
  virtual void setDTR(bool on) = 0;
  virtual void setRTS(bool on) = 0;

  // A byte that finds the transmit buffer full is dropped (check OutFree first).
  virtual void WriteByte(std::uint8_t b) = 0;
  // Puts up to `count` bytes into the transmit buffer at once; returns how many it took.
  virtual int Write(const std::uint8_t* data, int count) = 0;
  // 0 when nothing waits.
  virtual std::uint8_t ReadByte() = 0;
  // Takes up to `count` waiting bytes; returns how many it took.
  virtual int Read(std::uint8_t* data, int count) = 0;
  virtual int InCount() const = 0;
  virtual int OutFree() const = 0;
  virtual void PurgeIn() = 0;

  // A free integer of the component; the frame protocol keeps its expected byte count there.
  virtual int Tag() const = 0;
  virtual void setTag(int tag) = 0;

  virtual void setTriggerHandler(TriggerHandler handler) = 0;
};

}  // namespace kalvo
