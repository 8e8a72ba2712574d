#include <gtest/gtest.h>

#include <random>

#include "tests/service/protocolfixture.h"

namespace kalvo::service::test {
namespace {

using namespace std::chrono_literals;
using Outcome = LineClock::Outcome;

const QString kRequest = QStringLiteral("  СОСТОЯНИЕ: ЗАПРОС");
const QString kNormal = QStringLiteral("  СОСТОЯНИЕ: НОРМА");
const QString kError = QStringLiteral("  СОСТОЯНИЕ: ОШИБКА");

TEST_F(ProtocolTest, QueueHoldsEightCommandsAndLosesTheNinth) {
  for (std::uint8_t i = 0; i < 8; ++i) {
    EXPECT_TRUE(protocol.QueueCommand(i, 0x82, i, 0x10));
  }
  EXPECT_EQ(protocol.QueueState(), 1);
  const auto before = protocol.CommandQueue();
  EXPECT_FALSE(protocol.QueueCommand(9, 0x84, 0, 0));
  for (std::size_t i = 0; i < 8; ++i) {
    const CommandSlot& s = protocol.CommandQueue()[i];
    EXPECT_EQ(s.TriesLeft, 4);
    EXPECT_EQ(s.Dest, i);
    EXPECT_EQ(s.Src, 0x20);
    EXPECT_EQ(s.Code, 0x82);
    EXPECT_EQ(s.Arg1, i);
    EXPECT_EQ(s.Arg2, 0x10);
    EXPECT_EQ(s.Arg3, 0);
    EXPECT_EQ(s.Dest, before[i].Dest);
  }
}

TEST_F(ProtocolTest, RemoteFrameLeavesAfterTheLinkUnitsAcknowledgement) {
  remoteMode();
  confirmingConsole();
  protocol.QueueCommand(0x05, 0x8A, 0x12, 0x03);
  protocol.Timer2Timer();

  // The port was reopened, the "!" came 30 ms later, then the frame left.
  EXPECT_EQ(port.closes, 1);
  EXPECT_EQ(port.opens, 2);
  ASSERT_EQ(port.sent.size(), 7u);
  EXPECT_EQ(port.sentValues(), (Bytes{0x05, 0x20, 0x8A, 0x12, 0x03, 0x00, 0x3B}));
  EXPECT_GE(port.sent[0].time, 30ms);
  ASSERT_GE(clock.waits.size(), 2u);
  EXPECT_EQ(clock.waits[0].timeout, 800ms);
  EXPECT_EQ(clock.waits[1].timeout, 2000ms);

  EXPECT_EQ(view.lamps, (std::vector<Lamp>{Lamp::ButtonFace, Lamp::Green}));
  EXPECT_EQ(view.stateTexts, (QStringList{kRequest, kNormal}));
  EXPECT_EQ(view.frames, (std::vector<Bytes>{frameBytes(0x20, 0x05, 0x8A, 0x12, 0x03)}));
  EXPECT_EQ(protocol.CommandQueue()[0].TriesLeft, 0);
  EXPECT_TRUE(timer2.isActive());
  EXPECT_EQ(timer2.interval(), 1000ms);
  EXPECT_EQ(protocol.CurrentReplyKind(), ReplyKind::Event);
  EXPECT_EQ(port.Tag(), 7);

  // The next tick finds the queue empty and sends nothing.
  protocol.Timer2Timer();
  EXPECT_EQ(protocol.QueueState(), 0);
  EXPECT_EQ(port.sent.size(), 7u);
  EXPECT_EQ(view.lamp(), Lamp::ButtonFace);
}

TEST_F(ProtocolTest, CommandThroughALinkUnitIsJournalledAsTheEventItCauses) {
  remoteMode();
  // Link unit 34 confirms a command for console 7 with a reply of its own code.
  console([](const Bytes&) -> std::optional<Bytes> { return frameBytes(0x20, 34, 0x21, 0, 0); });
  protocol.QueueCommand(34, 0x8A, 0x00, 0x07);
  protocol.Timer2Timer();
  ASSERT_EQ(view.frames.size(), 2u);
  EXPECT_EQ(view.frames[0], frameBytes(0x20, 34, 0x21, 0, 0));
  const Bytes caused = view.frames[1];
  EXPECT_EQ((Bytes{caused[1], caused[2], caused[3], caused[4]}), (Bytes{34, 0x8A, 0x00, 0x07}));
  EXPECT_EQ(view.lamp(), Lamp::Green);
}

TEST_F(ProtocolTest, NoFrameIsSentWithoutTheLinkUnitsAcknowledgement) {
  const struct {
    const char* name;
    Bytes answer;  // what the link unit sends to the reopened port, in one piece
    bool portOpens;
    milliseconds failedAfter;
  } cases[] = {
      {"no answer", {}, true, 800ms},
      {"another byte", {'?'}, true, 30ms},
      {"port cannot be opened", {kLinkAck}, false, 800ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolRig rig;
    rig.protocol.setMode(CommMode::Remote);
    rig.port.onOpened = [&] {
      if (!c.answer.empty()) rig.port.receive(c.answer, 30ms);
    };
    rig.port.openFails = !c.portOpens;
    rig.protocol.QueueCommand(5, 0x82, 0, 0);
    rig.protocol.Timer2Timer();
    EXPECT_TRUE(rig.port.sent.empty());
    EXPECT_EQ(rig.clock.now(), c.failedAfter);
    EXPECT_EQ(rig.view.lamp(), Lamp::Yellow);
    EXPECT_EQ(rig.view.state(), kRequest);
    EXPECT_EQ(rig.protocol.CommandQueue()[0].TriesLeft, 3);
    EXPECT_TRUE(rig.timer2.isActive());
  }
}

TEST_F(ProtocolTest, LocalAddressByteGoesAloneWithMarkParity) {
  localMode();
  confirmingConsole();
  protocol.QueueCommand(0x05, 0x8A, 0x12, 0x03);
  protocol.Timer2Timer();
  ASSERT_EQ(port.sent.size(), 7u);
  EXPECT_EQ(port.sentValues(), (Bytes{0x05, 0x20, 0x8A, 0x12, 0x03, 0x00, 0x3B}));
  EXPECT_EQ(port.sent[0].parity, paMark);
  for (std::size_t i = 1; i < 7; ++i) EXPECT_EQ(port.sent[i].parity, paSpace) << i;
  EXPECT_EQ(port.closes, 0);  // no link check in the local mode
  ASSERT_GE(clock.waits.size(), 1u);
  EXPECT_EQ(clock.waits[0].timeout, 200ms);
  EXPECT_EQ(clock.waits[0].outcome, Outcome::TimedOut);
  EXPECT_GE(port.sent[1].time - port.sent[0].time, 100ms);
  EXPECT_EQ(port.Parity(), paSpace);
  EXPECT_EQ(view.lamp(), Lamp::Green);
}

TEST_F(ProtocolTest, PauseAfterTheAddressRunsItsTimeWhenAFrameArrives) {
  localMode();
  confirmingConsole();
  protocol.Timer2Timer();  // a first link check sets up reception
  ASSERT_EQ(view.lamp(), Lamp::Green);
  port.sent.clear();
  const std::size_t firstWait = clock.waits.size();

  // A console event comes in 10 ms into the next pause, before the address byte has left.
  const Bytes event = frameBytes(0x20, 0x05, 0x94, 0x11, 0x04);
  port.receive(event, 10ms);
  protocol.Timer2Timer();

  EXPECT_EQ(clock.waits[firstWait].timeout, 200ms);
  EXPECT_EQ(clock.waits[firstWait].outcome, Outcome::TimedOut);
  ASSERT_EQ(port.sent.size(), 7u);
  EXPECT_EQ(port.sent[0].parity, paMark);
  EXPECT_EQ(port.sent[1].parity, paSpace);
  ASSERT_EQ(view.frames.size(), 3u);
  EXPECT_EQ(view.frames[1], event);
  EXPECT_EQ(view.lamp(), Lamp::Green);
}

// The reply is the expected bytes at the head, taken once they have come, also with more behind
// them. A head that is no good reply fails the try at once; its bytes, and those behind, are
// looked through for the consoles' frames.
TEST_F(ProtocolTest, AReplyIsTakenFromTheHeadOnceItsBytesHaveCome) {
  const Bytes good = frameBytes(0x20, 0x05, 0x00, 0x00, 0x00);
  Bytes corrupt = good;
  corrupt[2] ^= 0x40;
  // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): a table, read in this order
  const struct {
    const char* name;
    std::vector<std::pair<milliseconds, Bytes>> arrivals;  // after the frame left
    bool ok;
    milliseconds replyWait;  // how long the reply wait lasted
    std::vector<Bytes> journalled;
  } cases[] = {
      {"whole reply", {{40ms, good}}, true, 40ms, {good}},
      {"reply in two pieces",
       {{40ms, Bytes(good.begin(), good.begin() + 3)}, {90ms, Bytes(good.begin() + 3, good.end())}},
       true,
       90ms,
       {good}},
      {"an eighth byte with the reply", {{40ms, join(good, {0x55})}}, true, 40ms, {good}},
      {"header checksum wrong", {{40ms, corrupt}}, false, 40ms, {}},
      // Not the reply at the head; the reply behind it is a frame of the console all the same.
      {"a stray byte before the reply", {{40ms, join({0x55}, good)}}, false, 40ms, {good}},
      {"silence", {}, false, 2000ms, {}},
      {"reply after the time-out", {{2000ms, good}}, false, 2000ms, {}},
      {"16 bytes of noise", {{40ms, Bytes(16, 0x11)}}, false, 40ms, {}},
      {"17 bytes of noise", {{40ms, Bytes(17, 0x11)}}, false, 40ms, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolRig rig;
    rig.localMode();
    rig.port.onFrame = [&](const Bytes&) {
      for (const auto& [delay, bytes] : c.arrivals) rig.port.receive(bytes, delay);
    };
    rig.protocol.Timer2Timer();  // a link check of the console
    ASSERT_EQ(rig.clock.waits.size(), 2u);
    const auto& replyWait = rig.clock.waits[1];
    EXPECT_EQ(replyWait.timeout, 2000ms);
    // The frame left at the writer's pass 100 ms into the wait.
    EXPECT_EQ(replyWait.end - replyWait.start, std::min(c.replyWait + 100ms, 2000ms));
    EXPECT_EQ(rig.view.lamp(), c.ok ? Lamp::Green : Lamp::Yellow);
    EXPECT_EQ(rig.view.frames, c.journalled);
    EXPECT_EQ(rig.port.InCount(), 0);
    EXPECT_EQ(rig.protocol.CurrentReplyKind(), ReplyKind::Event);
    EXPECT_EQ(rig.port.Tag(), 7);
  }
}

// An awaited answer with more bytes behind it in the same read, on every path that awaits one:
// the exchange goes on as with the answer alone, and the bytes behind it are the consoles' event
// frames, taken at once (the next reopen would throw them away), in the order they came.
TEST_F(ProtocolTest, BytesBehindAnAwaitedAnswerAreTakenAsEvents) {
  const Bytes fire = frameBytes(0x20, 9, 0x94, 0x11, 0x04);
  const Bytes fault = frameBytes(0x20, 9, 0x96, 0x12, 0x05);
  const struct {
    const char* name;
    Bytes behind;
    std::vector<Bytes> events;
  } trailing[] = {
      {"a frame", fire, {fire}},
      {"a stray byte and two frames", join(join({0x55}, fire), fault), {fire, fault}},
  };
  const Bytes unitReply = frameBytes(0x20, 34, 0x21, 0, 0);
  const Bytes consoleReply = frameBytes(0x20, 5, 0x8A, 0x12, 0x03);
  const Bytes linkReply = frameBytes(0x20, 5, 0x80, 0, 0);
  const Bytes newerDebug = frameBytes(0x20, 5, 0x2E, 40, 50);
  const Bytes olderDebug = [] {
    const Frame h = makeFrame(0x20, 0x05, 0x0E, 0, 0x29, 7);
    Bytes r(h.begin(), h.end());
    const Bytes block{1, 2, 3, 40, 50, 60, 7};
    r.insert(r.end(), block.begin(), block.end());
    r.push_back(frameChecksum(block));
    return r;
  }();
  // The frames journalled for the events behind the answer.
  using Expect = std::function<std::vector<Bytes>(const std::vector<Bytes>& events)>;
  const auto after = [](const Bytes& reply) {
    return [reply](const std::vector<Bytes>& events) {
      std::vector<Bytes> all{reply};
      all.insert(all.end(), events.begin(), events.end());
      return all;
    };
  };
  // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): a table, read in this order
  const struct {
    const char* name;
    CommMode mode;
    bool behindTheGreeting;  // the bytes come behind the link unit's "!", else behind the reply
    bool queued;             // a queued command, else an idle tick
    bool debug;
    bool shortFormat;
    Bytes reply;
    Expect journalled;
  } paths[] = {
      {"link unit's greeting", CommMode::Remote, true, true, false, false, consoleReply,
       [&](const std::vector<Bytes>& events) {
         std::vector<Bytes> all = events;
         all.push_back(consoleReply);
         return all;
       }},
      // The command's event, made from the link unit's reply, comes last.
      {"link unit's reply", CommMode::Remote, false, true, false, false, unitReply,
       [&](const std::vector<Bytes>& events) {
         std::vector<Bytes> all = after(unitReply)(events);
         Bytes caused = unitReply;
         caused[2] = 0x8A;
         caused[3] = 0x12;
         caused[4] = 0x03;
         all.push_back(caused);
         return all;
       }},
      {"console's reply, local", CommMode::Local, false, true, false, false, consoleReply,
       after(consoleReply)},
      {"local link check", CommMode::Local, false, false, false, false, linkReply,
       after(linkReply)},
      {"older console's debug block", CommMode::Local, false, false, true, false, olderDebug,
       after(olderDebug)},
      {"newer console's debug frame", CommMode::Local, false, false, true, true, newerDebug,
       after(newerDebug)},
      // Before any frame has told the code set, the longer answer is awaited: the newer console's
      // frame is the whole reply all the same, and what follows it stays the consoles' events.
      {"newer console's debug frame for the longer request", CommMode::Local, false, false, true,
       false, newerDebug, after(newerDebug)},
      {"newer console's debug frame for the longer request, remote", CommMode::Remote, false, false,
       true, false, newerDebug, after(newerDebug)},
  };
  for (const auto& path : paths) {
    for (const auto& t : trailing) {
      SCOPED_TRACE(std::string(path.name) + ", " + t.name);
      ProtocolRig rig;
      rig.protocol.setMode(path.mode);
      rig.port.onOpened = [&] {
        rig.port.receive(path.behindTheGreeting ? join({kLinkAck}, t.behind) : Bytes{kLinkAck},
                         30ms);
      };
      rig.console([&](const Bytes&) -> std::optional<Bytes> {
        return path.behindTheGreeting ? path.reply : join(path.reply, t.behind);
      });
      rig.protocol.setDebugMode(path.debug);
      rig.protocol.setShortFormatConsole(path.shortFormat);
      if (path.queued)
        rig.protocol.QueueCommand(path.mode == CommMode::Remote ? 34 : 5, 0x8A, 0x12, 0x03);
      rig.protocol.Timer2Timer();

      EXPECT_EQ(rig.view.lamp(), Lamp::Green);
      EXPECT_EQ(rig.sentFrames().size(), 1u);
      EXPECT_EQ(rig.view.frames, path.journalled(t.events));
      if (path.reply == olderDebug) {
        // From the reply, not from the frames behind it.
        ASSERT_EQ(rig.view.debugData.size(), 1u);
        ASSERT_TRUE(rig.view.debugData[0].has_value());
        EXPECT_EQ(rig.view.debugData[0]->sign, 40);
        EXPECT_EQ(rig.view.debugData[0]->line, 60);
      } else if (path.debug) {
        // A frame carries no data block: its fields come from the journal's decoding.
        for (const auto& data : rig.view.debugData) EXPECT_FALSE(data.has_value());
      }
      EXPECT_EQ(rig.port.InCount(), 0);
      EXPECT_EQ(rig.protocol.CurrentReplyKind(), ReplyKind::Event);
      EXPECT_TRUE(rig.handlerErrors.isEmpty());
    }
  }
}

// With nothing awaited, every complete frame at the head of the input is taken in order, however
// the bytes come: together, in pieces, behind stray bytes. A byte that cannot start a frame is
// dropped; the start of a frame waits for its rest. The same in both modes, after the first
// exchange: a command's reply in the remote mode, a link check in the local one.
TEST_F(ProtocolTest, EventFramesThatArriveTogetherAreAllTaken) {
  const auto event = [](std::uint8_t n) {
    return frameBytes(0x20, static_cast<std::uint8_t>(n % 30 + 1), 0x94, n, 0x04);
  };
  const Bytes a = event(1), b = event(2), c = event(3);
  Bytes corrupt = event(4);
  corrupt[3] ^= 0x10;
  Bytes burst;
  std::vector<Bytes> burstFrames;
  for (std::uint8_t n = 10; n < 40; ++n) {
    burst = join(burst, event(n));
    burstFrames.push_back(event(n));
  }
  const struct {
    const char* name;
    std::vector<Bytes> pieces;  // arriving 10 ms apart
    std::vector<Bytes> frames;
    int dropped;  // bytes that started no frame
  } cases[] = {
      {"two in one piece", {join(a, b)}, {a, b}, 0},
      {"three and the start of a fourth",
       {join(join(a, b), join(c, Bytes(a.begin(), a.begin() + 3))), Bytes(a.begin() + 3, a.end())},
       {a, b, c, a},
       0},
      {"byte by byte",
       [&] {
         std::vector<Bytes> p;
         for (std::uint8_t x : join(a, b)) p.push_back({x});
         return p;
       }(),
       {a, b},
       0},
      {"stray bytes before and between",
       {join(Bytes{0x55, 0x00}, join(a, join({0xA5}, b)))},
       {a, b},
       3},
      {"a corrupt frame between", {join(a, join(corrupt, b))}, {a, b}, 7},
      {"a cut frame, then whole ones",
       {join(Bytes(c.begin(), c.begin() + 4), join(a, b))},
       {a, b},
       4},
      {"thirty at once", {burst}, burstFrames, 0},
  };
  for (const CommMode mode : {CommMode::Remote, CommMode::Local}) {
    for (const auto& cs : cases) {
      SCOPED_TRACE(std::string(mode == CommMode::Remote ? "remote, " : "local, ") + cs.name);
      ProtocolRig rig;
      if (mode == CommMode::Remote) {
        rig.remoteMode();
        rig.protocol.QueueCommand(5, 0x82, 0, 0);
      } else {
        rig.localMode();
      }
      rig.confirmingConsole();
      rig.protocol.Timer2Timer();  // the first exchange sets up reception
      ASSERT_EQ(rig.view.frames.size(), 1u);
      ASSERT_EQ(rig.view.lamp(), Lamp::Green);
      rig.view.frames.clear();
      milliseconds at(10);
      for (const Bytes& piece : cs.pieces) {
        rig.port.receive(piece, at);
        at += 10ms;
      }
      rig.clock.advance(at + 10ms);
      EXPECT_EQ(rig.view.frames, cs.frames);
      EXPECT_EQ(rig.port.InCount(), 0);
      EXPECT_EQ(rig.protocol.WaitFailed(), cs.dropped > 0);
      EXPECT_TRUE(rig.handlerErrors.isEmpty());
    }
  }
}

// The event that came for the first frame finds more behind it: all are taken, and the start of
// the next frame is kept for its rest.
TEST_F(ProtocolTest, TheStartOfAFrameWaitsForItsRest) {
  remoteMode();
  confirmingConsole();
  protocol.QueueCommand(5, 0x82, 0, 0);
  protocol.Timer2Timer();
  ASSERT_EQ(view.frames.size(), 1u);

  const Bytes first = frameBytes(0x20, 0x05, 0x94, 0x11, 0x04);
  const Bytes second = frameBytes(0x20, 0x05, 0x90, 0x02, 0x01);
  port.putWaiting(join(first, Bytes(second.begin(), second.begin() + 3)));
  port.raiseTrigger(7);
  ASSERT_EQ(view.frames.size(), 2u);
  EXPECT_EQ(view.frames[1], first);
  port.receive(Bytes(second.begin() + 3, second.end()));
  clock.advance(1ms);
  ASSERT_EQ(view.frames.size(), 3u);
  EXPECT_EQ(view.frames[2], second);
  EXPECT_EQ(port.InCount(), 0);

  // A start of a frame does not outlive a reopen of the port: its rest would not follow it.
  port.receive(Bytes(first.begin(), first.begin() + 4));
  clock.advance(1ms);
  protocol.QueueCommand(5, 0x82, 0, 0);
  protocol.Timer2Timer();  // reopens the port for the link unit's "!"
  ASSERT_EQ(view.frames.size(), 4u);
  port.receive(join(Bytes(first.begin() + 4, first.end()), second));
  clock.advance(1ms);
  ASSERT_EQ(view.frames.size(), 5u);
  EXPECT_EQ(view.frames[4], second);
}

// A journal that fails on one frame costs none of the frames behind it; the failure is reported
// once, after all of them.
TEST_F(ProtocolTest, AFailingFrameHandlerLosesNoFrameBehindIt) {
  remoteMode();
  confirmingConsole();
  protocol.QueueCommand(5, 0x82, 0, 0);
  protocol.Timer2Timer();
  view.frames.clear();
  view.onFrame = [](const Bytes& f) {
    if (f[3] == 2) throw std::runtime_error("Unable to write to tower.tb0");
  };
  const Bytes a = frameBytes(0x20, 5, 0x94, 1, 4);
  const Bytes b = frameBytes(0x20, 5, 0x94, 2, 4);
  const Bytes c = frameBytes(0x20, 5, 0x94, 3, 4);
  port.receive(join(join(a, b), c));
  clock.advance(1ms);
  EXPECT_EQ(view.frames, (std::vector<Bytes>{a, b, c}));
  EXPECT_EQ(handlerErrors, QStringList{QStringLiteral("Unable to write to tower.tb0")});
}

TEST_F(ProtocolTest, ConsoleEventsAreTakenAfterTheFirstExchangeAndChecked) {
  remoteMode();
  const Bytes event = frameBytes(0x20, 0x05, 0x94, 0x11, 0x04);
  // Before any exchange nothing is taken as a frame.
  port.receive(event);
  clock.advance(1ms);
  EXPECT_TRUE(view.frames.empty());
  EXPECT_EQ(port.InCount(), 7);
  port.PurgeIn();

  confirmingConsole();
  protocol.QueueCommand(5, 0x82, 0, 0);
  protocol.Timer2Timer();
  view.frames.clear();

  port.receive(event);
  Bytes bad = event;
  bad[6] ^= 0xFF;
  port.receive(bad, 10ms);
  clock.advance(20ms);
  EXPECT_EQ(view.frames, (std::vector<Bytes>{event}));
  EXPECT_EQ(port.InCount(), 0);

  // An idle remote tick sends nothing and leaves the lamp as it is at the start of a tick.
  const std::size_t sent = port.sent.size();
  protocol.Timer2Timer();
  protocol.Timer2Timer();
  EXPECT_EQ(port.sent.size(), sent);
  EXPECT_EQ(view.lamp(), Lamp::ButtonFace);
  EXPECT_TRUE(timer2.isActive());
}

TEST_F(ProtocolTest, FailingCommandIsTriedFourTimesThenTheNextIsServed) {
  localMode();
  console([](const Bytes& f) -> std::optional<Bytes> {
    if (f[0] != 6) return std::nullopt;  // console 5 does not answer
    return frameBytes(0x20, 6, f[2], f[3], f[4]);
  });
  protocol.QueueCommand(5, 0x82, 0, 0);
  protocol.QueueCommand(6, 0x84, 0, 0);
  QStringList states;
  for (int tick = 0; tick < 4; ++tick) {
    protocol.Timer2Timer();
    EXPECT_EQ(view.lamp(), Lamp::Yellow);
    states << view.state();
  }
  EXPECT_EQ(states, (QStringList{kRequest, kRequest, kRequest, kError}));
  EXPECT_EQ(protocol.CommandQueue()[0].TriesLeft, 0);
  EXPECT_EQ(protocol.CommandQueue()[1].TriesLeft, 4);
  for (const Bytes& f : sentFrames()) EXPECT_EQ(f[0], 5);
  EXPECT_EQ(sentFrames().size(), 4u);

  protocol.Timer2Timer();  // the next slot, on the following tick
  EXPECT_EQ(sentFrames().size(), 5u);
  EXPECT_EQ(sentFrames().back()[0], 6);
  EXPECT_EQ(view.state(), kNormal);
  EXPECT_EQ(view.lamp(), Lamp::Green);

  // The freed first slot takes the next command.
  EXPECT_TRUE(protocol.QueueCommand(7, 0x82, 0, 0));
  EXPECT_EQ(protocol.CommandQueue()[0].Dest, 7);
}

TEST_F(ProtocolTest, LocalLinkCheckShowsAnErrorAfterMoreThanEightFailures) {
  localMode();
  view.address = 12;
  bool answering = false;
  console([&](const Bytes& f) -> std::optional<Bytes> {
    if (!answering) return std::nullopt;
    return frameBytes(0x20, f[0], 0x00, 0, 0);
  });
  for (int fail = 1; fail <= 9; ++fail) {
    protocol.Timer2Timer();
    EXPECT_EQ(protocol.LinkFailCount(), fail);
    EXPECT_EQ(view.state(), fail <= 8 ? kRequest : kError) << fail;
    EXPECT_EQ(view.lamp(), Lamp::Yellow);
  }
  EXPECT_EQ(sentFrames().front(), frameBytes(12, 0x20, 0x00, 0, 0));
  EXPECT_EQ(view.commandTexts.back(), QStringLiteral("          КОМАНДА: ПРОВЕРКА СВЯЗИ ПУ"));
  EXPECT_FALSE(view.debugData.back().has_value());  // debug fields cleared each check

  answering = true;
  protocol.Timer2Timer();
  EXPECT_EQ(protocol.LinkFailCount(), 0);
  EXPECT_EQ(view.state(), kNormal);
  EXPECT_EQ(view.lamp(), Lamp::Green);
  answering = false;
  protocol.Timer2Timer();
  EXPECT_EQ(view.state(), kRequest);
}

TEST_F(ProtocolTest, DebugModeAsksForTheConsolesDebugData) {
  const auto debugReply = [](std::uint8_t blockLength, Bytes block, bool blockOk) {
    const Frame h = makeFrame(0x20, 0x05, 0x0E, 0, 0x29, blockLength);
    Bytes r(h.begin(), h.end());
    const std::uint8_t sum = frameChecksum(block);
    r.insert(r.end(), block.begin(), block.end());
    r.push_back(blockOk ? sum : static_cast<std::uint8_t>(sum + 1));
    return r;
  };
  // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): a table, read in this order
  const struct {
    const char* name;
    bool shortFormat;
    Bytes reply;
    bool ok;
    std::optional<std::uint8_t> sign;  // shown in the debug fields
  } cases[] = {
      {"older console", false, debugReply(7, {1, 2, 3, 40, 50, 60, 7}, true), true, 40},
      {"block checksum wrong", false, debugReply(7, {1, 2, 3, 40, 50, 60, 7}, false), false, {}},
      {"block length beyond the reply",
       false,
       [&] {
         Bytes r = debugReply(200, {}, true);
         r.resize(15, 0);
         return r;
       }(),
       false,
       {}},
      {"newer console", true, frameBytes(0x20, 0x05, 0x2E, 1, 2), true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolRig rig;
    FakePort& p = rig.port;
    VirtualTimer& t = rig.timer2;
    RecordingView& v = rig.view;
    ConsoleProtocol& proto = rig.protocol;
    v.address = 5;
    rig.localMode();
    proto.setDebugMode(true);
    proto.setShortFormatConsole(c.shortFormat);
    Bytes request;
    p.onFrame = [&](const Bytes& f) {
      request = f;
      p.receive(c.reply, 40ms);
    };
    proto.Timer2Timer();
    EXPECT_EQ(request, frameBytes(5, 0x20, 0x0E, 0x00, 0x29, 0x00));
    EXPECT_EQ(t.interval(), 2000ms);
    EXPECT_EQ(v.commandTexts, QStringList{QStringLiteral("          КОМАНДА: ДАННЫЕ ОТЛАДКИ")});
    EXPECT_EQ(v.stateTexts, (QStringList{kRequest, c.ok ? kNormal : kError}));
    EXPECT_EQ(v.lamp(), c.ok ? Lamp::Green : Lamp::Yellow);
    if (c.sign) {
      ASSERT_EQ(v.debugData.size(), 1u);
      ASSERT_TRUE(v.debugData[0].has_value());
      EXPECT_EQ(v.debugData[0]->sign, 40);
      EXPECT_EQ(v.debugData[0]->status, 50);
      EXPECT_EQ(v.debugData[0]->line, 60);
    } else {
      EXPECT_TRUE(v.debugData.empty());
    }
    EXPECT_EQ(p.Tag(), 7);
    EXPECT_EQ(proto.CurrentReplyKind(), ReplyKind::Event);
  }
}

TEST_F(ProtocolTest, PrinterModeLeavesTheLineAlone) {
  protocol.setMode(CommMode::Printer);
  port.setTag(7);
  port.receive(frameBytes(0x20, 0x05, 0x94, 0x11, 0x04));
  clock.advance(1ms);
  EXPECT_TRUE(view.frames.empty());
  EXPECT_EQ(port.InCount(), 7);
  EXPECT_FALSE(protocol.CheckLink(800ms));
  EXPECT_EQ(port.closes, 0);
  EXPECT_TRUE(clock.waits.empty());
}

// Changing the mode or closing the window while an exchange waits: the exchange stops there,
// counts no try, changes no lamp, does not restart the poll timer, and nothing runs twice.
TEST_F(ProtocolTest, ModeChangeOrClosingDuringAWaitAbandonsTheExchange) {
  const struct {
    const char* name;
    milliseconds at;  // into the tick: 50 ms is in the address pause, 1 s in the reply wait
    bool closing;
  } cases[] = {
      {"mode change in the pause", 50ms, false},
      {"mode change in the reply wait", 1000ms, false},
      {"closing in the pause", 50ms, true},
      {"closing in the reply wait", 1000ms, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolRig rig;
    VirtualClock& vc = rig.clock;
    FakePort& p = rig.port;
    VirtualTimer& t = rig.timer2;
    RecordingView& v = rig.view;
    ConsoleProtocol& proto = rig.protocol;
    rig.localMode();
    proto.QueueCommand(5, 0x82, 0, 0);  // the console stays silent
    vc.after(c.at, [&] {
      if (c.closing) {
        proto.shutdown();
      } else {
        proto.setMode(CommMode::Remote);  // what the window does on a change of mode
        p.setParity(paNone);
        proto.setQueueState(0);
        t.start();
        proto.Timer2Timer();  // a tick now must not start a second exchange
      }
    });
    t.stop();
    proto.Timer2Timer();
    EXPECT_EQ(vc.now(), c.at);
    EXPECT_EQ(proto.CommandQueue()[0].TriesLeft, 4);
    EXPECT_EQ(v.lamps, std::vector<Lamp>{Lamp::ButtonFace});
    EXPECT_EQ(vc.refusedWaits, 0);
    // The new mode's parity stays; closed, the local exchange leaves its space parity.
    EXPECT_EQ(p.Parity(), c.closing ? paSpace : paNone);
    EXPECT_FALSE(proto.ExchangeUnderWay());
    EXPECT_EQ(t.isActive(), !c.closing);
    vc.advance(5000ms);
    if (c.closing) {
      // Nothing more is sent after closing (the address byte was already on its way), and
      // input is left alone.
      EXPECT_EQ(p.sent.size(), c.at == 50ms ? 1u : 7u);
      EXPECT_FALSE(t.isActive());
      p.receive(frameBytes(0x20, 5, 0x94, 0, 0));
      vc.advance(1ms);
      EXPECT_TRUE(v.frames.empty());
    }
  }
}

TEST_F(ProtocolTest, FailingFrameHandlerDoesNotStopPollingOrRepeatTheCommand) {
  remoteMode();
  console([](const Bytes&) -> std::optional<Bytes> { return frameBytes(0x20, 34, 0x21, 0, 0); });
  view.onFrame = [](const Bytes&) { throw std::runtime_error("Unable to write to tower.tb1"); };
  protocol.QueueCommand(34, 0x8A, 0x00, 0x07);
  timer2.setInterval(1000ms);
  timer2.start();
  clock.advance(1000ms);  // one tick through the timer, with the handlers' guard
  // The reply's own frame failed in the data handler, the caused event in the tick.
  EXPECT_EQ(handlerErrors.size(), 2);
  EXPECT_EQ(view.lamp(), Lamp::Green);
  EXPECT_EQ(protocol.CommandQueue()[0].TriesLeft, 0);
  EXPECT_TRUE(timer2.isActive());
  const std::size_t sent = port.sent.size();
  clock.advance(3000ms);
  EXPECT_EQ(port.sent.size(), sent);  // not sent again
}

// Whatever comes over the line, in whatever pieces: the exchange keeps its bounds and polling
// goes on.
TEST_F(ProtocolTest, RandomLineInputNeverBreaksTheExchange) {
  std::mt19937 random(20240611);
  const auto noise = [&](std::size_t max) {
    Bytes b(std::uniform_int_distribution<std::size_t>(0, max)(random));
    for (auto& x : b) x = static_cast<std::uint8_t>(random());
    return b;
  };
  for (CommMode mode : {CommMode::Remote, CommMode::Local}) {
    protocol.setMode(mode);
    port.onOpened = [&] {
      port.receive(random() % 4 == 0 ? noise(3) : Bytes{kLinkAck}, milliseconds(random() % 900));
    };
    port.onFrame = [&](const Bytes& f) {
      Bytes r =
          random() % 3 == 0 ? frameBytes(0x20, f[0], f[2], f[3], f[4], random() % 3) : noise(24);
      if (random() % 2 == 0) r = join(r, noise(10));
      std::size_t pos = 0;
      while (pos < r.size()) {
        const std::size_t n = std::min(r.size() - pos, std::size_t{1} + random() % 8);
        port.receive(
            Bytes(r.begin() + static_cast<long>(pos), r.begin() + static_cast<long>(pos + n)),
            milliseconds(random() % 2500));
        pos += n;
      }
    };
    protocol.setDebugMode(mode == CommMode::Local);
    for (int i = 0; i < 150; ++i) {
      if (random() % 3 == 0) {
        protocol.QueueCommand(static_cast<std::uint8_t>(random()), 0x8A, 1, 2);
      }
      clock.advance(milliseconds(1000 + random() % 2000));
      ASSERT_TRUE(timer2.isActive());
      ASSERT_FALSE(protocol.ExchangeUnderWay());
      for (const CommandSlot& s : protocol.CommandQueue()) ASSERT_LE(s.TriesLeft, 4);
      for (const Bytes& f : view.frames) {
        ASSERT_TRUE(f.size() == 7 || f.size() == 15);
        ASSERT_TRUE(headerIntact(f));
      }
    }
  }
  EXPECT_TRUE(handlerErrors.isEmpty());
  EXPECT_EQ(clock.refusedWaits, 0);
}

}  // namespace
}  // namespace kalvo::service::test
