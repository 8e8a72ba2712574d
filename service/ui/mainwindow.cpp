#include "service/ui/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/inifile.h"
#include "common/linewait.h"
#include "common/paths.h"
#include "common/qtclock.h"
#include "common/services.h"
#include "service/settings/servicefiles.h"
#include "service/ui/about.h"
#include "service/ui/controls.h"

namespace kalvo::service {

namespace {

constexpr int kClientWidth = 715;
constexpr int kClientHeight = 464;

QAction* makeAction(QObject* owner, const char* name, const QString& caption,
                    const QKeySequence& shortcut = {}) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  return action;
}

QLabel* makePanel(QWidget* parent, const char* name) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setMinimumHeight(20);
  return panel;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QLineEdit* makeDebugField(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  edit->setMaximumWidth(80);
  return edit;
}

}  // namespace

TForm1::TForm1(std::unique_ptr<ConsolePort> port, const ServiceTiming& timing, QWidget* parent)
    : QMainWindow(parent), timing_(timing), port_(std::move(port)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("КалвоСервис(V3.00) "));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  Timer1 = new LineWait(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(timing_.pollPeriod);
  Timer3 = new QTimer(this);
  Timer3->setObjectName(QStringLiteral("Timer3"));
  Timer3->setInterval(timing_.printerPeriod);
  firstRunHelp_ = new QTimer(this);
  firstRunHelp_->setSingleShot(true);

  buildMenus();
  buildWidgets();
  setFixedSize(kClientWidth, kClientHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  clock_ = std::make_unique<EventLoopClock>(*Timer1);
  pollTimer_ = std::make_unique<QtPollTimer>(*Timer2);
  protocol_ = std::make_unique<ConsoleProtocol>(*port_, *clock_, *pollTimer_,
                                                static_cast<ProtocolView&>(*this), timing_);
  // The settings object exists from here on, also when creating the file fails.
  settings_ = std::make_unique<IniFile>(settingsFilePath());
  wireHandlers();

  // The window sees the page keys before its controls do.
  qApp->installEventFilter(this);
  Timer2->start();
  guarded(this, [this] { FormCreate(); });
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  // Nothing of the window may run while the port closes (its workers may still deliver).
  Timer2->stop();
  Timer3->stop();
  Timer2->disconnect(this);
  protocol_->shutdown();
  port_->setTriggerHandler({});
  guarded(nullptr, [this] { FormDestroy(); });
  port_->setOpen(false);
}

void TForm1::buildMenus() {
  QMenuBar* bar = menuBar();

  OpenConfig = makeAction(this, "OpenConfig", QStringLiteral("Открыть конфигурацию"), Qt::Key_F4);
  OpenArhiv = makeAction(this, "OpenArhiv", QStringLiteral("Открыть журнал событий"), Qt::Key_F3);
  SaveArhiv =
      makeAction(this, "SaveArhiv", QStringLiteral("Сохранить события в журнале"), Qt::Key_F2);
  ClearBox = makeAction(this, "ClearBox", QStringLiteral("Очистить буфер событий"), Qt::Key_F8);
  ClearBox->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  ExitProgram = makeAction(this, "ExitProgram", QStringLiteral("Выход"));
  QMenu* mode = bar->addMenu(QStringLiteral("Режим"));
  mode->setObjectName(QStringLiteral("MenuMode"));
  mode->addActions({OpenConfig, OpenArhiv, SaveArhiv, ClearBox});
  mode->addSeparator();
  mode->addAction(ExitProgram);

  QMenu* setup = bar->addMenu(QStringLiteral("Настройки"));
  setup->setObjectName(QStringLiteral("MenuSetup"));
  QMenu* ports = setup->addMenu(QStringLiteral("&COM-\u043f\u043e\u0440\u0442\u044b"));
  ports->setObjectName(QStringLiteral("MenuComPorts"));
  IniCOM1 = makeAction(this, "IniCOM1", QStringLiteral("&COM1"));
  IniCOM2 = makeAction(this, "IniCOM2", QStringLiteral("C&OM2"));
  IniCOM3 = makeAction(this, "IniCOM3", QStringLiteral("CO&M3"));
  IniCOM4 = makeAction(this, "IniCOM4", QStringLiteral("COM4"));
  ComPorts = new QActionGroup(this);
  ComPorts->setExclusive(true);
  for (QAction* a : {IniCOM1, IniCOM2, IniCOM3, IniCOM4}) {
    a->setCheckable(true);
    ComPorts->addAction(a);
    ports->addAction(a);
  }
  IniCOM2->setChecked(true);  // as stored, until the settings choose a port

  QMenu* communication = setup->addMenu(QStringLiteral("Коммуникация"));
  communication->setObjectName(QStringLiteral("MenuCommunication"));
  SetRemove = makeAction(this, "SetRemove", QStringLiteral("Удаленная ПЭВМ"));
  SetLocal = makeAction(this, "SetLocal", QStringLiteral("Локальная ПЭВМ"));
  SetPrinter = makeAction(this, "SetPrinter", QStringLiteral("Принтер"));
  Communication = new QActionGroup(this);
  Communication->setExclusive(true);
  for (QAction* a : {SetRemove, SetLocal, SetPrinter}) {
    a->setCheckable(true);
    Communication->addAction(a);
    communication->addAction(a);
  }
  SetRemove->setChecked(true);

  QMenu* help = bar->addMenu(QStringLiteral("Справка"));
  help->setObjectName(QStringLiteral("MenuHelp"));
  HelpProgram = makeAction(this, "HelpProgram", QStringLiteral("Помощь"), Qt::Key_F1);
  HelpProgram->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  AboutProgram = makeAction(this, "AboutProgram", QStringLiteral("О программе"));
  help->addActions({HelpProgram, AboutProgram});

  // Actions whose handlers are not part of this window yet are shown disabled, as an action
  // without a handler is.
  for (QAction* a : {OpenConfig, OpenArhiv, SaveArhiv, ClearBox, SetRemove, SetLocal, SetPrinter}) {
    a->setEnabled(false);
  }
}

void TForm1::buildWidgets() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(central);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 2);
  layout->setSpacing(4);

  // Journal with its two small buttons.
  auto* top = new QHBoxLayout;
  ComboBox1 = new QComboBox(central);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setMaxVisibleItems(20);
  top->addWidget(ComboBox1, 1);
  for (QAction* a : {ClearBox, HelpProgram}) {
    auto* button = new QToolButton(central);
    button->setObjectName(a == ClearBox ? QStringLiteral("ClearButton")
                                        : QStringLiteral("HelpButton"));
    button->setDefaultAction(a);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    top->addWidget(button);
  }
  layout->addLayout(top);

  // Pages and tree; the printer text list lies over both and is seen only when shown.
  auto* upper = new QWidget(central);
  upper->setObjectName(QStringLiteral("UpperArea"));
  auto* upperLayout = new QHBoxLayout(upper);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(upper);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  TabSheet3 = new QWidget;
  TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
  PageControl1->addTab(TabSheet1, QStringLiteral("Управление"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Отладка"));
  PageControl1->addTab(TabSheet3, QStringLiteral("Конфигурация"));

  auto* debug = new QGridLayout(TabSheet2);
  Label4 = makeLabel(TabSheet2, "Label4", QStringLiteral("ПРИЗНАК"));
  Label5 = makeLabel(TabSheet2, "Label5", QStringLiteral("СТАТУС"));
  Label6 = makeLabel(TabSheet2, "Label6", QStringLiteral("ЛИНИЯ"));
  Edit2 = makeDebugField(TabSheet2, "Edit2");
  Edit3 = makeDebugField(TabSheet2, "Edit3");
  Edit4 = makeDebugField(TabSheet2, "Edit4");
  debug->addWidget(Label4, 0, 1);
  debug->addWidget(Edit2, 0, 2);
  debug->addWidget(Label5, 1, 1);
  debug->addWidget(Edit3, 1, 2);
  debug->addWidget(Label6, 2, 1);
  debug->addWidget(Edit4, 2, 2);
  debug->setColumnStretch(0, 1);
  debug->setRowStretch(3, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{Label4, Label5, Label6, Edit2, Edit3, Edit4}) {
    w->hide();  // shown while the debug mode is on
  }
  upperLayout->addWidget(PageControl1, 3);

  GroupBox1 = new QGroupBox(QStringLiteral("СОСТАВ КОМПЛЕКСА"), upper);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* treeLayout = new QVBoxLayout(GroupBox1);
  treeLayout->setContentsMargins(4, 4, 4, 4);
  TreeView1 = new QTreeWidget(GroupBox1);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  treeLayout->addWidget(TreeView1);
  upperLayout->addWidget(GroupBox1, 2);

  ListBox1 = new QListWidget(upper);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  ListBox1->hide();
  layout->addWidget(upper, 1);

  // Address fields (or, in their place, the printer box) and the communication mode.
  auto* bottom = new QHBoxLayout;
  auto* place = new QGridLayout;
  GroupBox3 = new QGroupBox(QStringLiteral("ПРИНТЕР"), central);
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  auto* printer = new QHBoxLayout(GroupBox3);
  auto* printerClear = new QToolButton(GroupBox3);
  printerClear->setObjectName(QStringLiteral("PrinterClearButton"));
  printerClear->setDefaultAction(ClearBox);
  printerClear->setToolButtonStyle(Qt::ToolButtonIconOnly);
  auto* printerLabel = new QPushButton(QStringLiteral("Очистить буфер"), GroupBox3);
  printerLabel->setObjectName(QStringLiteral("PrinterClearLabel"));
  printerLabel->setFlat(true);
  QFont underlined = printerLabel->font();
  underlined.setUnderline(true);
  printerLabel->setFont(underlined);
  connect(printerLabel, &QPushButton::clicked, ClearBox, &QAction::trigger);
  printer->addWidget(printerClear);
  printer->addWidget(printerLabel);
  printer->addStretch(1);
  place->addWidget(GroupBox3, 0, 0);

  GroupBox2 = new QGroupBox(QStringLiteral("АДРЕС"), central);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  auto* address = new QHBoxLayout(GroupBox2);
  Label1 = makeLabel(GroupBox2, "Label1", QStringLiteral("АДС"));
  SpinEdit1 = new QSpinBox(GroupBox2);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(1, 5);
  SpinEdit1->setValue(1);
  Label2 = makeLabel(GroupBox2, "Label2", QStringLiteral("ПУ"));
  SpinEdit2 = new QSpinBox(GroupBox2);
  SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
  SpinEdit2->setRange(0, 99);
  SpinEdit2->setValue(0);
  Label3 = makeLabel(GroupBox2, "Label3", QStringLiteral("ИЗВЕЩАТЕЛЬ"));
  Edit1 = new QLineEdit(QStringLiteral("И01-01"), GroupBox2);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMaximumWidth(90);
  address->addWidget(Label1);
  address->addWidget(SpinEdit1);
  address->addWidget(Label2);
  address->addWidget(SpinEdit2);
  address->addWidget(Label3);
  address->addWidget(Edit1);
  place->addWidget(GroupBox2, 0, 0);
  GroupBox2->raise();  // covers the printer box while shown
  bottom->addLayout(place, 1);

  RadioGroup1 = new TRadioGroup(QStringLiteral("КОММУНИКАЦИЯ"),
                                {QStringLiteral("УДАЛЕННАЯ ПЭВМ"), QStringLiteral("ЛОКАЛЬНАЯ ПЭВМ"),
                                 QStringLiteral("ПРИНТЕР")},
                                central);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setEnabled(false);  // the mode is chosen from the menu
  bottom->addWidget(RadioGroup1);
  layout->addLayout(bottom);

  // Status line: command with the exchange lamp, exchange state, warnings.
  auto* status = new QHBoxLayout;
  Shape1 = new TShape(central);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Panel13 = makePanel(central, "Panel13");
  Panel15 = makePanel(central, "Panel15");
  Panel17 = makePanel(central, "Panel17");
  QFont warning = Panel17->font();
  warning.setBold(true);
  warning.setUnderline(true);
  Panel17->setFont(warning);
  QPalette red = Panel17->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Panel17->setPalette(red);
  status->addWidget(Shape1);
  status->addWidget(Panel13, 3);
  status->addWidget(Panel15, 2);
  status->addWidget(Panel17, 3);
  layout->addLayout(status);
}

void TForm1::wireHandlers() {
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
  RadioGroup1->OnClick = guard(this, [this] { ConectExecute(); });
}

int TForm1::CommunicationMode() const { return RadioGroup1->ItemIndex(); }

void TForm1::FormCreate() {
  settings::createIfMissing(*settings_);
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
  FirstRun = settings_->ReadString(settings::kSetup, settings::kState, QStringLiteral("0")) ==
             settings::kFirstRun;
  RadioGroup1->setItemIndex(settings_->ReadInteger(settings::kCommunication, settings::kDevice, 0));
}

void TForm1::FormActivate() {
  if (!FirstRun) return;
  // Cleared before the file is touched: a settings file that cannot be written must not bring
  // its error back at every activation (closing the message box activates the window again).
  FirstRun = false;
  settings_->EraseSection(settings::kSetup);
  // The help page opens a moment after the window has come up; the window does not wait.
  firstRunHelp_->start(timing_.firstRunHelpDelay);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers) {
  const int page = PageControl1->currentIndex();
  if (key == Qt::Key_PageUp) {
    switch (CommunicationMode()) {
      case 0:
        if (page < 2) PageControl1->setCurrentIndex(page + 1);
        break;
      case 1:
        if (page == 0) PageControl1->setCurrentIndex(1);
        break;
      default:
        break;
    }
    return true;
  }
  if (key == Qt::Key_PageDown) {
    if (page != 0) PageControl1->setCurrentIndex(page - 1);
    return true;
  }
  return false;
}

void TForm1::FormDestroy() {
  if (!settings_) return;
  settings_->UpdateFile();
  settings_.reset();
}

void TForm1::IniCOMExecute(int n) {
  port_->setOpen(false);
  port_->setComNumber(n);
  port_->setOpen(true);  // a port that cannot be opened stays closed; the exchanges then fail
  const QList<QAction*> ports = ComPorts->actions();
  ports[n - 1]->setChecked(true);
  settings_->WriteInteger(settings::kComPort, settings::kNumber, n);
}

void TForm1::ExitProgramExecute() { close(); }

void TForm1::AboutProgramExecute() {
  TAboutBox about(this);
  about.exec();
}

void TForm1::HelpProgramExecute() {
  shell().openDocument(besideProgram(QStringLiteral("help\\index.html")));
}

void TForm1::ConectExecute() {
  // The protocol side of a change of mode: an exchange under way is abandoned, waiting commands
  // stay in their slots until the next one is queued, and polling runs except for the printer.
  const int mode = CommunicationMode();
  protocol_->setMode(static_cast<CommMode>(mode));
  protocol_->setQueueState(0);
  if (mode == static_cast<int>(CommMode::Printer)) {
    Timer2->stop();
  } else {
    Timer2->start();
  }
}

void TForm1::CommPort1TriggerAvail(int count) { protocol_->CommPort1TriggerAvail(count); }

void TForm1::Timer2Timer() { protocol_->Timer2Timer(); }

void TForm1::FrameReceived(const ReceivedFrame& frame) { AppendJournalLine(frameText(frame)); }

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void TForm1::AppendJournalLine(const QString& line) {
  ComboBox1->addItem(line);
  ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
}

void TForm1::setLamp(Lamp lamp) {
  switch (lamp) {
    case Lamp::ButtonFace:
      Shape1->setBrushColor(palette().color(QPalette::Button));
      break;
    case Lamp::Green:
      Shape1->setBrushColor(QColor(0x00, 0x80, 0x00));
      break;
    case Lamp::Yellow:
      Shape1->setBrushColor(QColor(0xFF, 0xFF, 0x00));
      break;
  }
}

void TForm1::setCommandText(const QString& text) { Panel13->setText(text); }

void TForm1::setStateText(const QString& text) { Panel15->setText(text); }

void TForm1::setDebugData(std::optional<DebugData> d) {
  Edit2->setText(d ? QString::number(d->sign) : QString());
  Edit3->setText(d ? QString::number(d->status) : QString());
  Edit4->setText(d ? QString::number(d->line) : QString());
}

int TForm1::consoleAddress() const { return SpinEdit2->value(); }

bool TForm1::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) guarded(this, [this] { FormActivate(); });
  return QMainWindow::event(e);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Resize && watched == ListBox1->parentWidget()) {
    ListBox1->setGeometry(ListBox1->parentWidget()->rect());
    ListBox1->raise();
  } else if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* target = static_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(e);
    if ((target == this || isAncestorOf(target)) &&
        (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
      bool consumed = false;
      guarded(this, [&] { consumed = FormKeyDown(key->key(), key->modifiers()); });
      if (consumed) return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

void TForm1::closeEvent(QCloseEvent* e) {
  // An exchange waiting now ends here, and nothing polls any more.
  protocol_->shutdown();
  Timer3->stop();
  e->accept();
}

}  // namespace kalvo::service
