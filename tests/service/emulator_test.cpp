// The service console over its real serial port against the console emulator on a
// pseudo-terminal: the link unit's "!", the consoles' replies and events, and the fault plan.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "common/inifile.h"
#include "port/commport.h"
#include "service/journal/eventrecord.h"
#include "service/journal/journalline.h"
#include "service/settings/servicefiles.h"
#include "service/ui/addressbox.h"
#include "service/ui/journalarea.h"
#include "service/ui/mainwindow.h"
#include "service/ui/serviceport.h"
#include "service/ui/statusline.h"
#include "tests/support/emulator/eventburst.h"
#include "tests/support/emulator/frameconsole.h"
#include "tests/support/fakeservices.h"
#include "tests/support/serial/serialtest.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo::service::test {
namespace {

using namespace std::chrono_literals;
using kalvo::test::cp1251Lines;
using kalvo::test::EmulatedLine;
using kalvo::test::EventBurst;
using kalvo::test::fakeDialogs;
using kalvo::test::FrameConsole;
using kalvo::test::LineOptions;
using kalvo::test::processUntil;
using kalvo::test::ScopedPortTiming;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;
using Fault = FrameConsole::Fault;
using FaultStep = FrameConsole::FaultStep;
using CodeSet = FrameConsole::CodeSet;

constexpr int kCom = 4;

template <class T>
T* find(const TForm1& w, const char* name) {
  return kalvo::test::child<T>(w, QString::fromLatin1(name));
}
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);

// The protocol's times at a quarter, with room for a loaded machine to bring the "!" in time.
ServiceTiming fastTiming() {
  ServiceTiming t = ServiceTiming{}.scaled(0.25);
  t.linkCheckTimeout = 400ms;
  return t;
}

// A journal line without its date and time, which a test cannot know: "А" and the record, then
// the message.
QString untimed(const QString& line) {
  constexpr int kRecordEnd = 13;                  // "А" and 12 characters
  constexpr int kMessageStart = kRecordEnd + 31;  // four blanks, 19 of time, eight blanks
  return line.left(kRecordEnd) + QLatin1Char('|') + line.mid(kMessageStart);
}

// What the journal shows for a frame (the decoding itself is tested on its own), without time.
QString entry(const QByteArray& frame) {
  ReceivedFrame f;
  std::copy(frame.begin(), frame.end(), f.bytes.begin());
  f.length = static_cast<int>(frame.size());
  const JournalEntry e = DecodeEvent(BuildEventRecord(f).text, QDateTime::currentDateTime());
  EXPECT_EQ(e.kind, JournalEntry::Kind::Line) << frame.toHex().toStdString();
  return untimed(e.line);
}

QStringList entries(const std::vector<QByteArray>& frames) {
  QStringList lines;
  for (const QByteArray& f : frames) lines << entry(f);
  return lines;
}

// The service console on COM4 in the given mode against a FrameConsole, its files in a folder of
// its own. The emulator's line lives longer than the window, as a console outlives the program.
class Rig {
 public:
  Rig(const FrameConsole::Options& options, int mode, const ServiceTiming& timing,
      const LineOptions& lineOptions = {}, const std::string& moreSettings = {})
      : console(options), line(kCom, console, lineOptions) {
    qputenv("KALVO_DATA_DIR", folder.path().toLocal8Bit());
    const std::string settings =
        "[COM-порт]\nНОМЕР=4\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=" + std::to_string(mode) + "\n" +
        moreSettings;
    writeBytes(folder.file(QStringLiteral("KalvoServiceP.ini")), cp1251Lines(settings.c_str()));
    form = std::make_unique<TForm1>(makeServiceCommPort(), timing);
    // The remote mode starts with link unit 1's reset; what a test looks at comes after it has
    // been answered.
    if (mode == static_cast<int>(CommMode::Remote)) {
      started = runUntil([this] { return queueEmpty() && !form->Protocol().ExchangeUnderWay(); });
      startFrames = console.frames().size();
      startJournal = form->Journal().JournalLines().size();
      startGreetings = console.greetings();
    } else if (line.seesOpens()) {
      // Bytes a test sends must not go out before the console has seen the window's open.
      started = runUntil([this] { return console.opensHeard() > 0; });
    }
  }
  ~Rig() {
    form.reset();
    qunsetenv("KALVO_DATA_DIR");
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  TForm1& w() const { return *form; }
  QString text(const char* panel) const { return find<QLabel>(*form, panel)->text(); }
  QColor lamp() const { return find<TShape>(*form, "Shape1")->BrushColor(); }

  // The journal, the frames heard and the greetings since the mode's start.
  QStringList journal() const {
    QStringList lines;
    for (const QString& l : form->Journal().JournalLines().mid(startJournal)) lines << untimed(l);
    return lines;
  }
  std::vector<FrameConsole::Heard> frames() const {
    std::vector<FrameConsole::Heard> heard = console.frames();
    heard.erase(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(startFrames));
    return heard;
  }
  int greetings() const { return console.greetings() - startGreetings; }
  bool queueEmpty() const {
    for (const CommandSlot& s : form->Protocol().CommandQueue()) {
      if (s.TriesLeft != 0) return false;
    }
    return true;
  }
  // Processes events until done() holds, noting every state text and lamp colour shown between
  // the poll ticks.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    return processUntil(
        [&] {
          note(states, text("Panel15"));
          note(lamps, lamp());
          return done();
        },
        timeout);
  }

  TempFolder folder;
  FrameConsole console;
  EmulatedLine line;
  std::unique_ptr<TForm1> form;
  QStringList states;
  std::vector<QColor> lamps;
  bool started = true;  // the remote start's reset was answered, or the console saw the open
  std::size_t startFrames = 0;
  qsizetype startJournal = 0;
  int startGreetings = 0;

 private:
  template <class List, class Value>
  static void note(List& list, const Value& value) {
    if (list.empty() || list.back() != value) list.push_back(value);
  }
};

