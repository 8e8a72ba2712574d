#pragma once

#include <QByteArray>
#include <chrono>
#include <map>

#include "tests/support/emulator/emulatedline.h"
#include "tests/support/fakeport.h"
#include "tests/support/virtualclock.h"

// The far end of the fake port on the virtual clock: the emulator's devices (BlockConsole,
// FrameConsole) attached by port number, as EmulatedLine attaches them over a pseudo-terminal, so
// that a protocol engine's tests run against the same consoles without real time passing.
namespace kalvo::test {

class VirtualLine final : private LineSender {
 public:
  // Takes over the port's hooks: a port number exists when a device is attached to it, every
  // open starts a session of the device on the port opened, the bytes that leave go to it.
  VirtualLine(FakePort& port, VirtualClock& clock);
  VirtualLine(const VirtualLine&) = delete;
  VirtualLine& operator=(const VirtualLine&) = delete;

  void attach(int comNumber, LineDevice& device);
  void detach(int comNumber) { devices_.erase(comNumber); }
  // The port is open on comNumber.
  bool programOpen(int comNumber) const;

  // The virtual time as the devices see it.
  static WireClock::time_point wireTime(std::chrono::milliseconds virtualTime);

 private:
  void send(const QByteArray& bytes, WireClock::time_point at) override;
  LineDevice* current() const;

  FakePort& port_;
  VirtualClock& clock_;
  std::map<int, LineDevice*> devices_;
};

}  // namespace kalvo::test
