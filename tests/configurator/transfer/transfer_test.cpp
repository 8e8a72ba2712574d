// The write into the console and the read from it, against emulated consoles: every case on the
// virtual clock, and those that show what only the real line shows on pseudo-terminals as well.
#include <QFileInfo>
#include <cerrno>
#include <string>

#include "common/errors.h"
#include "common/inifile.h"
#include "complex/configfiles.h"
#include "configurator/transfer/blockexchange.h"
#include "configurator/transfer/transfertexts.h"
#include "tests/configurator/transfer/transfertest.h"
#include "tests/support/fakeservices.h"
#include "tests/support/serial/fakeserial.h"

namespace kalvo::test {
namespace {

using Mode = BlockConsole::Mode;
using std::chrono::milliseconds;

constexpr qsizetype kBlock = 64;

// Cases that run on the real line as well: whole blocks written and read through the serial port
// component and its workers, the console's own pauses and time-out on the real clock, and a
// close in the middle of a wait on the real port.
class TransferOnBothLinesTest : public TransferTest {};

ShownMessage lastMessage() {
  const auto& shown = fakeDialogs().messages;
  return shown.empty() ? ShownMessage{} : shown.back();
}

TEST(TransferValues, ProgressIsABlockCountOverFiveRoundedAndNeverPastTheBar) {
  const std::vector<std::pair<int, int>> cases = {{0, 0},     {2, 0},    {3, 1},     {7, 1},
                                                  {8, 2},     {497, 99}, {498, 100}, {502, 100},
                                                  {503, 100}, {511, 100}};
  for (const auto& [counter, position] : cases) {
    EXPECT_EQ(progressPosition(counter), position) << "counter " << counter;
  }
}

TEST(TransferValues, TextsKeepTheirBlanksAndTheirOneLatinLetter) {
  EXPECT_TRUE(kLostLink.endsWith(QLatin1Char(' ')));
  EXPECT_EQ(kWriteMenuStatus.indexOf(QStringLiteral("ЗАПИСЬ  ТЕКСТОВ")), 21);
  // "CЦЕНАРИЕВ": the C is Latin; every other letter of the texts is Cyrillic.
  const qsizetype c = kReadMenuStatus.indexOf(QStringLiteral("ЦЕНАРИЕВ")) - 1;
  EXPECT_EQ(kReadMenuStatus.at(c).unicode(), 0x43);
  for (const QString& text :
       {kSearchStatus, kWriteStatus, kWriteMenuStatus, kReadStatus, kReadMenuStatus, kLostLink,
        kNoConsoleForWrite, kNoConsoleForRead, kWriteFinished, kReadFinishedSave, kBankMissing}) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text.at(i).isLetter() && text.at(i).unicode() < 0x80 &&
          !(text == kReadMenuStatus && i == c)) {
        ADD_FAILURE() << "Latin letter at " << i << " of " << text.toStdString();
      }
    }
  }
}

TEST(TransferValues, OnlyAModeOfOneToSevenMakesAScenario) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"[СЦЕНАРИЙ 01]\nРЕЖИМ=2\n", true},      {"[СЦЕНАРИЙ 64]\nРЕЖИМ=7\n", true},
      {"[СЦЕНАРИЙ 05]\nРЕЖИМ=0\n", false},     {"[СЦЕНАРИЙ 05]\nРЕЖИМ=8\n", false},
      {"[СЦЕНАРИЙ 05]\nРЕЖИМ=ПОЖАР\n", false}, {"[СЦЕНАРИЙ 05]\nШАГ 01=ПУ-П /01/ВКЛ /005\n", false},
      {"[СЦЕНАРИЙ 65]\nРЕЖИМ=1\n", false},
  };
  const TempFolder folder;
  const QString path = folder.file(QStringLiteral("s.cnf"));
  for (const auto& [text, expected] : cases) {
    writeBytes(path, cp1251Lines(text));
    EXPECT_EQ(configHasScenarioModes(IniFile(path)), expected) << text;
  }
}

// The probe, for both modes: the first console that answers wins; ports that do not exist are
// skipped, a silent one costs its time-out.
struct ProbeCase {
  const char* name;
  int mode;
  bool silentOnCom1;
  int consolePort;
};

using ProbeTest = TransferCaseTest<ProbeCase>;

