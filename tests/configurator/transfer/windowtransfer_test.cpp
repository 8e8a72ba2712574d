// F9 and F8 through the main window: the window's states during and after a transfer, and
// closing the window while one runs.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/inifile.h"
#include "configurator/image/encoder/encodeerror.h"
#include "configurator/image/encoder/imageencoder.h"
#include "configurator/transfer/transfertexts.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/scenarioscreen.h"
#include "configurator/ui/statusbar.h"
#include "configurator/ui/stringgrid.h"
#include "tests/configurator/transfer/transfertest.h"
#include "tests/configurator/ui/windowchecks.h"
#include "tests/support/fakeservices.h"
#include "tests/support/widgetcheck.h"

namespace kalvo::test {
namespace {

using Mode = BlockConsole::Mode;
using std::chrono::milliseconds;

// What the window showed at one moment of a transfer.
struct WindowState {
  bool running = false;
  // FileOpen1, NewConfig, ReadConfig, PrintConfig, WriteConfig, AboutConfig
  std::array<bool, 6> actions{};
  bool screensVisible = false;
  bool screensEnabled = false;
  bool progressVisible = false;
  bool toolbarUnderMenuBar = false;
  QString status;
};

class WindowTransferTest : public ::testing::Test {
 protected:
  WindowTransferTest() {
    QApplication::setQuitOnLastWindowClosed(false);
    TransferTiming timing = fastTiming();
    timing.writePause = milliseconds(2);
    timing.readPause = milliseconds(2);
    form.Transfer().setTiming(timing);
    form.Transfer().setMenuBankPath(folder.file(QStringLiteral("rus.lng")));
    form.show();
  }

  QAction* action(const char* name) { return find<QAction>(form, name); }
  QProgressBar* progress() { return find<QProgressBar>(form, "ProgressBar1"); }
  StatusBar* statusBar() { return find<StatusBar>(form, "StatusBar1"); }

  WindowState now() {
    WindowState s;
    s.running = form.Transfer().Running();
    const std::array<const char*, 6> actions = {"FileOpen1",   "NewConfig",   "ReadConfig",
                                                "PrintConfig", "WriteConfig", "AboutConfig"};
    for (std::size_t i = 0; i < actions.size(); ++i) s.actions[i] = action(actions[i])->isEnabled();
    const auto* screens = find<QTabWidget>(form, "PageControl1");
    s.screensVisible = screens->isVisible();
    s.screensEnabled = screens->isEnabled();
    s.progressVisible = progress()->isVisible();
    s.toolbarUnderMenuBar = toolbarUnderMenuBar(form);
    s.status = statusBar()->PanelText(1);
    return s;
  }

  // Records the window's state once the transfer has moved `blocks` blocks.
  void sampleAfter(const BlockConsole& console, std::size_t blocks) {
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, &console, blocks] {
      const BlockConsole::Session s = console.lastSession();
      if (s.blocks.size() + static_cast<std::size_t>(s.served) < blocks) return;
      during = now();
      poll->deleteLater();
    });
    poll->start(5);
  }

  TempFolder folder;
  AbsentPorts ports{folder.path()};
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  TForm1 form{serialPort()};
  std::optional<WindowState> during;
};

TEST_F(WindowTransferTest, F9WritesTheOpenConfigurationWithTheScreensShownButClosed) {
  form.FileOpen1Accept(writeTestConfig(folder));
  BlockConsole console;
  EmulatedLine line(3, console);
  sampleAfter(console, 50);

  action("WriteConfig")->trigger();

  ASSERT_EQ(fakeDialogs().messages.size(), 1U);
  EXPECT_EQ(fakeDialogs().messages.back().text, kWriteFinished);
  EXPECT_TRUE(joined(console.lastSession().blocks) ==
              readBytes(folder.file(QStringLiteral("obj.bin"))));
  ASSERT_TRUE(during.has_value());
  EXPECT_TRUE(during->running);
  EXPECT_EQ(during->actions, (std::array<bool, 6>{}));
  EXPECT_TRUE(during->screensVisible);
  EXPECT_FALSE(during->screensEnabled);
  EXPECT_TRUE(during->progressVisible);
  EXPECT_EQ(during->status, kWriteStatus);

  const WindowState after = now();
  EXPECT_EQ(after.actions, (std::array<bool, 6>{true, true, true, true, true, true}));
  EXPECT_TRUE(after.screensVisible && after.screensEnabled);
  EXPECT_FALSE(after.progressVisible);
  EXPECT_EQ(progress()->value(), 0);
  EXPECT_EQ(after.status, QString());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(form.Transfer().CommPort1().Open());
}

