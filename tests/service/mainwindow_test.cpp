#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "common/inifile.h"
#include "common/paths.h"
#include "service/ui/controls.h"
#include "service/ui/mainwindow.h"
#include "tests/service/protocolfixture.h"
#include "tests/support/fakeservices.h"
#include "tests/support/testfiles.h"

namespace kalvo::service::test {
namespace {

using namespace std::chrono_literals;
using kalvo::test::cp1251Lines;
using kalvo::test::fakeDialogs;
using kalvo::test::fakeShell;
using kalvo::test::readBytes;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;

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
    auto port = std::make_unique<FakePort>(
        [ctx](milliseconds delay, std::function<void()> action) {
          QTimer::singleShot(delay, ctx, std::move(action));
        },
        [this] { return milliseconds(elapsed.elapsed()); });
    fake = port.get();
    form = std::make_unique<TForm1>(std::move(port), timing);
    context.release()->setParent(form.get());  // pending port events end with the window
    return *form;
  }

  static QStringList checkedPorts(TForm1& w) {
    QStringList names;
    for (QAction* a : w.ComPorts->actions()) {
      if (a->isChecked()) names << a->objectName();
    }
    return names;
  }

  TempFolder folder;
  QString dataDir;
  QElapsedTimer elapsed;
  FakePort* fake = nullptr;
  std::unique_ptr<TForm1> form;
};

TEST_F(ServiceWindowTest, FirstStartWritesTheSettingsOpensCom1AndShowsTheHelpOnce) {
  ServiceTiming timing;
  timing.firstRunHelpDelay = 50ms;
  TForm1& w = open(timing);
  EXPECT_EQ(readBytes(settingsPath()), cp1251Lines("[COM-порт]\n"
                                                   "НОМЕР=1\n"
                                                   "[КОММУНИКАЦИЯ]\n"
                                                   "УСТРОЙСТВО=0\n"
                                                   "[УСТАНОВКА]\n"
                                                   "СОСТОЯНИЕ=1\n"
                                                   "[АДС 1]\n"
                                                   "СОСТОЯНИЕ=ВКЛ\n"));
  EXPECT_TRUE(fake->Open());
  EXPECT_EQ(fake->ComNumber(), 1);
  EXPECT_EQ(checkedPorts(w), QStringList{QStringLiteral("IniCOM1")});
  EXPECT_EQ(w.RadioGroup1->ItemIndex(), 0);
  EXPECT_EQ(w.Protocol().Mode(), CommMode::Remote);
  EXPECT_TRUE(w.Timer2->isActive());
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

// The first-run mark in a settings file that can be read but not written: the error is shown
// once, not again at every activation of the window.
TEST_F(ServiceWindowTest, FirstRunMarkThatCannotBeErasedIsReportedOnce) {
  // A folder whose path leaves room for the settings file but not for the longer temporary file
  // that every write goes through: reading works, writing fails, for any user.
  const QString name = QStringLiteral("/KalvoServiceP.ini");
  const qsizetype room = 4095 - name.size() - folder.path().size();
  const qsizetype parts = (room + 200) / 201;
  QString data = folder.path();
  for (qsizetype i = 0; i < parts; ++i) {
    data += QLatin1Char('/') + QString(room / parts - 1 + (i < room % parts ? 1 : 0), 'd');
  }
  ASSERT_EQ(data.size() + name.size(), 4095);
  ASSERT_TRUE(QDir().mkpath(data));
  useFolder(data);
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
    EXPECT_EQ(w.RadioGroup1->ItemIndex(), c.mode);
    EXPECT_EQ(w.CommunicationMode(), c.mode);
    EXPECT_EQ(static_cast<int>(w.Protocol().Mode()), c.mode);
    EXPECT_EQ(w.Timer2->isActive(), c.polling);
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
  EXPECT_EQ(w.RadioGroup1->ItemIndex(), -1);
  // The user can still choose a port; storing it fails the same way.
  w.IniCOM3->trigger();
  EXPECT_EQ(fake->ComNumber(), 3);
  EXPECT_TRUE(fake->Open());
  EXPECT_EQ(checkedPorts(w), QStringList{QStringLiteral("IniCOM3")});
  EXPECT_EQ(fakeDialogs().messages.size(), 2u);
}

TEST_F(ServiceWindowTest, ChoosingAPortReopensItAndStoresIt) {
  TForm1& w = open();
  w.IniCOM3->trigger();
  EXPECT_EQ(fake->closes, 1);
  EXPECT_EQ(fake->opens, 2);
  EXPECT_EQ(fake->ComNumber(), 3);
  EXPECT_EQ(checkedPorts(w), QStringList{QStringLiteral("IniCOM3")});
  IniFile settings(settingsPath());
  EXPECT_EQ(settings.ReadString(QStringLiteral("COM-порт"), QStringLiteral("НОМЕР"), {}),
            QStringLiteral("3"));
  // A port that cannot be opened is chosen and stored all the same.
  fake->openFails = true;
  w.IniCOM4->trigger();
  EXPECT_FALSE(fake->Open());
  EXPECT_EQ(checkedPorts(w), QStringList{QStringLiteral("IniCOM4")});
  EXPECT_EQ(settings.ReadInteger(QStringLiteral("COM-порт"), QStringLiteral("НОМЕР"), 0), 4);
  EXPECT_TRUE(fakeDialogs().messages.empty());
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
  new QTreeWidgetItem(w.TreeView1, QStringList{QStringLiteral("АДС 1")});
  new QTreeWidgetItem(w.TreeView1, QStringList{QStringLiteral("АДС 2")});
  KeyCounter tree;
  KeyCounter journal;
  w.TreeView1->installEventFilter(&tree);
  w.ComboBox1->installEventFilter(&journal);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " page " << c.page << " key " << c.key);
    w.RadioGroup1->setItemIndex(c.mode);
    w.PageControl1->setCurrentIndex(c.page);
    QTest::keyClick(w.TreeView1, c.key, c.shift);
    EXPECT_EQ(w.PageControl1->currentIndex(), c.expected);
    QTest::keyClick(w.ComboBox1, c.key, c.shift);
  }
  EXPECT_EQ(tree.presses, 0);
  EXPECT_EQ(journal.presses, 0);
  QTest::keyClick(w.TreeView1, Qt::Key_Down);  // other keys reach the control
  EXPECT_EQ(tree.presses, 1);
}

