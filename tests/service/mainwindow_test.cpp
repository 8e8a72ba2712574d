#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cerrno>
#include <memory>

#include "common/inifile.h"
#include "common/paths.h"
#include "common/widgets/radiogroup.h"
#include "service/ui/addressbox.h"
#include "service/ui/commandpages.h"
#include "service/ui/mainwindow.h"
#include "service/ui/statusline.h"
#include "tests/service/protocolfixture.h"
#include "tests/support/fakeservices.h"
#include "tests/support/filedialoguser.h"
#include "tests/support/testfiles.h"
#include "tests/support/watchdog.h"
#include "tests/support/widgetcheck.h"

namespace kalvo::service::test {
namespace {

using namespace std::chrono_literals;
using kalvo::test::cp1251Lines;
using kalvo::test::fakeDialogs;
using kalvo::test::fakeShell;
using kalvo::test::folderWithRoomFor;
using kalvo::test::readBytes;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;

template <class T>
T* find(const TForm1& w, const char* name) {
  return kalvo::test::child<T>(w, QString::fromLatin1(name));
}

// Counts the presses of keys other than modifiers that reach a widget.
class KeyCounter : public QObject {
 public:
  int presses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() != Qt::Key_Shift) {
      ++presses;
    }
    return false;
  }
};

// The window on a fake port that runs on Qt's timers, with its files in a folder of its own.
class ServiceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { useFolder(folder.path()); }
  void TearDown() override {
    form.reset();
    qunsetenv("KALVO_DATA_DIR");
  }

  void useFolder(const QString& path) {
    dataDir = path;
    qputenv("KALVO_DATA_DIR", path.toLocal8Bit());
  }
  QString settingsPath() const { return dataDir + QStringLiteral("/KalvoServiceP.ini"); }
  void writeSettings(const char* utf8) { writeBytes(settingsPath(), cp1251Lines(utf8)); }

  TForm1& open(const ServiceTiming& timing = {}) {
    form.reset();
    auto context = std::make_unique<QObject>();
    QObject* ctx = context.get();
    elapsed.start();
    // With stampWrites, a byte's time on the line is when the window handed the first byte of
    // its write to the port (the writer pass was scheduled then), so that the port's own latency
    // does not blur the window's pauses.
    auto port = std::make_unique<FakePort>(
        [this, ctx](milliseconds delay, std::function<void()> action) {
          const milliseconds at = sinceOpen();
          QTimer::singleShot(delay, ctx, [this, at, action = std::move(action)] {
            scheduledAt = at;
            action();
          });
        },
        [this] { return stampWrites ? scheduledAt : sinceOpen(); });
    fake = port.get();
    form = std::make_unique<TForm1>(std::move(port), timing);
    context.release()->setParent(form.get());  // pending port events end with the window
    return *form;
  }

  static QStringList checkedPorts(TForm1& w) {
    QStringList names;
    for (const char* name : {"IniCOM1", "IniCOM2", "IniCOM3", "IniCOM4"}) {
      if (find<QAction>(w, name)->isChecked()) names << QString::fromLatin1(name);
    }
    return names;
  }

  milliseconds sinceOpen() const { return milliseconds(elapsed.elapsed()); }

  TempFolder folder;
  QString dataDir;
  QElapsedTimer elapsed;
  bool stampWrites = false;
  milliseconds scheduledAt{0};
  FakePort* fake = nullptr;
  std::unique_ptr<TForm1> form;
};

// What the first start writes into a settings file that was not there.
QByteArray firstRunSettings() {
  return cp1251Lines(
      "[COM-порт]\n"
      "НОМЕР=1\n"
      "[КОММУНИКАЦИЯ]\n"
      "УСТРОЙСТВО=0\n"
      "[УСТАНОВКА]\n"
      "СОСТОЯНИЕ=1\n"
      "[АДС 1]\n"
      "СОСТОЯНИЕ=ВКЛ\n");
}