TEST_P(ProbeTest, FindsTheFirstConsoleThatAnswersAndKeepsItsPortOpen) {
  const ProbeCase& c = param();
  const bool write = c.mode == kWriteMode;
  BlockConsole silent(write ? Mode::Receive : Mode::Send);
  silent.setFaults({.silent = true});
  std::optional<Attached> com1;
  if (c.silentOnCom1) com1.emplace(attach(1, silent));
  BlockConsole console(write ? Mode::Receive : Mode::Send);
  QByteArray memory(0x10000, '\0');
  for (int i = 0; i < memory.size(); ++i) memory[i] = static_cast<char>(i * 7);
  console.setMemory(memory);
  const Attached line = attach(c.consolePort, console);
  ASSERT_TRUE(line.ok());

  for (int i = 0; i < 64; ++i)
    transfer.Image().set(static_cast<std::size_t>(i), static_cast<std::uint8_t>(0x40 + i));
  const QByteArray block0 = transfer.Image().copyOut({0, 64});
  transfer.Exchange().ReplyMode = c.mode;
  const milliseconds start = now();
  ASSERT_TRUE(transfer.Exchange().FindConsolePort(c.mode));

  EXPECT_TRUE(transfer.CommPort1().Open());
  EXPECT_EQ(transfer.CommPort1().ComNumber(), c.consolePort);
  EXPECT_TRUE(line.programOpen());
  if (write) {
    ASSERT_EQ(console.lastSession().blocks.size(), 1U);
    EXPECT_EQ(console.lastSession().blocks[0], block0);
  } else {
    EXPECT_EQ(console.lastSession().served, 1);
    EXPECT_EQ(transfer.Image().copyOut({0, 64}), memory.left(64));
  }
  if (c.silentOnCom1) {
    // COM1 got the probe and the whole time-out, and was closed again.
    const QByteArray probe = write ? block0 : QByteArray(1, static_cast<char>(kReadRequest));
    EXPECT_TRUE(
        silent.waitFor([&](const auto& s) { return !s.empty() && s.back().received == probe; }));
    EXPECT_GE(now() - start, fastTiming().replyTimeout);
    EXPECT_TRUE(com1->programClosed());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ProbeTest,
    ::testing::Combine(
        kVirtualLine,
        ::testing::Values(ProbeCase{"WriteSilentCom1AbsentCom2ConsoleCom3", kWriteMode, true, 3},
                          ProbeCase{"ReadSilentCom1AbsentCom2ConsoleCom3", kReadMode, true, 3},
                          ProbeCase{"WriteConsoleOnCom1", kWriteMode, false, 1},
                          ProbeCase{"ReadConsoleOnCom1", kReadMode, false, 1},
                          ProbeCase{"WriteConsoleOnCom10", kWriteMode, false, 10},
                          ProbeCase{"ReadConsoleOnCom10", kReadMode, false, 10})),
    caseName<ProbeCase>);

// No console anywhere: the message of the mode and the states the mode leaves.
TEST_P(TransferTest, NoConsoleIsReportedAndTheWindowGetsItsActionsBack) {
  makeConfig();
  BlockConsole silent;
  silent.setFaults({.silent = true});
  const Attached com2 = attach(2, silent);

  transfer.WriteConfigExecute();
  EXPECT_EQ(lastMessage().text, kNoConsoleForWrite);
  EXPECT_EQ(lastMessage().caption, kNoConsoleCaption);
  EXPECT_EQ(lastMessage().icon, MsgIcon::Error);
  EXPECT_TRUE(window.fileOpenNewRead);
  EXPECT_TRUE(window.printWrite);
  EXPECT_TRUE(window.screensEnabled);
  EXPECT_FALSE(window.screensHidden);
  EXPECT_FALSE(window.busy);
  EXPECT_EQ(window.status, QString());
  EXPECT_EQ(window.statuses, QStringList({kSearchStatus, QString()}));
  EXPECT_FALSE(transfer.Running());
  EXPECT_FALSE(window.state.TransferRunning);

  transfer.ReadConfigExecute();
  EXPECT_EQ(lastMessage().text, kNoConsoleForRead);
  EXPECT_EQ(lastMessage().caption, kNoConsoleCaption);
  EXPECT_TRUE(window.fileOpenNewRead);
  EXPECT_FALSE(window.printWrite);
  EXPECT_TRUE(window.screensHidden);
  EXPECT_FALSE(window.busy);
  EXPECT_EQ(window.status, QString());
  EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("input.bin"))));
  EXPECT_EQ(fakeDialogs().messages.size(), 2U);
}

