/*
 * Builds the service console's window, joins its areas to the console protocol and the serial
 * port, and routes user and timer events to handlers. The constructor goes in a fixed order:
 * timers, actions, widgets, menus, then the clock, poll timer, protocol and settings file, the
 * handler wiring, the poll timer's start and finally FormCreate, which opens the stored port and
 * mode. An application-wide event filter lets the window take page keys and layout shortcuts
 * before its controls do. Closing and the destructor stop the timers and shut the protocol down
 * before the port closes.
 */
#include "service/ui/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/inifile.h"
#include "common/linewait.h"
#include "common/paths.h"
#include "common/porttexts.h"
#include "common/qtclock.h"
#include "common/services.h"
#include "common/widgets/actions.h"
#include "common/widgets/keyshortcut.h"
#include "common/widgets/radiogroup.h"
#include "service/settings/servicefiles.h"
#include "service/ui/about.h"
#include "service/ui/addressbox.h"
#include "service/ui/commandpages.h"
#include "service/ui/journalarea.h"
#include "service/ui/statusline.h"
#include "service/ui/systemstree.h"

namespace kalvo::service {

namespace {

// The window's fixed client size in pixels; the status line is fitted to this width less both
// margins, 715 − 2·4 = 707.
constexpr int kClientWidth = 715;
constexpr int kClientHeight = 464;
constexpr int kMargin = 4;

// Every pause and time-out lasts at least its value: Qt's default coarse timers may fire up to
// 5 % early.
QTimer* makeTimer(QObject* owner, const char* name, std::chrono::milliseconds interval) {
  // Parented to owner, so Qt deletes the timer with it.
  auto* timer = new QTimer(owner);
  timer->setObjectName(QString::fromLatin1(name));
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(interval);
  return timer;
}

}  // namespace

TForm1::TForm1(std::unique_ptr<ConsolePort> port, const ServiceTiming& timing, QWidget* parent)
    : QMainWindow(parent), timing_(timing), port_(std::move(port)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("КалвоСервис(V3.00) "));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  // Timer1 drives the waits of EventLoopClock, which is created over it further down.
  Timer1 = new LineWait(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer2 = makeTimer(this, "Timer2", timing_.pollPeriod);
  Timer3 = makeTimer(this, "Timer3", timing_.printerPeriod);
  // Single-shot: after FormActivate starts it on a first run, its one timeout opens the help page.
  firstRunHelp_ = makeTimer(this, "FirstRunHelp", timing_.firstRunHelpDelay);
  firstRunHelp_->setSingleShot(true);

  // Actions come first because buildWidgets hands HelpProgram to the journal; menus come last
  // because they hold the tree's and journal's actions.
  buildActions();
  buildWidgets();
  buildMenus();
  // Centred only after the fixed size is set, so rect() is final; with no primary screen the
  // window stays where Qt puts it.
  setFixedSize(kClientWidth, kClientHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  clock_ = std::make_unique<EventLoopClock>(*Timer1);
  pollTimer_ = std::make_unique<QtPollTimer>(*Timer2);
  // The protocol keeps references to the port, clock and poll timer; members are destroyed in
  // reverse declaration order, so protocol_ goes before the objects it refers to.
  protocol_ = std::make_unique<ConsoleProtocol>(*port_, *clock_, *pollTimer_,
                                                static_cast<ProtocolView&>(*this), timing_);
  // The settings object exists from here on, also when creating the file fails.
  settings_ = std::make_unique<IniFile>(settingsFilePath());
  // Wired only now, because the handlers reach protocol_, settings_ and every area.
  wireHandlers();

  // The window sees the page keys before its controls do.
  qApp->installEventFilter(this);
  // Polling runs from here on, before FormCreate has chosen any port.
  Timer2->start();
  // Last step, once every area, the protocol and the settings exist; it reads the stored port and
  // mode and applies them.
  guarded(this, [this] { FormCreate(); });
}

TForm1::~TForm1() {
  // Removed first, so no key press reaches a window that is being torn down.
  qApp->removeEventFilter(this);
  // Nothing of the window may run while the port closes (its workers may still deliver).
  Timer2->stop();
  Timer3->stop();
  // Drops Timer2's connections to the window, so a tick already queued cannot call into it.
  Timer2->disconnect(this);
  protocol_->shutdown();
  // An empty handler, so data arriving from the port no longer reaches the window.
  port_->setTriggerHandler({});
  guarded(nullptr, [this] { FormDestroy(); });
  // The port closes last, after the protocol has stopped and the settings have been written.
  port_->setOpen(false);
}

void TForm1::buildActions() {
  ExitProgram = makeAction(this, "ExitProgram", QStringLiteral("Выход"));
  IniCOM1 = makeAction(this, "IniCOM1", QStringLiteral("&COM1"));
  IniCOM2 = makeAction(this, "IniCOM2", QStringLiteral("C&OM2"));
  IniCOM3 = makeAction(this, "IniCOM3", QStringLiteral("CO&M3"));
  IniCOM4 = makeAction(this, "IniCOM4", QStringLiteral("COM4"));
  ComPorts = new QActionGroup(this);
  ComPorts->setExclusive(true);
  // The order COM1–COM4 matters: IniCOMExecute ticks ComPorts->actions()[n − 1] for port n.
  for (QAction* a : {IniCOM1, IniCOM2, IniCOM3, IniCOM4}) {
    a->setCheckable(true);
    ComPorts->addAction(a);
  }
  IniCOM2->setChecked(true);  // as stored, until the settings choose a port

  SetRemove = makeAction(this, "SetRemove", QStringLiteral("Удаленная ПЭВМ"));
  SetLocal = makeAction(this, "SetLocal", QStringLiteral("Локальная ПЭВМ"));
  SetPrinter = makeAction(this, "SetPrinter", QStringLiteral("Принтер"));
  Communication = new QActionGroup(this);
  Communication->setExclusive(true);
  for (QAction* a : {SetRemove, SetLocal, SetPrinter}) {
    a->setCheckable(true);
    Communication->addAction(a);
  }
  SetRemove->setChecked(true);  // as stored, until the settings choose a mode

  // F1 is a window shortcut; the same action sits in the journal and the help menu.
  HelpProgram = makeAction(this, "HelpProgram", QStringLiteral("Помощь"), Qt::Key_F1);
  HelpProgram->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
  AboutProgram = makeAction(this, "AboutProgram", QStringLiteral("О программе"));
}

void TForm1::buildMenus() {
  QMenuBar* bar = menuBar();
  QMenu* mode = bar->addMenu(QStringLiteral("Режим"));
  mode->setObjectName(QStringLiteral("MenuMode"));
  // Needs the tree and journal, so buildWidgets must already have run.
  mode->addActions(
      {tree_->OpenConfig(), journal_->OpenArhiv(), journal_->SaveArhiv(), journal_->ClearBox()});
  mode->addSeparator();
  mode->addAction(ExitProgram);

  QMenu* setup = bar->addMenu(QStringLiteral("Настройки"));
  setup->setObjectName(QStringLiteral("MenuSetup"));
  QMenu* ports = setup->addMenu(QStringLiteral("&COM-\u043f\u043e\u0440\u0442\u044b"));
  ports->setObjectName(QStringLiteral("MenuComPorts"));
  ports->addActions(ComPorts->actions());
  QMenu* communication = setup->addMenu(QStringLiteral("Коммуникация"));
  communication->setObjectName(QStringLiteral("MenuCommunication"));
  communication->addActions(Communication->actions());

  QMenu* help = bar->addMenu(QStringLiteral("Справка"));
  help->setObjectName(QStringLiteral("MenuHelp"));
  help->addActions({HelpProgram, AboutProgram});
}

void TForm1::buildWidgets() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(central);

  // The journal gets HelpProgram, so this needs buildActions to have run.
  journal_ = new JournalArea(HelpProgram, static_cast<JournalHost&>(*this), central);
  address_ = new AddressBox(journal_->ClearBox(), central);
  status_ = new StatusLine(kClientWidth - 2 * kMargin, central);
  pages_ = new CommandPages(*this, *address_, *status_);
  addActions(pages_->CommandActions());  // their shortcuts work anywhere in the window
  // The tree's popup menus hold the commands' actions.
  tree_ =
      new SystemsTree(*this, *address_, [this](CommandId id) { return pages_->commandAction(id); });

  // The pages and the tree; in the printer mode the printer text lies over both.
  upper_ = new QStackedWidget(central);
  upper_->setObjectName(QStringLiteral("UpperArea"));
  workArea_ = new QWidget;
  workArea_->setObjectName(QStringLiteral("WorkArea"));
  auto* work = new QHBoxLayout(workArea_);
  work->setContentsMargins(0, 0, 0, 0);
  // Stretch factors 3 and 2 share the row's spare width 3:2 between the pages and the tree.
  work->addWidget(pages_, 3);
  work->addWidget(tree_, 2);
  upper_->addWidget(workArea_);
  upper_->addWidget(journal_->PrinterView());
  upper_->setCurrentWidget(workArea_);

  // The item index is the communication mode: the menu's Set… handlers set it to
  // static_cast<int>(CommMode::…), and the order of items follows that.
  RadioGroup1 = new RadioGroup(QStringLiteral("КОММУНИКАЦИЯ"),
                               {QStringLiteral("УДАЛЕННАЯ ПЭВМ"), QStringLiteral("ЛОКАЛЬНАЯ ПЭВМ"),
                                QStringLiteral("ПРИНТЕР")},
                               1, central);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setEnabled(false);  // the mode is chosen from the menu

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(address_, 1);
  bottom->addWidget(RadioGroup1);

  auto* layout = new QVBoxLayout(central);
  // Four pixels on the left, top and right, two at the bottom above nothing but the window's edge.
  layout->setContentsMargins(kMargin, kMargin, kMargin, 2);
  layout->setSpacing(4);
  layout->addWidget(journal_);
  // Stretch 1: the pages and tree take all the height the journal, address row and status line
  // leave.
  layout->addWidget(upper_, 1);
  layout->addLayout(bottom);
  layout->addWidget(status_);
}

void TForm1::wireHandlers() {
  // Every handler goes through guard(this, …), the port's data handler included.
  port_->setTriggerHandler(guard(this, [this](int count) { CommPort1TriggerAvail(count); }));
  connect(Timer2, &QTimer::timeout, this, guard(this, [this] { Timer2Timer(); }));
  connect(firstRunHelp_, &QTimer::timeout, this, guard(this, [this] { HelpProgramExecute(); }));
  connect(IniCOM1, &QAction::triggered, this, guard(this, [this] { IniCOM1Execute(); }));
  connect(IniCOM2, &QAction::triggered, this, guard(this, [this] { IniCOM2Execute(); }));
  connect(IniCOM3, &QAction::triggered, this, guard(this, [this] { IniCOM3Execute(); }));
  connect(IniCOM4, &QAction::triggered, this, guard(this, [this] { IniCOM4Execute(); }));
  connect(ExitProgram, &QAction::triggered, this, guard(this, [this] { ExitProgramExecute(); }));
  connect(HelpProgram, &QAction::triggered, this, guard(this, [this] { HelpProgramExecute(); }));
  connect(AboutProgram, &QAction::triggered, this, guard(this, [this] { AboutProgramExecute(); }));
  // Every change of the mode box, also one set from the menu or the settings, goes through
  // ConectExecute.
  connect(RadioGroup1, &RadioGroup::Click, this, guard(this, [this] { ConectExecute(); }));
  connect(SetRemove, &QAction::triggered, this, guard(this, [this] { SetRemoveExecute(); }));
  connect(SetLocal, &QAction::triggered, this, guard(this, [this] { SetLocalExecute(); }));
  connect(SetPrinter, &QAction::triggered, this, guard(this, [this] { SetPrinterExecute(); }));
  connect(Timer3, &QTimer::timeout, this, guard(this, [this] { Timer3Timer(); }));
  // A link unit switched by a command shows its new state in the tree.
  connect(pages_, &CommandPages::linkUnitSwitched, this,
          guard(this, [this](int unit, bool on) { tree_->SetLinkUnitIcon(unit, on); }));
}

int TForm1::CommunicationMode() const { return RadioGroup1->ItemIndex(); }

void TForm1::FormCreate() {
  settings::createIfMissing(*settings_);
  // A missing key reads as 1, COM1; values other than 1–4 open no port.
  switch (settings_->ReadInteger(settings::kComPort, settings::kNumber, 1)) {
    case 1:
      IniCOM1Execute();
      break;
    case 2:
      IniCOM2Execute();
      break;
    case 3:
      IniCOM3Execute();
      break;
    case 4:
      IniCOM4Execute();
      break;
    default:
      break;  // no port: the user chooses one from the menu
  }
  // First run only when the stored state equals kFirstRun; a missing entry reads as "0".
  FirstRun = settings_->ReadString(settings::kSetup, settings::kState, QStringLiteral("0")) ==
             settings::kFirstRun;
  RadioGroup1->setItemIndex(settings_->ReadInteger(settings::kCommunication, settings::kDevice, 0));
}

void TForm1::FormActivate() {
  // After the first activation this returns at once, since FirstRun stays false.
  if (!FirstRun) return;
  // Cleared before the file is touched: a settings file that cannot be written must not bring
  // its error back at every activation (closing the message box activates the window again).
  FirstRun = false;
  // Erasing the section means the next start reads the default and is no first run.
  settings_->EraseSection(settings::kSetup);
  // The help page opens a moment after the window has come up; the window does not wait.
  firstRunHelp_->start();
}

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers) {
  // Mode 0 has pages 0–2 and mode 1 pages 0–1 for PgUp; in other modes PgUp moves nothing. On page
  // 2 in mode 0 PgUp stays put; PgDn steps down to page 0 in any mode. Both keys are consumed even
  // when the page does not change, so no control sees them.
  const int page = pages_->ActivePageIndex();
  if (key == Qt::Key_PageUp) {
    switch (CommunicationMode()) {
      case 0:
        if (page < 2) pages_->setActivePageIndex(page + 1);
        break;
      case 1:
        if (page == 0) pages_->setActivePageIndex(1);
        break;
      default:
        break;
    }
    return true;
  }
  if (key == Qt::Key_PageDown) {
    if (page != 0) pages_->setActivePageIndex(page - 1);
    return true;
  }
  return false;
}