TEST_F(ServiceWindowTest, FirstStartWritesTheSettingsOpensCom1AndShowsTheHelpOnce) {
  ServiceTiming timing;
  timing.firstRunHelpDelay = 50ms;
  TForm1& w = open(timing);
  EXPECT_EQ(readBytes(settingsPath()), firstRunSettings());
  EXPECT_TRUE(fake->Open());
  EXPECT_EQ(fake->ComNumber(), 1);
  EXPECT_EQ(checkedPorts(w), QStringList{QStringLiteral("IniCOM1")});
  EXPECT_EQ(find<RadioGroup>(w, "RadioGroup1")->ItemIndex(), 0);
  EXPECT_EQ(w.Protocol().Mode(), CommMode::Remote);
  EXPECT_TRUE(find<QTimer>(w, "Timer2")->isActive());
  EXPECT_TRUE(fakeShell().opened.isEmpty());

  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_FALSE(w.Settings().SectionExists(QStringLiteral("УСТАНОВКА")));
  ASSERT_TRUE(QTest::qWaitFor([] { return !fakeShell().opened.isEmpty(); }, 5000));
  EXPECT_EQ(fakeShell().opened, QStringList{besideProgram(QStringLiteral("help\\index.html"))});
  EXPECT_TRUE(fakeShell().opened.front().endsWith(QStringLiteral("/help/index.html")));

  // Later activations, and the next start, open no help page.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&w, &activate);
  QTest::qWait(150);
  EXPECT_EQ(fakeShell().opened.size(), 1);
  open(timing).show();
  QApplication::sendEvent(form.get(), &activate);
  QTest::qWait(150);
  EXPECT_EQ(fakeShell().opened.size(), 1);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// A settings file that is a link to a missing file (the settings kept elsewhere, not made yet) is
// written through: the window opens, the link stays, and the file it leads to gets the settings.
// A link into a folder that does not exist is reported at once, and the window opens all the same.
TEST_F(ServiceWindowTest, SettingsFileThatIsALinkOpensTheWindowAtOnce) {
  for (const bool folderExists : {true, false}) {
    SCOPED_TRACE(folderExists ? "a link to a missing file" : "a link into a missing folder");
    const QString kept =
        dataDir + (folderExists ? QStringLiteral("/kept") : QStringLiteral("/gone"));
    if (folderExists) {
      ASSERT_TRUE(QDir().mkpath(kept));
    }
    QFile::remove(settingsPath());
    ASSERT_EQ(::symlink(QFile::encodeName(kept + QStringLiteral("/KalvoServiceP.ini")).constData(),
                        QFile::encodeName(settingsPath()).constData()),
              0);
    fakeDialogs().messages.clear();
    {
      const kalvo::test::Watchdog watchdog("opening the window on a linked settings file");
      open();
    }
    EXPECT_TRUE(QFileInfo(settingsPath()).isSymLink());
    if (folderExists) {
      EXPECT_EQ(readBytes(kept + QStringLiteral("/KalvoServiceP.ini")), firstRunSettings());
      EXPECT_TRUE(fakeDialogs().messages.empty());
    } else {
      EXPECT_FALSE(QFileInfo::exists(kept));
      ASSERT_EQ(fakeDialogs().messages.size(), 1u);
      EXPECT_EQ(fakeDialogs().messages.front().text,
                QStringLiteral("Unable to write to ") + settingsPath());
    }
    form.reset();
  }
}

// The first-run mark in a settings file that can be read but not written: the error is shown
// once, not again at every activation of the window.
TEST_F(ServiceWindowTest, FirstRunMarkThatCannotBeErasedIsReportedOnce) {
  // A folder whose path leaves room for the settings file but not for the longer temporary file
  // that every write goes through: reading works, writing fails, for any user.
  useFolder(folderWithRoomFor(folder.path(), QStringLiteral("/KalvoServiceP.ini")));
  writeSettings("[COM-порт]\nНОМЕР=9\n[УСТАНОВКА]\nСОСТОЯНИЕ=1\n");
  ServiceTiming timing;
  timing.firstRunHelpDelay = 10ms;
  TForm1& w = open(timing);
  ASSERT_TRUE(fakeDialogs().messages.empty());

  QEvent activate(QEvent::WindowActivate);
  for (int i = 0; i < 3; ++i) QApplication::sendEvent(&w, &activate);
  QTest::qWait(100);
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_EQ(fakeDialogs().messages.front().text,
            QStringLiteral("Unable to write to ") + settingsPath());
  EXPECT_TRUE(fakeShell().opened.isEmpty());  // the error ended the action
}

TEST_F(ServiceWindowTest, PortAndModeComeFromTheSettings) {
  const struct {
    const char* settings;
    int port;  // 0: none opened
    const char* ticked;
    int mode;
    bool polling;
  } cases[] = {
      {"[COM-порт]\nНОМЕР=4\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=1\n", 4, "IniCOM4", 1, true},
      // No port, and the menu keeps its stored tick; the mode is clamped to the printer.
      {"[COM-порт]\nНОМЕР=9\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=7\n", 0, "IniCOM2", 2, false},
      {"[COM-порт]\nНОМЕР=abc\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=x\n", 1, "IniCOM1", 0, true},
      // A mode below 0 opens no mode; polling runs from the window's creation all the same.
      {"[COM-порт]\nНОМЕР=3\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=-3\n", 3, "IniCOM3", -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    TempFolder caseFolder;
    useFolder(caseFolder.path());
    writeSettings(c.settings);
    TForm1& w = open();
    EXPECT_EQ(fake->Open(), c.port != 0);
    EXPECT_EQ(fake->opens, c.port != 0 ? 1 : 0);
    if (c.port != 0) {
      EXPECT_EQ(fake->ComNumber(), c.port);
    }
    EXPECT_EQ(checkedPorts(w), QStringList{QString::fromLatin1(c.ticked)});
    EXPECT_EQ(find<RadioGroup>(w, "RadioGroup1")->ItemIndex(), c.mode);
    EXPECT_EQ(w.CommunicationMode(), c.mode);
    EXPECT_EQ(static_cast<int>(w.Protocol().Mode()), c.mode);
    EXPECT_EQ(find<QTimer>(w, "Timer2")->isActive(), c.polling);
    const int stored =
        w.Settings().ReadInteger(QStringLiteral("COM-порт"), QStringLiteral("НОМЕР"), -1);
    EXPECT_EQ(stored, c.port != 0 ? c.port : 9);
    form.reset();
  }
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

TEST_F(ServiceWindowTest, UnwritableSettingsAreReportedAndTheWindowStillComesUp) {
  useFolder(folder.file(QStringLiteral("missing")));
  TForm1& w = open();
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  const auto& shown = fakeDialogs().messages.front();
  EXPECT_EQ(shown.text, QStringLiteral("Unable to write to ") + settingsPath());
  EXPECT_EQ(shown.caption, QApplication::applicationName());
  EXPECT_EQ(shown.icon, MsgIcon::Error);
  // Creation stopped at the first write: no port, no mode.
  EXPECT_EQ(fake->opens, 0);
  EXPECT_EQ(find<RadioGroup>(w, "RadioGroup1")->ItemIndex(), -1);
  // The user can still choose a port; storing it fails the same way.
  find<QAction>(w, "IniCOM3")->trigger();
  EXPECT_EQ(fake->ComNumber(), 3);
  EXPECT_TRUE(fake->Open());
  EXPECT_EQ(checkedPorts(w), QStringList{QStringLiteral("IniCOM3")});
  EXPECT_EQ(fakeDialogs().messages.size(), 2u);
}

TEST_F(ServiceWindowTest, ChoosingAPortReopensItAndStoresIt) {
  TForm1& w = open();
  find<QAction>(w, "IniCOM3")->trigger();
  EXPECT_EQ(fake->closes, 1);
  EXPECT_EQ(fake->opens, 2);
  EXPECT_EQ(fake->ComNumber(), 3);
  EXPECT_EQ(checkedPorts(w), QStringList{QStringLiteral("IniCOM3")});
  IniFile settings(settingsPath());
  EXPECT_EQ(settings.ReadString(QStringLiteral("COM-порт"), QStringLiteral("НОМЕР"), {}),
            QStringLiteral("3"));
  // A port that cannot be opened is chosen and stored all the same.
  fake->openFails = true;
  find<QAction>(w, "IniCOM4")->trigger();
  EXPECT_FALSE(fake->Open());
  EXPECT_EQ(checkedPorts(w), QStringList{QStringLiteral("IniCOM4")});
  EXPECT_EQ(settings.ReadInteger(QStringLiteral("COM-порт"), QStringLiteral("НОМЕР"), 0), 4);
  EXPECT_TRUE(fakeDialogs().messages.empty());
  // One that is there but refuses is named with the reason the port gave.
  fake->openFails = false;
  fake->refusal = [](int) {
    return PortOpenError{PortOpenError::Busy, QStringLiteral("/dev/ttyUSB1"), EBUSY};
  };
  find<QAction>(w, "IniCOM2")->trigger();
  EXPECT_EQ(checkedPorts(w), QStringList{QStringLiteral("IniCOM2")});
  ASSERT_EQ(fakeDialogs().messages.size(), 1U);
  EXPECT_EQ(fakeDialogs().messages[0].text,
            "Не удалось открыть порт COM2\n/dev/ttyUSB1: занят другой программой");
}

TEST_F(ServiceWindowTest, PageKeysStepThroughThePagesAndReachNoControl) {
  const struct {
    int mode;
    int page;
    Qt::Key key;
    Qt::KeyboardModifiers shift;
    int expected;
  } cases[] = {
      {0, 0, Qt::Key_PageUp, Qt::NoModifier, 1},   {0, 1, Qt::Key_PageUp, Qt::NoModifier, 2},
      {0, 2, Qt::Key_PageUp, Qt::NoModifier, 2},   {1, 0, Qt::Key_PageUp, Qt::NoModifier, 1},
      {1, 1, Qt::Key_PageUp, Qt::NoModifier, 1},   {2, 0, Qt::Key_PageUp, Qt::NoModifier, 0},
      {0, 0, Qt::Key_PageDown, Qt::NoModifier, 0}, {0, 2, Qt::Key_PageDown, Qt::NoModifier, 1},
      {2, 2, Qt::Key_PageDown, Qt::NoModifier, 1}, {0, 0, Qt::Key_PageUp, Qt::ShiftModifier, 1},
  };
  TForm1& w = open();
  new QTreeWidgetItem(find<QTreeWidget>(w, "TreeView1"), QStringList{QStringLiteral("АДС 1")});
  new QTreeWidgetItem(find<QTreeWidget>(w, "TreeView1"), QStringList{QStringLiteral("АДС 2")});
  KeyCounter tree;
  KeyCounter journal;
  find<QTreeWidget>(w, "TreeView1")->installEventFilter(&tree);
  find<QComboBox>(w, "ComboBox1")->installEventFilter(&journal);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " page " << c.page << " key " << c.key);
    find<RadioGroup>(w, "RadioGroup1")->setItemIndex(c.mode);
    find<QTabWidget>(w, "PageControl1")->setCurrentIndex(c.page);
    QTest::keyClick(find<QTreeWidget>(w, "TreeView1"), c.key, c.shift);
    EXPECT_EQ(find<QTabWidget>(w, "PageControl1")->currentIndex(), c.expected);
    QTest::keyClick(find<QComboBox>(w, "ComboBox1"), c.key, c.shift);
  }
  EXPECT_EQ(tree.presses, 0);
  EXPECT_EQ(journal.presses, 0);
  QTest::keyClick(find<QTreeWidget>(w, "TreeView1"), Qt::Key_Down);  // other keys reach the control
  EXPECT_EQ(tree.presses, 1);
}

TEST_F(ServiceWindowTest, HelpAboutAndExit) {
  TForm1& w = open();
  w.show();
  find<QAction>(w, "HelpProgram")->trigger();
  EXPECT_EQ(fakeShell().opened, QStringList{besideProgram(QStringLiteral("help\\index.html"))});

  // The About window is modal; it is read and closed while it is shown.
  QString title;
  QStringList lines;
  bool fixedSize = false;
  QTimer::singleShot(0ms, &w, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QDialog*>(top);
      if (box == nullptr || !box->isVisible()) continue;
      title = box->windowTitle();
      for (QLabel* label : box->findChildren<QLabel*>()) lines << label->text();
      fixedSize = box->minimumSize() == box->maximumSize();
      box->close();
    }
  });
  find<QAction>(w, "AboutProgram")->trigger();
  EXPECT_EQ(title, QStringLiteral("\u041e \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0435"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0430 "
                                     "KalvoServiceP"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\u0412\u0435\u0440\u0441\u0438\u044f:")));
  EXPECT_TRUE(fixedSize);

  find<QAction>(w, "ExitProgram")->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(find<QTimer>(w, "Timer2")->isActive());
}

TEST_F(ServiceWindowTest, WindowMenusAndFieldsAsTheOperatorKnowsThem) {
  TForm1& w = open();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("\u041a\u0430\u043b\u0432\u043e\u0421\u0435\u0440"
                                            "\u0432\u0438\u0441(V3.00) "));
  EXPECT_EQ(w.size(), QSize(715, 464));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

  const struct {
    QAction* action;
    const char* caption;
    QKeySequence key;
  } actions[] = {
      {find<QAction>(w, "OpenConfig"), "Открыть конфигурацию", Qt::Key_F4},
      {find<QAction>(w, "OpenArhiv"), "Открыть журнал событий", Qt::Key_F3},
      {find<QAction>(w, "SaveArhiv"), "Сохранить события в журнале", Qt::Key_F2},
      {find<QAction>(w, "ClearBox"), "Очистить буфер событий", Qt::Key_F8},
      {find<QAction>(w, "ExitProgram"), "Выход", {}},
      {find<QAction>(w, "IniCOM1"), "&COM1", {}},
      {find<QAction>(w, "IniCOM2"), "C&OM2", {}},
      {find<QAction>(w, "IniCOM3"), "CO&M3", {}},
      {find<QAction>(w, "IniCOM4"), "COM4", {}},
      {find<QAction>(w, "SetRemove"), "Удаленная ПЭВМ", {}},
      {find<QAction>(w, "SetLocal"), "Локальная ПЭВМ", {}},
      {find<QAction>(w, "SetPrinter"), "Принтер", {}},
      {find<QAction>(w, "HelpProgram"), "Помощь", Qt::Key_F1},
      {find<QAction>(w, "AboutProgram"), "О программе", {}},
  };
  for (const auto& a : actions) {
    EXPECT_EQ(a.action->text(), QString::fromUtf8(a.caption));
    EXPECT_EQ(a.action->shortcut(), a.key) << a.caption;
  }
  QStringList menus;
  for (QAction* m : w.menuBar()->actions()) menus << m->text();
  EXPECT_EQ(menus, (QStringList{QStringLiteral("Режим"), QStringLiteral("Настройки"),
                                QStringLiteral("Справка")}));
  const auto* ports = w.findChild<QMenu*>(QStringLiteral("MenuComPorts"));
  ASSERT_NE(ports, nullptr);
  EXPECT_EQ(ports->title(),
            QStringLiteral("&COM-") + QStringLiteral("\u043f\u043e\u0440\u0442\u044b"));
  EXPECT_TRUE(find<QAction>(w, "IniCOM1")->actionGroup()->isExclusive());

  const QStringList tabs{QStringLiteral("Управление"), QStringLiteral("Отладка"),
                         QStringLiteral("Конфигурация")};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(find<QTabWidget>(w, "PageControl1")->tabText(i), tabs[i]);
  EXPECT_EQ(find<QSpinBox>(w, "SpinEdit1")->minimum(), 1);
  EXPECT_EQ(find<QSpinBox>(w, "SpinEdit1")->maximum(), 5);
  EXPECT_EQ(find<QSpinBox>(w, "SpinEdit1")->value(), 1);
  EXPECT_EQ(find<QSpinBox>(w, "SpinEdit2")->maximum(), 99);
  EXPECT_EQ(find<QSpinBox>(w, "SpinEdit2")->value(), 0);
  EXPECT_EQ(find<QLineEdit>(w, "Edit1")->text(), QStringLiteral("\u0418"
                                                                "01-01"));
  EXPECT_FALSE(find<RadioGroup>(w, "RadioGroup1")->isEnabled());
  EXPECT_TRUE(find<QLineEdit>(w, "Edit2")->isHidden());
  EXPECT_TRUE(find<QListWidget>(w, "ListBox1")->isHidden());
  for (const char* name :
       {"ComboBox1",   "PageControl1", "TabSheet1", "TabSheet2", "TabSheet3", "Edit1",
        "Edit2",       "Edit3",        "Edit4",     "Label4",    "Label5",    "Label6",
        "ListBox1",    "TreeView1",    "GroupBox2", "GroupBox3", "SpinEdit1", "SpinEdit2",
        "RadioGroup1", "Panel13",      "Panel15",   "Panel17",   "Shape1",    "Timer1",
        "Timer2",      "Timer3"}) {
    EXPECT_NE(w.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
  }
  EXPECT_EQ(find<QTimer>(w, "Timer3")->interval(), 500);
  EXPECT_FALSE(find<QTimer>(w, "Timer3")->isActive());
}

// The whole road in the local mode: the poll timer checks the link of console 0, the reply
// lands in the journal, the lamp and the status fields follow.
TEST_F(ServiceWindowTest, PollingShowsItsExchangesInTheWindow) {
  writeSettings("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=1\n");
  TForm1& w = open(ServiceTiming{}.scaled(0.02));
  fake->writerDelay = 1ms;
  bool answering = true;
  fake->onFrame = [&](const Bytes& f) {
    if (answering) fake->receive(frameBytes(0x20, f[0], 0x80, 0, 0), 2ms);
  };
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return find<QComboBox>(w, "ComboBox1")->count() >= 2; }, 10000));
  const QString first = find<QComboBox>(w, "ComboBox1")->itemText(0);
  EXPECT_TRUE(first.startsWith(QStringLiteral("А00/И01-01/00    "))) << first.toStdString();
  EXPECT_TRUE(first.endsWith(QStringLiteral("        A00: НОРМА"))) << first.toStdString();
  EXPECT_EQ(
      find<QComboBox>(w, "ComboBox1")->currentText(),
      find<QComboBox>(w, "ComboBox1")->itemText(find<QComboBox>(w, "ComboBox1")->count() - 1));
  EXPECT_EQ(fake->sent[0].parity, paMark);
  EXPECT_EQ(find<QLabel>(w, "Panel13")->text(),
            QStringLiteral("          КОМАНДА: ПРОВЕРКА СВЯЗИ ПУ"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return find<TShape>(w, "Shape1")->BrushColor() == QColor(0, 0x80, 0); }, 5000));

  answering = false;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return find<QLabel>(w, "Panel15")->text() == QStringLiteral("  СОСТОЯНИЕ: ОШИБКА"); },
      10000));
  EXPECT_EQ(find<TShape>(w, "Shape1")->BrushColor(), QColor(0xFF, 0xFF, 0));
  EXPECT_GT(w.Protocol().LinkFailCount(), 8);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// Closing the window or changing the mode while an exchange waits ends the wait at once.
