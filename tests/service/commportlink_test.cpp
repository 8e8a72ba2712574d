#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

#include "common/inifile.h"
#include "common/linewait.h"
#include "common/qtclock.h"
#include "port/commport.h"
#include "service/ui/mainwindow.h"
#include "service/ui/serviceport.h"
#include "tests/service/protocolfixture.h"
#include "tests/support/fakeservices.h"
#include "tests/support/serial/fakeserial.h"
#include "tests/support/serial/ptyport.h"
#include "tests/support/serial/serialtest.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo::service::test {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal whose far end answers every 7-byte frame with a confirmation from the
// addressed console; the near end is COM7 for the program.
class PtyConsole {
 public:
  PtyConsole() {
    if (!pty_.ok()) return;
    notifier_ = std::make_unique<QSocketNotifier>(pty_.masterFd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { serve(); });
  }
  bool ok() const { return pty_.ok(); }
  std::vector<Bytes> frames;

 private:
  void serve() {
    std::uint8_t buf[64];
    const ssize_t n = ::read(pty_.masterFd(), buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) {
      pending_.push_back(buf[i]);
      if (pending_.size() < 7) continue;
      frames.push_back(pending_);
      const Bytes reply = frameBytes(0x20, pending_[0], pending_[2], pending_[3], pending_[4]);
      pending_.clear();
      (void)!::write(pty_.masterFd(), reply.data(), reply.size());
    }
  }

  kalvo::test::PtyPort pty_{7};
  std::unique_ptr<QSocketNotifier> notifier_;
  Bytes pending_;
};

// The protocol over the serial port component and the program's own waits and timer.
TEST(CommPortLinkTest, CarriesAnExchangeOverTheSerialPortComponent) {
  PtyConsole console;
  ASSERT_TRUE(console.ok());
  const auto port = makeServiceCommPort();
  CommPortLink& link = *port;
  EXPECT_EQ(link.component().objectName(), QStringLiteral("CommPort1"));
  EXPECT_EQ(link.component().Baud(), 4800);
  LineWait wait;
  EventLoopClock clock(wait);
  QTimer timer2;
  QtPollTimer poll(timer2);
  RecordingView view;
  view.address = 9;
  ConsoleProtocol protocol(link, clock, poll, view, ServiceTiming{});
  link.setTriggerHandler([&](int count) { protocol.CommPort1TriggerAvail(count); });
  link.setComNumber(7);
  link.setOpen(true);
  ASSERT_TRUE(link.Open());
  protocol.setMode(CommMode::Local);

  protocol.QueueCommand(9, 0x82, 0, 0);
  protocol.Timer2Timer();
  ASSERT_EQ(console.frames.size(), 1u);
  EXPECT_EQ(console.frames[0], frameBytes(9, 0x20, 0x82, 0, 0));
  EXPECT_EQ(view.lamp(), Lamp::Green);
  EXPECT_EQ(view.frames, std::vector<Bytes>{frameBytes(0x20, 9, 0x82, 0, 0)});
  EXPECT_EQ(link.Parity(), paSpace);
  EXPECT_TRUE(timer2.isActive());
  EXPECT_EQ(timer2.interval(), 1000);

  // A wait ended from outside (the window closes) stops the exchange without counting a try.
  protocol.QueueCommand(9, 0x84, 0, 0);
  QTimer closing;
  closing.setSingleShot(true);
  QObject::connect(&closing, &QTimer::timeout, [&] { protocol.shutdown(); });
  closing.start(50ms);
  timer2.stop();
  protocol.Timer2Timer();
  EXPECT_EQ(protocol.CommandQueue()[0].TriesLeft, 4);
  EXPECT_FALSE(timer2.isActive());
}