void TForm1::FormDestroy() {
  // settings_ is reset below, so a second call does nothing.
  if (!settings_) return;
  settings_->UpdateFile();
  settings_.reset();
}

void TForm1::IniCOMExecute(int n) {
  // Closed before the number changes, so the new number takes effect on the next open.
  port_->setOpen(false);
  port_->setComNumber(n);
  port_->setOpen(true);  // a port that cannot be opened stays closed; the exchanges then fail
  // A port that is there but will not open (no permission) must not pass for a missing one.
  RefusedPorts refused;
  refused.note(port_->OpenError());
  protocol_->portReopened();
  // From here on the printer mode reopens the port when it sets the line up.
  portChosen_ = true;
  const QList<QAction*> ports = ComPorts->actions();
  // n is 1–4 from the callers, so this ticks the matching item, e.g. when FormCreate opens a
  // stored COM3.
  ports[n - 1]->setChecked(true);
  // The number is stored even when the port would not open.
  settings_->WriteInteger(settings::kComPort, settings::kNumber, n);
  if (!refused.lines().isEmpty()) {
    showMessage(this, refused.appendTo(QStringLiteral("Не удалось открыть порт COM%1").arg(n)),
                QStringLiteral("Ошибка"), MsgIcon::Error);
  }
}

void TForm1::ExitProgramExecute() { close(); }