TEST_P(TransferOnBothLinesTest, AWriteSendsTheImageFileBlockByBlockAndNothingElse) {
  const QString config = makeConfig();
  BlockConsole console;
  const Attached line = attach(3, console);

  transfer.WriteConfigExecute();

  ASSERT_EQ(lastMessage().text, kWriteFinished);
  EXPECT_EQ(lastMessage().caption, kInformationCaption);
  EXPECT_EQ(lastMessage().icon, MsgIcon::Information);
  const QByteArray bin = readBytes(folder.file(QStringLiteral("obj.bin")));
  ASSERT_EQ(bin.size(), 32768);
  const BlockConsole::Session session = console.lastSession();
  EXPECT_EQ(session.blocks.size(), 512U);
  EXPECT_TRUE(joined(session.blocks) == bin);
  EXPECT_EQ(session.received.size(), 512 * kBlock);
  EXPECT_EQ(fakeSound().played.size(), 1U);
  EXPECT_TRUE(fakeSound().played.value(0).endsWith(QStringLiteral("notify.wav")));
  EXPECT_EQ(window.statuses, QStringList({kSearchStatus, kWriteStatus, QString()}));
  // Positions 0, 0, 1, ... for blocks 1 to 511, held at 100 from block 498 on; then back to 0.
  ASSERT_EQ(window.positions.size(), 512U);
  EXPECT_EQ(window.positions[0], 0);
  EXPECT_EQ(window.positions[2], 1);
  EXPECT_EQ(window.positions[510], 100);
  EXPECT_EQ(*std::max_element(window.positions.begin(), window.positions.end()), 100);
  EXPECT_EQ(window.positions.back(), 0);
  EXPECT_FALSE(window.progressVisible);
  EXPECT_TRUE(window.fileOpenNewRead && window.printWrite && window.screensEnabled);
  EXPECT_FALSE(window.screensHidden);
  EXPECT_FALSE(window.state.WriteScenarios);
  EXPECT_FALSE(transfer.Exchange().Waiting());
  // The port stays open on the console.
  EXPECT_TRUE(transfer.CommPort1().Open());
  EXPECT_TRUE(line.programOpen());
  EXPECT_EQ(config, window.state.ConfigFile);
}

// The menu-text bank follows the configuration when the configuration has scenarios or the
// recovery send was accepted; a second write in the same session finds the console again.
struct BankCase {
  const char* name;
  bool scenarios;
  bool recovery;
};

using BankTest = TransferCaseTest<BankCase>;

TEST_P(BankTest, TheBankFollowsWithTheScenariosPatchedIn) {
  const BankCase& c = param();
  const QString config = makeConfig(c.scenarios);
  window.scenarioModes = c.scenarios;
  window.state.RecoveryMode = c.recovery;
  writeBank();
  BlockConsole console;
  const Attached line = attach(3, console);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    fakeDialogs().messages.clear();
    window.statuses.clear();
    transfer.WriteConfigExecute();
    ASSERT_EQ(lastMessage().text, kWriteFinished);
    const BlockConsole::Session session = console.lastSession();
    ASSERT_EQ(session.blocks.size(), 1024U);
    const std::vector<QByteArray> configBlocks(session.blocks.begin(),
                                               session.blocks.begin() + 512);
    const std::vector<QByteArray> bankBlocks(session.blocks.begin() + 512, session.blocks.end());
    EXPECT_TRUE(joined(configBlocks) == readBytes(folder.file(QStringLiteral("obj.bin"))));
    const QByteArray expected = patchedBank(bank(), config, 1);
    EXPECT_TRUE(joined(bankBlocks) == expected);
    if (c.scenarios) {
      EXPECT_NE(expected.mid(0x1300, 48), bank().mid(0x1300, 48));
    }
    EXPECT_EQ(window.statuses,
              QStringList({kSearchStatus, kWriteStatus, kWriteMenuStatus, QString()}));
    EXPECT_EQ(window.state.WriteScenarios, c.scenarios);
    EXPECT_EQ(window.positions.back(), 0);
    EXPECT_TRUE(transfer.CommPort1().Open());
    EXPECT_EQ(transfer.CommPort1().ComNumber(), 3);
  }
  EXPECT_EQ(console.sessions().size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Sends, BankTest,
                         ::testing::Combine(kVirtualLine,
                                            ::testing::Values(BankCase{"Scenarios", true, false},
                                                              BankCase{"Recovery", false, true})),
                         caseName<BankCase>);

TEST_P(TransferTest, ScenariosDeletedAfterAWriteStillSendTheBankWithAnEmptyTable) {
  const QString config = makeConfig(true);
  window.scenarioModes = true;
  writeBank();
  BlockConsole console;
  const Attached line = attach(3, console);
  transfer.WriteConfigExecute();
  ASSERT_EQ(lastMessage().text, kWriteFinished);

  // The list shows no scenario now, and the configuration was not opened again.
  IniFile(config).EraseSection(QStringLiteral("СЦЕНАРИЙ 01"));
  window.scenarioModes = false;
  transfer.WriteConfigExecute();
  ASSERT_EQ(lastMessage().text, kWriteFinished);
  const BlockConsole::Session session = console.lastSession();
  ASSERT_EQ(session.blocks.size(), 1024U);
  const std::vector<QByteArray> bankBlocks(session.blocks.begin() + 512, session.blocks.end());
  EXPECT_TRUE(joined(bankBlocks) == bank());
}