TEST_F(WindowTransferTest, F8ReadsTheConsoleWithTheScreensHiddenThenOpensWhatItSaved) {
  const QString written = writeTestConfig(folder);
  ConfigImage image = encodeConfigFile(written);
  BlockConsole console(Mode::Send);
  console.setMemory(image.copyOut({0, 0x10000}));
  EmulatedLine line(3, console);
  fakeDialogs().answers.push_back(MsgYes);
  fakeDialogs().saveAnswers.push_back(folder.file(QStringLiteral("read")));
  sampleAfter(console, 600);

  action("ReadConfig")->trigger();

  ASSERT_TRUE(during.has_value());
  EXPECT_TRUE(during->running);
  EXPECT_EQ(during->actions, (std::array<bool, 6>{}));
  EXPECT_FALSE(during->screensVisible);
  EXPECT_TRUE(during->toolbarUnderMenuBar);
  EXPECT_TRUE(during->progressVisible);
  EXPECT_EQ(during->status, kReadMenuStatus);

  const QString config = folder.file(QStringLiteral("read.cnf"));
  EXPECT_EQ(form.State().ConfigFile, config);
  const WindowState after = now();
  EXPECT_EQ(after.actions, (std::array<bool, 6>{true, true, true, true, true, true}));
  EXPECT_TRUE(after.screensVisible);
  EXPECT_EQ(statusBar()->PanelText(0), QStringLiteral("  ИСТОЧНИК:  read"));
  EXPECT_EQ(find<StringGrid>(form, "StringGrid1")->Cells(1, 1),
            IniFile(config).ReadString(QStringLiteral("ЗОНА"), QStringLiteral("1"), QString()));
  EXPECT_FALSE(find<StringGrid>(form, "StringGrid1")->Cells(1, 1).isEmpty());
}

