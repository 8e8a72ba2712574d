#pragma once

#include <cstdint>
#include <functional>

namespace kalvo::service {

enum class LineParity : std::uint8_t { None, Odd, Even, Mark, Space };

// What the console protocol uses of the serial port component: the program adapts CommPort1 to
// it, tests put a fake in its place. Bytes written go to the port's transmit buffer and leave
// later; a parity change applies to the bytes that leave after it. The trigger handler is called
// from the event loop (never from inside these calls) with the number of bytes waiting, again
// and again while bytes stay unread.
class ConsolePort {
 public:
  using TriggerHandler = std::function<void(int count)>;

  virtual ~ConsolePort() = default;

  virtual bool Open() const = 0;
  // Closing drops unsent and unread bytes; a port that cannot be opened stays closed.
  virtual void setOpen(bool open) = 0;
  virtual int ComNumber() const = 0;
  virtual void setComNumber(int number) = 0;
  virtual LineParity Parity() const = 0;
  virtual void setParity(LineParity parity) = 0;
  virtual bool DTR() const = 0;
  virtual void setDTR(bool on) = 0;
  virtual bool RTS() const = 0;
  virtual void setRTS(bool on) = 0;

  // A byte that finds the transmit buffer full is dropped (check OutFree first).
  virtual void WriteByte(std::uint8_t b) = 0;
  // 0 when nothing waits.
  virtual std::uint8_t ReadByte() = 0;
  virtual int InCount() const = 0;
  virtual int OutFree() const = 0;
  virtual void PurgeIn() = 0;

  // A free integer of the component; the protocol keeps its expected byte count there.
  virtual int Tag() const = 0;
  virtual void setTag(int tag) = 0;

  virtual void setTriggerHandler(TriggerHandler handler) = 0;
};

}  // namespace kalvo::service
