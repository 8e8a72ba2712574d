#pragma once

#include <memory>

#include "port/consoleport.h"

namespace kalvo {

class TCommPort;

// The serial port component TCommPort (object name "CommPort1", the component's own stored
// values until the program sets its own) behind the protocol engines' port interface.
class CommPortLink final : public ConsolePort {
 public:
  CommPortLink();
  ~CommPortLink() override;  // closes the port
  CommPortLink(const CommPortLink&) = delete;
  CommPortLink& operator=(const CommPortLink&) = delete;

  TCommPort& component() { return *port_; }

  PortOpenError Probe(int comNumber) const override;
  bool Open() const override;
  void setOpen(bool open) override;
  PortOpenError OpenError() const override;
  int ComNumber() const override;
  void setComNumber(int number) override;
  void setBaudRate(TBaudRate rate) override;
  TParity Parity() const override;
  void setParity(TParity parity) override;
  void setDTR(bool on) override;
  void setRTS(bool on) override;
  void WriteByte(std::uint8_t b) override;
  int Write(const std::uint8_t* data, int count) override;
  std::uint8_t ReadByte() override;
  int Read(std::uint8_t* data, int count) override;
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

}  // namespace kalvo
