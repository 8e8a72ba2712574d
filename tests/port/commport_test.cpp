// TCommPort over the fake device: properties, buffers, settings, line events, closing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/guard.h"
#include "common/porttexts.h"
#include "port/commport.h"
#include "tests/support/fakeservices.h"
#include "tests/support/serial/fakeserial.h"
#include "tests/support/serial/serialtest.h"

namespace kalvo {
namespace {

using namespace std::chrono_literals;
using test::FakeSerialPort;
using test::processUntil;
using test::SentByte;

// Builds the bytes one by one, so 0x00 and 0xFF go in as data; a string literal would stop at the
// NUL.
QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray bytes;
  for (const int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// Events the port raised, by name, with the count or errors they carried.
struct EventLog {
  // Event names in the order they were raised; `values` holds each event's number at the same
  // index.
  std::vector<std::string> names;
  std::vector<int> values;
  // Becomes true if any handler ran on a thread other than the application's main thread.
  bool offMainThread = false;

  // Replaces the port's handlers with ones that log. The line events carry no number, so they log
  // 0; the error event logs its error mask and the open event logs its error code.
  void attach(TCommPort& port) {
    const auto notify = [this](const char* name) {
      return [this, name](QObject*) { add(name, 0); };
    };
    port.OnRLSDSignal = notify("rlsd");
    port.OnBreakSignal = notify("break");
    port.OnCTSSignal = notify("cts");
    port.OnDSRSignal = notify("dsr");
    port.OnRingSignal = notify("ring");
    port.OnDTRSignal = notify("dtr");
    port.OnErrorSignal = [this](QObject*, int errors) { add("error", errors); };
    port.OnOpen = [this](QObject*, int error) { add("open", error); };
  }
  void add(const char* name, int value) {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) offMainThread = true;
    names.emplace_back(name);
    values.push_back(value);
  }
  int count(const std::string& name) const {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
  void clear() {
    names.clear();
    values.clear();
  }
};

// A port on the fake COM2, with the pauses at open and close left out.
class FakePortTest : public ::testing::Test {
 protected:
  // Declared first, so the no-pause timing is in force before the port exists, and members are
  // destroyed in reverse: the port closes while both the fake and the timing still exist.
  test::ScopedPortTiming timing{test::ScopedPortTiming::withoutPauses()};
  // The fake device takes number 2, the port's default ComNumber, so the port opens it without a
  // setComNumber call.
  FakeSerialPort fake{2};
  TCommPort port;

  void open() {
    port.setOpen(true);
    ASSERT_TRUE(port.Open());
  }
  // Lets the workers hand over whatever they have.
  static void settle(std::chrono::milliseconds time = 200ms) {
    // The predicate is never true, so this runs the event loop for the whole time given.
    processUntil([] { return false; }, time);
  }
};

TEST_F(FakePortTest, StartsClosedWithTheConstructorValues) {
  EXPECT_EQ(port.ComNumber(), 2);
  EXPECT_EQ(port.BaudRate(), cbr19200);
  EXPECT_EQ(port.Baud(), 19200);
  EXPECT_EQ(port.Parity(), paNone);
  EXPECT_EQ(port.Stopbits(), sb1_0);
  EXPECT_EQ(port.Databits(), 8);
  EXPECT_EQ(port.InSize(), 2048);
  EXPECT_EQ(port.OutSize(), 4096);
  EXPECT_FALSE(port.Open());
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.DTR());
  EXPECT_FALSE(port.RTS());
  EXPECT_EQ(port.InCount(), 0);
  EXPECT_EQ(port.OutFree(), 4096);
}

TEST_F(FakePortTest, OpensAndClosesInOrder) {
  EventLog events;
  events.attach(port);
  // With the modem lines unreadable, the open raises no line events, leaving only "open" in the
  // log.
  fake.setModemReadable(false);
  port.setParity(paMark);
  open();
  // The device log records that the open sets the queue sizes first, then baud rate, parity, stop
  // bits and data bits.
  EXPECT_EQ(fake.log(), QStringList({"open", "queues 2048 4096", "baud 19200", "parity 3",
                                     "stopbits 0", "databits 8"}));
  EXPECT_EQ(events.names, std::vector<std::string>{"open"});
  EXPECT_EQ(events.values, std::vector<int>{0});

  // A second open of an open port changes nothing.
  port.setOpen(true);
  EXPECT_EQ(fake.openCount(), 1);
  EXPECT_EQ(events.count("open"), 1);

  fake.clearLog();
  port.setOpen(false);
  EXPECT_FALSE(port.Open());
  EXPECT_FALSE(fake.isOpen());
  // A close purges transmit, then receive, before closing the device.
  EXPECT_EQ(fake.log(), QStringList({"purge tx", "purge rx", "close"}));

  // Destroying an open port closes it.
  {
    // `other` opens the same fake COM2, since the first port is still closed.
    TCommPort other;
    other.setComNumber(2);
    other.setOpen(true);
    EXPECT_TRUE(fake.isOpen());
  }
  EXPECT_FALSE(fake.isOpen());
}

TEST_F(FakePortTest, CallsOnAClosedPortTakeNothingAndOnlyStore) {
  EventLog events;
  events.attach(port);
  std::uint8_t buffer[8] = {};
  struct Case {
    const char* call;
    std::function<int()> run;
    int result;
  };
  const std::vector<Case> cases = {
      {"Write", [&] { return port.Write("abc", 3); }, 0},
      {"WriteByte then OutFree", [&] { return port.WriteByte(7), port.OutFree(); }, 4096},
      {"Read", [&] { return port.Read(buffer, 8); }, 0},
      {"ReadByte", [&] { return int{port.ReadByte()}; }, 0},
      {"PurgeIn then InCount", [&] { return port.PurgeIn(), port.InCount(); }, 0},
      {"PurgeOut then OutFree", [&] { return port.PurgeOut(), port.OutFree(); }, 4096},
      {"Parity", [&] { return port.setParity(paEven), int{port.Parity()}; }, paEven},
      {"BaudRate", [&] { return port.setBaudRate(cbr4800), port.Baud(); }, 4800},
      {"Stopbits", [&] { return port.setStopbits(sb2_0), int{port.Stopbits()}; }, sb2_0},
      {"Databits", [&] { return port.setDatabits(7), port.Databits(); }, 7},
      {"DTR", [&] { return port.setDTR(true), int{port.DTR()}; }, 1},
      {"RTS", [&] { return port.setRTS(true), int{port.RTS()}; }, 1},
      {"Open false", [&] { return port.setOpen(false), int{port.Open()}; }, 0},
  };
  // Each case runs on a never-opened port. I/O returns 0 or leaves OutFree full; each setting is
  // stored and read back unchanged.
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.result) << c.call;
  settle(50ms);
  EXPECT_EQ(fake.openCount(), 0);
  EXPECT_TRUE(fake.log().isEmpty());
  EXPECT_TRUE(events.names.empty());  // no OnDTRSignal while closed
}

TEST_F(FakePortTest, BaudTakesOnlyTheRatesOfTheTable) {
  struct Case {
    int written;
    TBaudRate expected;
  };
  // Only rates in the table are taken. Each case resets to 19200 first, so 4801, 0 and −19200
  // leave that 19200 in place rather than picking a nearby rate.
  const Case cases[] = {{4800, cbr4800},     {4801, cbr19200}, {110, cbr110},
                        {256000, cbr256000}, {0, cbr19200},    {-19200, cbr19200}};
  for (const Case& c : cases) {
    port.setBaudRate(cbr19200);
    port.setBaud(c.written);
    EXPECT_EQ(port.BaudRate(), c.expected) << c.written;
    // Baud reads the rate back through BaudRateTable, indexed by the stored enum value.
    EXPECT_EQ(port.Baud(), BaudRateTable[c.expected]) << c.written;
  }
  open();
  port.setBaud(4800);
  EXPECT_EQ(fake.baudRate(), 4800);
  // While the port is open, a rate outside the table leaves the device at its current rate too.
  port.setBaud(4801);
  EXPECT_EQ(fake.baudRate(), 4800);
}

TEST_F(FakePortTest, SettingsApplyAtOnceWhileOpenAndAtTheNextOpenWhileClosed) {
  struct Case {
    const char* setting;
    std::function<void(int)> set;  // 0 or 1: two different values
    std::function<int()> onDevice;
    int values[2];
  };
  const std::vector<Case> cases = {
      {"Parity",
       [&](int v) { port.setParity(v == 0 ? paSpace : paOdd); },
       [&] { return int{fake.parity()}; },
       {paSpace, paOdd}},
      {"BaudRate",
       [&](int v) { port.setBaudRate(v == 0 ? cbr4800 : cbr9600); },
       [&] { return fake.baudRate(); },
       {4800, 9600}},
      {"Stopbits",
       [&](int v) { port.setStopbits(v == 0 ? sb2_0 : sb1_5); },
       [&] { return int{fake.stopbits()}; },
       {sb2_0, sb1_5}},
      {"Databits",
       [&](int v) { port.setDatabits(v == 0 ? 7 : 5); },
       [&] { return fake.databits(); },
       {7, 5}},
  };
  // For each setting: value 0 reaches the open device at once; value 1, set while closed, only
  // waits and leaves the device at value 0; the next open applies value 1.
  for (const Case& c : cases) {
    open();
    c.set(0);
    EXPECT_EQ(c.onDevice(), c.values[0]) << c.setting << " while open";
    port.setOpen(false);
    c.set(1);
    EXPECT_EQ(c.onDevice(), c.values[0]) << c.setting << " while closed";
    open();
    EXPECT_EQ(c.onDevice(), c.values[1]) << c.setting << " at the next open";
    port.setOpen(false);
  }
}

TEST_F(FakePortTest, BufferSizesAreClampedToSixteenBits) {
  struct Case {
    int written;
    int stored;
  };
  // Sizes are clamped to the range 1..65535: zero and negatives give 1, and anything above 65535
  // gives 65535.
  const Case cases[] = {{0, 1}, {-5, 1}, {1, 1}, {65535, 65535}, {65536, 65535}, {100000, 65535}};
  for (const Case& c : cases) {
    port.setInSize(c.written);
    port.setOutSize(c.written);
    EXPECT_EQ(port.InSize(), c.stored) << c.written;
    EXPECT_EQ(port.OutSize(), c.stored) << c.written;
  }
  // A size written while open waits for the next open; the buffer in use keeps its own.
  fake.setCts(false);
  port.setOutSize(70000);
  open();
  // The size set while open is only stored; the buffer in use stays 65535, so 65535 of the 70000
  // bytes are taken.
  port.setOutSize(10);
  const std::vector<char> data(70000, 'x');
  EXPECT_EQ(port.Write(data.data(), 70000), 65535);
  EXPECT_EQ(port.OutFree(), 0);
  port.setOpen(false);
  open();
  EXPECT_EQ(port.Write(data.data(), 70000), 10);
}

TEST_F(FakePortTest, BuffersTakeWhatFitsAndGiveWhatWaits) {
  fake.setCts(false);  // keeps written bytes in the transmit buffer
  open();
  const std::vector<char> data(5000, 'x');
  // Write returns how many bytes it took: 4096 of 5000. WriteByte on a full buffer drops the byte,
  // and OutFree stays 0.
  EXPECT_EQ(port.Write(data.data(), 5000), 4096);
  EXPECT_EQ(port.OutFree(), 0);
  port.WriteByte(1);
  EXPECT_EQ(port.OutFree(), 0);
  EXPECT_EQ(port.Write(data.data(), 1), 0);

  // ReadByte on an empty buffer returns 0, the same as a received 0x00, so InCount is the only way
  // to tell them apart.
  EXPECT_EQ(port.ReadByte(), 0);
  EXPECT_EQ(port.InCount(), 0);
  fake.receive(bytesOf({0x00, 0x41, 0xFF}));
  // Received bytes reach the buffer through a worker, so the test runs events until they are
  // counted.
  ASSERT_TRUE(processUntil([&] { return port.InCount() == 3; }));
  char got[10] = {};
  EXPECT_EQ(port.Read(got, 10), 3);
  EXPECT_EQ(QByteArray(got, 3), bytesOf({0x00, 0x41, 0xFF}));
  EXPECT_EQ(port.InCount(), 0);

  fake.receive("AB");
  ASSERT_TRUE(processUntil([&] { return port.InCount() == 2; }));
  EXPECT_EQ(port.ReadByte(), 'A');
  EXPECT_EQ(port.InCount(), 1);
  port.PurgeIn();
  EXPECT_EQ(port.InCount(), 0);
  port.PurgeOut();
  EXPECT_EQ(port.OutFree(), 4096);
}

// With a 16-byte receive buffer, 40 bytes arrive in chunks of 16, 16 and 8. At the first wait, got
// is 0, so the fake still holds 40 − 0 − 16 = 24; at the second, got is 16, leaving 8. Each Read
// makes room for the next chunk.
TEST_F(FakePortTest, AFullReceiveBufferLeavesBytesInTheDriverUntilReadMakesRoom) {
  port.setInSize(16);
  open();
  QByteArray data;
  for (int i = 0; i < 40; ++i) data += static_cast<char>(i);
  fake.receive(data);
  QByteArray got;
  for (const int expected : {16, 16, 8}) {
    ASSERT_TRUE(processUntil([&] { return port.InCount() == expected; })) << got.size();
    if (expected == 16) {
      EXPECT_EQ(fake.inQueue(), 40 - got.size() - 16);
    }
    char chunk[16];
    got.append(chunk, port.Read(chunk, 16));
  }
  EXPECT_EQ(got, data);
}

TEST_F(FakePortTest, WhileCtsIsOffNothingIsSentAndTheCloseStillEndsTheWriter) {
  fake.setCts(false);
  open();
  EXPECT_FALSE(port.CtsOn());
  EXPECT_EQ(port.Write("abcdef", 6), 6);
  port.WriteByte('g');
  // Seven bytes are buffered and held: 4096 − 7 = 4089 free, and the count stays the same after
  // the pause.
  EXPECT_EQ(port.OutFree(), 4096 - 7);
  settle(300ms);
  EXPECT_TRUE(fake.sent().empty());
  EXPECT_EQ(port.OutFree(), 4096 - 7);

  // CTS back on: the held bytes go, in order.
  fake.setCts(true);
  // waitSent blocks until seven bytes have reached the line, then the order is checked.
  ASSERT_TRUE(fake.waitSent(7));
  EXPECT_EQ(fake.sentBytes(), "abcdefg");
  EXPECT_TRUE(port.CtsOn());

  fake.setCts(false);
  ASSERT_TRUE(processUntil([&] { return !port.CtsOn(); }));
  EXPECT_EQ(port.Write("xyz", 3), 3);
  // The timer covers the purge and the close: with the pauses off, they must finish quickly even
  // though CTS is off again.
  const auto start = std::chrono::steady_clock::now();
  port.PurgeOut();
  port.setOpen(false);
  // The pauses are out; a writer stuck on the line would hold the close for good.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(fake.sentBytes(), "abcdefg");
}

TEST_F(FakePortTest, ParityChangesTakeEffectForTheNextBytes) {
  // The address byte with the ninth bit 1, the rest of the frame with it 0.
  port.setParity(paMark);
  open();
  port.WriteByte(0x05);
  // The first byte is waited for, so it leaves with mark parity before parity switches to space
  // for the other six bytes.
  ASSERT_TRUE(fake.waitSent(1));
  port.setParity(paSpace);
  port.Write("\x01\x02\x03\x04\x05\x06", 6);
  ASSERT_TRUE(fake.waitSent(7));
  std::vector<SentByte> expected = {{0x05, paMark}};
  for (std::uint8_t b = 1; b <= 6; ++b) expected.push_back({b, paSpace});
  EXPECT_EQ(fake.sent(), expected);
}

TEST_F(FakePortTest, OpeningReportsEachModemLineOnceOnTheMainThread) {
  struct Case {
    const char* lines;
    bool readable, cts, dsr, ring, rlsd;
    std::vector<std::string> events;
  };
  // A readable device reports all four lines once at open, whatever their states, in the order
  // rlsd, cts, dsr, ring.
  const std::vector<std::string> all = {"rlsd", "cts", "dsr", "ring"};
  const Case cases[] = {
      {"CTS and DSR on", true, true, true, false, false, all},
      {"CTS and DSR off, RING and RLSD on", true, false, false, true, true, all},
      // A device without modem lines raises nothing and counts CTS and DSR as on.
      {"unreadable", false, true, true, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    fake.setModemReadable(c.readable);
    fake.setCts(c.cts);
    fake.setDsr(c.dsr);
    fake.setRing(c.ring);
    fake.setRlsd(c.rlsd);
    EventLog events;
    events.attach(port);
    // The open event is dropped, so the log holds only the line reports.
    port.OnOpen = nullptr;
    open();
    settle(300ms);
    EXPECT_EQ(events.names, c.events);
    EXPECT_FALSE(events.offMainThread);
    EXPECT_EQ(port.CtsOn(), c.cts);
    EXPECT_EQ(port.DsrOn(), c.dsr);
    EXPECT_EQ(port.RingOn(), c.ring);
    EXPECT_EQ(port.RlsdOn(), c.rlsd);
    port.setOpen(false);
  }
}

TEST_F(FakePortTest, LineChangesAndErrorsReachTheirEvents) {
  open();
  settle(100ms);
  EventLog events;
  // The handlers are attached after the settle, so the line reports from the open are not logged
  // here.
  events.attach(port);
  struct Case {
    const char* change;
    std::function<void()> act;
    const char* event;
    int value;
    std::function<bool()> state;
  };
  // One error event carries the whole mask of errors raised at once; a break raises the break
  // event rather than an error event.
  const std::vector<Case> cases = {
      {"CTS off", [&] { fake.setCts(false); }, "cts", 0, [&] { return !port.CtsOn(); }},
      {"DSR off", [&] { fake.setDsr(false); }, "dsr", 0, [&] { return !port.DsrOn(); }},
      {"carrier on", [&] { fake.setRlsd(true); }, "rlsd", 0, [&] { return port.RlsdOn(); }},
      {"ring", [&] { fake.setRing(true); }, "ring", 0, [] { return true; }},
      {"frame and overrun errors", [&] { fake.raiseErrors(CE_FRAME | CE_OVERRUN); }, "error",
       CE_FRAME | CE_OVERRUN, [] { return true; }},
      {"parity error", [&] { fake.raiseErrors(CE_RXPARITY); }, "error", CE_RXPARITY,
       [] { return true; }},
      {"break", [&] { fake.raiseErrors(CE_BREAK); }, "break", 0, [] { return true; }},
  };
  for (const Case& c : cases) {
    events.clear();
    c.act();
    ASSERT_TRUE(processUntil([&] { return !events.names.empty(); })) << c.change;
    // After the first event, a further 50 ms catches any second event that one change might
    // wrongly raise.
    settle(50ms);
    EXPECT_EQ(events.names, std::vector<std::string>{c.event}) << c.change;
    EXPECT_EQ(events.values.front(), c.value) << c.change;
    EXPECT_TRUE(c.state()) << c.change;
  }
  EXPECT_FALSE(events.offMainThread);
}

TEST_F(FakePortTest, DtrAndRtsAreAppliedWhileOpenAndDtrDropsAtTheClose) {
  EventLog events;
  open();
  settle(100ms);
  events.attach(port);
  port.setDTR(true);
  port.setRTS(true);
  EXPECT_TRUE(fake.dtr());
  EXPECT_TRUE(fake.rts());
  // Setting DTR raises its event; setting RTS raises none.
  EXPECT_EQ(events.names, std::vector<std::string>{"dtr"});

  port.setOpen(false);
  // A close drops DTR, while RTS keeps its stored value.
  EXPECT_FALSE(port.DTR());
  EXPECT_TRUE(port.RTS());
  fake.clearLog();
  port.setOpen(true);
  EXPECT_FALSE(port.DTR());
  EXPECT_TRUE(port.RTS());
  // Neither line is driven by the open itself.
  EXPECT_FALSE(fake.log().join(' ').contains("dtr"));
  EXPECT_FALSE(fake.log().join(' ').contains("rts"));
}

TEST_F(FakePortTest, AMissingOrBusyPortStaysClosedAndTriesAgainNextTime) {
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "busy" : "missing");
    EventLog events;
    events.attach(port);
    // The data handler is logged as well, to show that a failed open delivers no received data
    // either.
    port.OnTriggerAvail = [&](QObject*, std::uint16_t) { events.add("data", 0); };
    fake.setMissing(!busy);
    fake.setBusy(busy);
    // The probe reports the fault without opening the port, and the setOpen(true) that follows
    // also fails.
    EXPECT_TRUE(probeComPort(2).failed());
    port.setOpen(true);
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Write("a", 1), 0);
    settle(50ms);
    EXPECT_TRUE(events.names.empty());