TEST_F(ServiceWindowTest, ClosingOrChangingModeEndsAWaitingExchange) {
  for (const bool closing : {true, false}) {
    SCOPED_TRACE(closing ? "closing" : "mode change");
    TempFolder caseFolder;
    useFolder(caseFolder.path());
    writeSettings("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=1\n");
    ServiceTiming timing = ServiceTiming{}.scaled(0.02);
    timing.replyTimeout = 60s;  // the console never answers
    TForm1& w = open(timing);
    w.show();
    // The frame has left and its reply is awaited: act from inside that wait.
    bool acted = false;
    bool underWay = false;
    fake->onFrame = [&](const Bytes&) {
      if (acted) return;
      acted = true;
      QTimer::singleShot(20ms, &w, [&, closing] {
        underWay = w.Protocol().ExchangeUnderWay();
        if (closing) {
          w.close();
        } else {
          find<RadioGroup>(w, "RadioGroup1")->setItemIndex(0);
        }
      });
    };
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return acted && !w.Protocol().ExchangeUnderWay(); }, 20000));
    EXPECT_LT(took.elapsed(), 20000);  // far less than the reply time-out
    EXPECT_TRUE(underWay);
    EXPECT_EQ(find<QTimer>(w, "Timer2")->isActive(), !closing);
    EXPECT_EQ(w.Protocol().Mode(), closing ? CommMode::Local : CommMode::Remote);
    EXPECT_TRUE(fakeDialogs().messages.empty());
    form.reset();
  }
}