TEST_F(WindowTransferTest, ClosingDuringATransferEndsItFirstAndKeyCommandsWait) {
  form.FileOpen1Accept(writeTestConfig(folder));
  BlockConsole console;
  EmulatedLine line(3, console);
  TransferTiming slow = fastTiming();
  slow.writePause = milliseconds(20);
  form.Transfer().setTiming(slow);
  std::optional<bool> closedAtOnce;
  bool recoveryAsked = true;
  auto* poll = new QTimer(&form);
  QObject::connect(poll, &QTimer::timeout, poll, [&] {
    if (console.lastSession().blocks.size() < 5) return;
    poll->stop();
    const QKeyEvent recovery(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    recoveryAsked = form.FormKeyDown(recovery);
    closedAtOnce = form.close();
  });
  poll->start(5);

  action("WriteConfig")->trigger();

  ASSERT_TRUE(closedAtOnce.has_value());
  EXPECT_FALSE(*closedAtOnce);
  EXPECT_FALSE(recoveryAsked);
  ASSERT_EQ(fakeDialogs().messages.size(), 1U);
  EXPECT_EQ(fakeDialogs().messages.back().text, kLostLink);
  EXPECT_FALSE(form.State().RecoveryMode);
  EXPECT_LT(console.lastSession().blocks.size(), 100U);
  // The close comes once the transfer has returned, and closes the port.
  EXPECT_TRUE(processUntil([&] { return !form.isVisible(); }));
  EXPECT_FALSE(form.Transfer().CommPort1().Open());
  EXPECT_TRUE(line.pty().waitProgramClosed());
}

// The write reads every present device's table through the grid's loader, as a table button does:
// a table that exists but cannot be read stops the write with the refusal the encoder's file source
// gives, before anything is built or sent, instead of writing that device empty.
TEST_F(WindowTransferTest, F9RefusesATableThatCannotBeReadAndSendsNothing) {
  const QString config = writeTestConfig(folder);
  form.FileOpen1Accept(config);
  const QString table = folder.file(QStringLiteral("obj.tb1"));
  ASSERT_TRUE(QDir().mkdir(table));
  BlockConsole console;
  EmulatedLine line(3, console);

  action("WriteConfig")->trigger();

  ASSERT_EQ(fakeDialogs().messages.size(), 1U);
  EXPECT_EQ(fakeDialogs().messages[0].text,
            QStringLiteral("Не удалось прочитать таблицу извещателей %1. Запись в ПУ-П отменена.")
                .arg(table));
  EXPECT_EQ(fakeDialogs().messages[0].icon, MsgIcon::Error);
  EXPECT_TRUE(console.sessions().empty());
  EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("obj.bin"))));
  const WindowState after = now();
  EXPECT_FALSE(after.running);
  EXPECT_EQ(after.actions, (std::array<bool, 6>{true, true, true, true, true, true}));
  EXPECT_TRUE(after.screensVisible && after.screensEnabled);
}

// The window's transfers go through the port the program hands it: a write on a fake port that
// has no console asks it for COM1 to COM10 in turn, opens none of them and reports no console.
TEST(WindowPortTest, TheTransferSearchesThePortTheWindowWasGiven) {
  QApplication::setQuitOnLastWindowClosed(false);
  TempFolder folder;
  auto context = std::make_unique<QObject>();
  QObject* ctx = context.get();
  QElapsedTimer elapsed;
  elapsed.start();
  auto port = std::make_unique<FakePort>(
      [ctx](milliseconds delay, std::function<void()> action) {
        QTimer::singleShot(delay, ctx, std::move(action));
      },
      [&elapsed] { return milliseconds(elapsed.elapsed()); });
  FakePort& fake = *port;
  std::vector<int> asked;
  fake.exists = [&](int comNumber) {
    asked.push_back(comNumber);
    return false;
  };
  TForm1 form(std::move(port));
  context.release()->setParent(&form);  // pending port events end with the window
  form.Transfer().setTiming(fastTiming());
  form.FileOpen1Accept(writeTestConfig(folder));
  fakeDialogs().messages.clear();

  find<QAction>(form, "WriteConfig")->trigger();

  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(fake.opens, 0);
  ASSERT_EQ(fakeDialogs().messages.size(), 1U);
  EXPECT_EQ(fakeDialogs().messages[0].text, kNoConsoleForWrite);
  EXPECT_EQ(fakeDialogs().messages[0].caption, kNoConsoleCaption);
  EXPECT_FALSE(form.Transfer().Running());
}