    // Once the fault clears, the next setOpen(true) opens the port and raises a single open event.
    fake.setMissing(false);
    fake.setBusy(false);
    EXPECT_FALSE(probeComPort(2).failed());
    open();
    EXPECT_EQ(events.count("open"), 1);
    port.setOpen(false);
  }
}

TEST_F(FakePortTest, ASecondPortOnTheSameNumberStaysClosed) {
  open();
  // Held by this program: present for a probe, though a second open fails.
  EXPECT_FALSE(probeComPort(2).failed());
  TCommPort second;
  second.setComNumber(2);
  second.setOpen(true);
  EXPECT_FALSE(second.Open());
  port.setOpen(false);
  // After the first port closes, the second port's retry opens.
  second.setOpen(true);
  EXPECT_TRUE(second.Open());
}

TEST_F(FakePortTest, APurgeDuringADeviceWriteKeepsTheBytesQueuedAfterIt) {
  // Each device write takes 1 s, so the purge lands while AAAA is still being written.
  fake.setWriteDelay(1s);
  open();
  port.Write("AAAA", 4);
  ASSERT_TRUE(processUntil([&] { return fake.writesStarted() == 1; }));
  const auto start = std::chrono::steady_clock::now();
  port.PurgeOut();                                             // the device is still writing AAAA
  EXPECT_LT(std::chrono::steady_clock::now() - start, 700ms);  // without waiting for it
  EXPECT_EQ(port.Write("BBBB", 4), 4);
  ASSERT_TRUE(fake.waitSent(8)) << fake.sentBytes().constData();
  // Bytes already handed to the device are not withdrawn by the purge, so BBBB follows AAAA.
  EXPECT_EQ(fake.sentBytes(), "AAAABBBB");
  // OutFree returns to 4096 once both writes have drained.
  EXPECT_TRUE(processUntil([&] { return port.OutFree() == 4096; }));
}

