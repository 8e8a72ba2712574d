// The service commands in the window: what each sends for the address fields, taken from the
// port; their state rules, the detector field's check, the full queue and the shortcuts.
#include "service/ui/commandpages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "common/inifile.h"
#include "service/settings/servicefiles.h"
#include "service/ui/addressbox.h"
#include "service/ui/mainwindow.h"
#include "service/ui/statusline.h"
#include "tests/service/protocolfixture.h"
#include "tests/support/fakeservices.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo::service::test {
namespace {

using namespace std::chrono_literals;
using kalvo::test::cp1251Lines;
using kalvo::test::fakeDialogs;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;

constexpr std::uint8_t kDebugRequest = 0x0E;

std::string hexText(const Bytes& bytes) {
  QByteArray b(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return b.toHex(' ').toUpper().toStdString();
}

std::vector<std::string> hexTexts(const std::vector<Bytes>& frames) {
  std::vector<std::string> texts;
  texts.reserve(frames.size());
  for (const Bytes& f : frames) texts.push_back(hexText(f));
  return texts;
}

// The window on a fake port in the remote mode (its files in a folder of its own), at a fiftieth
// of the protocol's times. The link unit greets every open with "!", every frame is confirmed
// from its destination; the frames that left are kept, the poll's own debug requests aside.
// Systems registered: 7 with "ППКП1" = "-8"; 8 with "-4", "-8"; 9 with "НЕТ", "-8".
class CommandWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("KALVO_DATA_DIR", folder.path().toLocal8Bit());
    writeBytes(folder.file(QStringLiteral("KalvoServiceP.ini")),
               cp1251Lines("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=0\n"));
    auto context = std::make_unique<QObject>();
    QObject* ctx = context.get();
    auto port = std::make_unique<FakePort>(
        [ctx](milliseconds delay, std::function<void()> action) {
          QTimer::singleShot(delay, ctx, std::move(action));
        },
        [] { return milliseconds(0); });
    fake = port.get();
    fake->writerDelay = 1ms;
    fake->onOpened = [this] { fake->receive({kLinkAck}, 2ms); };
    fake->onFrame = [this](const Bytes& f) {
      if (f[2] != kDebugRequest) frames.push_back(f);
      fake->receive(frameBytes(0x20, f[0], f[2], f[3], f[4]), 2ms);
    };
    form = std::make_unique<TForm1>(std::move(port), ServiceTiming{}.scaled(0.02));
    context.release()->setParent(form.get());
    registerSystem(7, "ППКП1=-8\n");
    registerSystem(8, "ППКП1=-4\nППКП2=-8\n");
    registerSystem(9, "ППКП1=НЕТ\nППКП2=-8\n");
    // The remote mode starts with link unit 1's reset; the commands under test come after it.
    EXPECT_TRUE(sendAll());
    EXPECT_EQ(hexTexts(frames), std::vector<std::string>{"20 20 82 00 00 00 3D"});
    frames.clear();
  }
  void TearDown() override {
    form.reset();
    qunsetenv("KALVO_DATA_DIR");
  }

  void registerSystem(int address, const char* panels) {
    const QString path = folder.file(QStringLiteral("система%1.cnf").arg(address));
    writeConfig(path, panels);
    w().Settings().WriteString(settings::kAddress, settings::addressKey(address), path);
  }
  static void writeConfig(const QString& path, const char* panels) {
    writeBytes(path,
               cp1251Lines(("[СИСТЕМА]\n[ПРИБОРЫ]\nПУ-П=-8\n" + std::string(panels)).c_str()));
  }

  TForm1& w() const { return *form; }
  template <class T>
  T* find(const char* name) const {
    return kalvo::test::child<T>(*form, QString::fromLatin1(name));
  }
  QAction* action(const char* name) const { return find<QAction>(name); }
  QString panel(const char* name) const { return find<QLabel>(name)->text(); }
  QString hint() const { return find<QLabel>("DetectorHint")->text(); }

  void setFields(int linkUnit, int system, const char* detector) {
    w().Address().setLinkUnit(linkUnit);
    w().Address().setConsoleAddress(system);
    w().Address().setDetector(QString::fromUtf8(detector));
  }