FrameConsole::Console console(std::uint8_t address, CodeSet codeSet = CodeSet::Older) {
  FrameConsole::Console c;
  c.address = address;
  c.codeSet = codeSet;
  return c;
}

FrameConsole::Options consolesBehindALinkUnit() {
  FrameConsole::Options o;
  o.consoles = {console(5), console(7, CodeSet::Newer)};
  return o;
}

// At the protocol's own times and the port's own pauses: the remote mode starts with link unit
// 1's reset, which goes out a poll period after the start, after the "!" to the reopened port. A
// command queued then goes out as its seven bytes after the next "!"; the reply lands in the
// journal and frees the slot. A command to the link unit itself is answered by it, and the event
// that it causes follows the reply in the journal.
TEST(ServiceEmulatorTest, AQueuedCommandGoesOutAfterTheGreetingAndIsConfirmed) {
  QElapsedTimer took;
  took.start();
  Rig rig(consolesBehindALinkUnit(), 0, ServiceTiming{});
  ASSERT_TRUE(rig.line.ok());
  ASSERT_TRUE(rig.line.seesOpens());
  ASSERT_TRUE(rig.started);
  // The first tick comes a poll period after the start; the exchange adds the reopen's pauses.
  EXPECT_GE(took.elapsed(), 1000);
  TForm1& w = rig.w();
  ASSERT_TRUE(w.CommPort1().Open());
  EXPECT_EQ(w.Protocol().Mode(), CommMode::Remote);
  const QByteArray reset = FrameConsole::frame(32, 0x20, 0x82, 0, 0);
  const QString unitReply = entry(FrameConsole::frame(0x20, 32, 0x82, 0, 0));
  ASSERT_EQ(rig.console.frames().size(), 1u);
  EXPECT_EQ(rig.console.frames()[0].bytes, reset);
  EXPECT_TRUE(rig.console.frames()[0].greeted);
  EXPECT_EQ(rig.console.frames()[0].open, 2);
  EXPECT_EQ(w.Journal().JournalLines().size(), 2);

  w.Protocol().QueueCommand(5, 0x8A, 0x12, 0x03);
  ASSERT_TRUE(rig.runUntil([&] { return rig.queueEmpty(); }));
  const QByteArray sent = QByteArray::fromHex("0520 8A12 0300 3B");
  std::vector<FrameConsole::Heard> heard = rig.frames();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].bytes, sent);
  EXPECT_TRUE(heard[0].greeted);
  EXPECT_TRUE(heard[0].answered);
  // Opened by the window, reopened for the reset, then for the frame: greeted each time.
  EXPECT_EQ(heard[0].open, 3);
  EXPECT_EQ(rig.console.greetings(), 3);
  const QByteArray reply = FrameConsole::frame(0x20, 5, 0x8A, 0x12, 0x03);
  EXPECT_EQ(rig.journal(), QStringList{entry(reply)});
  EXPECT_EQ(find<QLabel>(w, "Panel15")->text(), ConsoleProtocol::kStateNormal);
  EXPECT_EQ(find<TShape>(w, "Shape1")->BrushColor(), kGreen);

  w.Protocol().QueueCommand(32, 0x82, 0, 0);
  ASSERT_TRUE(rig.runUntil([&] { return rig.queueEmpty(); }));
  heard = rig.frames();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].bytes, reset);
  EXPECT_TRUE(heard[1].greeted);
  EXPECT_EQ(rig.journal(), (QStringList{entry(reply), unitReply, unitReply}));
  EXPECT_EQ(rig.console.discardedBytes(), 0);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// The remote mode's start against the link unit, with [АДС 2] on, [АДС 3] off and [АДС 4] not
