#include "configurator/transfer/consoletransfer.h"

#include <utility>

#include "complex/configfiles.h"
#include "complex/configstate.h"
#include "configurator/transfer/readsequence.h"
#include "configurator/transfer/transferwindow.h"
#include "configurator/transfer/writesequence.h"
#include "port/consoleport.h"

namespace kalvo {

// A transfer in progress: marks it for the window (key commands are refused meanwhile) and, once
// it is over, runs what an Abort asked for.
class ConsoleTransfer::RunScope {
 public:
  explicit RunScope(ConsoleTransfer& transfer) : transfer_(transfer) {
    transfer_.running_ = true;
    transfer_.exchange_.Resume();
    transfer_.window_.configState().TransferRunning = true;
    transfer_.window_.transferRunningChanged(true);
  }
  ~RunScope() {
    transfer_.running_ = false;
    transfer_.exchange_.Resume();
    transfer_.window_.configState().TransferRunning = false;
    transfer_.window_.transferRunningChanged(false);
    if (transfer_.afterAbort_) {
      // Later, from the event loop: the action's handler returns first.
      QMetaObject::invokeMethod(&transfer_, std::exchange(transfer_.afterAbort_, nullptr),
                                Qt::QueuedConnection);
    }
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  ConsoleTransfer& transfer_;
};

ConsoleTransfer::ConsoleTransfer(TransferWindow& window, ConsolePort& port, LineClock& clock,
                                 QObject* parent)
    : QObject(parent),
      window_(window),
      exchange_(port, clock, image_),
      menuBankPath_(kalvo::menuBankPath()) {}

ConsoleTransfer::~ConsoleTransfer() = default;

void ConsoleTransfer::WriteConfigExecute() {
  if (running_ || !window_.configState().HasConfig()) return;
  const RunScope run(*this);
  WriteSequence(exchange_, window_, menuBankPath_).Run();
}

void ConsoleTransfer::ReadConfigExecute() {
  if (running_) return;
  // Names typed for the configuration open now go to it before the read can bind another; names
  // that cannot be written and that the user keeps leave the screens as they are.
  if (!window_.saveTypedZoneNames()) return;
  const RunScope run(*this);
  ReadSequence(exchange_, window_).Run();
}

void ConsoleTransfer::Abort(std::function<void()> then) {
  if (!running_) {
    if (then) then();
    return;
  }
  if (then) afterAbort_ = std::move(then);
  exchange_.Abort();
}

void ConsoleTransfer::CloseCommPort() { exchange_.CommPort1().setOpen(false); }

}  // namespace kalvo
