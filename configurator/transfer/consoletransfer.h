#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>

#include "common/services.h"
#include "configurator/image/configimage.h"
#include "configurator/transfer/transfertiming.h"
#include "port/commport.h"

class QEventLoop;

namespace kalvo {

class IniFile;
class TransferWindow;

// Whether the scenario list would show a mode for some scenario: "РЕЖИМ" of [СЦЕНАРИЙ 01] to
// [СЦЕНАРИЙ 64] holds 1 to 7. The write sends the menu-text bank for such a configuration.
bool configHasScenarioModes(const IniFile& config);

// The write of a configuration into the console (F9) and the read of the console's whole memory
// back into a configuration (F8), over the block exchange: find the console's port, move the
// blocks with a reply wait after each, show progress and states through the window, report the
// outcome. Everything runs on the main thread; the waits process the window's events, so it stays
// responsive, and a second transfer is refused while one runs.
class ConsoleTransfer : public QObject {
  Q_OBJECT
 public:
  explicit ConsoleTransfer(TransferWindow& window, QObject* parent = nullptr);
  ~ConsoleTransfer() override;
  ConsoleTransfer(const ConsoleTransfer&) = delete;
  ConsoleTransfer& operator=(const ConsoleTransfer&) = delete;

  // The port; it stays open on the console's port after a transfer, until the next probe or
  // CloseCommPort.
  TCommPort CommPort1;
  // One-shot: every tick stops it.
  QTimer Timer1;
  // The console's memory as the configurator holds it.
  ConfigImage& Image() { return image_; }

  // Wait state shared by the exchange and the two handlers below.
  int ReplyMode = kWriteMode;
  bool ReplyDone = false;
  bool ReplyTimedOut = false;

  // The two actions. Each refuses (does nothing) while a transfer runs. An error of the image
  // build, the scenario encoding, a file or the decoding restores the window's states and is
  // then thrown on to the handler guard.
  void WriteConfigExecute();
  void ReadConfigExecute();

  // Probes COM1 to COM10 for a console in `Mode` (kWriteMode: block 0 of the image; kReadMode:
  // the request byte, and block 0 read back). True with the port left open on the console.
  bool FindConsolePort(int Mode);
  void Timer1Timer();
  void CommPort1TriggerAvail(QObject* Sender, std::uint16_t Count);

  bool Running() const { return running_; }
  // Ends a running transfer at once as if the console had stopped answering (the current wait
  // and every later one time out); `then` runs once the transfer has returned. Used by the
  // window's close. Without a transfer, `then` runs at once.
  void Abort(std::function<void()> then = {});
  // Closes the port, whatever its state.
  void CloseCommPort();

  void setTiming(const TransferTiming& timing) { timing_ = timing; }
  // The menu-text bank: LNG/rus.lng beside the program unless set.
  void setMenuBankPath(const QString& path) { menuBankPath_ = path; }

 private:
  class RunScope;

  // One wait of the exchange: a reply (reply = true) or a pause.
  void Wait(std::chrono::milliseconds time, bool reply);
  bool WaitReply();  // true when answered in time
  void Pause(std::chrono::milliseconds time);
  void endWait();

  void sendBlock(int block);
  // The search in `mode` with the busy cursor; without a console, `noConsole` is shown and the
  // result is false.
  bool findConsole(int mode, const QString& noConsole);
  // The link broke: the progress bar goes, then kLostLink is shown.
  void reportLostLink();
  // The menu-text bank for this write, with the scenarios patched in, or empty when the write
  // goes without it. False when the write must not start.
  bool prepareMenuBank(QByteArray& bank, int panelCount);
  void readBlock(int block);
  // Sends blocks first..last of the image with the write's reply wait and pause after each; the
  // progress bar shows progressPosition(block). False when the console stopped answering.
  bool writeBlocks(int first, int last);
  // The window's states after a write or a read that ended early (the actions the outcome
  // leaves, no progress, no phase text, the normal cursor).
  void restoreAfterWrite();
  void restoreAfterRead();
  // The first 65,535 bytes of the memory, replacing the file whole.
  void writeImageFile(const QString& path) const;
  // The configuration of a finished read, whose image file is written: decoded from the memory
  // into `configFile` and its detector tables, the archives exported beside it, and the
  // configuration opened. False when the image holds no configuration to decode (the user was
  // told) or the user declined a doubtful one.
  bool saveRead(const QString& configFile);

  void message(const QString& text, const QString& caption, MsgIcon icon);

  TransferWindow& window_;
  ConfigImage image_;
  TransferTiming timing_;
  QString menuBankPath_;
  QEventLoop* loop_ = nullptr;
  bool running_ = false;
  bool aborted_ = false;
  std::function<void()> afterAbort_;
};

}  // namespace kalvo
