#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "port/consoleport.h"

namespace kalvo::test {

using std::chrono::milliseconds;

// A serial port with the behaviour the protocol engines rely on, driven by a scheduler (the
// virtual clock in engine tests, Qt timers in window tests):
// - written bytes wait in the transmit buffer and leave together at the writer's next pass,
//   `writerDelay` after the first of them, each with the parity set at that moment;
// - bytes arrive by receive(); the trigger is raised when they arrive and again every 500 ms
//   while bytes stay unread, always with the number waiting, never from inside a port call;
// - closing drops unsent and unread bytes; opening may fail, and says why.
class FakePort final : public ConsolePort {
 public:
  using Schedule = std::function<void(milliseconds delay, std::function<void()> action)>;
  using Now = std::function<milliseconds()>;

  FakePort(Schedule schedule, Now now);

  // ConsolePort
  PortOpenError Probe(int comNumber) const override;
  bool Open() const override { return open_; }
  void setOpen(bool open) override;
  PortOpenError OpenError() const override { return openError_; }
  int ComNumber() const override { return comNumber_; }
  void setComNumber(int number) override { comNumber_ = number; }
  void setBaudRate(TBaudRate rate) override { baudRate_ = rate; }
  TParity Parity() const override { return parity_; }
  void setParity(TParity parity) override { parity_ = parity; }
  void setDTR(bool on) override { dtr_ = on; }
  void setRTS(bool on) override { rts_ = on; }
  bool DTR() const { return dtr_; }
  bool RTS() const { return rts_; }
  void WriteByte(std::uint8_t b) override;
  int Write(const std::uint8_t* data, int count) override;
  std::uint8_t ReadByte() override;
  int Read(std::uint8_t* data, int count) override;
  int InCount() const override { return static_cast<int>(rx_.size()); }
  int OutFree() const override { return outSize - static_cast<int>(tx_.size()); }
  void PurgeIn() override { rx_.clear(); }
  int Tag() const override { return tag_; }
  void setTag(int tag) override { tag_ = tag; }
  void setTriggerHandler(TriggerHandler handler) override { trigger_ = std::move(handler); }

  // The line side.
  struct SentByte {
    std::uint8_t value;
    TParity parity;
    milliseconds time;
  };
  std::vector<SentByte> sent;  // bytes that left the port, in order
  std::vector<std::uint8_t> sentValues() const;
  // Bytes arrive after delay (dropped when the port is closed by then).
  void receive(std::vector<std::uint8_t> bytes, milliseconds delay = milliseconds(0));
  // Raises the trigger now with a count of the test's choice (bytes that came in behind an
  // event already on its way).
  void raiseTrigger(int count);
  void putWaiting(const std::vector<std::uint8_t>& bytes);  // into the buffer, without an event

  // Called after every successful open (a link unit answers it), for each byte as it leaves the
  // port, and for each complete frame of the service console's bus that left: 7 bytes after an
  // open or after a byte sent with mark parity.
  std::function<void()> onOpened;
  std::function<void(std::uint8_t byte)> onSent;
  std::function<void(const std::vector<std::uint8_t>& frame)> onFrame;
  // Which port numbers exist (Probe); every one when not set.
  std::function<bool(int comNumber)> exists;
  // Why port n, which is there, refuses Probe and an open; asked at each of them. None refuses
  // when not set.
  std::function<PortOpenError(int comNumber)> refusal;

  bool openFails = false;  // an open fails as for a missing port
  int outSize = 4096;
  milliseconds writerDelay{100};
  int opens = 0;   // successful opens
  int closes = 0;  // closes of an open port

 private:
  void writerPass();
  void fireTrigger(int count);
  void scheduleRepeat();

  Schedule schedule_;
  Now now_;
  TriggerHandler trigger_;
  bool open_ = false;
  PortOpenError openError_;
  int comNumber_ = 1;
  TBaudRate baudRate_ = cbr19200;
  TParity parity_ = paNone;
  bool dtr_ = false;
  bool rts_ = false;
  int tag_ = 0;
  std::deque<std::uint8_t> tx_;
  std::deque<std::uint8_t> rx_;
  std::vector<std::uint8_t> frame_;
  bool writerPending_ = false;
  bool repeatPending_ = false;
  unsigned generation_ = 0;  // a close forgets what was under way
};

}  // namespace kalvo::test