// A bank that is missing or not 32,768 bytes is refused before anything is sent: the
// configuration goes alone, or, for the recovery send, nothing goes at all.
struct BankProblemCase {
  const char* name;
  bool recovery;
  qsizetype bankSize;  // -1: no file
};

using BankProblemTest = TransferCaseTest<BankProblemCase>;

TEST_P(BankProblemTest, IsRefusedWithAMessageBeforeAnythingIsSent) {
  const BankProblemCase& c = param();
  makeConfig(!c.recovery);
  window.scenarioModes = !c.recovery;
  window.state.RecoveryMode = c.recovery;
  if (c.bankSize >= 0) writeBank(c.bankSize);
  BlockConsole console;
  const Attached line = attach(3, console);

  transfer.WriteConfigExecute();

  ASSERT_FALSE(fakeDialogs().messages.empty());
  const ShownMessage& refusal = fakeDialogs().messages.front();
  if (c.bankSize < 0) {
    EXPECT_EQ(refusal.text, kBankMissing + bankPath());
  } else {
    EXPECT_TRUE(refusal.text.contains(QString::number(c.bankSize))) << refusal.text.toStdString();
    EXPECT_TRUE(refusal.text.contains(bankPath()));
  }
  EXPECT_EQ(refusal.caption, kErrorCaption);
  EXPECT_EQ(refusal.icon, MsgIcon::Error);
  EXPECT_TRUE(window.fileOpenNewRead && window.printWrite && window.screensEnabled);
  if (c.recovery) {
    EXPECT_EQ(fakeDialogs().messages.size(), 1U);
    EXPECT_TRUE(console.sessions().empty());
    EXPECT_FALSE(transfer.CommPort1().Open());
    EXPECT_TRUE(window.statuses.isEmpty());
  } else {
    EXPECT_EQ(lastMessage().text, kWriteFinished);
    EXPECT_EQ(console.lastSession().blocks.size(), 512U);
    EXPECT_FALSE(window.state.WriteScenarios);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Banks, BankProblemTest,
    ::testing::Combine(kVirtualLine,
                       ::testing::Values(BankProblemCase{"MissingWithScenarios", false, -1},
                                         BankProblemCase{"ShortWithScenarios", false, 32767},
                                         BankProblemCase{"LongWithScenarios", false, 32769},
                                         BankProblemCase{"MissingForRecovery", true, -1},
                                         BankProblemCase{"EmptyForRecovery", true, 0})),
    caseName<BankProblemCase>);

// The console stops answering at block N: "Нет связи с ПУ-П " and the write's states.
using LostLinkTest = TransferCaseTest<int>;

TEST_P(LostLinkTest, AWriteEndsAtTheFirstMissingReply) {
  const int stopAt = param();
  makeConfig(true);
  window.scenarioModes = true;
  writeBank();
  BlockConsole console;
  console.setFaults({.stopAtBlock = stopAt});
  const Attached line = attach(3, console);

  transfer.WriteConfigExecute();

  EXPECT_EQ(lastMessage().text, kLostLink);
  EXPECT_EQ(lastMessage().caption, kErrorCaption);
  EXPECT_EQ(lastMessage().icon, MsgIcon::Error);
  EXPECT_EQ(fakeDialogs().messages.size(), 1U);
  EXPECT_EQ(console.lastSession().blocks.size(), static_cast<std::size_t>(stopAt));
  // Block N was sent once and nothing after it.
  EXPECT_TRUE(console.waitFor([&](const auto& s) {
    return !s.empty() && s.back().received.size() == (stopAt + 1) * kBlock;
  }));
  pass(milliseconds(50));
  EXPECT_EQ(console.lastSession().received.size(), (stopAt + 1) * kBlock);
  EXPECT_TRUE(fakeSound().played.isEmpty());
  EXPECT_FALSE(window.progressVisible);
  EXPECT_EQ(window.status, QString());
  EXPECT_TRUE(window.fileOpenNewRead && window.printWrite && window.screensEnabled);
  EXPECT_FALSE(window.busy);
  EXPECT_FALSE(transfer.Exchange().Waiting());
  EXPECT_FALSE(window.state.TransferRunning);
}

std::string blockName(const ::testing::TestParamInfo<std::tuple<LineKind, int>>& test) {
  return "Block" + std::to_string(std::get<1>(test.param)) + lineName(std::get<0>(test.param));
}

INSTANTIATE_TEST_SUITE_P(Blocks, LostLinkTest,
                         ::testing::Combine(kVirtualLine, ::testing::Values(1, 300, 512 + 40)),
                         blockName);
// One on the real line: nothing more goes out once the time-out has passed.
INSTANTIATE_TEST_SUITE_P(RealLineBlocks, LostLinkTest,
                         ::testing::Combine(kRealLine, ::testing::Values(300)), blockName);

TEST_P(TransferOnBothLinesTest, AFullReadIsSavedDecodedExportedAndOpened) {
  const QByteArray memory = consoleMemory();
  BlockConsole console(Mode::Send);
  console.setMemory(memory);
  const Attached line = attach(3, console);
  fakeDialogs().answers.push_back(MsgYes);
  fakeDialogs().saveAnswers.push_back(folder.file(QStringLiteral("read")));

  transfer.ReadConfigExecute();

  ASSERT_FALSE(fakeDialogs().messages.empty());
  const ShownMessage& question = fakeDialogs().messages.front();
  EXPECT_EQ(question.text, kReadFinishedSave);
  EXPECT_EQ(question.caption, kInformationCaption);
  EXPECT_EQ(question.icon, MsgIcon::Information);
  EXPECT_EQ(question.buttons, MsgYes | MsgNo);
  EXPECT_EQ(fakeDialogs().messages.size(), 1U);
  EXPECT_EQ(console.lastSession().served, 1024);

  const QString config = folder.file(QStringLiteral("read.cnf"));
  EXPECT_TRUE(readBytes(folder.file(QStringLiteral("read.bin"))) == memory.left(65535));
  EXPECT_TRUE(QFileInfo::exists(config));
  EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("read.tb0"))));
  EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("read.tb1"))));
  EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("read.tb2"))));
  const QByteArray failures = readBytes(folder.file(QStringLiteral("read_АрхивОтказов.txt")));
  EXPECT_TRUE(failures.contains(cp1251Lines("05.03.09 14:27 ПУ-П    АВАРИЯ ПИТАНИЯ\n")));
  EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("read_АрхивПожаров.txt"))));
  const IniFile ini(config);
  EXPECT_EQ(ini.ReadString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ППКП1"), QString()),
            QStringLiteral("-4"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("СЦЕНАРИЙ 01"), QStringLiteral("РЕЖИМ"), QString()),
            QStringLiteral("2"));
  EXPECT_EQ(window.opened, QStringList({config}));
  EXPECT_EQ(window.state.ConfigFile, config);
  EXPECT_EQ(window.zoneNameSaves, 1);

  EXPECT_EQ(window.statuses, QStringList({kSearchStatus, kReadStatus, kReadMenuStatus, QString()}));
  EXPECT_EQ(fakeSound().played.size(), 1U);
  // c / 5 for blocks 1 to 511 (c = 0..510), a 0 at block 512, then c = 0..511, then 0.
  ASSERT_EQ(window.positions.size(), 511U + 1U + 512U + 1U);
  EXPECT_EQ(window.positions[510], 100);
  EXPECT_EQ(window.positions[511], 0);
  EXPECT_EQ(window.positions[512], 0);
  EXPECT_EQ(window.positions[1023], 100);
  EXPECT_EQ(window.positions.back(), 0);
  EXPECT_FALSE(window.progressVisible);
  EXPECT_TRUE(window.screensHidden);
}