// stored, and no systems file: an empty tree, and the resets of link units 2 and 1 in this order,
// each after the "!" to its reopen. Then a registered system's command reaches its console, and
// its reply and an event that the console sends unasked reach the journal.
TEST(ServiceEmulatorTest, TheRemoteModeResetsTheLinkUnitsThenServesTheSystems) {
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  Rig rig(consolesBehindALinkUnit(), 0, fastTiming(), {},
          "[АДС 2]\nСОСТОЯНИЕ=ВКЛ\n[АДС 3]\nСОСТОЯНИЕ=ВЫКЛ\n");
  ASSERT_TRUE(rig.started);
  TForm1& w = rig.w();
  EXPECT_EQ(find<QTreeWidget>(w, "TreeView1")->topLevelItemCount(), 0);
  const std::vector<FrameConsole::Heard> resets = rig.console.frames();
  ASSERT_EQ(resets.size(), 2u);
  EXPECT_EQ(resets[0].bytes, FrameConsole::frame(34, 0x20, 0x82, 0, 0));
  EXPECT_EQ(resets[1].bytes, FrameConsole::frame(32, 0x20, 0x82, 0, 0));
  for (std::size_t i = 0; i < resets.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(resets[i].greeted);
    EXPECT_TRUE(resets[i].answered);
    EXPECT_EQ(resets[i].open, static_cast<int>(i) + 2);  // the window's open, then a reopen each
  }

  const QString config = rig.folder.file(QStringLiteral("башня.cnf"));
  writeBytes(config, cp1251Lines("[СИСТЕМА]\nАДРЕС=05\n[ПРИБОРЫ]\nПУ-П=-8\nППКП1=-8\n"));
  w.Settings().WriteString(settings::kAddress, settings::addressKey(5), config);
  w.Address().setConsoleAddress(5);
  find<QAction>(w, "ControlPU")->trigger();
  ASSERT_TRUE(rig.runUntil([&] { return rig.queueEmpty() && !w.Protocol().ExchangeUnderWay(); }));
  const std::vector<FrameConsole::Heard> heard = rig.frames();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].bytes, FrameConsole::frame(5, 0x20, 0x82, 0, 0));
  EXPECT_TRUE(heard[0].greeted);
  const QString reply = entry(FrameConsole::frame(0x20, 5, 0x82, 0, 0));
  EXPECT_EQ(rig.journal(), QStringList{reply});

  const QByteArray fire = FrameConsole::eventFrame(5, 0x94, 0x11, 0x04);
  ASSERT_TRUE(rig.console.sendRaw(fire));
  ASSERT_TRUE(rig.runUntil([&] { return rig.journal().size() == 2; }));
  EXPECT_EQ(rig.journal(), (QStringList{reply, entry(fire)}));
  EXPECT_EQ(rig.console.discardedBytes(), 0);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// One fault of the plan against a command, and a second command queued behind it.
struct FaultCase {
  const char* name;
  std::vector<FaultStep> acks;
  std::vector<FaultStep> replies;
  int failedTries;  // tries of the first command that fail (four: it is dropped)
};

class ServiceFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ServiceFaultTest, TheCommandIsTriedAgainUntilAGoodReplyOrFourFailures) {
  const FaultCase& c = GetParam();
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  Rig rig(consolesBehindALinkUnit(), 0, fastTiming());
  ASSERT_TRUE(rig.line.seesOpens());
  // The plan starts with the first reopen after the start's reset.
  ASSERT_TRUE(rig.started);
  rig.console.planAcks(c.acks);
  rig.console.planReplies(c.replies);
  TForm1& w = rig.w();
  w.Protocol().QueueCommand(5, 0x8A, 0x12, 0x03);
  w.Protocol().QueueCommand(5, 0x84, 0x00, 0x01);
  ASSERT_TRUE(rig.runUntil([&] { return rig.queueEmpty(); }));