  int queued() const {
    int n = 0;
    for (const CommandSlot& s : w().Protocol().CommandQueue()) n += s.TriesLeft != 0 ? 1 : 0;
    return n;
  }
  // The waiting commands as frames, in slot order.
  std::vector<std::string> queuedFrames() const {
    std::vector<Bytes> waiting;
    for (const CommandSlot& s : w().Protocol().CommandQueue()) {
      if (s.TriesLeft != 0) waiting.push_back(frameBytes(s.Dest, s.Src, s.Code, s.Arg1, s.Arg2));
    }
    return hexTexts(waiting);
  }
  bool sendAll() {
    return QTest::qWaitFor([this] { return queued() == 0 && !w().Protocol().ExchangeUnderWay(); },
                           20000);
  }
  void stopPolling() { find<QTimer>("Timer2")->stop(); }

  TempFolder folder;
  FakePort* fake = nullptr;
  std::unique_ptr<TForm1> form;
  std::vector<Bytes> frames;
};

// Every command: the frames it sends for the address fields, as they leave the port, and the
// text the status field shows. The first two rows are the control test of console 12 and
// detector 5 on line 2 of panel 1 switched on in system 7.
TEST_F(CommandWindowTest, EveryCommandSendsItsFramesForTheAddressFields) {
  const struct {
    const char* action;
    int linkUnit;
    int system;
    const char* detector;
    std::vector<const char*> frames;
    const char* status;  // nullptr: unchanged
    bool warning;        // "АДС №1 включен всегда!"
  } cases[] = {
      {"ControlPU", 1, 12, "И01-01", {"0C 20 82 00 00 00 51"}, "КОМАНДА: КОНТРОЛЬ", false},
      {"DatOn", 1, 7, "И12-05", {"07 20 8A 09 04 00 41"}, "КОМАНДА: ВКЛ.ИЗВЕЩАТЕЛЬ", false},
      {"SoundOff", 1, 12, "И01-01", {"0C 20 84 00 00 00 4F"}, "КОМАНДА: ЗВУК.ОТКЛ", false},
      {"DatOff", 1, 7, "И12-05", {"07 20 8A 89 04 00 C1"}, "КОМАНДА: ВЫКЛ.ИЗВЕЩАТЕЛЬ", false},
      {"AddrPB", 1, 7, "И12-05", {"07 20 8C 89 04 00 BF"}, "КОМАНДА: АДРЕС --> РВ", false},
      {"PBAddr", 1, 7, "И12-05", {"07 20 8C 09 04 00 3F"}, "КОМАНДА: РВ --> АДРЕС", false},
      {"LedOn", 1, 7, "И12-05", {"07 20 90 09 04 00 3B"}, "КОМАНДА: ВКЛ. СВЕТОДИОД", false},
      {"LedOff", 1, 7, "И12-05", {"07 20 90 89 04 00 BB"}, "КОМАНДА: ВЫКЛ.СВЕТОДИОД", false},
      {"OtladOn", 1, 7, "И12-05", {"07 20 8E 09 04 00 3D"}, "КОМАНДА: ВКЛ.ОТЛАДКУ", false},
      {"OtladOff", 1, 7, "И12-05", {"07 20 8E 89 04 00 BD"}, "КОМАНДА: ВЫКЛ.ОТЛАДКУ", false},
      // A console detector: line 3 of the console is index 2 whatever the panels.
      {"DatOn", 1, 7, "И03-10", {"07 20 8A 02 09 00 43"}, "КОМАНДА: ВКЛ.ИЗВЕЩАТЕЛЬ", false},
      {"DatOn", 1, 8, "И21-05", {"08 20 8A 0C 04 00 3D"}, "КОМАНДА: ВКЛ.ИЗВЕЩАТЕЛЬ", false},
      // A panel missing before: ППКП2's first line follows the console's eight.
      {"DatOn", 1, 9, "И21-01", {"09 20 8A 08 00 00 44"}, "КОМАНДА: ВКЛ.ИЗВЕЩАТЕЛЬ", false},
      // The panel commands go twice, for the last line of the panel.
      {"PPKPOn",
       1,
       8,
       "И21-05",
       {"08 20 8A 13 3F 00 FB", "08 20 8A 13 3F 00 FB"},
       "КОМАНДА: ВКЛЮЧИТЬ ППКП",
       false},
      {"PPKPOff",
       1,
       8,
       "И21-05",
       {"08 20 8A 93 3F 00 7B", "08 20 8A 93 3F 00 7B"},
       "КОМАНДА: ВЫКЛЮЧИТЬ ППКП",
       false},
      {"PPKPOn",
       1,
       8,
       "И11-01",
       {"08 20 8A 0B 3F 00 03", "08 20 8A 0B 3F 00 03"},
       "КОМАНДА: ВКЛЮЧИТЬ ППКП",
       false},
      // Consoles through their link unit: 32 for unit 1, otherwise 32 + the unit.
      {"PUOn", 1, 7, "И01-01", {"20 20 8A 00 07 00 2E"}, "КОМАНДА: ВКЛЮЧИТЬ ПУ", false},
      {"PUOn", 2, 7, "И01-01", {"22 20 8A 00 07 00 2C"}, "КОМАНДА: ВКЛЮЧИТЬ ПУ", false},
      {"PUOff", 2, 7, "И01-01", {"22 20 8A 80 07 00 AC"}, "КОМАНДА: ВЫКЛЮЧИТЬ ПУ", false},
      // Unit 5 has no address on the bus: 37 would be a console's.
      {"PUOn", 5, 7, "И01-01", {}, nullptr, false},
      {"PUOff", 5, 7, "И01-01", {}, nullptr, false},
      // Link units: switched through unit 1, then reset; unit 1 is always on.
      {"AdsOn",
       3,
       7,
       "И01-01",
       {"20 20 8A 00 23 00 12", "23 20 82 00 00 00 3A"},
       " КОМАНДА: СБРОС АДС",
       false},
      {"AdsOff", 3, 7, "И01-01", {"20 20 8A 80 23 00 92"}, " КОМАНДА: ВЫКЛЮЧИТЬ АДС", false},
      {"AdsOn", 1, 7, "И01-01", {"20 20 82 00 00 00 3D"}, " КОМАНДА: СБРОС АДС", true},
      {"AdsOff", 1, 7, "И01-01", {}, nullptr, true},
      {"AdsOn", 5, 7, "И01-01", {}, nullptr, false},
      {"AdsOff", 5, 7, "И01-01", {}, nullptr, false},
      // Not a detector of the system: nothing goes out.
      {"DatOn", 1, 8, "И15-01", {}, nullptr, false},
      {"PPKPOn", 1, 12, "И11-01", {}, nullptr, false},
      {"OtladOn", 1, 7, "И12-0", {}, nullptr, false},
  };
  const QString unchanged = QStringLiteral("(unchanged)");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.action << " АДС " << c.linkUnit << " ПУ " << c.system << " " << c.detector);
    setFields(c.linkUnit, c.system, c.detector);
    w().Status().setCommandText(unchanged);
    frames.clear();
    fakeDialogs().messages.clear();
    action(c.action)->trigger();
    // Before the poll shows its own texts (the debug mode's requests).
    EXPECT_EQ(panel("Panel13"),
              c.status ? QStringLiteral("          ") + QString::fromUtf8(c.status) : unchanged);
    ASSERT_TRUE(sendAll());

    std::vector<std::string> expected(c.frames.begin(), c.frames.end());
    EXPECT_EQ(hexTexts(frames), expected);
    ASSERT_EQ(fakeDialogs().messages.size(), c.warning ? 1u : 0u);
    if (c.warning) {
      const auto& shown = fakeDialogs().messages.front();
      EXPECT_EQ(shown.text, QStringLiteral("АДС №1 включен всегда!"));
      EXPECT_EQ(shown.caption, QStringLiteral("Предупреждение"));
      EXPECT_EQ(shown.icon, MsgIcon::Warning);
      EXPECT_EQ(shown.buttons, MsgButtons{MsgOk});
    }
  }
  w().Protocol().setDebugMode(false);
}

