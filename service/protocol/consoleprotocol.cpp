#include "service/protocol/consoleprotocol.h"

#include <algorithm>
#include <exception>
#include <span>

namespace kalvo::service {

using std::chrono::milliseconds;

const QString ConsoleProtocol::kStateRequest = QStringLiteral("  СОСТОЯНИЕ: ЗАПРОС");
const QString ConsoleProtocol::kStateNormal = QStringLiteral("  СОСТОЯНИЕ: НОРМА");
const QString ConsoleProtocol::kStateError = QStringLiteral("  СОСТОЯНИЕ: ОШИБКА");
const QString ConsoleProtocol::kCommandDebugData =
    QStringLiteral("          КОМАНДА: ДАННЫЕ ОТЛАДКИ");
const QString ConsoleProtocol::kCommandLinkCheck =
    QStringLiteral("          КОМАНДА: ПРОВЕРКА СВЯЗИ ПУ");

namespace {

constexpr std::uint8_t kDebugRequestCode = 0x0E;
constexpr std::uint8_t kDebugRequestArg2 = 0x29;
constexpr std::uint8_t kLinkCheckCode = 0x00;
constexpr int kDebugReplyLength = 15;  // older consoles: a 7-byte debug block follows the header

}  // namespace

// Marks an exchange as under way. The outermost one starts with a clean "abandoned" mark; the
// poll tick's scope also restarts the poll timer when the tick ends, unless the tick was
// abandoned (the mode change or the closing window decides about the timer then). The timer is
// restarted also when a frame handler threw, so that one bad frame does not end polling.
class ConsoleProtocol::TickScope {
 public:
  TickScope(ConsoleProtocol& p, bool tick) : p_(p), tick_(tick) {
    if (p_.depth_ == 0) p_.abandoned_ = false;
    ++p_.depth_;
  }
  ~TickScope() {
    --p_.depth_;
    if (tick_ && !p_.abandoned_ && !p_.closed_) p_.pollTimer_.start();
  }
  TickScope(const TickScope&) = delete;
  TickScope& operator=(const TickScope&) = delete;