TEST_F(FakePortTest, ACloseDoesNotWaitForHandOversThatWereNeverServed) {
  EventLog events;
  events.attach(port);
  port.OnTriggerAvail = [&](QObject*, std::uint16_t) { events.add("data", 0); };
  port.OnOpen = nullptr;
  // Twenty quick open–receive–close rounds, with no event processing between them; the hand-overs
  // queued by each round must not hold up its close.
  for (int i = 0; i < 20; ++i) {
    port.setOpen(true);
    fake.receive("x");
    // The status thread's first dispatch and the reader's event now wait for the main thread,
    // which does not process events before the close.
    QThread::msleep(20);
    port.setOpen(false);
    ASSERT_FALSE(fake.isOpen());
  }
  // The events queued for the closed ports are processed now, and none reaches a handler.
  settle(100ms);
  EXPECT_TRUE(events.names.empty());
}

// What the programs install: the handler guard's message box.
class ProgramExceptionHandler {
 public:
  // Routes exceptions thrown in port handlers to reportHandlerException, which the test checks
  // through the fake dialogs.
  ProgramExceptionHandler() {
    setHandlerExceptionHandler(
        [](const std::exception_ptr& e) { reportHandlerException(nullptr, e); });
  }
  // Removes the handler again so later tests run without it; copying is deleted so each install
  // has exactly one removal.
  ~ProgramExceptionHandler() { setHandlerExceptionHandler(nullptr); }
  ProgramExceptionHandler(const ProgramExceptionHandler&) = delete;
  ProgramExceptionHandler& operator=(const ProgramExceptionHandler&) = delete;
};