TEST_P(TransferTest, AReadBrokenAtBlock700LeavesWhatCameInInputBin) {
  QByteArray memory(0x10000, '\0');
  for (int i = 0; i < memory.size(); ++i) memory[i] = static_cast<char>((i * 13) >> 3);
  BlockConsole console(Mode::Send);
  console.setMemory(memory);
  console.setFaults({.stopAtBlock = 700});
  const Attached line = attach(3, console);
  const QByteArray before = transfer.Image().copyOut({0, 0x10000});

  transfer.ReadConfigExecute();

  EXPECT_EQ(lastMessage().text, kLostLink);
  EXPECT_EQ(lastMessage().caption, kErrorCaption);
  EXPECT_EQ(fakeDialogs().messages.size(), 1U);
  const QByteArray input = readBytes(folder.file(QStringLiteral("input.bin")));
  ASSERT_EQ(input.size(), 65535);
  EXPECT_TRUE(input.left(700 * kBlock) == memory.left(700 * kBlock));
  EXPECT_TRUE(input.mid(700 * kBlock) == before.mid(700 * kBlock, 65535 - 700 * kBlock));
  EXPECT_TRUE(window.fileOpenNewRead);
  EXPECT_FALSE(window.printWrite);
  EXPECT_TRUE(window.screensHidden);
  EXPECT_FALSE(window.progressVisible);
  EXPECT_EQ(window.status, QString());
  EXPECT_TRUE(window.opened.isEmpty());
  EXPECT_TRUE(fakeSound().played.isEmpty());
}