 private:
  ConsoleProtocol& p_;
  bool tick_;
};

class ConsoleProtocol::HandlerScope {
 public:
  explicit HandlerScope(ConsoleProtocol& p) : p_(p) { p_.inHandler_ = true; }
  ~HandlerScope() { p_.inHandler_ = false; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  ConsoleProtocol& p_;
};

ConsoleProtocol::ConsoleProtocol(ConsolePort& port, LineClock& clock, PollTimer& pollTimer,
                                 ProtocolView& view, const ServiceTiming& timing)
    : port_(port), clock_(clock), pollTimer_(pollTimer), view_(view), timing_(timing) {}

bool ConsoleProtocol::QueueCommand(std::uint8_t dest, std::uint8_t code, std::uint8_t arg1,
                                   std::uint8_t arg2) {
  for (CommandSlot& slot : queue_) {
    if (slot.TriesLeft != 0) continue;
    slot = CommandSlot{kTriesPerCommand, dest, kServiceSource, code, arg1, arg2, 0};
    queueState_ = 1;
    return true;
  }
  return false;
}

int ConsoleProtocol::clearQueue() {
  // The command being sent loses its slot: nothing of its exchange may count a try on it.
  abandonExchange();
  int dropped = 0;
  for (CommandSlot& slot : queue_) {
    if (slot.TriesLeft != 0) ++dropped;
    slot = CommandSlot{};
  }
  queueState_ = 0;
  return dropped;
}

void ConsoleProtocol::setMode(CommMode mode) {
  mode_ = mode;
  partial_.clear();
  abandonExchange();
}

void ConsoleProtocol::shutdown() {
  closed_ = true;
  abandonExchange();
  pollTimer_.stop();
}

void ConsoleProtocol::abandonExchange() {
  if (depth_ == 0) return;
  abandoned_ = true;
  clock_.cancel();
  endExchange();
}

void ConsoleProtocol::endExchange() {
  replyKind_ = ReplyKind::Event;
  port_.setTag(kFrameSize);
}

void ConsoleProtocol::Timer1Timer() {
  waitFailed_ = true;
  waitDone_ = true;
}

bool ConsoleProtocol::runWait(milliseconds timeout, WaitUse use) {
  if (abandoned_ || closed_) return false;
  waitDone_ = false;
  waitUse_ = use;
  const LineClock::Outcome outcome = clock_.wait(timeout);
  waitUse_ = WaitUse::None;
  if (outcome == LineClock::Outcome::TimedOut) {
    Timer1Timer();
    return true;
  }
  if (outcome == LineClock::Outcome::Done && waitDone_) return true;
  // Cancelled, refused because another wait runs, or the loop was ended from outside (the
  // application quits): nothing more of this exchange is done.
  abandoned_ = true;
  return false;
}

bool ConsoleProtocol::awaitReply(ReplyKind kind, int count, milliseconds timeout) {
  waitDone_ = false;
  waitFailed_ = false;
  replyKind_ = kind;
  replyHead_.clear();
  port_.setTag(count);
  const bool ended = runWait(timeout, WaitUse::Reply);
  // What came of a reply that never became whole is looked through for events with what follows.
  partial_.insert(partial_.end(), replyHead_.begin(), replyHead_.end());
  replyHead_.clear();
  // Answered or not, nothing is awaited any more: what comes now is the consoles' events.
  endExchange();
  return ended && !waitFailed_;
}

bool ConsoleProtocol::WaitReply(int count, milliseconds timeout) {
  TickScope scope(*this, false);
  return awaitReply(ReplyKind::Reply, count, timeout);
}

bool ConsoleProtocol::CheckLink(milliseconds timeout) {
  TickScope scope(*this, false);
  switch (mode_) {
    case CommMode::Local:
      return true;
    case CommMode::Remote:
      // The link unit answers a reopened port with "!".
      port_.setOpen(false);
      port_.setOpen(true);
      partial_.clear();  // gone with the port's input
      if (abandoned_ || closed_) return false;
      return awaitReply(ReplyKind::LinkAck, 1, timeout);
    case CommMode::Printer:
    case CommMode::None:
      break;
  }
  return false;
}

bool ConsoleProtocol::SendPacket(std::uint8_t dest, std::uint8_t src, std::uint8_t code,
                                 std::uint8_t arg1, std::uint8_t arg2, std::uint8_t arg3,
                                 int replyLen) {
  TickScope scope(*this, false);
  if (!CheckLink(timing_.linkCheckTimeout)) return false;
  if (mode_ == CommMode::Local) {
    // Only the address byte goes with the ninth bit set. The pause lets it leave the port
    // before the parity changes; it runs its full time whatever arrives meanwhile.
    port_.setParity(paMark);
    if (port_.OutFree() > 0) port_.WriteByte(dest);
    runWait(timing_.addressPause, WaitUse::Pause);
    // A change of mode during the pause has set the new mode's parity: it stays.
    if (mode_ == CommMode::Local) port_.setParity(paSpace);
    if (abandoned_ || closed_) return false;
  } else {
    port_.WriteByte(dest);
  }
  const Frame frame = makeFrame(dest, src, code, arg1, arg2, arg3);
  for (int i = 1; i < kFrameSize; ++i) port_.WriteByte(frame[static_cast<std::size_t>(i)]);
  return WaitReply(replyLen, timing_.replyTimeout);
}

void ConsoleProtocol::CommPort1TriggerAvail(int count) {
  // A handler that is still running (a message box of the journal) gets the bytes at the
  // port's next event.
  if (closed_ || inHandler_ || mode_ == CommMode::Printer) return;
  HandlerScope scope(*this);
  const int expected = port_.Tag();
  if (replyKind_ == ReplyKind::Event && expected == kFrameSize) {
    takeEventFrames();
  } else if (replyKind_ != ReplyKind::Event && expected > 0 && expected <= kRxFrameSize) {
    takeReply(expected);
  } else if (count > kInputLimit) {
    port_.PurgeIn();
    partial_.clear();
  }
}

int ConsoleProtocol::scanEventFrames(std::vector<ReceivedFrame>& frames) {
  // Everything waiting joins the start of a frame kept from before: frames that arrive
  // together (a burst of events during a fire) are all taken.
  const int waiting = port_.InCount();
  if (waiting > 0) {
    const std::size_t kept = partial_.size();
    partial_.resize(kept + static_cast<std::size_t>(waiting));
    const int got = port_.Read(partial_.data() + kept, waiting);
    partial_.resize(kept + static_cast<std::size_t>(std::max(got, 0)));
  }
  int dropped = 0;
  std::size_t at = 0;
  while (partial_.size() - at >= static_cast<std::size_t>(kFrameSize)) {
    const auto window = std::span<const std::uint8_t>(partial_).subspan(at, kFrameSize);
    if (!headerIntact(window)) {
      // Not the start of a frame: the next byte may be.
      ++dropped;
      ++at;
      continue;
    }
    ReceivedFrame frame;
    std::copy(window.begin(), window.end(), frame.bytes.begin());
    frame.length = kFrameSize;
    frames.push_back(frame);
    at += kFrameSize;
  }
  partial_.erase(partial_.begin(), partial_.begin() + static_cast<std::ptrdiff_t>(at));
  return dropped;
}

void ConsoleProtocol::handOn(const std::vector<ReceivedFrame>& frames) {
  // Every frame is handed on, also when the journal fails on one of them; the first failure is
  // reported afterwards.
  std::exception_ptr failure;
  for (const ReceivedFrame& frame : frames) {
    if (closed_) break;
    try {
      view_.frameReceived(frame);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void ConsoleProtocol::takeEventFrames() {
  std::vector<ReceivedFrame> frames;
  if (scanEventFrames(frames) > 0) waitFailed_ = true;
  // RxFrame keeps the last reply: the tick that awaited it may still read it.
  handOn(frames);
}

void ConsoleProtocol::takeReply(int expected) {
  const ReplyKind kind = replyKind_;
  // The reply gathers at the head of the input: the bytes awaited, or fewer when the header
  // that has come announces a shorter reply (a newer console answers the debug request with a
  // frame); whatever comes behind it is not part of it.
  const int missing = expected - static_cast<int>(replyHead_.size());
  const int waiting = std::min(port_.InCount(), missing);
  if (waiting > 0) {
    const std::size_t had = replyHead_.size();
    replyHead_.resize(had + static_cast<std::size_t>(waiting));
    const int got = std::max(port_.Read(replyHead_.data() + had, waiting), 0);
    replyHead_.resize(had + static_cast<std::size_t>(got));
  }
  int length = expected;
  if (kind == ReplyKind::Reply && headerIntact(replyHead_)) {
    length = std::min(length, replyLength(replyHead_));
  }
  if (static_cast<int>(replyHead_.size()) < length) return;
  waitDone_ = true;
  const auto taken =
      std::span<const std::uint8_t>(replyHead_).first(static_cast<std::size_t>(length));
  const bool good =
      kind == ReplyKind::LinkAck ? taken[0] == kLinkAck : checkReply(taken) == ReplyCheck::Good;
  waitFailed_ = !good;
  replyLength_ = good ? length : 0;
  if (good) {
    std::copy(taken.begin(), taken.end(), rxFrame_.begin());
    // A frame begun before the reply is not continued by the bytes after it.
    partial_.clear();
  } else {
    // Not the reply: its bytes may still be the consoles' frames, or the rest of one.
    partial_.insert(partial_.end(), taken.begin(), taken.end());
  }
  // The bytes read behind a shorter reply are the first of those behind it.
  partial_.insert(partial_.end(), replyHead_.begin() + length, replyHead_.end());
  replyHead_.clear();
  // The wait ends before anything is handed on, so that a failure there does not turn a good
  // reply into a time-out.
  if (waitUse_ == WaitUse::Reply) clock_.finish();
  std::exception_ptr failure;
  if (good && kind == ReplyKind::Reply) {
    // Handed on as the reply it is, before the events that came behind it.
    try {
      view_.frameReceived(ReceivedFrame{rxFrame_, length});
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Nothing more is awaited: the bytes behind the reply (all of them, when the head was no good
  // reply) are the consoles' events, taken now, as the next reopen would throw them away. RxFrame
  // keeps the reply: the tick reads it from there.
  endExchange();
  std::vector<ReceivedFrame> frames;
  scanEventFrames(frames);
  try {
    handOn(frames);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

void ConsoleProtocol::Timer2Timer() {
  // One exchange at a time: a tick that finds one under way (or a handler still running) is
  // skipped; the timer keeps running and the next tick tries again.
  if (closed_ || depth_ > 0 || inHandler_ || clock_.waiting()) return;
  TickScope tick(*this, true);
  pollTimer_.stop();
  view_.setLamp(Lamp::ButtonFace);
  if (queueState_ == 1) {
    serveQueue();
  } else if (debugMode_) {
    requestDebugData();
  } else if (mode_ == CommMode::Local) {
    checkConsoleLink();
  }
  // Remote mode with nothing to do: the consoles' own frames come in through the data handler.
}

void ConsoleProtocol::serveQueue() {
  pollTimer_.setInterval(timing_.pollPeriod);
  const auto slot =
      std::find_if(queue_.begin(), queue_.end(), [](const CommandSlot& s) { return s.TriesLeft; });
  if (slot == queue_.end()) {
    queueState_ = 0;
    return;
  }
  view_.setStateText(kStateRequest);
  const CommandSlot sent = *slot;
  const bool ok =
      SendPacket(sent.Dest, sent.Src, sent.Code, sent.Arg1, sent.Arg2, sent.Arg3, kFrameSize);
  if (abandoned_) return;
  if (ok) {
    // A link unit answered for the console: journal the command as the event it causes.
    std::optional<ReceivedFrame> caused;
    if (rxFrame_[1] >= kFirstLinkUnit) {
      rxFrame_[2] = sent.Code;
      rxFrame_[3] = sent.Arg1;
      rxFrame_[4] = sent.Arg2;
      caused = ReceivedFrame{rxFrame_, kFrameSize};
    }
    view_.setLamp(Lamp::Green);
    view_.setStateText(kStateNormal);
    slot->TriesLeft = 0;
    endExchange();
    if (caused) view_.frameReceived(*caused);
  } else {
    view_.setLamp(Lamp::Yellow);
    --slot->TriesLeft;
    if (slot->TriesLeft == 0) view_.setStateText(kStateError);
    endExchange();
  }
}

std::uint8_t ConsoleProtocol::consoleAddress() const {
  return static_cast<std::uint8_t>(std::clamp(view_.consoleAddress(), 0, 255));
}

void ConsoleProtocol::requestDebugData() {
  pollTimer_.setInterval(timing_.debugPollPeriod);
  view_.setCommandText(kCommandDebugData);
  view_.setStateText(kStateRequest);
  const int replyLen = shortFormat_ ? kFrameSize : kDebugReplyLength;
  const bool ok = SendPacket(consoleAddress(), kServiceSource, kDebugRequestCode, 0,
                             kDebugRequestArg2, 0, replyLen);
  if (abandoned_) return;
  // A console that answered with a frame of its own (the newer code set) sent no data block.
  if (ok && replyLength_ == kDebugReplyLength) {
    view_.setDebugData(DebugData{rxFrame_[10], rxFrame_[11], rxFrame_[12]});
  }
  view_.setLamp(ok ? Lamp::Green : Lamp::Yellow);
  view_.setStateText(ok ? kStateNormal : kStateError);
  endExchange();
}

void ConsoleProtocol::checkConsoleLink() {
  view_.setDebugData(std::nullopt);
  view_.setCommandText(kCommandLinkCheck);
  view_.setStateText(kStateRequest);
  const bool ok = SendPacket(consoleAddress(), kServiceSource, kLinkCheckCode, 0, 0, 0, kFrameSize);
  if (abandoned_) return;
  if (ok) {
    linkFailCount_ = 0;
    view_.setLamp(Lamp::Green);
    view_.setStateText(kStateNormal);
  } else {
    ++linkFailCount_;
    view_.setLamp(Lamp::Yellow);
    if (linkFailCount_ > kLinkFailLimit) view_.setStateText(kStateError);
  }
}

}  // namespace kalvo::service