  const QByteArray first = FrameConsole::frame(5, 0x20, 0x8A, 0x12, 0x03);
  const QByteArray second = FrameConsole::frame(5, 0x20, 0x84, 0x00, 0x01);
  const bool dropped = c.failedTries == ConsoleProtocol::kTriesPerCommand;
  // A try whose "!" failed sends nothing (a fault of the greeting that fails a try fails the
  // first ones).
  const int failedAcks = std::min(static_cast<int>(c.acks.size()), c.failedTries);
  int sentTries = 1 + c.failedTries - failedAcks;
  if (dropped) sentTries = c.failedTries - failedAcks;
  std::vector<QByteArray> expectedHeard(static_cast<std::size_t>(sentTries), first);
  expectedHeard.push_back(second);
  std::vector<QByteArray> heard;
  for (const FrameConsole::Heard& h : rig.frames()) {
    heard.push_back(h.bytes);
    EXPECT_TRUE(h.greeted);
  }
  EXPECT_EQ(heard, expectedHeard);

  std::vector<QByteArray> journal;
  if (!dropped) journal.push_back(FrameConsole::frame(0x20, 5, 0x8A, 0x12, 0x03));
  journal.push_back(FrameConsole::frame(0x20, 5, 0x84, 0x00, 0x01));
  EXPECT_EQ(rig.journal(), entries(journal));

