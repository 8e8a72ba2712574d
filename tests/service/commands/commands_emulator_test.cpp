// The service commands from the window over its real serial port to the console emulator on a
// pseudo-terminal, in the remote and the local mode: the command's frame reaches the console, and
// the console's reply reaches the window's hand-over to the journal.
#include <gtest/gtest.h>

#include <QAction>
#include <algorithm>
#include <memory>
#include <string>

#include "common/inifile.h"
#include "service/settings/servicefiles.h"
#include "service/ui/addressbox.h"
#include "service/ui/mainwindow.h"
#include "service/ui/serviceport.h"
#include "tests/support/emulator/frameconsole.h"
#include "tests/support/fakeservices.h"
#include "tests/support/serial/serialtest.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo::service::test {
namespace {

using namespace std::chrono_literals;
using kalvo::test::cp1251Lines;
using kalvo::test::fakeDialogs;
using kalvo::test::FrameConsole;
using kalvo::test::processUntil;
using kalvo::test::ScopedPortTiming;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;

constexpr int kCom = 4;

QByteArray bytesOf(const ReceivedFrame& frame) {
  return QByteArray(reinterpret_cast<const char*>(frame.bytes.data()), frame.length);
}

struct ModeCase {
  const char* name;
  int mode;
};

class CommandEmulatorTest : public ::testing::TestWithParam<ModeCase> {};

// System 7 ("ППКП1" = "-8") answers for its console; in the remote mode a link unit stands in
// front of it and answers for itself. Detector 5 on line 2 of panel 1 is switched on, then
// console 7 through link unit 1.
TEST_P(CommandEmulatorTest, ACommandReachesTheConsoleAndItsReplyTheJournal) {
  const bool remote = GetParam().mode == 0;
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  FrameConsole::Options options;
  options.linkUnit = remote;
  FrameConsole::Console console;
  console.address = 7;
  options.consoles = {console};
  FrameConsole emulator(options);
  kalvo::test::EmulatedLine line(kCom, emulator);
  ASSERT_TRUE(line.ok());

  TempFolder folder;
  qputenv("KALVO_DATA_DIR", folder.path().toLocal8Bit());
  const QString config = folder.file(QStringLiteral("башня.cnf"));
  writeBytes(config, cp1251Lines("[СИСТЕМА]\nАДРЕС=07\n[ПРИБОРЫ]\nПУ-П=-8\nППКП1=-8\n"));
  const std::string settings =
      "[COM-порт]\nНОМЕР=4\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=" + std::to_string(GetParam().mode) + "\n";
  writeBytes(folder.file(QStringLiteral("KalvoServiceP.ini")), cp1251Lines(settings.c_str()));
  ServiceTiming timing = ServiceTiming{}.scaled(0.25);
  timing.linkCheckTimeout = 400ms;  // room for a loaded machine
  auto form = std::make_unique<TForm1>(makeServiceCommPort(), timing);
  TForm1& w = *form;
  w.Settings().WriteString(settings::kAddress, settings::addressKey(7), config);
  std::vector<QByteArray> handedOver;
  QObject::connect(&w, &TForm1::frameHandedOver,
                   [&](const ReceivedFrame& f) { handedOver.push_back(bytesOf(f)); });
  // The remote mode starts with link unit 1's reset; the command comes after its answer.
  std::size_t startFrames = 0;
  if (remote) {
    ASSERT_TRUE(processUntil(
        [&] {
          const std::vector<FrameConsole::Heard> heard = emulator.frames();
          return heard.size() == 1 && heard[0].answered && !w.Protocol().ExchangeUnderWay();
        },
        20s));
    EXPECT_EQ(emulator.frames()[0].bytes, FrameConsole::frame(32, 0x20, 0x82, 0, 0));
    startFrames = 1;
    handedOver.clear();
  }
  const auto heardCommands = [&] {
    std::vector<FrameConsole::Heard> commands;
    const std::vector<FrameConsole::Heard> heard = emulator.frames();
    for (std::size_t i = startFrames; i < heard.size(); ++i) {
      if (heard[i].bytes.at(2) != 0) commands.push_back(heard[i]);  // the local link checks aside
    }
    return commands;
  };

  w.Address().setConsoleAddress(7);
  w.Address().setDetector(QStringLiteral("И12-05"));
  kalvo::test::child<QAction>(w, QStringLiteral("DatOn"))->trigger();
  const QByteArray command = QByteArray::fromHex("0720 8A09 0400 41");
  const QByteArray reply = FrameConsole::frame(0x20, 7, 0x8A, 0x09, 0x04);
  ASSERT_TRUE(processUntil([&] { return !handedOver.empty() && !heardCommands().empty(); }, 20s));
  std::vector<FrameConsole::Heard> heard = heardCommands();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].bytes, command);
  EXPECT_TRUE(heard[0].answered);
  EXPECT_EQ(heard[0].greeted, remote);
  // In the local mode the link checks of the idle ticks bring replies of their own.
  EXPECT_NE(std::find(handedOver.begin(), handedOver.end(), reply), handedOver.end());

  if (remote) {
    // Through link unit 1: it answers for itself, and the switch of console 7 that it carried
    // out follows as the event it causes.
    handedOver.clear();
    w.Address().setLinkUnit(1);
    kalvo::test::child<QAction>(w, QStringLiteral("PUOn"))->trigger();
    ASSERT_TRUE(processUntil([&] { return handedOver.size() >= 2; }, 20s));
    heard = heardCommands();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].bytes, QByteArray::fromHex("2020 8A00 0700 2E"));
    const QByteArray unitReply = FrameConsole::frame(0x20, 32, 0x8A, 0x00, 0x07);
    EXPECT_EQ(handedOver, (std::vector<QByteArray>{unitReply, unitReply}));
  }
  EXPECT_EQ(emulator.discardedBytes(), 0);
  EXPECT_TRUE(fakeDialogs().messages.empty());
  form.reset();
  qunsetenv("KALVO_DATA_DIR");
}

INSTANTIATE_TEST_SUITE_P(Modes, CommandEmulatorTest,
                         ::testing::Values(ModeCase{"Remote", 0}, ModeCase{"Local", 1}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kalvo::service::test