// Each mode shows its own boxes: "ПРИНТЕР" only in the printer mode, in the place of "АДРЕС"; the
// printer text over the pages and the tree; no link unit field and no page "Конфигурация" in the
// local mode. Nothing overlaps and every text fits, also with the longest status texts and the
// debug fields shown.
TEST_F(ServiceWindowTest, EachModeShowsItsBoxesWithoutOverlapsOrCutTexts) {
  const struct {
    int mode;
    const char* name;
    bool printer;
    bool linkUnit;
    bool configurationPage;
  } cases[] = {
      {0, "remote", false, true, true},
      {1, "local", false, false, false},
      {2, "printer", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder caseFolder;
    useFolder(caseFolder.path());
    writeSettings(
        ("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=" + std::to_string(c.mode) + "\n")
            .c_str());
    TForm1& w = open();
    w.show();
    ASSERT_EQ(w.CommunicationMode(), c.mode);
    EXPECT_EQ(find<QGroupBox>(w, "GroupBox3")->isVisible(), c.printer);
    EXPECT_EQ(find<QGroupBox>(w, "GroupBox2")->isVisible(), !c.printer);
    EXPECT_EQ(find<QListWidget>(w, "ListBox1")->isVisible(), c.printer);
    EXPECT_EQ(find<QTabWidget>(w, "PageControl1")->isVisible(), !c.printer);
    EXPECT_EQ(find<QWidget>(w, "TreeView1")->isVisible(), !c.printer);
    if (!c.printer) {
      EXPECT_EQ(find<QSpinBox>(w, "SpinEdit1")->isVisible(), c.linkUnit);
      EXPECT_EQ(find<QTabWidget>(w, "PageControl1")->isTabVisible(2), c.configurationPage);
    }
    const QStringList ticked{QStringLiteral("SetRemove"), QStringLiteral("SetLocal"),
                             QStringLiteral("SetPrinter")};
    EXPECT_TRUE(find<QAction>(w, ticked[c.mode].toLatin1().constData())->isChecked());
    EXPECT_EQ(kalvo::test::layoutProblems(w).join(u'\n').toStdString(), "");
    kalvo::test::saveRender(w, QStringLiteral("service-%1").arg(QString::fromLatin1(c.name)));

    // The longest texts of the status fields and the debug page.
    w.Status().setCommandText(QStringLiteral("          КОМАНДА: ПРОВЕРКА СВЯЗИ ПУ"));
    w.Status().setStateText(QStringLiteral("  СОСТОЯНИЕ: ОШИБКА"));
    w.Status().setWarningText(kDebugModeWarning);
    w.Pages().setActivePageIndex(1);
    w.Pages().showDebugFields(true);
    w.Pages().setDebugData(DebugData{255, 255, 255});
    EXPECT_EQ(kalvo::test::layoutProblems(w).join(u'\n').toStdString(), "");
    kalvo::test::saveRender(w, QStringLiteral("service-%1-debug").arg(QString::fromLatin1(c.name)));
    form.reset();
  }
}

// The journal's list holds its longest lines, those of every event of a detector at the last
// address, of each link unit and of a console, in every mode.
TEST_F(ServiceWindowTest, TheJournalHoldsItsLongestLinesInEveryMode) {
  QStringList records;
  for (const char* object : {"И88-60", "B88/01", "Т03/60"}) {
    for (const char* source : {"07", "32", "33", "36"}) {
      for (int event = 0; event <= 99; ++event) {
        records << QStringLiteral("%1/%2/%3")
                       .arg(QString::fromUtf8(source), QString::fromUtf8(object))
                       .arg(event, 2, 10, QLatin1Char('0'));
      }
    }
  }
  for (int mode = 0; mode <= 2; ++mode) {
    SCOPED_TRACE(mode);
    TempFolder caseFolder;
    useFolder(caseFolder.path());
    writeSettings(
        ("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=" + std::to_string(mode) + "\n").c_str());
    TForm1& w = open();
    find<QTimer>(w, "Timer2")->stop();
    w.show();
    for (const QString& record : records) w.Journal().DecodeEvent(record);
    ASSERT_GT(w.Journal().JournalLines().size(), 1000);
    QStringList checked;
    EXPECT_EQ(kalvo::test::narrowComboBoxes(w, &checked).join(u'\n').toStdString(), "");
    EXPECT_EQ(checked.join(u'\n').toStdString(), "ClientArea/JournalArea/ComboBox1");
    kalvo::test::saveRender(w, QStringLiteral("service-journal-longest-%1").arg(mode));
    form.reset();
  }
}

// Frames reach the journal decoded. The code set of the last frame decides ShortFormatConsole and
// whether the panel commands may be given (the newer consoles take none); the newer consoles'
// debug frame fills the debug fields. What the journal could not do shows in the status line
// beside the other fields, and the window keeps its order with the longest texts in place.
TEST_F(ServiceWindowTest, FramesAreJournalledDecodedWithTheirEffectsOnTheWindow) {
  const std::string settings = "[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=0\n[АДРЕС]\nА05=" +
                               (dataDir + QStringLiteral("/tower.cnf")).toStdString() + "\n";
  writeSettings(settings.c_str());
  TForm1& w = open();
  w.show();
  const auto received = [&](std::uint8_t source, std::uint8_t code, std::uint8_t a3,
                            std::uint8_t a4) {
    ReceivedFrame f;
    const Frame bytes = makeFrame(0x20, source, code, a3, a4, 0);
    std::copy(bytes.begin(), bytes.end(), f.bytes.begin());
    f.length = 7;
    w.FrameReceived(f);
  };

  received(7, 0x25, 0x09, 0x04);  // newer set: fire
  EXPECT_TRUE(w.Protocol().ShortFormatConsole());
  EXPECT_FALSE(w.Pages().PanelCommandsAllowed());
  received(12, 0x2E, 3, 0x81);  // debug: leaves the code set
  EXPECT_TRUE(w.Protocol().ShortFormatConsole());
  EXPECT_EQ(find<QLineEdit>(w, "Edit2")->text(), QStringLiteral("3"));
  EXPECT_EQ(find<QLineEdit>(w, "Edit3")->text(), QStringLiteral("129"));
  EXPECT_EQ(find<QLineEdit>(w, "Edit4")->text(), QStringLiteral("12"));
  received(5, 0x8A, 0x81, 0x04);  // older set: detector И02-05 off
  EXPECT_FALSE(w.Protocol().ShortFormatConsole());
  EXPECT_TRUE(w.Pages().PanelCommandsAllowed());

  const QStringList lines = w.Journal().JournalLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("А07/И12-05/07    ")));
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("        A07: ПОЖАР ИЗВЕЩАТЕЛЯ И12-05")));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("        A05: ВЫКЛЮЧЕН ИЗВЕЩАТЕЛЬ И02-05")));
  EXPECT_EQ(IniFile(dataDir + QStringLiteral("/tower.tb0"))
                .ReadString(QStringLiteral("И02-05"), QStringLiteral("СОСТОЯНИЕ"), QString()),
            QStringLiteral("ВЫКЛ"));

  // A table that cannot be written, and a record too long to journal.
  ASSERT_TRUE(QDir(dataDir).mkdir(QStringLiteral("tower.tb1")));
  received(5, 0x8A, 0x91, 0x04);
  received(33, 0x94, 0x19, 0x04);
  EXPECT_EQ(w.Journal().JournalLines().size(), 3);
  auto* notice = find<QLabel>(w, "JournalNotice");
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(),
            QStringLiteral("НЕ РАЗОБРАНО КАДРОВ: 1  НЕ ЗАПИСАНО СОСТОЯНИЕ: tower.tb1"));
  EXPECT_TRUE(fakeDialogs().messages.empty());
  w.Status().setCommandText(QStringLiteral("          КОМАНДА: ПРОВЕРКА СВЯЗИ ПУ"));
  w.Status().setStateText(QStringLiteral("  СОСТОЯНИЕ: ОШИБКА"));
  w.Status().setWarningText(kDebugModeWarning);
  EXPECT_EQ(kalvo::test::layoutProblems(w).join(u'\n').toStdString(), "");
  kalvo::test::saveRender(w, QStringLiteral("service-journal"));

  find<QAction>(w, "ClearBox")->trigger();
  EXPECT_TRUE(w.Journal().JournalLines().isEmpty());
  EXPECT_FALSE(notice->isVisible());
}

