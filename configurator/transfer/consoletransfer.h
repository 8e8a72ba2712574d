#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "configurator/image/configimage.h"
#include "configurator/transfer/blockexchange.h"
#include "configurator/transfer/transfertiming.h"

namespace kalvo {

class ConsolePort;
class LineClock;
class TransferWindow;

// The write of a configuration into the console (F9) and the read of the console's whole memory
// back into a configuration (F8): the window's two transfer actions, each running its sequence
// (writesequence.h, readsequence.h) over the block exchange. Everything runs on the main thread;
// the waits process the window's events, so it stays responsive, and a second transfer is
// refused while one runs.
class ConsoleTransfer : public QObject {
  Q_OBJECT
 public:
  // The port (CommPort1) and the clock of the waits (Timer1) are the window's; they outlive the
  // transfer.
  ConsoleTransfer(TransferWindow& window, ConsolePort& port, LineClock& clock,
                  QObject* parent = nullptr);
  ~ConsoleTransfer() override;
  ConsoleTransfer(const ConsoleTransfer&) = delete;
  ConsoleTransfer& operator=(const ConsoleTransfer&) = delete;

  // The port; it stays open on the console's port after a transfer, until the next probe or
  // CloseCommPort.
  ConsolePort& CommPort1() { return exchange_.CommPort1(); }
  BlockExchange& Exchange() { return exchange_; }
  // The console's memory as the configurator holds it.
  ConfigImage& Image() { return image_; }

  // The two actions. Each refuses (does nothing) while a transfer runs; the write also without an
  // open configuration.
  void WriteConfigExecute();
  void ReadConfigExecute();

  bool Running() const { return running_; }
  // Ends a running transfer at once as if the console had stopped answering (the current wait
  // and every later one time out); `then` runs once the transfer has returned. Used by the
  // window's close. Without a transfer, `then` runs at once.
  void Abort(std::function<void()> then = {});
  // Closes the port, whatever its state.
  void CloseCommPort();

  void setTiming(const TransferTiming& timing) { exchange_.setTiming(timing); }
  // The menu-text bank: LNG/rus.lng beside the program unless set.
  void setMenuBankPath(const QString& path) { menuBankPath_ = path; }

 private:
  class RunScope;

  TransferWindow& window_;
  ConfigImage image_;
  BlockExchange exchange_;
  QString menuBankPath_;
  bool running_ = false;
  std::function<void()> afterAbort_;
};

}  // namespace kalvo