void TForm1::AboutProgramExecute() {
  // Modal and on the stack: the call returns once the box closes.
  TAboutBox about(this);
  about.exec();
}

void TForm1::HelpProgramExecute() {
  shell().openDocument(besideProgram(QStringLiteral("help\\index.html")));
}

void TForm1::showMode(CommMode mode) {
  QAction* tick = nullptr;
  switch (mode) {
    case CommMode::Remote:
      tick = SetRemove;
      break;
    case CommMode::Local:
      tick = SetLocal;
      break;
    case CommMode::Printer:
      tick = SetPrinter;
      break;
    // None changes nothing, not even the tick, the stack or the areas.
    case CommMode::None:
      return;
  }
  tick->setChecked(true);
  // The printer mode lays its text over the pages and tree; the other modes show the work area.
  upper_->setCurrentWidget(mode == CommMode::Printer ? journal_->PrinterView() : workArea_);
  address_->showMode(mode);
  pages_->showMode(mode);
}

void TForm1::stopPolling() { Timer2->stop(); }

void TForm1::startPolling() { Timer2->start(); }

void TForm1::showCommandWarning(const QString& text) { pages_->showCommandWarning(text); }

void TForm1::CommPort1TriggerAvail(int count) { protocol_->CommPort1TriggerAvail(count); }

