/*
 * Creates CommPort1's link, its port component closed and set to COM1, 4800 baud, no parity, 8
 * data bits, one stop bit.
 */
#include "service/ui/serviceport.h"

#include "port/commport.h"

namespace kalvo::service {

std::unique_ptr<CommPortLink> makeServiceCommPort() {
  auto link = std::make_unique<CommPortLink>();
  TCommPort& port = link->component();
  port.setComNumber(1);
  port.setBaudRate(cbr4800);
  port.setParity(paNone);
  port.setStopbits(sb1_0);
  port.setDatabits(8);
  port.setInSize(2048);
  port.setOutSize(4096);
  return link;
}

}  // namespace kalvo::service