// The local mode through the serial port component down to the driver: the address byte alone
// leaves with the ninth bit set, the rest of the frame with it cleared.
TEST(CommPortLinkTest, LocalModeSendsOnlyTheAddressByteWithMarkParity) {
  const kalvo::test::ScopedPortTiming portTiming{kalvo::test::ScopedPortTiming::withoutPauses()};
  kalvo::test::FakeSerialPort device{6};
  const auto port = makeServiceCommPort();
  CommPortLink& link = *port;
  LineWait wait;
  EventLoopClock clock(wait);
  QTimer timer2;
  QtPollTimer poll(timer2);
  RecordingView view;
  ConsoleProtocol protocol(link, clock, poll, view, ServiceTiming{});
  link.setTriggerHandler([&](int count) { protocol.CommPort1TriggerAvail(count); });
  link.setComNumber(6);
  link.setOpen(true);
  ASSERT_TRUE(link.Open());
  protocol.setMode(CommMode::Local);

  // Console 5 answers once the whole frame has left.
  bool answered = false;
  QTimer console;
  QObject::connect(&console, &QTimer::timeout, [&] {
    if (answered || device.sentBytes().size() < 7) return;
    answered = true;
    const Bytes reply = frameBytes(0x20, 5, 0x8A, 0x12, 0x03);
    device.receive(QByteArray(reinterpret_cast<const char*>(reply.data()),
                              static_cast<qsizetype>(reply.size())));
  });
  console.start(1ms);

  protocol.QueueCommand(5, 0x8A, 0x12, 0x03);
  protocol.Timer2Timer();
  const std::vector<kalvo::test::SentByte> sent = device.sent();
  ASSERT_EQ(sent.size(), 7u);
  const Bytes expected{0x05, 0x20, 0x8A, 0x12, 0x03, 0x00, 0x3B};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].value, expected[i]) << i;
    EXPECT_EQ(sent[i].parity, i == 0 ? paMark : paSpace) << i;
  }
  EXPECT_EQ(view.lamp(), Lamp::Green);
  EXPECT_EQ(view.frames, std::vector<Bytes>{frameBytes(0x20, 5, 0x8A, 0x12, 0x03)});
}

// A chosen port that is there but will not open is reported with the device and why, and the
// choice is ticked and stored all the same; a missing port is passed over in silence.
TEST(CommPortLinkTest, TheWindowReportsAPortThatRefusesToOpen) {
  using kalvo::test::fakeDialogs;
  const kalvo::test::ScopedPortTiming portTiming{kalvo::test::ScopedPortTiming::withoutPauses()};
  kalvo::test::TempFolder folder;
  qputenv("KALVO_DATA_DIR", folder.path().toLocal8Bit());
  kalvo::test::writeBytes(
      folder.file(QStringLiteral("KalvoServiceP.ini")),
      kalvo::test::cp1251Lines("[COM-порт]\nНОМЕР=2\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=1\n"));
  kalvo::test::FakeSerialPort com2{2};
  com2.setRefused(EACCES);
  kalvo::test::FakeSerialPort com3{3};
  com3.setMissing(true);
  {
    TForm1 w(makeServiceCommPort());
    ASSERT_EQ(fakeDialogs().messages.size(), 1u);
    const auto& shown = fakeDialogs().messages.front();
    EXPECT_EQ(shown.text, "Не удалось открыть порт COM2\nfake:COM2: нет доступа");
    EXPECT_EQ(shown.caption, "Ошибка");
    EXPECT_EQ(shown.icon, MsgIcon::Error);
    EXPECT_FALSE(w.CommPort1().Open());
    EXPECT_TRUE(kalvo::test::child<QAction>(w, QStringLiteral("IniCOM2"))->isChecked());
    EXPECT_EQ(w.Settings().ReadInteger(QStringLiteral("COM-порт"), QStringLiteral("НОМЕР"), 0), 2);

    w.IniCOM3Execute();
    EXPECT_FALSE(w.CommPort1().Open());
    EXPECT_TRUE(kalvo::test::child<QAction>(w, QStringLiteral("IniCOM3"))->isChecked());
    com2.setRefused(0);
    w.IniCOM2Execute();
    EXPECT_TRUE(w.CommPort1().Open());
    EXPECT_EQ(fakeDialogs().messages.size(), 1u);
  }
  qunsetenv("KALVO_DATA_DIR");
}

}  // namespace
}  // namespace kalvo::service::test