// Letter shortcuts work under the Russian keyboard layout: the key E there gives 'У', O 'Щ',
// L 'Д'. A press is matched by the key's place, each action triggered once.
TEST_F(ServiceWindowTest, LetterShortcutsWorkWhateverTheKeyboardLayout) {
  TForm1& w = open();
  find<QTimer>(w, "Timer2")->stop();
  // The page's command actions, added to the window.
  auto* ledOn = find<QAction>(w, "LedOn");
  auto* ledOff = find<QAction>(w, "LedOff");
  int on = 0;
  int off = 0;
  QObject::connect(ledOn, &QAction::triggered, [&] { ++on; });
  QObject::connect(ledOff, &QAction::triggered, [&] { ++off; });
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QWidget* field = find<QLineEdit>(w, "Edit1");
  field->setFocus();

  // The Latin layout: Qt's own shortcut.
  QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(on, 1);

  // The Russian layout: 'Д' with the native key of 'l' (X11 keysym, Windows virtual key) or with
  // a Cyrillic keysym, and with none at all.
  const quint32 cyrillicDe = 0x6c4;
  for (const quint32 native : {quint32{'l'}, quint32{'L'}, cyrillicDe, quint32{0}}) {
    SCOPED_TRACE(native);
    const int before = on;
    QKeyEvent press(QEvent::KeyPress, 0x0414, Qt::ControlModifier, 46, native, 0,
                    QStringLiteral("\u0434"));
    QApplication::sendEvent(field, &press);
    EXPECT_EQ(on, before + 1);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("\u0418"
                                                                 "01-01"));  // nothing typed
  }
  QKeyEvent withAlt(QEvent::KeyPress, 0x0414, Qt::ControlModifier | Qt::AltModifier, 46, 'l', 0);
  QApplication::sendEvent(field, &withAlt);
  EXPECT_EQ(off, 1);

  // Another key, another modifier, a disabled action: nothing.
  const int before = on;
  QKeyEvent other(QEvent::KeyPress, 0x041E, Qt::ControlModifier, 38, 'j', 0);  // 'О' on J
  QApplication::sendEvent(field, &other);
  QKeyEvent shifted(QEvent::KeyPress, 0x0414, Qt::ControlModifier | Qt::ShiftModifier, 46, 'l', 0);
  QApplication::sendEvent(field, &shifted);
  ledOn->setEnabled(false);
  QKeyEvent disabled(QEvent::KeyPress, 0x0414, Qt::ControlModifier, 46, 'l', 0);
  QApplication::sendEvent(field, &disabled);
  EXPECT_EQ(on, before);
  EXPECT_EQ(off, 1);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// Every pause and time-out of an exchange, measured on the real clock between the bytes the window