TEST_F(FakePortTest, AnExceptionInAHandlerIsShownAndTheReaderGoesOn) {
  const ProgramExceptionHandler program;
  int calls = 0;
  port.OnTriggerAvail = [&](QObject*, std::uint16_t) {
    ++calls;
    // The receive buffer is emptied inside the handler, before the first call throws.
    port.PurgeIn();
    if (calls == 1) throw FileWriteError(QStringLiteral("journal.txt"));
  };
  open();
  fake.receive("a");
  ASSERT_TRUE(processUntil([&] { return calls == 1; }));
  fake.receive("b");
  ASSERT_TRUE(processUntil([&] { return calls == 2; }));
  // Exactly one message: the second call does not throw, and the reader kept running after the
  // first exception.
  ASSERT_EQ(test::fakeDialogs().messages.size(), 1U);
  EXPECT_EQ(test::fakeDialogs().messages[0].text, "Unable to write to journal.txt");
}

// Without a program's handler the exception goes to the log only; the port works on.
TEST_F(FakePortTest, AnExceptionWithoutTheProgramsHandlerStopsNothing) {
  int calls = 0;
  port.OnTriggerAvail = [&](QObject*, std::uint16_t) {
    ++calls;
    port.PurgeIn();
    // Every call throws, yet the second receive still reaches the handler, and no dialog appears.
    throw std::runtime_error("lost");
  };
  open();
  for (const char* bytes : {"a", "b"}) {
    fake.receive(bytes);
    const int before = calls;
    ASSERT_TRUE(processUntil([&] { return calls > before; }));
  }
  EXPECT_TRUE(test::fakeDialogs().messages.empty());
}

