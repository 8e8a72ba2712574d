/*
 * Joins a FakePort to emulated devices keyed by port number and acts as the LineSender they answer
 * through. The port's open and sent-byte hooks reach the device attached to the current port
 * number, with the virtual clock converted to wire time, and a device's timed send becomes a
 * delayed receive on the port.
 */
#include "tests/support/emulator/virtualline.h"

#include <algorithm>
#include <vector>

namespace kalvo::test {

using std::chrono::milliseconds;

VirtualLine::VirtualLine(FakePort& port, VirtualClock& clock) : port_(port), clock_(clock) {
  port_.exists = [this](int comNumber) { return devices_.count(comNumber) != 0; };
  // sessionStarted runs before programOpened so that a device drops partial input before it greets
  // the new open.
  port_.onOpened = [this] {
    if (LineDevice* device = current()) {
      device->sessionStarted();
      device->programOpened(wireTime(clock_.now()), *this);
    }
  };
  port_.onSent = [this](std::uint8_t byte) {
    if (LineDevice* device = current()) device->received(byte, wireTime(clock_.now()), *this);
  };
}

void VirtualLine::attach(int comNumber, LineDevice& device) { devices_[comNumber] = &device; }

bool VirtualLine::programOpen(int comNumber) const {
  return port_.Open() && port_.ComNumber() == comNumber;
}

WireClock::time_point VirtualLine::wireTime(milliseconds virtualTime) {
  return WireClock::time_point(std::chrono::duration_cast<WireClock::duration>(virtualTime));
}

// Looks up the port's current number, so with no device attached there, opens and outgoing bytes
// are ignored.
LineDevice* VirtualLine::current() const {
  const auto found = devices_.find(port_.ComNumber());
  return found != devices_.end() ? found->second : nullptr;
}

void VirtualLine::send(const QByteArray& bytes, WireClock::time_point at) {
  // Rounding up keeps bytes from arriving before their wire time: 5.2 ms ahead becomes 6 ms. A
  // time already past is delivered at once.
  const auto delay = std::chrono::ceil<milliseconds>(at - wireTime(clock_.now()));
  port_.receive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                std::max(delay, milliseconds(0)));
}

}  // namespace kalvo::test