// hands to its port: never shorter than its value (Qt's default timers may end up to 5 % early).
TEST_F(ServiceWindowTest, PausesAndTimeOutsOnTheLineAreNeverShorterThanTheirValues) {
  ServiceTiming timing;
  timing.addressPause = 150ms;
  timing.replyTimeout = 250ms;
  timing.pollPeriod = 200ms;
  timing.linkCheckTimeout = 300ms;
  stampWrites = true;

  // The local mode: the link check of console 0 every tick, answered for the first frames.
  writeSettings("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=1\n");
  open(timing);
  fake->writerDelay = 0ms;
  constexpr int kAnswered = 3;
  constexpr int kFrames = 5;
  int frames = 0;
  fake->onFrame = [&](const Bytes& f) {
    if (++frames <= kAnswered) fake->receive(frameBytes(0x20, f[0], 0x80, 0, 0));
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return frames >= kFrames; }, 20000));
  const auto& sent = fake->sent;
  ASSERT_GE(sent.size(), std::size_t{7 * kFrames});
  for (int i = 0; i < kFrames; ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    const auto& address = sent[static_cast<std::size_t>(7 * i)];
    ASSERT_EQ(address.parity, paMark);
    EXPECT_GE(sent[static_cast<std::size_t>(7 * i + 1)].time - address.time, timing.addressPause);
    if (i == 0) continue;
    // From the end of the frame before: the poll period, after the reply time-out when no reply
    // came.
    const milliseconds gap = address.time - sent[static_cast<std::size_t>(7 * i - 1)].time;
    EXPECT_GE(gap, i <= kAnswered ? timing.pollPeriod : timing.replyTimeout + timing.pollPeriod);
  }
  form.reset();

  // The remote mode: a command whose link unit never says "!": each try reopens the port and
  // waits the link check's time-out, then the next tick tries again.
  TempFolder remoteFolder;
  useFolder(remoteFolder.path());
  writeSettings("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=0\n");
  std::vector<milliseconds> opens;
  TForm1& w = open(timing);
  fake->onOpened = [&] { opens.push_back(sinceOpen()); };
  w.Protocol().QueueCommand(5, 0x82, 0, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return opens.size() >= 4; }, 20000));
  for (std::size_t i = 1; i < opens.size(); ++i) {
    EXPECT_GE(opens[i] - opens[i - 1], timing.linkCheckTimeout + timing.pollPeriod) << i;
  }
  EXPECT_TRUE(fake->sent.empty());
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

