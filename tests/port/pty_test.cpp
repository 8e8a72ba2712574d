// TCommPort over a pseudo-terminal: the POSIX layer with real threads and real time.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/linewait.h"
#include "common/porttexts.h"
#include "port/commport.h"
#include "port/portnames.h"
#include "tests/support/serial/fakedevicetree.h"
#include "tests/support/serial/ptyport.h"
#include "tests/support/serial/serialtest.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::processUntil;

// The fixture's pty answers to this COM number, as PortNumbersNameDevices checks through
// comDevicePath.
constexpr int kCom = 7;

// All 256 values in order, so a byte that the line changes or swallows shows up in the comparison.
QByteArray allByteValues() {
  QByteArray bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Counts entries without . and ..; QDir::System is included so that links to sockets, pipes and
// devices under /proc are counted too.
int entriesIn(const char* folder) {
  return static_cast<int>(QDir(QString::fromLatin1(folder))
                              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                              .size());
}

// A QCoreApplication must exist, since its thread is the one compared.
bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    port.setComNumber(kCom);
  }
  // setOpen(true) does the opening. Open() reports whether it worked, and programOpen() checks it
  // from the pty's side.
  void open() {
    port.setOpen(true);
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(pty.programOpen());
  }
  // Collects every byte that arrives, taking it in the data handler.
  void collectInto(QByteArray& got) {
    // got is captured by reference, so it must outlive the handler's use.
    port.OnTriggerAvail = [this, &got](QObject*, std::uint16_t count) {
      QByteArray chunk(count, '\0');
      chunk.resize(port.Read(chunk.data(), count));
      got += chunk;
    };
  }

  // Declared first, so the timing is in place before the pty and port are made and is restored
  // after they are gone.
  test::ScopedPortTiming timing{test::ScopedPortTiming::withoutPauses()};
  test::PtyPort pty{kCom};
  TCommPort port;
};

TEST_F(PtyTest, PortNumbersNameDevices) {
  // Unset so that COM12 comes from the map and not from a variable left over from elsewhere.
  qunsetenv("KALVO_COM12");
  test::FakeDeviceTree machine;  // twelve UARTs, ttyS0 to ttyS11
  for (int i = 0; i < 12; ++i) machine.addUart(QStringLiteral("ttyS%1").arg(i), 4);
  // Paths are shown under /dev, hence the expected /dev/ttyS11 for COM12. COM7 still gives the
  // pty, since the pty's own variable overrides the map.
  machine.useSystemDevFolder();
  EXPECT_EQ(comDevicePath(kCom), pty.devicePath());
  EXPECT_EQ(comDevicePath(12), "/dev/ttyS11");
  EXPECT_EQ(comDevicePath(0), "");
  EXPECT_EQ(comDevicePath(-1), "");
  EXPECT_FALSE(probeComPort(kCom).failed());
  // The probe leaves the device closed.
  EXPECT_FALSE(pty.programOpen());
}

// Each says why: a missing device is only missing, the others are refusals that name the device.
TEST_F(PtyTest, DevicesThatAreNotSerialPortsStayClosed) {
  test::TempFolder folder;
  test::writeBytes(folder.file("plain"), "data");
  const struct {
    QString path;
    int error;
    QString refused;
  } cases[] = {{folder.file("missing"), ENOENT, {}},
               {folder.file("plain"), ENOTTY, folder.file("plain") + ": не последовательный порт"},
               {folder.path(), EISDIR, folder.path() + ": не последовательный порт"}};
  for (const auto& c : cases) {
    const QString& path = c.path;
    SCOPED_TRACE(path.toStdString());
    qputenv("KALVO_COM13", path.toLocal8Bit());
    // The probe and the open meet the same failure on the same path.
    const PortOpenError probed = probeComPort(13);
    EXPECT_TRUE(probed.failed());
    TCommPort other;
    other.setComNumber(13);
    other.setOpen(true);
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(other.OpenError().systemError, c.error);
    EXPECT_EQ(other.OpenError().device, path);
    // Noting both failures leaves at most one line, since they name the same device. The missing
    // file leaves none.
    RefusedPorts refused;
    refused.note(probed);
    refused.note(other.OpenError());
    EXPECT_EQ(refused.lines(), c.refused.isEmpty() ? QStringList() : QStringList{c.refused});
  }
  // Cleared after the loop so that a later test does not see the last path.
  qunsetenv("KALVO_COM13");
}