TEST_P(TransferTest, ABrokenReadThatCannotKeepItsFileReportsTheLinkThenTheFile) {
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("input.bin")));
  BlockConsole console(Mode::Send);
  console.setFaults({.stopAtBlock = 10});
  const Attached line = attach(3, console);

  EXPECT_THROW(transfer.ReadConfigExecute(), FileWriteError);

  EXPECT_EQ(lastMessage().text, kLostLink);
  EXPECT_TRUE(window.fileOpenNewRead);
  EXPECT_FALSE(window.printWrite);
  EXPECT_FALSE(window.progressVisible);
  EXPECT_EQ(window.status, QString());
  EXPECT_FALSE(window.busy);
  EXPECT_FALSE(transfer.Running());
}

// A block must come as exactly 64 waiting bytes: 65 at once never do, two halves do.
struct ReplyShapeCase {
  const char* name;
  BlockConsole::FaultPlan faults;
  bool succeeds;
};

using ReplyShapeTest = TransferCaseTest<ReplyShapeCase>;

TEST_P(ReplyShapeTest, OnlyExactlyOneBlockWaitingEndsAReadWait) {
  const ReplyShapeCase& c = param();
  QByteArray memory(0x10000, '\0');
  for (int i = 0; i < memory.size(); ++i) memory[i] = static_cast<char>(i >> 6);
  BlockConsole console(Mode::Send);
  console.setMemory(memory);
  console.setFaults(c.faults);
  const Attached line = attach(3, console);
  fakeDialogs().answers.push_back(MsgNo);

  transfer.ReadConfigExecute();

  if (c.succeeds) {
    EXPECT_EQ(lastMessage().text, kReadFinishedSave);
    EXPECT_TRUE(transfer.Image().copyOut({0, 0x10000}) == memory);
  } else {
    EXPECT_EQ(lastMessage().text, kLostLink);
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("input.bin"))));
  }
  // No save: nothing is written and the read's states stay.
  EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("obj.bin"))));
  EXPECT_TRUE(window.opened.isEmpty());
  EXPECT_TRUE(window.fileOpenNewRead);
  EXPECT_FALSE(window.printWrite);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyShapeTest,
    ::testing::Combine(
        kVirtualLine,
        ::testing::Values(ReplyShapeCase{"SixtyFiveBytes", {.longBlock = 5}, false},
                          ReplyShapeCase{"SplitInTwo", {.splitBlock = 5, .splitAt = 20}, true},
                          ReplyShapeCase{"LateBeyondTheTimeOut",
                                         {.lateBlock = 9, .lateBy = milliseconds(1000)},
                                         false})),
    caseName<ReplyShapeCase>);

TEST_P(TransferTest, AConsoleWithoutAConfigurationIsSavedAsAnImageOnly) {
  BlockConsole console(Mode::Send);  // its memory is all 0xFF
  const Attached line = attach(3, console);
  fakeDialogs().answers.push_back(MsgYes);
  fakeDialogs().saveAnswers.push_back(folder.file(QStringLiteral("blank.cnf")));

  transfer.ReadConfigExecute();

  EXPECT_EQ(readBytes(folder.file(QStringLiteral("blank.bin"))).size(), 65535);
  EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("blank.cnf"))));
  EXPECT_EQ(lastMessage().icon, MsgIcon::Error);
  EXPECT_TRUE(window.opened.isEmpty());
  EXPECT_TRUE(window.fileOpenNewRead);
  EXPECT_FALSE(window.printWrite);
}

// A file or conversion error in the middle of a transfer gives the window back its states
// before the error reaches the handler guard.
TEST_P(TransferTest, AnUnwritableImageFileAfterAReadRestoresTheWindow) {
  BlockConsole console(Mode::Send);
  console.setMemory(consoleMemory());
  const Attached line = attach(3, console);
  fakeDialogs().answers.push_back(MsgYes);
  fakeDialogs().saveAnswers.push_back(folder.file(QStringLiteral("no-such-folder/read.cnf")));

  EXPECT_THROW(transfer.ReadConfigExecute(), FileWriteError);

  EXPECT_TRUE(window.fileOpenNewRead);
  EXPECT_FALSE(window.printWrite);
  EXPECT_FALSE(window.busy);
  EXPECT_FALSE(window.progressVisible);
  EXPECT_EQ(window.status, QString());
  EXPECT_FALSE(transfer.Running());
  EXPECT_FALSE(window.state.TransferRunning);
}

