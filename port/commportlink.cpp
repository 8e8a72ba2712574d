/*
 * Gives the protocol engines the ConsolePort interface over an owned TCommPort: each call is
 * passed straight to the port, and the port's OnTriggerAvail count goes to whatever handler
 * setTriggerHandler last stored.
 */
#include "port/commportlink.h"

#include "port/commport.h"

namespace kalvo {

CommPortLink::CommPortLink() : port_(std::make_unique<TCommPort>()) {
  port_->setObjectName(QStringLiteral("CommPort1"));
  // A trigger that arrives while no handler is set is dropped.
  port_->OnTriggerAvail = [this](QObject*, std::uint16_t count) {
    if (handler_) handler_(count);
  };
}

CommPortLink::~CommPortLink() {
  // Both the stored handler and the port's slot are emptied before the close, so no count is
  // passed on from a link being destroyed.
  handler_ = nullptr;
  port_->OnTriggerAvail = nullptr;
  port_->setOpen(false);
}

PortOpenError CommPortLink::Probe(int comNumber) const { return probeComPort(comNumber); }
bool CommPortLink::Open() const { return port_->Open(); }
void CommPortLink::setOpen(bool open) { port_->setOpen(open); }
PortOpenError CommPortLink::OpenError() const { return port_->OpenError(); }
int CommPortLink::ComNumber() const { return port_->ComNumber(); }
void CommPortLink::setComNumber(int number) { port_->setComNumber(number); }
void CommPortLink::setBaudRate(TBaudRate rate) { port_->setBaudRate(rate); }
TParity CommPortLink::Parity() const { return port_->Parity(); }
void CommPortLink::setParity(TParity parity) { port_->setParity(parity); }
void CommPortLink::setDTR(bool on) { port_->setDTR(on); }
void CommPortLink::setRTS(bool on) { port_->setRTS(on); }
void CommPortLink::WriteByte(std::uint8_t b) { port_->WriteByte(b); }
// Returns the bytes the transmit buffer took: fewer than count when it has less room, 0 while
// closed.
int CommPortLink::Write(const std::uint8_t* data, int count) { return port_->Write(data, count); }
// Gives 0 both when nothing waits and for a received 0 byte; InCount tells them apart.
std::uint8_t CommPortLink::ReadByte() { return port_->ReadByte(); }
int CommPortLink::Read(std::uint8_t* data, int count) { return port_->Read(data, count); }
int CommPortLink::InCount() const { return port_->InCount(); }
int CommPortLink::OutFree() const { return port_->OutFree(); }
void CommPortLink::PurgeIn() { port_->PurgeIn(); }
int CommPortLink::Tag() const { return port_->Tag(); }
void CommPortLink::setTag(int tag) { port_->setTag(tag); }

}  // namespace kalvo