TEST_F(PtyTest, EveryByteValuePassesBothWaysUnchanged) {
  QByteArray got;
  collectInto(got);
  open();
  const QByteArray bytes = allByteValues();
  ASSERT_EQ(port.Write(bytes.constData(), 256), 256);
  EXPECT_EQ(pty.read(256), bytes);

  ASSERT_TRUE(pty.write(bytes));
  ASSERT_TRUE(processUntil([&] { return got.size() >= 256; }));
  EXPECT_EQ(got, bytes);
  // The 100ms wait shows that the received bytes are not sent back to the peer.
  EXPECT_EQ(pty.readAll(100ms), "");  // nothing echoed back
}

TEST_F(PtyTest, BytesFromBeforeTheOpenAreDropped) {
  // Written before the open; these bytes are not passed on after the open.
  ASSERT_TRUE(pty.write("stale"));
  QByteArray got;
  collectInto(got);
  open();
  ASSERT_TRUE(pty.write("new"));
  ASSERT_TRUE(processUntil([&] { return got.size() >= 3; }));
  // The predicate is never true, so this just runs on for 100ms to give late stale bytes time to
  // show.
  processUntil([] { return false; }, 100ms);
  EXPECT_EQ(got, "new");
}

TEST_F(PtyTest, UnreadBytesRaiseRisingCountsThenRepeatOnTheMainThread) {
  // Puts back the default timing for this test alone, since it measures the gaps between repeats.
  test::ScopedPortTiming partTiming{CommPortTiming{}};
  struct Event {
    Clock::time_point at;
    int count;
    bool main;
  };
  std::vector<Event> events;
  // The handler never reads, so the unread count can only grow.
  port.OnTriggerAvail = [&](QObject* sender, std::uint16_t count) {
    EXPECT_EQ(sender, &port);
    events.push_back({Clock::now(), count, onMainThread()});
  };
  open();
  // A seven-byte frame that arrives a byte at a time while the program takes nothing.
  std::thread peer([this] {
    for (char b = '1'; b <= '7'; ++b) {
      pty.write(QByteArray(1, b));
      std::this_thread::sleep_for(50ms);
    }
  });
  // Waits for an event that reports all seven bytes, then joins the sender before checking the
  // result.
  const bool all = processUntil([&] { return !events.empty() && events.back().count == 7; });
  peer.join();
  ASSERT_TRUE(all);
  const std::size_t rising = events.size();
  // At least three more events after the count reaches seven, within 5s.
  ASSERT_TRUE(processUntil([&] { return events.size() >= rising + 3; }, 5s));

  int distinct = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_TRUE(events[i].main);
    if (i == 0) continue;
    // Counts never fall, since nothing is read.
    EXPECT_GE(events[i].count, events[i - 1].count);
    if (events[i].count != events[i - 1].count) ++distinct;
  }
  EXPECT_GE(distinct, 1);  // the count rose while the bytes came
  // Then the same count again, no sooner than the reader's repeat.
  for (std::size_t i = rising; i < events.size(); ++i) {
    EXPECT_EQ(events[i].count, 7);
    EXPECT_GE(events[i].at - events[i - 1].at, 400ms);
  }
  // Nothing was read, so all seven bytes are still waiting.
  EXPECT_EQ(port.InCount(), 7);
}