// The actions as the menus and the tree's popup menus find them, with their captions and
// shortcuts; each button runs its action and carries a caption of its own, on its page.
TEST_F(CommandWindowTest, CommandsAreLabelledAsTheOperatorKnowsThem) {
  stopPolling();
  const struct {
    const char* action;
    const char* caption;
    QList<QKeySequence> keys;
    const char* button;
    const char* buttonCaption;
    const char* page;
  } cases[] = {
      {"ControlPU", "Контроль ПУ", {Qt::Key_F5}, "BitBtn1", "КОНТОРОЛЬ ПУ", "TabSheet1"},
      {"SoundOff", "Откл.звук ПУ", {Qt::Key_F6}, "BitBtn2", "ОТКЛ.ЗВУК ПУ", "TabSheet1"},
      {"PPKPOn", "Включить ППКП", {}, "BitBtn3", "ВКЛЮЧИТЬ ППКП", "TabSheet1"},
      {"PPKPOff", "Выключить ППКП", {}, "BitBtn4", "ВЫКЛЮЧИТЬ ППКП", "TabSheet1"},
      {"DatOn",
       "Вкл. извещатель",
       {QKeySequence(Qt::CTRL | Qt::Key_Insert)},
       "BitBtn5",
       "ВКЛ. ИЗВЕЩАТЕЛЬ",
       "TabSheet1"},
      {"DatOff",
       "Выкл.извещатель",
       {QKeySequence(Qt::CTRL | Qt::Key_Delete)},
       "BitBtn6",
       "ВЫКЛ.ИЗВЕШАТЕЛЬ",
       "TabSheet1"},
      {"AddrPB",
       "Адрес --> РВ",
       {QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
       "BitBtn7",
       "АДРЕС --> РВ",
       "TabSheet1"},
      {"PBAddr",
       "РВ --> Адрес",
       {QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
       "BitBtn8",
       "РВ --> АДРЕС",
       "TabSheet1"},
      {"OtladOn",
       "Вкл. отладку",
       {QKeySequence(Qt::CTRL | Qt::Key_O)},
       "BitBtn9",
       "ВКЛ. ОТЛАДКУ",
       "TabSheet2"},
      {"OtladOff", "Выкл.отладку", {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O)}, "", "", ""},
      {"LedOn",
       "Вкл. светодиод",
       {QKeySequence(Qt::CTRL | Qt::Key_L)},
       "BitBtn11",
       "ВКЛ.СВЕТОДИОД",
       "TabSheet2"},
      {"LedOff",
       "Выкл.светодиод",
       {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L)},
       "BitBtn10",
       "ВЫКЛ.СВЕТОДИОД",
       "TabSheet2"},
      {"PUOn", "Включить ПУ", {}, "BitBtn12", "ВКЛЮЧИТЬ ПУ", "TabSheet3"},
      {"PUOff", "Выключить ПУ", {}, "BitBtn13", "ВЫКЛЮЧИТЬ ПУ", "TabSheet3"},
      {"AdsOn", "Включить АДС", {}, "BitBtn14", "ВКЛЮЧИТЬ АДС", "TabSheet3"},
      {"AdsOff", "Выключить АДС", {}, "BitBtn15", "ВЫКЛЮЧИТЬ АДС", "TabSheet3"},
  };
  setFields(2, 8, "И21-05");
  ASSERT_EQ(w().Pages().CommandActions().size(), 16);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    QAction* a = action(c.action);
    EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(a->shortcuts(), c.keys);
    EXPECT_TRUE(w().actions().contains(a));  // the shortcuts work anywhere in the window
    EXPECT_TRUE(a->isEnabled());
    if (*c.button == '\0') continue;
    auto* button = find<QPushButton>(c.button);
    EXPECT_EQ(button->text(), QString::fromUtf8(c.buttonCaption));
    EXPECT_EQ(button->parentWidget()->objectName(), QString::fromLatin1(c.page));
    // A click runs the action: its status text is shown.
    w().Status().setCommandText({});
    button->click();
    EXPECT_TRUE(panel("Panel13").startsWith(QStringLiteral("          ")));
  }
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// The debug mode: its button turns into the debug-off one, the debug fields and the warning
// show, the page "Отладка" comes up, and each new detector in the field is asked for again.
TEST_F(CommandWindowTest, DebugModeFollowsTheDetectorFieldUntilItIsSwitchedOff) {
  stopPolling();
  setFields(1, 7, "И11-01");
  auto* button = find<QPushButton>("BitBtn9");
  const auto fieldsShown = [this] {
    return !find<QLineEdit>("Edit2")->isHidden() && !find<QLabel>("Label6")->isHidden();
  };
  EXPECT_FALSE(fieldsShown());
  button->click();
  EXPECT_TRUE(w().Protocol().DebugMode());
  EXPECT_EQ(queuedFrames(), std::vector<std::string>{"07 20 8E 08 00 00 42"});
  EXPECT_EQ(panel("Panel17"), kDebugModeWarning);
  EXPECT_EQ(panel("Panel13"), QStringLiteral("          КОМАНДА: ВКЛ.ОТЛАДКУ"));
  EXPECT_EQ(w().Pages().ActivePageIndex(), 1);
  EXPECT_EQ(button->text(), QStringLiteral("ВЫКЛ.ОТЛАДКУ"));
  EXPECT_TRUE(fieldsShown());

  // The tree selects another detector, with another page active: debug mode for it.
  w().Pages().setActivePageIndex(0);
  w().Address().setDetector(QStringLiteral("И11-02"));
  EXPECT_EQ(queuedFrames(),
            (std::vector<std::string>{"07 20 8E 08 00 00 42", "07 20 8E 08 01 00 41"}));
  EXPECT_EQ(w().Pages().ActivePageIndex(), 1);
  // The same detector again changes nothing; a text being typed asks nothing and shows no box.
  w().Address().setDetector(QStringLiteral("И11-02"));
  find<QLineEdit>("Edit1")->setText(QStringLiteral("И11-0"));
  EXPECT_EQ(queued(), 2);
  EXPECT_FALSE(hint().isEmpty());
  find<QLineEdit>("Edit1")->setText(QStringLiteral("И11-03"));
  EXPECT_EQ(queued(), 3);
  EXPECT_TRUE(hint().isEmpty());

  w().Pages().setDebugData(DebugData{1, 2, 3});
  button->click();  // now the debug-off command
  EXPECT_FALSE(w().Protocol().DebugMode());
  EXPECT_EQ(queuedFrames().back(), "07 20 8E 88 02 00 C0");
  EXPECT_EQ(panel("Panel17"), QString());
  EXPECT_EQ(panel("Panel13"), QStringLiteral("          КОМАНДА: ВЫКЛ.ОТЛАДКУ"));
  EXPECT_EQ(button->text(), QStringLiteral("ВКЛ. ОТЛАДКУ"));
  EXPECT_FALSE(fieldsShown());
  EXPECT_EQ(find<QLineEdit>("Edit2")->text(), QString());
  // Out of debug mode a new detector asks nothing.
  w().Address().setDetector(QStringLiteral("И11-04"));
  EXPECT_EQ(queued(), 4);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// A command given while eight wait is not lost without notice: the warning field says so until a
// command goes into the queue again. The debug-off command that found no slot keeps its button
// and the debug fields, so that it can be given again.
TEST_F(CommandWindowTest, AFullQueueIsSaidAndTheDebugOffCommandCanBeGivenAgain) {
  stopPolling();
  setFields(2, 8, "И21-05");
  for (int i = 0; i < 7; ++i) action("ControlPU")->trigger();
  EXPECT_EQ(panel("Panel17"), QString());
  action("PPKPOn")->trigger();  // one of its two frames finds a slot
  EXPECT_EQ(queued(), 8);
  EXPECT_EQ(queuedFrames().back(), "08 20 8A 13 3F 00 FB");
  EXPECT_EQ(panel("Panel17"), kQueueFullWarning);
  // The link unit's state stays as it was when its frame found no slot.
  action("AdsOn")->trigger();
  EXPECT_FALSE(w().Settings().SectionExists(settings::linkUnitSection(2)));
  EXPECT_EQ(panel("Panel13"), QStringLiteral("           КОМАНДА: ВКЛЮЧИТЬ АДС"));

  // Debug mode on: the mode and the fields, although its frame found no slot.
  action("OtladOn")->trigger();
  EXPECT_TRUE(w().Protocol().DebugMode());
  EXPECT_EQ(panel("Panel17"), kQueueFullWarning);
  action("OtladOff")->trigger();
  EXPECT_FALSE(w().Protocol().DebugMode());
  EXPECT_EQ(panel("Panel17"), kQueueFullWarning);
  EXPECT_EQ(find<QPushButton>("BitBtn9")->text(), QStringLiteral("ВЫКЛ.ОТЛАДКУ"));
  EXPECT_FALSE(find<QLineEdit>("Edit2")->isHidden());

  find<QTimer>("Timer2")->start();
  ASSERT_TRUE(sendAll());
  stopPolling();
  find<QPushButton>("BitBtn9")->click();
  EXPECT_EQ(queuedFrames(), std::vector<std::string>{"08 20 8E 8C 04 00 B9"});
  EXPECT_EQ(panel("Panel17"), QString());
  EXPECT_EQ(find<QPushButton>("BitBtn9")->text(), QStringLiteral("ВКЛ. ОТЛАДКУ"));
  EXPECT_TRUE(find<QLineEdit>("Edit2")->isHidden());
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// A console command through link unit 5, which has no bus address, sends nothing and says why in
// the warning field, as a full queue does, until a command goes into the queue again (in the debug
// mode the debug warning comes back then).
TEST_F(CommandWindowTest, AConsoleCommandThroughUnitFiveSaysWhyNothingGoesOut) {
  stopPolling();
  w().show();
  w().Pages().setActivePageIndex(2);
  const QString refused = QStringLiteral("КОМАНДА НЕ ПРИНЯТА: АДС №5 БЕЗ АДРЕСА");
  for (const bool debug : {false, true}) {
    for (const char* command : {"PUOn", "PUOff"}) {
      SCOPED_TRACE(testing::Message() << command << (debug ? " in the debug mode" : ""));
      const QString before = debug ? kDebugModeWarning : QString();
      w().Protocol().setDebugMode(debug);
      w().Status().setWarningText(before);
      w().Status().setCommandText(QStringLiteral("(unchanged)"));
      setFields(5, 7, "И01-01");
      action(command)->trigger();
      EXPECT_EQ(queued(), 0);
      EXPECT_EQ(panel("Panel17"), refused);
      EXPECT_EQ(panel("Panel13"), QStringLiteral("(unchanged)"));
      EXPECT_EQ(kalvo::test::layoutProblems(w()).join(u'\n').toStdString(), "");
      kalvo::test::saveRender(
          w(), QStringLiteral("commands-unit5-%1").arg(QString::fromLatin1(command)));

      w().Address().setLinkUnit(2);
      action(command)->trigger();
      EXPECT_EQ(queued(), 1);
      EXPECT_EQ(panel("Panel17"), before);
      find<QTimer>("Timer2")->start();
      ASSERT_TRUE(sendAll());
      stopPolling();
    }
  }
  w().Protocol().setDebugMode(false);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// The panel and detector commands only act on a detector of the system at the console address:
// otherwise they are disabled, with their buttons, and the address box says why. The check
// follows the fields and the system's files.
TEST_F(CommandWindowTest, ADetectorOutsideTheSystemDisablesItsCommandsAndSaysWhy) {
  stopPolling();
  const char* const fieldCommands[] = {"PPKPOn", "PPKPOff", "DatOn",    "DatOff", "AddrPB",
                                       "PBAddr", "OtladOn", "OtladOff", "LedOn",  "LedOff"};
  const auto enabled = [&](bool expected) {
    for (const char* name : fieldCommands) EXPECT_EQ(action(name)->isEnabled(), expected) << name;
    EXPECT_EQ(find<QPushButton>("BitBtn5")->isEnabled(), expected);
    EXPECT_EQ(find<QPushButton>("BitBtn7")->isEnabled(), expected);
    EXPECT_EQ(find<QPushButton>("BitBtn9")->isEnabled(), expected);
    EXPECT_TRUE(action("ControlPU")->isEnabled());
    EXPECT_TRUE(action("PUOn")->isEnabled());
  };
  setFields(1, 8, "И15-01");
  enabled(false);
  EXPECT_EQ(hint(), QStringLiteral("У ППКП1 линии 1-4"));
  EXPECT_EQ(find<QLineEdit>("Edit1")->toolTip(), hint());
  find<QPushButton>("BitBtn7")->click();
  action("DatOn")->trigger();
  w().Pages().DatOnExecute();  // also when run from elsewhere
  EXPECT_EQ(queued(), 0);

  find<QLineEdit>("Edit1")->setText(QStringLiteral("И14-01"));
  enabled(true);
  EXPECT_EQ(hint(), QString());
  find<QSpinBox>("SpinEdit2")->setValue(12);
  enabled(false);
  EXPECT_EQ(hint(), QStringLiteral("Система с адресом 12 не зарегистрирована"));
  find<QSpinBox>("SpinEdit2")->setValue(8);
  enabled(true);

  // The event decoding forbids the panel commands; the detector's own stay.
  w().Pages().setPanelCommandsAllowed(false);
  EXPECT_FALSE(action("PPKPOn")->isEnabled());
  EXPECT_FALSE(find<QPushButton>("BitBtn3")->isEnabled());
  EXPECT_TRUE(action("DatOn")->isEnabled());
  find<QLineEdit>("Edit1")->setText(QStringLiteral("И15-01"));
  find<QLineEdit>("Edit1")->setText(QStringLiteral("И14-01"));
  EXPECT_FALSE(action("PPKPOff")->isEnabled());
  w().Pages().setPanelCommandsAllowed(true);
  enabled(true);

  // The configurator takes panel 1 out meanwhile: the command finds out when it runs.
  writeConfig(folder.file(QStringLiteral("система8.cnf")), "ППКП1=НЕТ\nППКП2=-8\n");
  action("DatOn")->trigger();
  EXPECT_EQ(queued(), 0);
  enabled(false);
  EXPECT_EQ(hint(), QStringLiteral("ППКП1 нет в системе 08"));
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// Keys that the detector field would take for itself (copy, paste, cut, delete a word) run the
// commands from it; letters work under the Russian layout, which gives Cyrillic keys.
TEST_F(CommandWindowTest, CommandKeysReachTheCommandsFromTheDetectorField) {
  stopPolling();
  setFields(1, 7, "И12-05");
  w().show();
  w().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
  auto* edit = find<QLineEdit>("Edit1");
  edit->setFocus();
  QApplication::clipboard()->setText(QStringLiteral("И99-99"));

  const auto pressLatin = [edit](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(edit, key, modifiers);
  };
  // As the Russian layout delivers the keys O ('Щ') and L ('Д'): the Cyrillic key, the native
  // virtual key of the Latin letter.
  const auto pressRussian = [edit](char16_t letter, quint32 native, Qt::KeyboardModifiers m) {
    QKeyEvent press(QEvent::KeyPress, letter, m, 0, native, 0, QString(QChar(letter).toLower()));
    QApplication::sendEvent(edit, &press);
  };
  const struct {
    const char* name;
    std::function<void()> press;
    const char* frame;
  } cases[] = {
      {"Ctrl+Ins", [&] { pressLatin(Qt::Key_Insert, Qt::ControlModifier); },
       "07 20 8A 09 04 00 41"},
      {"Ctrl+Del", [&] { pressLatin(Qt::Key_Delete, Qt::ControlModifier); },
       "07 20 8A 89 04 00 C1"},
      {"Shift+Ins", [&] { pressLatin(Qt::Key_Insert, Qt::ShiftModifier); }, "07 20 8C 09 04 00 3F"},
      {"Shift+Del", [&] { pressLatin(Qt::Key_Delete, Qt::ShiftModifier); }, "07 20 8C 89 04 00 BF"},
      {"Ctrl+PgUp", [&] { pressLatin(Qt::Key_PageUp, Qt::ControlModifier); },
       "07 20 8C 89 04 00 BF"},
      {"keypad Ctrl+Ins",
       [&] { pressLatin(Qt::Key_Insert, Qt::ControlModifier | Qt::KeypadModifier); },
       "07 20 8A 09 04 00 41"},
      {"F5", [&] { pressLatin(Qt::Key_F5, Qt::NoModifier); }, "07 20 82 00 00 00 56"},
      {"F6", [&] { pressLatin(Qt::Key_F6, Qt::NoModifier); }, "07 20 84 00 00 00 54"},
      {"Ctrl+L", [&] { pressLatin(Qt::Key_L, Qt::ControlModifier); }, "07 20 90 09 04 00 3B"},
      {"Ctrl+Д", [&] { pressRussian(u'Д', 'l', Qt::ControlModifier); }, "07 20 90 09 04 00 3B"},
      {"Ctrl+Alt+Д", [&] { pressRussian(u'Д', 'l', Qt::ControlModifier | Qt::AltModifier); },
       "07 20 90 89 04 00 BB"},
      {"Ctrl+Щ", [&] { pressRussian(u'Щ', 'o', Qt::ControlModifier); }, "07 20 8E 09 04 00 3D"},
      {"Ctrl+Alt+Щ", [&] { pressRussian(u'Щ', 'o', Qt::ControlModifier | Qt::AltModifier); },
       "07 20 8E 89 04 00 BD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = queued();
    w().Pages().setActivePageIndex(0);
    edit->selectAll();
    c.press();
    ASSERT_EQ(queued(), before + 1);
    EXPECT_EQ(queuedFrames().back(), c.frame);
    EXPECT_EQ(edit->text(), QStringLiteral("И12-05"));  // nothing pasted, cut or deleted
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("И99-99"));  // nothing copied
    if (std::string(c.name) == "Ctrl+PgUp") {
      EXPECT_EQ(w().Pages().ActivePageIndex(), 0);  // PgUp with Ctrl is no page key
    }
    if (queued() == 8) {
      find<QTimer>("Timer2")->start();
      ASSERT_TRUE(sendAll());
      stopPolling();
    }
  }
  w().Protocol().setDebugMode(false);

  // A command that cannot run leaves its key to the field.
  edit->setText(QStringLiteral("И1"));
  edit->end(false);
  QApplication::clipboard()->setText(QStringLiteral("2-05"));
  pressLatin(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("И12-05"));
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// Switching a link unit stores its state in the settings and tells the tree; unit 1 is only
// warned about, and a unit without a bus address changes nothing.
TEST_F(CommandWindowTest, LinkUnitStateIsStoredAndTold) {
  stopPolling();
  std::vector<std::pair<int, bool>> told;
  QObject::connect(&w().Pages(), &CommandPages::linkUnitSwitched,
                   [&](int unit, bool on) { told.emplace_back(unit, on); });
  const auto stored = [this](int unit) {
    return w().Settings().ReadString(settings::linkUnitSection(unit), settings::kState, "-");
  };
  setFields(3, 7, "И01-01");
  action("AdsOn")->trigger();
  EXPECT_EQ(stored(3), QStringLiteral("ВКЛ"));
  action("AdsOff")->trigger();
  EXPECT_EQ(stored(3), QStringLiteral("ВЫКЛ"));
  for (const int unit : {1, 5}) {
    w().Address().setLinkUnit(unit);
    action("AdsOn")->trigger();
    action("AdsOff")->trigger();
  }
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}}));
  EXPECT_EQ(stored(1), QStringLiteral("-"));  // no settings of a new file in this folder
  EXPECT_EQ(stored(5), QStringLiteral("-"));
  EXPECT_EQ(fakeDialogs().messages.size(), 2u);  // unit 1, on and off
}

// The pages and the address box with the longest texts they show: nothing overlaps, nothing is
// cut.
TEST_F(CommandWindowTest, PagesShowEveryTextWithoutOverlaps) {
  stopPolling();
  w().show();
  setFields(2, 12, "И21-05");
  ASSERT_EQ(hint(), QStringLiteral("Система с адресом 12 не зарегистрирована"));
  for (int page = 0; page < CommandPages::kPageCount; ++page) {
    w().Pages().setActivePageIndex(page);
    EXPECT_EQ(kalvo::test::layoutProblems(w()).join(u'\n').toStdString(), "") << page;
    kalvo::test::saveRender(w(), QStringLiteral("commands-page%1").arg(page));
  }
  // Every hint and every command's status text fits.
  const QString hints[] = {
      QStringLiteral("Извещатель: И, прибор, линия, \"-\", номер (И01-01)"),
      QStringLiteral("Число линий ППКП5 в конфигурации: \"24 зн.\""),
      QStringLiteral("Нет файла конфигурации системы 99"),
  };
  int shown = 0;
  for (const QString& text : hints) {
    w().Address().setDetectorHint(text);
    EXPECT_EQ(kalvo::test::layoutProblems(w()).join(u'\n').toStdString(), "") << text.toStdString();
    kalvo::test::saveRender(w(), QStringLiteral("commands-hint%1").arg(++shown));
  }
  w().Address().setDetectorHint({});
  setFields(3, 8, "И21-05");
  for (QAction* a : w().Pages().CommandActions()) {
    a->trigger();
    EXPECT_EQ(kalvo::test::layoutProblems(w()).join(u'\n').toStdString(), "")
        << a->objectName().toStdString() << " " << panel("Panel13").toStdString();
    if (queued() >= 6) {
      find<QTimer>("Timer2")->start();
      ASSERT_TRUE(sendAll());
      stopPolling();
    }
  }
  w().Status().setWarningText(kQueueFullWarning);
  EXPECT_EQ(kalvo::test::layoutProblems(w()).join(u'\n').toStdString(), "");
  kalvo::test::saveRender(w(), QStringLiteral("commands-debug"));
}

}  // namespace
}  // namespace kalvo::service::test