// Typed zone names that cannot be written and that the user keeps: the read does not start, the
// screens stay as they are.
TEST_P(TransferTest, KeptZoneNamesStopTheReadBeforeItStarts) {
  BlockConsole console(Mode::Send);
  console.setMemory(consoleMemory());
  const Attached line = attach(3, console);
  window.zoneNamesGoOn = false;

  transfer.ReadConfigExecute();

  EXPECT_EQ(window.zoneNameSaves, 1);
  EXPECT_TRUE(console.sessions().empty());
  EXPECT_TRUE(fakeDialogs().messages.empty());
  EXPECT_FALSE(window.screensHidden);
  EXPECT_TRUE(window.fileOpenNewRead);
  EXPECT_TRUE(window.printWrite);
  EXPECT_TRUE(window.statuses.isEmpty());
  EXPECT_FALSE(window.state.TransferRunning);
}

TEST_P(TransferTest, AScenarioThatDoesNotEncodeStopsTheWriteBeforeAnythingIsSent) {
  const QString config = makeConfig(true);
  IniFile(config).WriteString(QStringLiteral("СЦЕНАРИЙ 01"), QStringLiteral("ШАГ 02"),
                              QStringLiteral("ППКПX/01/ВКЛ /005"));
  window.scenarioModes = true;
  writeBank();
  BlockConsole console;
  const Attached line = attach(3, console);

  EXPECT_THROW(transfer.WriteConfigExecute(), Error);

  EXPECT_TRUE(console.sessions().empty());
  EXPECT_FALSE(transfer.CommPort1().Open());
  EXPECT_TRUE(window.fileOpenNewRead && window.printWrite && window.screensEnabled);
  EXPECT_FALSE(window.busy);
  EXPECT_FALSE(window.state.TransferRunning);
}

// Closing the window during a transfer: the transfer ends at once as a lost link, then the close
// goes on. A second transfer asked for meanwhile is refused.
TEST_P(TransferOnBothLinesTest, AnAbortEndsTheTransferCleanlyAndASecondOneIsRefused) {
  makeConfig();
  BlockConsole console;
  const Attached line = attach(3, console);
  TransferTiming slow = fastTiming();
  slow.writePause = milliseconds(20);
  transfer.setTiming(slow);
  bool closed = false;
  int nestedBlocks = -1;
  // Act once the blocks flow, however long the probe took on a busy machine.
  watch([&] {
    if (console.lastSession().blocks.size() < 3) return false;
    EXPECT_TRUE(transfer.Running());
    const std::size_t blocks = console.lastSession().blocks.size();
    transfer.WriteConfigExecute();  // refused: returns at once
    transfer.ReadConfigExecute();
    nestedBlocks = static_cast<int>(console.lastSession().blocks.size() - blocks);
    transfer.Abort([&] { closed = true; });
    return true;
  });

  transfer.WriteConfigExecute();

  EXPECT_LE(nestedBlocks, 1);
  EXPECT_EQ(lastMessage().text, kLostLink);
  EXPECT_EQ(fakeDialogs().messages.size(), 1U);
  EXPECT_LT(console.lastSession().blocks.size(), 100U);
  EXPECT_FALSE(closed) << "the close must wait until the transfer has returned";
  EXPECT_TRUE(processUntil([&] { return closed; }));
  EXPECT_FALSE(transfer.Running());
  EXPECT_TRUE(window.fileOpenNewRead && window.printWrite && window.screensEnabled);
}

// The console's own time-out and pauses, and the port's own open and close pauses, on a short
// exchange: the console answers the probe and two blocks, then stops.
TEST_P(TransferOnBothLinesTest, AShortWriteAtTheRealTimesEndsAfterTheWholeTimeOut) {
  ScopedPortTiming realPort{CommPortTiming{}};
  transfer.setTiming(TransferTiming{});
  makeConfig();
  BlockConsole console;
  console.setFaults({.stopAtBlock = 3});
  const Attached line = attach(3, console);
  const milliseconds start = now();

  transfer.WriteConfigExecute();

  EXPECT_EQ(lastMessage().text, kLostLink);
  EXPECT_EQ(console.lastSession().blocks.size(), 3U);
  // Two pauses of 200 ms and the time-out of 1500 ms at least.
  EXPECT_GE(now() - start, milliseconds(1500 + 2 * 200));
}

