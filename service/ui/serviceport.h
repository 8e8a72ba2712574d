#pragma once

#include <memory>

#include "port/commportlink.h"

namespace kalvo::service {

// CommPort1 of the service console: the serial port component with the window's stored values
// (COM1, 4800 baud, no parity, 8 data bits, one stop bit, 2048/4096-byte buffers, closed).
std::unique_ptr<CommPortLink> makeServiceCommPort();

}  // namespace kalvo::service