  EXPECT_EQ(rig.states.contains(ConsoleProtocol::kStateError), dropped);
  const bool sawYellow = std::find(rig.lamps.begin(), rig.lamps.end(), kYellow) != rig.lamps.end();
  EXPECT_EQ(sawYellow, c.failedTries > 0);
  EXPECT_EQ(find<QLabel>(w, "Panel15")->text(), ConsoleProtocol::kStateNormal);
  EXPECT_EQ(find<TShape>(w, "Shape1")->BrushColor(), kGreen);
  EXPECT_EQ(rig.console.discardedBytes(), 0);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

FaultStep step(Fault kind, std::chrono::milliseconds delay = 0ms, QByteArray bytes = {}) {
  FaultStep s;
  s.kind = kind;
  s.delay = delay;
  s.bytes = std::move(bytes);
  return s;
}

FaultStep repeated(FaultStep s, int times) {
  s.times = times;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ServiceFaultTest,
    ::testing::Values(FaultCase{"Good", {}, {}, 0},
                      FaultCase{"NoGreeting", {step(Fault::Silence)}, {}, 1},
                      FaultCase{"AnotherByteForTheGreeting", {step(Fault::BadChecksum)}, {}, 1},
                      // The "!" is taken; the byte behind it starts no frame.
                      FaultCase{"AByteBehindTheGreeting", {step(Fault::ExtraBytes)}, {}, 0},
                      FaultCase{"GreetingAfterTheTimeOut", {step(Fault::Late, 1500ms)}, {}, 1},
                      FaultCase{"SilentFourTimes",
                                {},
                                {repeated(step(Fault::Silence), ConsoleProtocol::kTriesPerCommand)},
                                4},
                      FaultCase{"BadChecksum", {}, {step(Fault::BadChecksum)}, 1},
                      FaultCase{"NoiseInsteadOfTheReply", {}, {step(Fault::Noise)}, 1},
                      // More than 16 bytes: thrown away at once.
                      FaultCase{
                          "LongNoise", {}, {step(Fault::Noise, 0ms, QByteArray(20, '\xA5'))}, 1},
                      FaultCase{"SplitReply", {}, {step(Fault::Split, 40ms)}, 0},
                      // Eight bytes waiting when the event comes: the reply at their head is
                      // taken, the byte behind it starts no frame.
                      FaultCase{"AByteInTheReplysWrite", {}, {step(Fault::ExtraBytes)}, 0},
                      // The reply is taken alone; the stray byte goes with the next reopen.
                      FaultCase{"AByteAfterTheReply", {}, {step(Fault::ExtraBytes, 100ms)}, 0},
                      FaultCase{"LateWithinTheTimeOut", {}, {step(Fault::Late, 200ms)}, 0},
                      // Still on its way at the next reopen, which drops it.
                      FaultCase{"LateBeyondTheTimeOut", {}, {step(Fault::Late, 5s)}, 1}),
    [](const auto& param) { return std::string(param.param.name); });

// Frames the consoles send unasked reach the journal's one entry, each once: both code sets, the
// bytes that serial drivers like to eat (CR, XON, XOFF, 0xFF; also on the way out), a frame in
// two pieces. A frame with a bad checksum is dropped and the next one is taken all the same.
TEST(ServiceEmulatorTest, EventFramesReachTheJournalEachOnce) {
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  FrameConsole::Options options = consolesBehindALinkUnit();
  options.consoles.push_back(console(13));
  Rig rig(options, 0, fastTiming());
  TForm1& w = rig.w();
  // Nothing is taken as a frame before the first exchange. Its frame carries those bytes too.
  w.Protocol().QueueCommand(13, 0x11, 0x13, 0xFF);
  ASSERT_TRUE(rig.runUntil([&] { return rig.queueEmpty(); }));
  ASSERT_EQ(rig.frames().size(), 1u);
  EXPECT_EQ(rig.frames()[0].bytes, QByteArray::fromHex("0D20 1113 FF00 AF"));
  // The confirmation (code 0x91) is nothing to journal.
  EXPECT_EQ(rig.journal(), QStringList{});

  enum class Kind { Journalled, Dropped, Debug };
  struct Event {
    QByteArray bytes;
    Kind kind;
  };
  QByteArray corrupt = FrameConsole::eventFrame(33, 0x94, 0x11, 0x05);
  corrupt[6] = static_cast<char>(corrupt.at(6) ^ 0x01);
  const Event events[] = {
      {FrameConsole::eventFrame(33, 0x94, 0x11, 0x04), Kind::Journalled},  // older set: fire
      {FrameConsole::eventFrame(7, 0x25, 0x09, 0x04), Kind::Journalled},   // newer set: fire
      {FrameConsole::eventFrame(0x0D, 0x98, 0x11, 0x13), Kind::Journalled},
      {FrameConsole::eventFrame(0x21, 0xFF, 0x13, 0x0D), Kind::Journalled},
      {corrupt, Kind::Dropped},
      {FrameConsole::eventFrame(7, 0x2E, 0x01, 0x02), Kind::Debug},
  };
  QStringList expected = rig.journal();
  for (const Event& e : events) {
    SCOPED_TRACE(e.bytes.toHex(' ').toStdString());
    ASSERT_TRUE(rig.console.sendRaw(e.bytes));
    switch (e.kind) {
      case Kind::Dropped:
        // Taken from the line and dropped.
        ASSERT_FALSE(w.Protocol().WaitFailed());
        ASSERT_TRUE(rig.runUntil([&] { return w.Protocol().WaitFailed(); }));
        EXPECT_EQ(w.CommPort1().InCount(), 0);
        break;
      case Kind::Debug:
        // The debug fields show it; the journal does not.
        ASSERT_TRUE(rig.runUntil(
            [&] { return find<QLineEdit>(w, "Edit2")->text() == QStringLiteral("1"); }));
        EXPECT_EQ(find<QLineEdit>(w, "Edit3")->text(), QStringLiteral("2"));
        EXPECT_EQ(find<QLineEdit>(w, "Edit4")->text(), QStringLiteral("7"));
        break;
      case Kind::Journalled:
        expected << entry(e.bytes);
        ASSERT_TRUE(rig.runUntil([&] { return rig.journal().size() == expected.size(); }));
        break;
    }
  }
  const QByteArray split = FrameConsole::eventFrame(5, 0x8A, 0x81, 0x04);
  ASSERT_TRUE(rig.console.sendRaw(split.left(2)));
  ASSERT_TRUE(rig.console.sendRaw(split.mid(2), 60ms));
  expected << entry(split);
  ASSERT_TRUE(rig.runUntil([&] { return rig.journal().size() == expected.size(); }));

  // Nothing comes twice, however long the line stays quiet.
  rig.runUntil([] { return false; }, 4 * fastTiming().pollPeriod);
  EXPECT_EQ(rig.journal(), expected);
  EXPECT_EQ(w.CommPort1().InCount(), 0);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// A fire brings a burst of events: a thousand frames of both code sets back to back at the line's
// own rate (4800 baud, ten bits a byte), stray bytes between some of them. Every frame reaches
// the journal once, in order, and nothing else does.
TEST(ServiceEmulatorTest, ABurstOfEventsIsJournalledOnceEachInOrder) {
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  LineOptions paced;
  paced.paced = true;
  paced.baud = 4800;
  paced.bitsPerByte = 10;
  Rig rig(consolesBehindALinkUnit(), 0, fastTiming(), paced);
  TForm1& w = rig.w();
  // Reception starts with the first exchange.
  w.Protocol().QueueCommand(5, 0x84, 0x00, 0x00);
  ASSERT_TRUE(rig.runUntil([&] { return rig.queueEmpty(); }));
  QStringList expected = rig.journal();
  ASSERT_EQ(expected.size(), 1);

  const EventBurst burst = kalvo::test::eventBurst(1000, 7, 20240611);
  ASSERT_GT(burst.strayBytes, 0);
  expected += entries(burst.frames);
  const auto* journal = find<QComboBox>(w, "ComboBox1");
  ASSERT_TRUE(rig.console.sendRaw(burst.stream));
  ASSERT_TRUE(rig.runUntil([&] { return journal->count() >= expected.size(); }, 120s))
      << journal->count();
  rig.runUntil([] { return false; }, 1s);  // nothing comes behind
  EXPECT_EQ(rig.journal(), expected);
  EXPECT_EQ(w.Journal().MalformedFrames(), 0);
  EXPECT_EQ(w.CommPort1().InCount(), 0);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// The consoles' frames as serial adapters hand them over, between the polls of either mode: many
// in one read, behind a stray byte, a cut frame or a corrupt one, a thousand at once. Every good
// frame reaches the journal once, in order. In the local mode the link checks go on meanwhile
// (their replies are journalled too, and left out here), so the frames also come in during a
// check's reply wait.
TEST(ServiceEmulatorTest, FramesThatArriveTogetherAreJournalledOnceEachInBothModes) {
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  const QByteArray a = FrameConsole::eventFrame(33, 0x94, 0x11, 0x04);
  const QByteArray b = FrameConsole::eventFrame(7, 0x25, 0x09, 0x04);
  const QByteArray c = FrameConsole::eventFrame(12, 0x96, 0x23, 0x07);
  QByteArray corrupt = FrameConsole::eventFrame(13, 0x94, 0x12, 0x05);
  corrupt[6] = static_cast<char>(corrupt.at(6) ^ 0x01);
  const EventBurst burst = kalvo::test::eventBurst(1000, 7, 20240611);
  const struct {
    const char* name;
    QByteArray write;
    std::vector<QByteArray> frames;
  } cases[] = {
      {"two frames in one write", a + b, {a, b}},
      {"a stray byte between frames", a + QByteArray(1, '\x55') + b, {a, b}},
      {"a cut frame, then good frames", c.left(4) + a + b, {a, b}},
      {"a bad checksum between good frames", a + corrupt + b, {a, b}},
      {"1,000 frames in one write", burst.stream, burst.frames},
  };
  const QString linkCheckReply = entry(FrameConsole::frame(0x20, 0, 0x80, 0, 0));
  for (const CommMode mode : {CommMode::Remote, CommMode::Local}) {
    const bool remote = mode == CommMode::Remote;
    SCOPED_TRACE(remote ? "remote" : "local");
    FrameConsole::Options options;
    options.linkUnit = remote;
    options.consoles = {console(0)};
    Rig rig(options, static_cast<int>(mode), fastTiming());
    ASSERT_TRUE(rig.started);
    TForm1& w = rig.w();
    const auto events = [&] {
      QStringList lines = rig.journal();
      lines.removeAll(linkCheckReply);
      return lines;
    };
    // Reception starts with the first exchange: the local mode's first link check.
    if (!remote) {
      ASSERT_TRUE(rig.runUntil([&] { return rig.journal().contains(linkCheckReply); }));
    }
    QStringList expected = events();
    ASSERT_EQ(expected, QStringList{});
    for (const auto& cs : cases) {
      SCOPED_TRACE(cs.name);
      expected += entries(cs.frames);
      ASSERT_TRUE(rig.console.sendRaw(cs.write));
      ASSERT_TRUE(rig.runUntil([&] { return events().size() >= expected.size(); }, 60s))
          << events().size() << " of " << expected.size();
      rig.runUntil([] { return false; }, 2 * fastTiming().pollPeriod);  // nothing comes behind
      EXPECT_EQ(events(), expected);
    }
    EXPECT_EQ(w.Journal().MalformedFrames(), 0);
    EXPECT_EQ(w.CommPort1().InCount(), 0);
    EXPECT_EQ(rig.console.discardedBytes(), 0);
    EXPECT_TRUE(fakeDialogs().messages.empty());
  }
}

// The printer mode over the real port: the printed text makes the same lines however the bytes
// are grouped into reads, a CR and its LF apart included.
TEST(ServiceEmulatorTest, PrintedLinesDoNotDependOnHowTheBytesAreGrouped) {
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  FrameConsole::Options options;
  options.linkUnit = false;
  ServiceTiming timing = fastTiming();
  QByteArray text;
  QStringList lines;
  for (int i = 0; i < 300; ++i) {
    // "ПОЖАР" in the printer's own capitals, 0x80 to 0x9F.
    text += QByteArray("\x8F\x8E\x86\x80\x90 N") + QByteArray::number(i) + "\r\n";
    lines << QStringLiteral("ПОЖАР N%1").arg(i);
  }
  const struct {
    const char* name;
    std::vector<QByteArray> writes;
  } cases[] = {
      {"in one write", {text}},
      {"a byte a write",
       [&] {
         std::vector<QByteArray> w;
         for (const char b : text.left(60)) w.emplace_back(1, b);
         w.push_back(text.mid(60));
         return w;
       }()},
      {"CR and LF apart", {text.left(text.indexOf('\n')), text.mid(text.indexOf('\n'))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(options, static_cast<int>(CommMode::Printer), timing);
    ASSERT_TRUE(rig.started);
    TForm1& w = rig.w();
    std::chrono::milliseconds at{0};
    for (const QByteArray& write : c.writes) {
      ASSERT_TRUE(rig.console.sendRaw(write, at));
      at += 2ms;
    }
    ASSERT_TRUE(rig.runUntil([&] { return w.Journal().PrinterLines().size() >= lines.size(); }));
    rig.runUntil([] { return false; }, 2 * timing.printerPeriod);
    EXPECT_EQ(w.Journal().PrinterLines(), lines);
    EXPECT_EQ(w.CommPort1().InCount(), 0);
    EXPECT_TRUE(fakeDialogs().messages.empty());
  }
}

// The debug request with nothing queued: an older console answers with a data block whose values
// fill the debug fields; a bad block checksum fails at once and the next request is served. A
// newer console answers with a frame of its own.
TEST(ServiceEmulatorTest, DebugRequestsAreAnsweredByBothKindsOfConsole) {
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  for (const CodeSet codeSet : {CodeSet::Older, CodeSet::Newer}) {
    const bool older = codeSet == CodeSet::Older;
    SCOPED_TRACE(older ? "older" : "newer");
    FrameConsole::Options options;
    FrameConsole::Console debugging = console(9, codeSet);
    debugging.debugSign = 3;
    debugging.debugStatus = 0x81;
    debugging.debugLine = 12;
    options.consoles = {debugging};
    Rig rig(options, 0, fastTiming());
    ASSERT_TRUE(rig.started);
    rig.console.planReplies({step(Fault::BadBlockChecksum)});
    TForm1& w = rig.w();
    find<QSpinBox>(w, "SpinEdit2")->setValue(9);
    w.Protocol().setShortFormatConsole(!older);
    w.Protocol().setDebugMode(true);
    // The older console's reply block, or the newer one's frame 0x2E, fills the debug fields.
    ASSERT_TRUE(rig.runUntil([&] {
      return find<QLineEdit>(w, "Edit2")->text() == QStringLiteral("3") &&
             find<QLabel>(w, "Panel15")->text() == ConsoleProtocol::kStateNormal;
    }));
    EXPECT_EQ(find<QLineEdit>(w, "Edit3")->text(), QStringLiteral("129"));
    EXPECT_EQ(find<QLineEdit>(w, "Edit4")->text(), QStringLiteral("12"));
    // Neither reply is an event to journal (the older one's code 0x8E is none).
    EXPECT_EQ(rig.journal(), QStringList{});
    const QByteArray request = FrameConsole::frame(9, 0x20, 0x0E, 0x00, 0x29);
    const std::vector<FrameConsole::Heard> heard = rig.frames();
    // A block checksum is there to fail only in the older console's reply.
    ASSERT_EQ(heard.size(), older ? 2u : 1u);
    for (const FrameConsole::Heard& h : heard) EXPECT_EQ(h.bytes, request);
    EXPECT_EQ(rig.states.contains(ConsoleProtocol::kStateError), older);
    EXPECT_EQ(find<QLabel>(w, "Panel13")->text(), ConsoleProtocol::kCommandDebugData);
    EXPECT_EQ(find<QLabel>(w, "Panel15")->text(), ConsoleProtocol::kStateNormal);
    EXPECT_EQ(find<TShape>(w, "Shape1")->BrushColor(), kGreen);
    EXPECT_TRUE(fakeDialogs().messages.empty());
  }
}

// The local mode: no link unit and no reopen. A reply that comes after the time-out arrives
// between two ticks and is taken as a frame of the console; the command is tried again. Then the
// idle ticks check the link to the console of the field "ПУ".
TEST(ServiceEmulatorTest, TheLocalModeTakesALateReplyAsAFrameAndTriesAgain) {
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  FrameConsole::Options options;
  options.linkUnit = false;
  options.consoles = {console(0), console(5)};
  ServiceTiming timing = ServiceTiming{}.scaled(0.25);
  timing.replyTimeout = 300ms;
  timing.pollPeriod = 1000ms;
  Rig rig(options, 1, timing);
  // Arrives 350 ms after the time-out and 650 ms before the next tick.
  rig.console.planReplies({step(Fault::Late, 650ms)});
  TForm1& w = rig.w();
  w.Protocol().QueueCommand(5, 0x8A, 0x12, 0x03);
  ASSERT_TRUE(rig.runUntil([&] { return rig.journal().size() >= 3; }));

  const QString reply = entry(FrameConsole::frame(0x20, 5, 0x8A, 0x12, 0x03));
  const QString linkReply = entry(FrameConsole::frame(0x20, 0, 0x80, 0, 0));
  EXPECT_EQ(rig.journal().mid(0, 3), (QStringList{reply, reply, linkReply}));
  const std::vector<FrameConsole::Heard> heard = rig.console.frames();
  ASSERT_GE(heard.size(), 3u);
  const QByteArray command = FrameConsole::frame(5, 0x20, 0x8A, 0x12, 0x03);
  EXPECT_EQ(heard[0].bytes, command);
  EXPECT_EQ(heard[1].bytes, command);
  EXPECT_EQ(heard[2].bytes, FrameConsole::frame(0, 0x20, 0, 0, 0));
  EXPECT_EQ(rig.console.greetings(), 0);
  EXPECT_EQ(rig.line.programOpens(), 1);
  EXPECT_EQ(find<QLabel>(w, "Panel13")->text(), ConsoleProtocol::kCommandLinkCheck);
  EXPECT_EQ(w.Protocol().LinkFailCount(), 0);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// The emulator itself on a bare port: one "!" for every open, however fast the reopens come, with
// the greeting's fault plan taken one open at a time; received bytes are cut into frames again
// after garbage, and a frame cut short by a close is dropped.
TEST(ServiceEmulatorTest, TheLinkUnitGreetsEveryOpenOnceAndFramesAreFoundAgain) {
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  FrameConsole::Options options;
  options.consoles = {console(5)};
  FrameConsole emulator(options);
  EmulatedLine line(kCom, emulator);
  ASSERT_TRUE(line.seesOpens());
  emulator.planAcks({step(Fault::Silence), step(Fault::BadChecksum), step(Fault::ExtraBytes)});
  TCommPort port;
  port.setComNumber(kCom);
  const QByteArray expected[] = {QByteArray(), QByteArray(1, '\xDE'), QByteArray("!\x55", 2)};
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    port.setOpen(true);
    ASSERT_TRUE(port.Open());
    const QByteArray want = round < 3 ? expected[round] : QByteArray(1, '!');
    if (want.isEmpty()) {
      EXPECT_FALSE(processUntil([&] { return port.InCount() > 0; }, 200ms));
    } else {
      ASSERT_TRUE(processUntil([&] { return port.InCount() >= want.size(); }));
      processUntil([] { return false; }, 20ms);  // nothing more behind it
      QByteArray got(port.InCount(), '\0');
      port.Read(got.data(), static_cast<int>(got.size()));
      EXPECT_EQ(got, want);
    }
    port.setOpen(false);
  }
  EXPECT_EQ(emulator.greetings(), kRounds);
  EXPECT_EQ(line.programOpens(), kRounds);

  port.setOpen(true);
  const QByteArray a = FrameConsole::frame(5, 0x20, 0x8A, 0x12, 0x03);
  const QByteArray b = FrameConsole::frame(40, 0x20, 0x00, 0x00, 0x00);  // nobody's address
  const QByteArray garbage("\x01\x02\x03", 3);
  const QByteArray stream = garbage + a + b + a.left(4);
  port.Write(stream.constData(), static_cast<int>(stream.size()));
  ASSERT_TRUE(processUntil([&] { return emulator.receivedBytes().endsWith(stream); }));
  port.setOpen(false);
  port.setOpen(true);
  port.Write(a.constData(), static_cast<int>(a.size()));
  ASSERT_TRUE(processUntil([&] { return emulator.frames().size() == 3; }));
  const std::vector<FrameConsole::Heard> heard = emulator.frames();
  EXPECT_EQ(heard[0].bytes, a);
  EXPECT_TRUE(heard[0].answered);
  EXPECT_EQ(heard[1].bytes, b);
  EXPECT_FALSE(heard[1].answered);
  EXPECT_EQ(heard[2].bytes, a);
  EXPECT_EQ(heard[2].open, kRounds + 2);
  EXPECT_EQ(emulator.discardedBytes(), 3);
  port.setOpen(false);
}

}  // namespace
}  // namespace kalvo::service::test
