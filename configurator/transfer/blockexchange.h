#pragma once

#include <chrono>

#include "common/porttexts.h"
#include "configurator/image/configimage.h"
#include "configurator/transfer/transfertiming.h"

namespace kalvo {

class ConsolePort;
class LineClock;

// The block exchange with the console over the serial line: the search for the console's port,
// the blocks of the image going out or coming in, and the reply waits and pauses between them.
// The wait state (ReplyMode, ReplyDone, ReplyTimedOut) is shared by the waits and the port's data
// handler. Waits run on the clock, one at a time, and process the window's events meanwhile.
// The exchange knows nothing of the window: the write and read sequences drive it.
class BlockExchange {
 public:
  BlockExchange(ConsolePort& port, LineClock& clock, ConfigImage& image);
  ~BlockExchange();
  BlockExchange(const BlockExchange&) = delete;
  BlockExchange& operator=(const BlockExchange&) = delete;

  ConsolePort& CommPort1() { return port_; }
  ConfigImage& Image() { return image_; }
  const TransferTiming& Timing() const { return timing_; }
  void setTiming(const TransferTiming& timing) { timing_ = timing; }

  // The wait state. ReplyMode kWriteMode: any byte received ends a wait; kReadMode: a wait ends
  // when exactly one block waits.
  int ReplyMode = kWriteMode;
  bool ReplyDone = false;
  bool ReplyTimedOut = false;

  // The console's line: 19200 baud, mark parity.
  void SetLine();
  // Probes COM1 to COM10 for a console in `Mode` (kWriteMode: block 0 of the image; kReadMode:
  // the request byte, and block 0 read back). True with the port left open on the console.
  bool FindConsolePort(int Mode);
  // The ports that the last search found there but could not open.
  const RefusedPorts& Refused() const { return refused_; }
  void SendBlock(int block);
  void SendReadRequest();
  // Takes the block waiting in the receive buffer into the image.
  void ReadBlock(int block);
  // A reply wait: true when the console answered in time.
  bool WaitReply();
  // A pause: a wait of the same kind whose outcome is not looked at (a byte that arrives during a
  // write pause ends it early and is consumed).
  void Pause(std::chrono::milliseconds time);
  bool Waiting() const;

  // The time-out of the current wait.
  void Timer1Timer();
  // The port's data event, with the number of bytes waiting.
  void CommPort1TriggerAvail(int Count);

  // From here on the current wait and every later one end at once as timed out, as if the console
  // had stopped answering, until Resume (the start of the next transfer).
  void Abort();
  void Resume() { aborted_ = false; }

 private:
  void Wait(std::chrono::milliseconds time, bool reply);

  ConsolePort& port_;
  LineClock& clock_;
  ConfigImage& image_;
  TransferTiming timing_;
  RefusedPorts refused_;
  bool aborted_ = false;
};

}  // namespace kalvo
