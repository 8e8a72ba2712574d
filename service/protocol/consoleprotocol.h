#pragma once

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/lineclock.h"
#include "port/consoleport.h"
#include "service/protocol/frame.h"
#include "service/protocol/timing.h"

namespace kalvo::service {

// Communication mode: the item index of the mode box; None while no mode was chosen.
enum class CommMode : int { None = -1, Remote = 0, Local = 1, Printer = 2 };

// CommPort1's stored parity, with which the remote and the printer modes start. The local mode
// sends the address byte with mark parity and the rest with space parity.
inline constexpr TParity kStoredParity = paNone;

// Colour of the exchange lamp.
enum class Lamp { ButtonFace, Green, Yellow };

// What the data handler expects.
enum class ReplyKind : int { Event = 0, LinkAck = 1, Reply = 2 };

struct CommandSlot {
  std::uint8_t TriesLeft = 0;  // 0: the slot is free
  std::uint8_t Dest = 0;
  std::uint8_t Src = 0;
  std::uint8_t Code = 0;
  std::uint8_t Arg1 = 0;
  std::uint8_t Arg2 = 0;
  std::uint8_t Arg3 = 0;
};

// A frame received in good order: the bytes taken from the line, from byte 0.
struct ReceivedFrame {
  std::array<std::uint8_t, kRxFrameSize> bytes{};
  int length = 0;
};

// The three debug values of an older console's debug reply.
struct DebugData {
  std::uint8_t sign = 0;
  std::uint8_t status = 0;
  std::uint8_t line = 0;
};

// The window as the protocol sees it.
class ProtocolView {
 public:
  virtual ~ProtocolView() = default;
  virtual void setLamp(Lamp lamp) = 0;                        // Shape1
  virtual void setCommandText(const QString& text) = 0;       // Panel13
  virtual void setStateText(const QString& text) = 0;         // Panel15
  virtual void setDebugData(std::optional<DebugData> d) = 0;  // Edit2..Edit4; nullopt clears
  virtual int consoleAddress() const = 0;                     // the field "ПУ" (SpinEdit2)
  // Every frame received in good order, and the event that a command carried out through a link
  // unit causes. The event journal decodes them from here.
  virtual void frameReceived(const ReceivedFrame& frame) = 0;
};

// The service console's side of the console bus: the command queue, the exchange of one frame
// (link check, address byte, reply wait), the data handler and the poll tick. Runs on the main
// thread. Waits go through the LineClock, one at a time; a change of mode or closing the window
// during a wait abandons the exchange under way (nothing more of it is done, no try is counted)
// and nothing of the engine runs inside another part of it.
class ConsoleProtocol {
 public:
  static constexpr int kQueueSlots = 8;
  static constexpr std::uint8_t kTriesPerCommand = 4;
  static constexpr int kLinkFailLimit = 8;  // more failed link checks than this show an error
  static constexpr int kInputLimit = 16;    // more unexpected bytes than this are thrown away

  static const QString kStateRequest;      // "  СОСТОЯНИЕ: ЗАПРОС"
  static const QString kStateNormal;       // "  СОСТОЯНИЕ: НОРМА"
  static const QString kStateError;        // "  СОСТОЯНИЕ: ОШИБКА"
  static const QString kCommandDebugData;  // "          КОМАНДА: ДАННЫЕ ОТЛАДКИ"
  static const QString kCommandLinkCheck;  // "          КОМАНДА: ПРОВЕРКА СВЯЗИ ПУ"

  ConsoleProtocol(ConsolePort& port, LineClock& clock, PollTimer& pollTimer, ProtocolView& view,
                  const ServiceTiming& timing);
  ConsoleProtocol(const ConsoleProtocol&) = delete;
  ConsoleProtocol& operator=(const ConsoleProtocol&) = delete;

  // Puts a command into the first free slot (source 0x20, argument 3 0, four tries) and marks
  // the queue as holding commands. False, changing nothing, when all eight slots are taken.
  bool QueueCommand(std::uint8_t dest, std::uint8_t code, std::uint8_t arg1, std::uint8_t arg2);
  const std::array<CommandSlot, kQueueSlots>& CommandQueue() const { return queue_; }
  int QueueState() const { return queueState_; }
  void setQueueState(int state) { queueState_ = state; }
  // Frees every slot (a change of mode: commands meant for the consoles of one mode must not
  // reach another's); QueueState 0. An exchange under way is abandoned, as by setMode. The
  // number of commands that were waiting.
  int clearQueue();