// The serial port component with the program's own waits, over fake devices beneath it.
class RealLineTransferTest : public TransferFixture {
 protected:
  RealLineTransferTest() : TransferFixture(LineKind::Pty) {}
};

// The line as the driver is told to set it, which a pseudo-terminal cannot carry: 19200 baud and
// mark parity on every byte. A silent console gets block 0, then the read request.
TEST_F(RealLineTransferTest, TheProbesGoOutAt19200BaudWithMarkParity) {
  makeConfig();
  FakeSerialPort device(3);

  transfer.WriteConfigExecute();
  EXPECT_EQ(lastMessage().text, kNoConsoleForWrite);
  transfer.ReadConfigExecute();
  EXPECT_EQ(lastMessage().text, kNoConsoleForRead);

  ASSERT_TRUE(device.waitSent(kBlock + 1));
  QByteArray expected = readBytes(folder.file(QStringLiteral("obj.bin"))).left(kBlock);
  expected.append(static_cast<char>(kReadRequest));
  EXPECT_EQ(device.sentBytes(), expected);
  for (const SentByte& b : device.sent()) EXPECT_EQ(b.parity, paMark);
  EXPECT_EQ(device.baudRate(), 19200);
  EXPECT_TRUE(device.isOpen());  // the port last opened stays open
}

// A port that is there but would not open is named under the message with its reason, so that
// it does not pass for a missing one; missing ports are not named. The message as the window
// shows it, from the serial port component's own opens.
TEST_F(RealLineTransferTest, PortsThatRefusedTheProbeAreNamedUnderTheMessage) {
  makeConfig();
  FakeSerialPort noAccess(3);
  noAccess.setRefused(EACCES);
  const QString plain = folder.file(QStringLiteral("plain"));
  writeBytes(plain, "data");
  qputenv("KALVO_COM5", plain.toLocal8Bit());
  const QString refused = QStringLiteral("\nfake:COM3: нет доступа\n") + plain +
                          QStringLiteral(": не последовательный порт");

  transfer.WriteConfigExecute();
  EXPECT_EQ(lastMessage().text, kNoConsoleForWrite + refused);
  EXPECT_EQ(lastMessage().caption, kNoConsoleCaption);
  transfer.ReadConfigExecute();
  EXPECT_EQ(lastMessage().text, kNoConsoleForRead + refused);
  EXPECT_EQ(fakeDialogs().messages.size(), 2U);
}

// The search keeps the ports that are there but would not open, whether the probe or the open
// refused, once per device and in the order of the ports; a refused port gets no block, a missing
// one no line. Each search starts afresh.
TEST(ProbeRefusalTest, TheSearchNamesEachRefusedDeviceOnceInPortOrder) {
  VirtualClock clock;
  FakePort port{[&](milliseconds delay, std::function<void()> action) {
                  clock.after(delay, std::move(action));
                },
                [&] { return clock.now(); }};
  ConfigImage image;
  BlockExchange exchange(port, clock, image);
  port.exists = [](int k) { return k != 2; };
  int com8Asks = 0;
  port.refusal = [&](int k) -> PortOpenError {
    switch (k) {
      case 3:
        return {PortOpenError::AccessDenied, QStringLiteral("/dev/ttyUSB0"), EACCES};
      case 5:
      case 6:  // two numbers for one device
        return {PortOpenError::Busy, QStringLiteral("/dev/ttyUSB1"), EBUSY};
      case 8:  // passes the probe, then will not open
        if (++com8Asks == 1) return {};
        return {PortOpenError::NotSerial, QStringLiteral("/tmp/com8"), ENOTTY};
      case 9:
        return {PortOpenError::Other, QStringLiteral("/dev/ttyS4"), EIO};
      default:
        return {};
    }
  };

  EXPECT_FALSE(exchange.FindConsolePort(kWriteMode));
  EXPECT_EQ(exchange.Refused().lines(),
            QStringList({"/dev/ttyUSB0: нет доступа", "/dev/ttyUSB1: занят другой программой",
                         "/tmp/com8: не последовательный порт",
                         "/dev/ttyS4: ошибка открытия (" + qt_error_string(EIO) + ")"}));
  EXPECT_EQ(port.opens, 4);               // COM1, COM4, COM7, COM10
  EXPECT_EQ(port.sent.size(), 4U * 64U);  // block 0 to each

  port.refusal = nullptr;
  EXPECT_FALSE(exchange.FindConsolePort(kReadMode));
  EXPECT_TRUE(exchange.Refused().lines().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lines, TransferTest, kVirtualLine, lineTestName);
INSTANTIATE_TEST_SUITE_P(Lines, TransferOnBothLinesTest, kBothLines, lineTestName);

}  // namespace
}  // namespace kalvo::test