void TForm1::Timer2Timer() { protocol_->Timer2Timer(); }

void TForm1::FrameReceived(const ReceivedFrame& frame) { journal_->FrameReceived(frame); }

// True only when the box's index equals the printer mode's value.
bool TForm1::PrinterMode() const {
  return CommunicationMode() == static_cast<int>(CommMode::Printer);
}

void TForm1::ConsoleCodeSet(bool shortFormat) {
  protocol_->setShortFormatConsole(shortFormat);
  // An older console takes no panel commands.
  pages_->setPanelCommandsAllowed(!shortFormat);
}

void TForm1::ConsoleDebugData(const DebugData& debug) { pages_->setDebugData(debug); }

DetectorIcons* TForm1::JournalDetectorIcons() { return tree_; }

void TForm1::JournalNotice(const QString& text) { status_->setJournalNotice(text); }

void TForm1::setLamp(Lamp lamp) { status_->setLamp(lamp); }

void TForm1::setCommandText(const QString& text) { status_->setCommandText(text); }

void TForm1::setStateText(const QString& text) { status_->setStateText(text); }

void TForm1::setDebugData(std::optional<DebugData> d) { pages_->setDebugData(d); }

int TForm1::consoleAddress() const { return address_->ConsoleAddress(); }

bool TForm1::event(QEvent* e) {
  // Runs on each activation; the event still goes on to QMainWindow.
  if (e->type() == QEvent::WindowActivate) guarded(this, [this] { FormActivate(); });
  return QMainWindow::event(e);
}

bool TForm1::windowKeyPress(const QKeyEvent& key) {
  if (key.key() == Qt::Key_PageUp || key.key() == Qt::Key_PageDown) {
    bool consumed = false;
    guarded(this, [&] { consumed = FormKeyDown(key.key(), key.modifiers()); });
    return consumed;
  }
  // Letter shortcuts under another keyboard layout, which Qt's shortcuts do not see.
  return triggerLayoutShortcut(findChildren<QAction*>(), key);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  // Only key presses addressed to a widget; the filter sees the whole application's events.
  if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* target = static_cast<QWidget*>(watched);
    // Only presses inside this window; other windows, such as the about box, keep their keys.
    if ((target == this || isAncestorOf(target)) && windowKeyPress(*static_cast<QKeyEvent*>(e))) {
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

void TForm1::closeEvent(QCloseEvent* e) {
  // An exchange waiting now ends here, and nothing polls any more.
  protocol_->shutdown();
  Timer3->stop();
  // Accepted, so the window always closes.
  e->accept();
}

}  // namespace kalvo::service