  CommMode Mode() const { return mode_; }
  // Abandons an exchange under way; the queue keeps its slots.
  void setMode(CommMode mode);
  bool DebugMode() const { return debugMode_; }
  void setDebugMode(bool on) { debugMode_ = on; }
  bool ShortFormatConsole() const { return shortFormat_; }
  void setShortFormatConsole(bool on) { shortFormat_ = on; }
  int LinkFailCount() const { return linkFailCount_; }

  // One frame: link check, the bytes, the reply of replyLen bytes. True on a good reply.
  bool SendPacket(std::uint8_t dest, std::uint8_t src, std::uint8_t code, std::uint8_t arg1,
                  std::uint8_t arg2, std::uint8_t arg3, int replyLen);
  // Makes the link ready: the local mode at once, the remote mode by reopening the port and
  // waiting for the link unit's "!"; never in the printer mode or without a mode.
  bool CheckLink(std::chrono::milliseconds timeout);
  bool WaitReply(int count, std::chrono::milliseconds timeout);

  // The port's data event, count = all bytes waiting. While no reply is awaited, every complete
  // event frame is taken in order; a byte that cannot start a frame (its seven bytes fail the
  // checksum) is dropped, and the start of a frame waits for the rest. An awaited reply is taken
  // from the head once its bytes have come; the bytes behind it (all of them, when the head is
  // not a good reply) are taken as event frames at once.
  void CommPort1TriggerAvail(int count);
  // The window reopened the port (another COM port): the start of a frame from before is gone
  // with the port's input.
  void portReopened() {
    partial_.clear();
    replyHead_.clear();
  }
  // The poll tick.
  void Timer2Timer();

  // The window closes: abandon the exchange, stop polling, take no more input.
  void shutdown();

  // Exchange state, for the window and for tests.
  ReplyKind CurrentReplyKind() const { return replyKind_; }
  bool WaitFailed() const { return waitFailed_; }
  bool ExchangeUnderWay() const { return depth_ > 0; }

 private:
  enum class WaitUse { None, Reply, Pause };

  class TickScope;
  class HandlerScope;

  bool runWait(std::chrono::milliseconds timeout, WaitUse use);
  // Expects count bytes of the given kind; true when they came in good order in time.
  bool awaitReply(ReplyKind kind, int count, std::chrono::milliseconds timeout);
  void Timer1Timer();
  // Reads what waits into the start of a frame kept from before and moves the complete event
  // frames at its head to `frames`, in order. The bytes dropped as starting no frame.
  int scanEventFrames(std::vector<ReceivedFrame>& frames);
  void handOn(const std::vector<ReceivedFrame>& frames);
  // The event frames waiting, in order (ReplyKind Event).
  void takeEventFrames();
  void takeReply(int expected);
  void abandonExchange();
  void endExchange();
  void serveQueue();
  std::uint8_t consoleAddress() const;  // the field "ПУ", as a bus address
  void requestDebugData();
  void checkConsoleLink();

  ConsolePort& port_;
  LineClock& clock_;
  PollTimer& pollTimer_;
  ProtocolView& view_;
  ServiceTiming timing_;

  std::array<CommandSlot, kQueueSlots> queue_{};
  int queueState_ = 0;
  CommMode mode_ = CommMode::None;
  bool debugMode_ = false;
  bool shortFormat_ = false;
  int linkFailCount_ = 0;

  std::array<std::uint8_t, kRxFrameSize> rxFrame_{};
  std::vector<std::uint8_t> partial_;    // the start of an event frame, fewer than 7 bytes
  std::vector<std::uint8_t> replyHead_;  // what came of the awaited reply so far
  int replyLength_ = 0;                  // the length of the last good reply
  bool waitDone_ = false;
  bool waitFailed_ = false;
  ReplyKind replyKind_ = ReplyKind::Event;

  WaitUse waitUse_ = WaitUse::None;
  int depth_ = 0;  // nesting of tick, packet, link check and reply wait
  bool inHandler_ = false;
  bool abandoned_ = false;
  bool closed_ = false;
};

}  // namespace kalvo::service
