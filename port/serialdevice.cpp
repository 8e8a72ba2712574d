/*
 * Picks the device provider: the installed one when set, else a POSIX provider made on first use.
 */
#include "port/serialdevice.h"

#include "port/posixserial.h"

namespace kalvo {

namespace {
PosixSerialProvider& posixProvider() {
  static PosixSerialProvider provider;
  return provider;
}
SerialDeviceProvider* installed = nullptr;
}  // namespace

SerialDeviceProvider& serialDevices() {
  return installed != nullptr ? *installed : posixProvider();
}

SerialDeviceProvider* setSerialDevices(SerialDeviceProvider* provider) {
  // Read before storing, so replacing an empty slot returns the POSIX provider.
  SerialDeviceProvider* before = &serialDevices();
  installed = provider;
  return before;
}

}  // namespace kalvo
