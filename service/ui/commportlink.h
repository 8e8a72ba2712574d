#pragma once

#include <memory>

#include "service/protocol/consoleport.h"

namespace kalvo {
class TCommPort;
}

namespace kalvo::service {

// CommPort1 of the service console: the serial port component with the window's stored values
// (COM1, 4800 baud, no parity, 8 data bits, one stop bit, 2048/4096-byte buffers, closed).
class CommPortLink final : public ConsolePort {
 public:
  CommPortLink();
  ~CommPortLink() override;
  CommPortLink(const CommPortLink&) = delete;
  CommPortLink& operator=(const CommPortLink&) = delete;

  TCommPort& component() { return *port_; }

  bool Open() const override;
  void setOpen(bool open) override;
  int ComNumber() const override;
  void setComNumber(int number) override;
  LineParity Parity() const override;
  void setParity(LineParity parity) override;
  bool DTR() const override;
  void setDTR(bool on) override;
  bool RTS() const override;
  void setRTS(bool on) override;
  void WriteByte(std::uint8_t b) override;
  std::uint8_t ReadByte() override;
  int InCount() const override;
  int OutFree() const override;
  void PurgeIn() override;
  int Tag() const override;
  void setTag(int tag) override;
  void setTriggerHandler(TriggerHandler handler) override { handler_ = std::move(handler); }

 private:
  std::unique_ptr<TCommPort> port_;
  TriggerHandler handler_;
};

}  // namespace kalvo::service