// Why an open failed: from the probe and on the port, with the device's name; a port that is there
// but refuses is named with its reason (once, though both the probe and the open failed).
TEST_F(FakePortTest, AnOpenThatFailsSaysWhy) {
  enum class Fault { Missing, Busy, Refused };
  const struct {
    Fault fault;
    int refused;
    int error;
    PortOpenError::Code code;
    const char* line;
  } cases[] = {
      {Fault::Missing, 0, ENOENT, PortOpenError::Missing, nullptr},
      {Fault::Busy, 0, EBUSY, PortOpenError::Busy, "fake:COM2: занят другой программой"},
      {Fault::Refused, EACCES, EACCES, PortOpenError::AccessDenied, "fake:COM2: нет доступа"},
      {Fault::Refused, EPERM, EPERM, PortOpenError::AccessDenied, "fake:COM2: нет доступа"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    fake.setMissing(c.fault == Fault::Missing);
    fake.setBusy(c.fault == Fault::Busy);
    // The refused cases give errno EACCES or EPERM, and both map to AccessDenied with the errno
    // kept as systemError.
    fake.setRefused(c.refused);
    const PortOpenError probed = probeComPort(2);
    EXPECT_EQ(probed.code, c.code);
    port.setOpen(true);
    EXPECT_FALSE(port.Open());
    const PortOpenError failure = port.OpenError();
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.systemError, c.error);
    EXPECT_EQ(failure.device, "fake:COM2");
    RefusedPorts refused;
    refused.note(probed);
    refused.note(failure);
    // The probe and open failures are both noted, yet one line results. A missing port gives no
    // line at all.
    EXPECT_EQ(refused.lines(), c.line == nullptr ? QStringList() : QStringList{c.line});

    fake.setMissing(false);
    fake.setBusy(false);
    fake.setRefused(0);
    open();
    // A successful open clears the earlier failure, and a close leaves it clear.
    EXPECT_FALSE(port.OpenError().failed());
    port.setOpen(false);
    EXPECT_FALSE(port.OpenError().failed());
  }
}

}  // namespace
}  // namespace kalvo
