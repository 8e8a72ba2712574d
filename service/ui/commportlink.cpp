/*
 * Adapts the serial port component to the ConsolePort interface. The constructor gives the
 * component its stored settings, and each member below passes straight through to it, with only
 * parity translated between LineParity and TParity. Arriving data takes one path: the component
 * raises OnTriggerAvail with a byte count, and the lambda forwards it to the handler that
 * setTriggerHandler last stored.
 */
#include "service/ui/commportlink.h"

#include "port/commport.h"

namespace kalvo::service {

namespace {

TParity toComponent(LineParity p) {
  switch (p) {
    case LineParity::None:
      return paNone;
    case LineParity::Odd:
      return paOdd;
    case LineParity::Even:
      return paEven;
    case LineParity::Mark:
      return paMark;
    case LineParity::Space:
      return paSpace;
  }
  // Reached only for a value outside the named enumerators; such a value is sent as no parity.
  return paNone;
}

LineParity fromComponent(TParity p) {
  switch (p) {
    case paNone:
      return LineParity::None;
    case paOdd:
      return LineParity::Odd;
    case paEven:
      return LineParity::Even;
    case paMark:
      return LineParity::Mark;
    case paSpace:
      return LineParity::Space;
  }
  return LineParity::None;
}

}  // namespace

CommPortLink::CommPortLink() : port_(std::make_unique<TCommPort>()) {
  port_->setObjectName(QStringLiteral("CommPort1"));
  port_->setComNumber(1);
  port_->setBaudRate(cbr4800);
  port_->setParity(paNone);
  port_->setStopbits(sb1_0);
  port_->setDatabits(8);
  port_->setInSize(2048);
  port_->setOutSize(4096);
  // Before a handler is set, or after it is cleared, the count is dropped instead of calling an
  // empty function.
  port_->OnTriggerAvail = [this](QObject*, std::uint16_t count) {
    if (handler_) handler_(count);
  };
}

CommPortLink::~CommPortLink() {
  // Both callbacks are cleared before the port closes, so nothing raised during closing can call
  // into this object while it is being destroyed.
  handler_ = nullptr;
  port_->OnTriggerAvail = nullptr;
  port_->setOpen(false);
}

bool CommPortLink::Open() const { return port_->Open(); }
void CommPortLink::setOpen(bool open) { port_->setOpen(open); }
int CommPortLink::ComNumber() const { return port_->ComNumber(); }
void CommPortLink::setComNumber(int number) { port_->setComNumber(number); }
LineParity CommPortLink::Parity() const { return fromComponent(port_->Parity()); }
void CommPortLink::setParity(LineParity parity) { port_->setParity(toComponent(parity)); }
bool CommPortLink::DTR() const { return port_->DTR(); }
void CommPortLink::setDTR(bool on) { port_->setDTR(on); }
bool CommPortLink::RTS() const { return port_->RTS(); }
void CommPortLink::setRTS(bool on) { port_->setRTS(on); }
void CommPortLink::WriteByte(std::uint8_t b) { port_->WriteByte(b); }
std::uint8_t CommPortLink::ReadByte() { return port_->ReadByte(); }
int CommPortLink::InCount() const { return port_->InCount(); }
int CommPortLink::OutFree() const { return port_->OutFree(); }
void CommPortLink::PurgeIn() { port_->PurgeIn(); }
int CommPortLink::Tag() const { return port_->Tag(); }
void CommPortLink::setTag(int tag) { port_->setTag(tag); }

}  // namespace kalvo::service