TEST_F(PtyTest, ASecondOpenerIsRefusedWhileThePortIsHeld) {
  open();
  TCommPort second;
  second.setComNumber(kCom);
  second.setOpen(true);
  // A second TCommPort on the same number is refused as busy and names the pty's device.
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(openErrorText(second.OpenError()), "занят другой программой");
  EXPECT_EQ(second.OpenError().device, pty.devicePath());
  // Another program (root included) cannot take it either.
  const int fd = ::open(pty.devicePath().toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // flock fails with LOCK_NB because the open port already holds the lock.
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
  // The probe reports no failure even while the port is held.
  EXPECT_FALSE(probeComPort(kCom).failed());

  port.setOpen(false);
  // Waits until the pty sees the close before the second port tries again.
  EXPECT_TRUE(pty.waitProgramClosed());
  second.setOpen(true);
  EXPECT_TRUE(second.Open());
}

TEST_F(PtyTest, ManyOpenAndCloseCyclesWithTrafficLeaveNothingBehind) {
  int fdsBefore = 0;
  int threadsBefore = 0;
  for (int i = 0; i < 1000; ++i) {
    if (i == 1) {  // after a first cycle that may have set up what is made once
      fdsBefore = entriesIn("/proc/self/fd");
      threadsBefore = entriesIn("/proc/self/task");
    }
    port.setOpen(true);
    ASSERT_TRUE(port.Open()) << i;
    // out is i modulo 256, and the reply is its complement, so the two directions differ: i=5
    // sends 0x05 and receives 0xFA.
    const auto out = static_cast<std::uint8_t>(i);
    port.WriteByte(out);
    ASSERT_EQ(pty.read(1), QByteArray(1, static_cast<char>(out))) << i;
    ASSERT_TRUE(pty.write(QByteArray(1, static_cast<char>(~out)))) << i;
    ASSERT_TRUE(processUntil([&] { return port.InCount() == 1; })) << i;
    EXPECT_EQ(port.ReadByte(), static_cast<std::uint8_t>(~out)) << i;
    // Every third cycle leaves four more bytes at the close.
    if (i % 3 == 0) port.Write("left", 4);  // bytes still queued at the close, or just sent
    port.setOpen(false);
    ASSERT_FALSE(pty.programOpen()) << i;
    // Drains the pty so that the next cycle's read(1) sees only its own byte, not this cycle's
    // "left".
    pty.readAll();
  }
  // Compared with the counts after the first cycle, so anything made once is not counted as left
  // behind.
  EXPECT_EQ(entriesIn("/proc/self/fd"), fdsBefore);
  EXPECT_EQ(entriesIn("/proc/self/task"), threadsBefore);
}

// A close from inside the data handler, while the reader waits for that handler to return, and
// while the peer keeps sending.
TEST_F(PtyTest, AHandlerCanCloseOrDestroyThePort) {
  enum class How { Close, CloseInNestedWait, Destroy };
  const How cases[] = {How::Close, How::CloseInNestedWait, How::Destroy};
  for (const How how : cases) {
    SCOPED_TRACE(static_cast<int>(how));
    auto* owned = new TCommPort;
    // The QPointer turns null when the port is deleted, so later checks after Destroy do not touch
    // freed memory.
    QPointer<TCommPort> p(owned);
    p->setComNumber(kCom);
    int calls = 0;
    bool returned = false;
    p->OnTriggerAvail = [&](QObject*, std::uint16_t) {
      // Only the first call closes or destroys; later calls just count, and the test expects none.
      if (++calls > 1) return;
      switch (how) {
        case How::Close:
          p->setOpen(false);
          break;
        case How::CloseInNestedWait: {
          // The timer closes the port 100ms later, while the handler is still inside wait.wait.
          // The 2s limit ends the wait if the timer never fires.
          LineWait wait;
          QTimer later;
          later.setSingleShot(true);
          QObject::connect(&later, &QTimer::timeout, [&] {
            p->setOpen(false);
            wait.finish();
          });
          later.start(100ms);
          wait.wait(2s);
          break;
        }
        case How::Destroy:
          // The port is deleted from inside its own handler; p becomes null.
          delete p.data();
          break;
      }
      returned = true;
    };
    p->setOpen(true);
    ASSERT_TRUE(p->Open());
    std::atomic<bool> stop{false};
    // The peer keeps sending, so data is still arriving while the handler closes the port.
    std::thread peer([&] {
      while (!stop) {
        pty.write("z", 1s);
        std::this_thread::sleep_for(5ms);
      }
    });
    const bool done = processUntil([&] { return returned; });
    stop = true;
    peer.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(pty.waitProgramClosed());
    // The predicate is never true, so this runs for 700ms, time for any further handler call to
    // show.
    processUntil([] { return false; }, 700ms);
    EXPECT_EQ(calls, 1);  // nothing more after the close
    if (how == How::Destroy) {
      EXPECT_TRUE(p.isNull());
      continue;
    }
    ASSERT_FALSE(p.isNull());
    // After the close, Open() reports the port as not open.
    EXPECT_FALSE(p->Open());
    // The port works again after such a close.
    QByteArray got;
    p->OnTriggerAvail = [&](QObject*, std::uint16_t count) {
      QByteArray chunk(count, '\0');
      chunk.resize(p->Read(chunk.data(), count));
      got += chunk;
    };
    // Reopened without a separate check; the bytes arriving through the new handler show that it
    // works.
    p->setOpen(true);
    ASSERT_TRUE(pty.write("ok"));
    EXPECT_TRUE(processUntil([&] { return got == "ok"; }));
    // Here owned still equals p.data(), since the Destroy case went on to the next loop round
    // earlier.
    delete owned;
  }
}

}  // namespace
}  // namespace kalvo