int queuedCommands(const TForm1& w) {
  int n = 0;
  for (const CommandSlot& s : const_cast<TForm1&>(w).Protocol().CommandQueue()) {
    n += s.TriesLeft != 0 ? 1 : 0;
  }
  return n;
}

// A change of mode from the menu, in every order: the commands still queued (the remote start's
// reset among them) are dropped and the warning field says how many; the new mode's timers,
// parity, port lines and tick; the mode is stored. Choosing the mode already set does nothing.
TEST_F(ServiceWindowTest, EveryChangeOfModeStartsTheNewModeWithAnEmptyQueue) {
  const char* const actions[] = {"SetRemove", "SetLocal", "SetPrinter"};
  ServiceTiming timing;
  timing.pollPeriod = 1h;  // nothing leaves on its own: the queue stays as the modes leave it
  for (int from = 0; from < 3; ++from) {
    for (int to = 0; to < 3; ++to) {
      SCOPED_TRACE(testing::Message() << "mode " << from << " to " << to);
      TempFolder caseFolder;
      useFolder(caseFolder.path());
      writeSettings(
          ("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=" + std::to_string(from) + "\n")
              .c_str());
      TForm1& w = open(timing);
      const int startResets = from == 0 ? 1 : 0;  // link unit 1
      ASSERT_EQ(queuedCommands(w), startResets);
      ASSERT_TRUE(w.Protocol().QueueCommand(5, 0x8A, 0x12, 0x03));
      ASSERT_TRUE(w.Protocol().QueueCommand(7, 0x84, 0x00, 0x01));
      fake->setParity(paMark);  // what an exchange may leave
      const int opens = fake->opens;

      find<QAction>(w, actions[to])->trigger();
      EXPECT_EQ(w.CommunicationMode(), to);
      EXPECT_EQ(static_cast<int>(w.Protocol().Mode()), to);
      EXPECT_TRUE(find<QAction>(w, actions[to])->isChecked());
      EXPECT_EQ(w.Settings().ReadInteger(QStringLiteral("КОММУНИКАЦИЯ"),
                                         QStringLiteral("УСТРОЙСТВО"), -1),
                to);
      if (from == to) {
        EXPECT_EQ(queuedCommands(w), startResets + 2);
        EXPECT_EQ(fake->Parity(), paMark);
        EXPECT_EQ(find<QLabel>(w, "Panel17")->text(), QString());
        form.reset();
        continue;
      }
      EXPECT_EQ(queuedCommands(w), to == 0 ? 1 : 0);
      // The remote start names its resets; what was dropped is named no more.
      EXPECT_EQ(find<QLabel>(w, "Panel13")->text(),
                to == 0 ? QStringLiteral("           КОМАНДА: СБРОС АДС") : QString());
      EXPECT_EQ(find<QLabel>(w, "Panel17")->text(), kModeChangeDroppedWarning.arg(startResets + 2));
      if (from == 0 && to == 1) {
        w.show();
        EXPECT_EQ(kalvo::test::layoutProblems(w).join(u'\n').toStdString(), "");
        kalvo::test::saveRender(w, QStringLiteral("service-mode-dropped"));
        kalvo::test::saveRender(*find<QMenu>(w, "MenuCommunication"),
                                QStringLiteral("service-mode-menu"));
      }
      EXPECT_EQ(find<QTimer>(w, "Timer2")->isActive(), to != 2);
      EXPECT_EQ(find<QTimer>(w, "Timer3")->isActive(), to == 2);
      EXPECT_EQ(fake->Parity(), to == 1 ? paSpace : paNone);
      EXPECT_TRUE(fake->Open());
      // The printer mode reopens the port with DTR and RTS on; the others leave it as it is.
      EXPECT_EQ(fake->opens, opens + (to == 2 ? 1 : 0));
      if (to == 2) {
        EXPECT_TRUE(fake->DTR());
        EXPECT_TRUE(fake->RTS());
        EXPECT_EQ(find<TShape>(w, "Shape1")->BrushColor(),
                  w.Status().palette().color(QPalette::Button));
      }
      // The next command accepted clears the warning.
      if (to != 2) {
        w.Address().setConsoleAddress(5);
        find<QAction>(w, "ControlPU")->trigger();
        EXPECT_EQ(find<QLabel>(w, "Panel17")->text(), QString());
      }
      form.reset();
    }
  }
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// The local mode's address byte goes with mark parity and the rest with space; a change of mode
// during the pause between them leaves the new mode's parity on the line.
TEST_F(ServiceWindowTest, AChangeOfModeDuringTheAddressPauseKeepsTheNewModesParity) {
  writeSettings("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=1\n");
  ServiceTiming timing = ServiceTiming{}.scaled(0.02);
  timing.addressPause = 60s;
  TForm1& w = open(timing);
  fake->writerDelay = 1ms;
  bool changed = false;
  fake->onSent = [&](std::uint8_t) {
    if (changed) return;
    changed = true;
    QTimer::singleShot(10ms, &w, [&w] { find<QAction>(w, "SetRemove")->trigger(); });
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return changed && w.CommunicationMode() == 0 && !w.Protocol().ExchangeUnderWay(); },
      20000));
  ASSERT_EQ(fake->sent.size(), 1u);
  EXPECT_EQ(fake->sent[0].parity, paMark);
  EXPECT_EQ(fake->Parity(), paNone);
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// The printer mode shows what the console prints, a line at each CR, every printer tick; it sends
// nothing, whatever is queued. The local mode stops the capture: what comes then is not shown.
TEST_F(ServiceWindowTest, ThePrinterModeShowsThePrintedLinesAndSendsNothing) {
  writeSettings("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=2\n");
  const ServiceTiming timing = ServiceTiming{}.scaled(0.1);
  TForm1& w = open(timing);
  fake->writerDelay = 1ms;
  const auto* timer3 = find<QTimer>(w, "Timer3");
  EXPECT_EQ(ServiceTiming{}.printerPeriod, 500ms);
  EXPECT_EQ(timer3->interval(), 50);
  EXPECT_EQ(timer3->timerType(), Qt::PreciseTimer);
  const auto* list = find<QListWidget>(w, "ListBox1");
  const auto lines = [list] {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  };
  fake->receive({'A', 'B', 'C', '\r', '\n', 'D', 'E'});
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 1; }, 10000));
  QTest::qWait(200);  // "DE" waits for its CR across the ticks
  fake->receive({'F', '\r', 0x80, 0x9F, 0xC0, '\r'});
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 3; }, 10000));
  EXPECT_EQ(lines(), (QStringList{"ABC", "DEF", QStringLiteral("АЯА")}));
  EXPECT_TRUE(QFontInfo(list->font()).fixedPitch());
  w.show();
  EXPECT_EQ(kalvo::test::layoutProblems(w).join(u'\n').toStdString(), "");
  kalvo::test::saveRender(w, QStringLiteral("service-printer-lines"));

  // The commands are off: one given here would show as given and never go out.
  for (QAction* command : w.Pages().CommandActions()) {
    EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
  }
  ASSERT_TRUE(w.Protocol().QueueCommand(5, 0x8A, 0x12, 0x03));
  w.Address().setConsoleAddress(5);
  find<QAction>(w, "ControlPU")->trigger();
  EXPECT_EQ(find<QLabel>(w, "Panel13")->text(), QString());
  const int opens = fake->opens;
  QTest::qWait(10 * timing.pollPeriod.count());
  EXPECT_TRUE(fake->sent.empty());
  EXPECT_EQ(fake->opens, opens);

  find<QAction>(w, "SetLocal")->trigger();
  EXPECT_FALSE(timer3->isActive());
  EXPECT_TRUE(find<QAction>(w, "ControlPU")->isEnabled());
  fake->receive({'X', 'Y', 'Z', '\r'});
  QTest::qWait(5 * timing.printerPeriod.count());
  EXPECT_EQ(list->count(), 3);
  EXPECT_FALSE(list->isVisible());
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// The journal's file dialogs as the operator meets them: F2 or F3, the path typed key by key (the
// list of completions comes up), then Enter. Each has the default title, as it has none of its
// own, and once it is closed nothing of it is left on the screen: the next key (F8, which clears
// the journal) acts in the window.
TEST_F(ServiceWindowTest, JournalDialogsTypedIntoLeaveTheNextKeyToTheWindow) {
  TForm1& w = open();
  find<QTimer>(w, "Timer2")->stop();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QString journal = folder.file(QStringLiteral("journal.txt"));
  writeBytes(journal, QByteArray());  // there, so that the typed path is completed
  const kalvo::test::RealFileDialogs real;

  struct Case {
    const char* name;
    Qt::Key key;
    QString title;
  };
  const Case cases[] = {
      {"save", Qt::Key_F2, QStringLiteral("Сохранить как")},
      {"open", Qt::Key_F3, QStringLiteral("Открыть")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.Journal().AppendJournalLine(QStringLiteral("А07/И12-05/07    ПОЖАР"));
    kalvo::test::FileDialogUser user(journal, kalvo::test::DialogEnd::Enter);
    ASSERT_TRUE(kalvo::test::pressOnWindow(w, c.key));
    ASSERT_EQ(user.seen.size(), 1u);
    EXPECT_EQ(user.seen[0].title.toStdString(), c.title.toStdString());
    EXPECT_TRUE(user.seen[0].listShown);
    EXPECT_EQ(user.seen[0].boxes, QStringList());

    EXPECT_EQ(kalvo::test::leftOnScreen({&w}).join(u'\n').toStdString(), "");
    ASSERT_TRUE(kalvo::test::pressOnWindow(w, Qt::Key_F8));
    EXPECT_TRUE(w.Journal().JournalLines().isEmpty());
  }
  EXPECT_FALSE(readBytes(journal).isEmpty());
  EXPECT_TRUE(fakeShell().opened.contains(journal));
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

}  // namespace
}  // namespace kalvo::service::test