// A scenario made on the scenario screen goes into the console in the menu-text bank.
TEST_F(WindowTransferTest, F9SendsTheScenariosMadeOnTheScreenInTheMenuTextBank) {
  const QString config = writeTestConfig(folder);
  form.FileOpen1Accept(config);
  const QByteArray file(32768, '\x5A');
  writeBytes(folder.file(QStringLiteral("rus.lng")), file);
  const auto* screen = find<ScenarioScreen>(form, "ScenarioScreen");
  ASSERT_FALSE(screen->HasScenarioModes());
  const auto choose = [&](const char* name, const char* text) {
    auto* box = find<QComboBox>(*screen, name);
    box->setCurrentIndex(box->findText(QString::fromUtf8(text)));
  };
  // Scenario 02 opened in the editor with Enter, as with a double click; step 1 is ComboBox2,
  // ComboBox11, ComboBox12 and SpinEdit1.
  auto* list = find<StringGrid>(*screen, "StringGrid3");
  list->setCurrentCell(1, 2);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(list, &enter);
  choose("ComboBox19", "2ПОЖ. В ЗОНЕ");
  choose("ComboBox20", "СКЛАД");
  choose("ComboBox2", "ППКП1");
  choose("ComboBox11", "03");
  choose("ComboBox12", "ВЫКЛ");
  find<QSpinBox>(*screen, "SpinEdit1")->setValue(10);
  find<QPushButton>(*screen, "Button1")->click();
  BlockConsole console;
  EmulatedLine line(3, console);

  action("WriteConfig")->trigger();

  ASSERT_EQ(fakeDialogs().messages.size(), 1U);
  EXPECT_EQ(fakeDialogs().messages.back().text, kWriteFinished);
  const BlockConsole::Session session = console.lastSession();
  ASSERT_EQ(session.blocks.size(), 1024U);
  const QByteArray sent =
      joined(std::vector<QByteArray>(session.blocks.begin() + 512, session.blocks.end()));
  EXPECT_TRUE(sent == patchedBank(file, config, 1));
  // Scenario 02: two fires in zone 2, then relay 3 of panel 1 off after 10 s.
  EXPECT_EQ(sent.mid(0x1300 + 48, 5).toHex(), QByteArray("71018a3e0a"));
  EXPECT_EQ(sent.mid(0x1300 + 48 + 5, 43), file.mid(0x1300 + 48 + 5, 43));
}

// The console holds the console and the panels up to the first absent one. A configuration with a
// present panel after an absent one is refused before anything happens, whatever the write would
// send: one message names those panels, no port is probed, no ".bin" is written, the menu-text
// bank is not read, and every file of the folder stays byte for byte (the tables' loader does not
// run either). An absent console is refused the same way, also when the bank is missing.
struct GapCase {
  const char* name;
  std::vector<const char*> counts;  // ПУ-П, ППКП1.. ; the rest "НЕТ"
  std::vector<int> steps;           // panels that scenario 01 switches, one step each
  bool recovery;                    // the recovery send was accepted (Ctrl+Alt+E)
  bool bank;                        // the menu-text bank is there
  std::vector<int> stranded;        // the panels the message names; none: the console is absent
  std::vector<int> absent;          // the absent panels before them
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class WindowGapTest : public WindowTransferTest, public ::testing::WithParamInterface<GapCase> {};

std::map<QString, QByteArray> filesOf(const TempFolder& folder) {
  std::map<QString, QByteArray> files;
  for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden)) {
    files[name] = readBytes(folder.file(name));
  }
  return files;
}

