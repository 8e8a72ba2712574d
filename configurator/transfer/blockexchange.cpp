#include "configurator/transfer/blockexchange.h"

#include <algorithm>
#include <span>
#include <utility>

#include "common/lineclock.h"
#include "port/consoleport.h"

namespace kalvo {

using std::chrono::milliseconds;

TransferTiming TransferTiming::scaledDown(int divisor) const {
  const auto scale = [divisor](milliseconds t) {
    if (divisor <= 1 || t.count() == 0) return t;
    return std::max(milliseconds(1), t / divisor);
  };
  return {scale(replyTimeout), scale(writePause), scale(readPause)};
}

BlockExchange::BlockExchange(ConsolePort& port, LineClock& clock, ConfigImage& image)
    : port_(port), clock_(clock), image_(image) {
  port_.setTriggerHandler([this](int count) { CommPort1TriggerAvail(count); });
}

BlockExchange::~BlockExchange() { port_.setTriggerHandler({}); }

void BlockExchange::SetLine() {
  port_.setBaudRate(cbr19200);
  port_.setParity(paMark);
}

void BlockExchange::Timer1Timer() {
  ReplyTimedOut = true;
  ReplyDone = true;
}

void BlockExchange::CommPort1TriggerAvail(int Count) {
  if (ReplyMode == kWriteMode) {
    port_.ReadByte();  // its value does not matter
    ReplyDone = true;
    clock_.finish();
  } else if (ReplyMode == kReadMode) {
    // The block stays in the buffer for the caller.
    if (Count == kTransferBlockSize) {
      ReplyDone = true;
      clock_.finish();
    }
  }
}

void BlockExchange::Wait(milliseconds time, bool reply) {
  ReplyDone = false;
  if (reply) ReplyTimedOut = false;
  if (aborted_) {
    Timer1Timer();
    return;
  }
  const LineClock::Outcome outcome = clock_.wait(time);
  if (outcome == LineClock::Outcome::TimedOut) {
    Timer1Timer();
    return;
  }
  if (outcome == LineClock::Outcome::Done && ReplyDone) return;
  // Cancelled (an abort), refused because another wait runs, or the loop ended from outside (the
  // application quits): no event will come to end a wait any more.
  aborted_ = true;
  Timer1Timer();
}

bool BlockExchange::WaitReply() {
  Wait(timing_.replyTimeout, true);
  return !ReplyTimedOut;
}

void BlockExchange::Pause(milliseconds time) { Wait(time, false); }

bool BlockExchange::Waiting() const { return clock_.waiting(); }

void BlockExchange::Abort() {
  aborted_ = true;
  clock_.cancel();
}

void BlockExchange::SendBlock(int block) {
  const std::span<const std::uint8_t> bytes =
      std::as_const(image_).range(blockRange(static_cast<std::size_t>(block)));
  port_.Write(bytes.data(), kTransferBlockSize);
}

void BlockExchange::SendReadRequest() { port_.WriteByte(kReadRequest); }

void BlockExchange::ReadBlock(int block) {
  const std::span<std::uint8_t> bytes = image_.range(blockRange(static_cast<std::size_t>(block)));
  port_.Read(bytes.data(), kTransferBlockSize);
}

bool BlockExchange::FindConsolePort(int Mode) {
  refused_ = {};
  for (int k = kFirstProbedPort; k <= kLastProbedPort; ++k) {
    if (aborted_) return false;
    // Our own open port counts as present, so a console found before is found again. A port
    // that is there but will not open is kept for the message, so that it does not pass for a
    // missing one.
    const PortOpenError probed = port_.Probe(k);
    if (probed.failed()) {
      refused_.note(probed);
      continue;
    }
    port_.setOpen(false);
    port_.setComNumber(k);
    port_.setDTR(true);
    port_.setRTS(true);
    port_.setOpen(true);
    if (!port_.Open()) refused_.note(port_.OpenError());
    if (Mode == kWriteMode) {
      SendBlock(0);
    } else {
      SendReadRequest();
    }
    if (WaitReply()) {
      if (Mode == kReadMode) ReadBlock(0);
      return true;
    }
  }
  return false;
}

}  // namespace kalvo