TEST_F(ServiceWindowTest, HelpAboutAndExit) {
  TForm1& w = open();
  w.show();
  w.HelpProgram->trigger();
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
  w.AboutProgram->trigger();
  EXPECT_EQ(title, QStringLiteral("\u041e \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0435"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0430 "
                                     "KalvoServiceP"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\u0412\u0435\u0440\u0441\u0438\u044f:")));
  EXPECT_TRUE(fixedSize);

  w.ExitProgram->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Timer2->isActive());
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
      {w.OpenConfig, "Открыть конфигурацию", Qt::Key_F4},
      {w.OpenArhiv, "Открыть журнал событий", Qt::Key_F3},
      {w.SaveArhiv, "Сохранить события в журнале", Qt::Key_F2},
      {w.ClearBox, "Очистить буфер событий", Qt::Key_F8},
      {w.ExitProgram, "Выход", {}},
      {w.IniCOM1, "&COM1", {}},
      {w.IniCOM2, "C&OM2", {}},
      {w.IniCOM3, "CO&M3", {}},
      {w.IniCOM4, "COM4", {}},
      {w.SetRemove, "Удаленная ПЭВМ", {}},
      {w.SetLocal, "Локальная ПЭВМ", {}},
      {w.SetPrinter, "Принтер", {}},
      {w.HelpProgram, "Помощь", Qt::Key_F1},
      {w.AboutProgram, "О программе", {}},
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
  EXPECT_TRUE(w.ComPorts->isExclusive());

  const QStringList tabs{QStringLiteral("Управление"), QStringLiteral("Отладка"),
                         QStringLiteral("Конфигурация")};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w.PageControl1->tabText(i), tabs[i]);
  EXPECT_EQ(w.SpinEdit1->minimum(), 1);
  EXPECT_EQ(w.SpinEdit1->maximum(), 5);
  EXPECT_EQ(w.SpinEdit1->value(), 1);
  EXPECT_EQ(w.SpinEdit2->maximum(), 99);
  EXPECT_EQ(w.SpinEdit2->value(), 0);
  EXPECT_EQ(w.Edit1->text(), QStringLiteral("\u0418"
                                            "01-01"));
  EXPECT_FALSE(w.RadioGroup1->isEnabled());
  EXPECT_TRUE(w.Edit2->isHidden());
  EXPECT_TRUE(w.ListBox1->isHidden());
  for (const char* name :
       {"ComboBox1",   "PageControl1", "TabSheet1", "TabSheet2", "TabSheet3", "Edit1",
        "Edit2",       "Edit3",        "Edit4",     "Label4",    "Label5",    "Label6",
        "ListBox1",    "TreeView1",    "GroupBox2", "GroupBox3", "SpinEdit1", "SpinEdit2",
        "RadioGroup1", "Panel13",      "Panel15",   "Panel17",   "Shape1",    "Timer1",
        "Timer2",      "Timer3"}) {
    EXPECT_NE(w.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
  }
  EXPECT_EQ(w.Timer3->interval(), 500);
  EXPECT_FALSE(w.Timer3->isActive());
}

// The whole road in the local mode: the poll timer checks the link of console 0, the reply
// lands in the journal, the lamp and the status fields follow.
TEST_F(ServiceWindowTest, PollingShowsItsExchangesInTheWindow) {
  writeSettings("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=1\n");
  TForm1& w = open(ServiceTiming{}.scaled(0.02));
  fake->writerDelay = 1ms;
  bool answering = true;
  fake->onFrame = [&](const Bytes& f) {
    if (answering) fake->receive(frameBytes(0x20, f[0], 0x00, 0, 0), 2ms);
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.ComboBox1->count() >= 2; }, 10000));
  EXPECT_EQ(w.ComboBox1->itemText(0), QStringLiteral("20 00 00 00 00 00 DF"));
  EXPECT_EQ(w.ComboBox1->currentText(), w.ComboBox1->itemText(w.ComboBox1->count() - 1));
  EXPECT_EQ(fake->sent[0].parity, paMark);
  EXPECT_EQ(w.Panel13->text(), QStringLiteral("          КОМАНДА: ПРОВЕРКА СВЯЗИ ПУ"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shape1->BrushColor() == QColor(0, 0x80, 0); }, 5000));

  answering = false;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return w.Panel15->text() == QStringLiteral("  СОСТОЯНИЕ: ОШИБКА"); }, 10000));
  EXPECT_EQ(w.Shape1->BrushColor(), QColor(0xFF, 0xFF, 0));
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
          w.RadioGroup1->setItemIndex(0);
        }
      });
    };
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return acted && !w.Protocol().ExchangeUnderWay(); }, 20000));
    EXPECT_LT(took.elapsed(), 20000);  // far less than the reply time-out
    EXPECT_TRUE(underWay);
    EXPECT_EQ(w.Timer2->isActive(), !closing);
    EXPECT_EQ(w.Protocol().Mode(), closing ? CommMode::Local : CommMode::Remote);
    EXPECT_TRUE(fakeDialogs().messages.empty());
    form.reset();
  }
}

}  // namespace
}  // namespace kalvo::service::test