TEST_P(WindowGapTest, F9RefusesPanelsAfterAnAbsentOneBeforeAnythingIsWritten) {
  const GapCase& c = GetParam();
  std::string text = "[СИСТЕМА]\nНАИМЕНОВАНИЕ=КАЛВО\n[ПРИБОРЫ]\n";
  for (std::size_t device = 0; device <= 8; ++device) {
    const std::string key = device == 0 ? "ПУ-П" : "ППКП" + std::to_string(device);
    const std::string count = device < c.counts.size() ? c.counts[device] : "НЕТ";
    text += key + "=" + count + "\n";
    if (count == "НЕТ") continue;
    const std::string table = "[И" + std::to_string(device) +
                              "1-01]\nТИП=ДЫМОВОЙ\nЗОНА=ВХОД\nТЕКСТ=КОРИДОР " +
                              std::to_string(device) + "\nСОСТОЯНИЕ=ВКЛ\n";
    writeBytes(folder.file(QStringLiteral("obj.tb%1").arg(device)), cp1251Lines(table.c_str()));
  }
  text += "[ЗОНА]\n1=ВХОД\n";
  for (const int panel : c.stranded) {
    text += "[РЕЛЕ " + std::to_string(panel) + "1]\nРЕЖИМ=ПОЖАР\nЗАДЕРЖКА=4\n";
  }
  if (!c.steps.empty()) {
    text += "[СЦЕНАРИЙ 01]\nРЕЖИМ=2\n";
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      text +=
          "ШАГ 0" + std::to_string(i + 1) + "=ППКП" + std::to_string(c.steps[i]) + "/01/ВКЛ /000\n";
    }
  }
  const QString config = folder.file(QStringLiteral("obj.cnf"));
  writeBytes(config, cp1251Lines(text.c_str()));
  if (c.bank) writeBytes(folder.file(QStringLiteral("rus.lng")), QByteArray(32768, '\x5A'));
  form.FileOpen1Accept(config);
  form.State().RecoveryMode = c.recovery;
  BlockConsole console;
  EmulatedLine line(3, console);
  const std::map<QString, QByteArray> before = filesOf(folder);
  fakeDialogs().messages.clear();

  child<QAction>(form, QStringLiteral("WriteConfig"))->trigger();

  ASSERT_EQ(fakeDialogs().messages.size(), 1U);
  const ShownMessage& shown = fakeDialogs().messages[0];
  const EncodeError refusal = c.stranded.empty()
                                  ? EncodeError::noConsole()
                                  : EncodeError::panelsAfterGap(c.stranded, c.absent);
  EXPECT_EQ(shown.text, refusal.message());
  EXPECT_EQ(shown.icon, MsgIcon::Error);
  EXPECT_TRUE(console.sessions().empty());
  EXPECT_FALSE(form.Transfer().CommPort1().Open());
  EXPECT_TRUE(filesOf(folder) == before);
  for (const char* action :
       {"FileOpen1", "NewConfig", "ReadConfig", "PrintConfig", "WriteConfig"}) {
    EXPECT_TRUE(child<QAction>(form, QString::fromUtf8(action))->isEnabled()) << action;
  }
  const auto* screens = child<QTabWidget>(form, QStringLiteral("PageControl1"));
  EXPECT_TRUE(screens->isVisible() && screens->isEnabled());
  EXPECT_FALSE(child<QProgressBar>(form, QStringLiteral("ProgressBar1"))->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, WindowGapTest,
    ::testing::Values(
        GapCase{"OnePanelNoSteps", {"-8", "НЕТ", "-8"}, {}, false, true, {2}, {1}},
        GapCase{"OnePanelWithAStep", {"-8", "НЕТ", "-8"}, {2}, false, true, {2}, {1}},
        GapCase{"OnePanelWithAStepNoBank", {"-8", "НЕТ", "-8"}, {2}, false, false, {2}, {1}},
        GapCase{"OnePanelBankByRecovery", {"-8", "НЕТ", "-8"}, {}, true, true, {2}, {1}},
        GapCase{"TwoPanelsBehindOneGapNoSteps",
                {"-4", "-8", "НЕТ", "-8", "-4"},
                {},
                false,
                true,
                {3, 4},
                {2}},
        GapCase{"TwoPanelsBehindOneGapWithSteps",
                {"-4", "-8", "НЕТ", "-8", "-4"},
                {1, 3, 4},
                false,
                true,
                {3, 4},
                {2}},
        GapCase{
            "TwoGapsNoSteps", {"-8", "НЕТ", "-8", "НЕТ", "-4"}, {}, false, true, {2, 4}, {1, 3}},
        GapCase{"TwoGapsWithStepsAndRecovery",
                {"-8", "НЕТ", "-8", "НЕТ", "-4"},
                {2, 4},
                true,
                true,
                {2, 4},
                {1, 3}},
        GapCase{"NoConsoleWithAStepNoBank", {"НЕТ", "-8"}, {1}, false, false, {}, {}}),
    [](const ::testing::TestParamInfo<GapCase>& gap) { return std::string(gap.param.name); });

}  // namespace
}  // namespace kalvo::test
