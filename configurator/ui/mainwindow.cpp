#include "configurator/ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "common/errors.h"
#include "common/guard.h"
#include "common/linewait.h"
#include "common/paths.h"
#include "common/qtclock.h"
#include "common/widgets/actions.h"
#include "common/widgets/keyshortcut.h"
#include "complex/configfiles.h"
#include "complex/elements.h"
#include "complex/valueforms.h"
#include "configurator/image/encoder/encodersource.h"
#include "configurator/report/detectorreport.h"
#include "configurator/report/reportpreview.h"
#include "configurator/transfer/consoletransfer.h"
#include "configurator/transfer/menubank.h"
#include "configurator/transfer/transferwindow.h"
#include "configurator/ui/about.h"
#include "configurator/ui/alarmscreen.h"
#include "configurator/ui/auxdevicesscreen.h"
#include "configurator/ui/directionsscreen.h"
#include "configurator/ui/elementdialog.h"
#include "configurator/ui/elementdialoghost.h"
#include "configurator/ui/outputdevicesscreen.h"
#include "configurator/ui/relayboxes.h"
#include "configurator/ui/reportview.h"
#include "configurator/ui/scenarioscreen.h"
#include "configurator/ui/smokescreen.h"
#include "configurator/ui/statusbar.h"
#include "configurator/ui/stringgrid.h"
#include "port/commportlink.h"

namespace kalvo {
namespace {

const QString kRecoverySuffix = QStringLiteral(" +  rus.lng");
const QString kDiscardZoneNames =
    QStringLiteral("Не удалось сохранить имена зон. Отказаться от введённых имён?");

// Hourglass while a configuration is loaded; back to normal also when the load fails.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { restore(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void restore() {
    if (active_) QApplication::restoreOverrideCursor();
    active_ = false;
  }

 private:
  bool active_ = true;
};

QToolButton* toolButton(QWidget* parent, QAction* action, QStyle::StandardPixmap icon) {
  action->setIcon(parent->style()->standardIcon(icon));
  auto* button = new QToolButton(parent);
  button->setObjectName(action->objectName() + QStringLiteral("Button"));
  button->setDefaultAction(action);
  button->setAutoRaise(true);
  button->setIconSize(QSize(24, 24));
  return button;
}

}  // namespace

// The window as the transfer sees it: the five file actions, the screens, the progress bar,
// status panel 1 and the cursor; and, for the image build, the composition boxes, the zone grid
// and each detector table loaded into the detector grid as its button loads it.
class TransferView final : public TransferWindow, public EncoderSource {
 public:
  explicit TransferView(TForm1& form) : form_(form) {}
  ~TransferView() override { setBusyCursor(false); }
  TransferView(const TransferView&) = delete;
  TransferView& operator=(const TransferView&) = delete;

  QWidget* dialogParent() override { return &form_; }
  ConfigState& configState() override { return form_.State(); }
  void setFileActionsEnabled(bool fileOpenNewRead, bool printWrite) override {
    form_.setFileActions(fileOpenNewRead, fileOpenNewRead, printWrite);
  }
  // About's modal box would hold the transfer's wait until it closes, and the console gives up.
  void transferRunningChanged(bool running) override { form_.AboutConfig->setEnabled(!running); }
  void setScreensEnabled(bool enabled) override { form_.PageControl1->setEnabled(enabled); }
  void hideScreens() override { form_.PageControl1->hide(); }
  void setProgressVisible(bool visible) override { form_.ProgressBar1->setVisible(visible); }
  void setProgressPosition(int position) override { form_.ProgressBar1->setValue(position); }
  void setStatusText(const QString& text) override { form_.StatusBar1->SetPanelText(1, text); }
  void setBusyCursor(bool busy) override {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  }
  bool scenarioModesPresent() override { return form_.Scenarios->HasScenarioModes(); }
  EncoderSource& encoderSource() override { return *this; }
  bool saveTypedZoneNames() override { return form_.SaveTypedZoneNames(); }
  const FileDialogOptions& saveDialog() override { return form_.SaveDialog1; }
  void openConfiguration(const QString& configFile) override {
    form_.OpenConfigFile(configFile);
    form_.Alarm->FocusZones();
  }

  LineCountTexts lineCountTexts() override { return form_.Alarm->BoxTexts(); }
  QStringList zoneNames() override { return form_.Alarm->ZoneNames(); }
  std::vector<DetectorCells> detectorRows(int device, int lines) override {
    return detectorCellsOf(
        form_.Alarm->LoadPanelTable(lines == 8 ? kEightLineRows : kFourLineRows, device));
  }

 private:
  TForm1& form_;
  bool busy_ = false;
};

// The alarm screen and the relay boxes as the element dialog sees them.
class ElementDialogView final : public ElementDialogHost {
 public:
  ElementDialogView(AlarmScreen& alarm, RelayBoxes& relays) : alarm_(alarm), relays_(relays) {}

  QStringList ZoneNames() const override { return alarm_.ZoneNames(); }
  LineCountTexts CompositionTexts() const override { return alarm_.BoxTexts(); }
  std::optional<DetectorCells> DetectorRow(const DetectorId& id) const override {
    return alarm_.DetectorRow(id);
  }
  void SetDetectorRow(const DetectorId& id, const DetectorCells& cells) override {
    alarm_.SetDetectorRow(id, cells);
  }
  void SetElementBoxChecked(bool checked) override { relays_.SetDialogBoxChecked(checked); }
  void SetElementBoxCaption(const QString& caption) override {
    relays_.SetDialogBoxCaption(caption);
  }
  int ElementBoxSlot() const override { return relays_.DialogBoxSlot(); }

 private:
  AlarmScreen& alarm_;
  RelayBoxes& relays_;
};

TForm1::TForm1(std::unique_ptr<ConsolePort> port, QWidget* parent)
    : QMainWindow(parent), CommPort1(std::move(port)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kConfiguratorCaption);
  setMinimumSize(864, 621);
  buildActions();
  buildWindow();
  reportView_ = std::make_unique<ReportView>(*this, *Alarm);
  frReport1 = std::make_unique<DetectorReport>(*reportView_);
  dialogView_ = std::make_unique<ElementDialogView>(*Alarm, *Relays);
  // The window sees every key before the focused control.
  qApp->installEventFilter(this);
  FormCreate();
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  FormDestroy();
}

void TForm1::buildActions() {
  FileOpen1 =
      makeAction(this, "FileOpen1", "Открыть конфигурацию", Qt::Key_F2, "Открыть конфигурацию");
  NewConfig =
      makeAction(this, "NewConfig", "Создать конфигурацию", Qt::Key_F4, "Новая конфигурация");
  ReadConfig = makeAction(this, "ReadConfig", "Считать из ПУ-П", Qt::Key_F8,
                          "Считать конфигурацию\r\nс прибора ПУ");
  WriteConfig = makeAction(this, "WriteConfig", "Записать в ПУ-П", Qt::Key_F9,
                           "Запись конфигурации\r\nв прибор ПУ");
  WriteConfig->setEnabled(false);
  FileExit1 = makeAction(this, "FileExit1", "Выход");
  PrintConfig = makeAction(this, "PrintConfig", "Печать", QKeySequence(Qt::CTRL | Qt::Key_P),
                           "Печать конфигурации");
  PrintConfig->setEnabled(false);
  HelpConfig = makeAction(this, "HelpConfig", "Помощь", Qt::Key_F1);
  AboutConfig = makeAction(this, "AboutConfig", "О программе");

  connect(FileOpen1, &QAction::triggered, this, guard(this, [this] { FileOpen1Execute(); }));
  connect(NewConfig, &QAction::triggered, this, guard(this, [this] { NewConfigExecute(); }));
  connect(ReadConfig, &QAction::triggered, this, guard(this, [this] { ReadConfigExecute(); }));
  connect(WriteConfig, &QAction::triggered, this, guard(this, [this] { WriteConfigExecute(); }));
  connect(PrintConfig, &QAction::triggered, this, guard(this, [this] { PrintConfigExecute(); }));
  connect(HelpConfig, &QAction::triggered, this, guard(this, [this] { HelpConfigExecute(); }));
  connect(AboutConfig, &QAction::triggered, this, guard(this, [this] { AboutConfigExecute(); }));
  connect(FileExit1, &QAction::triggered, this, guard(this, [this] { close(); }));

  // FileOpen1's dialog: the configuration must exist. Both letter cases of the extension are
  // listed, as a case-sensitive file system tells them apart.
  OpenDialog.filter = QStringLiteral("*.cnf (*.cnf *.CNF)");
  OpenDialog.defaultSuffix = QStringLiteral("cnf");
  OpenDialog.mustExist = true;
  SaveDialog1.filter = QStringLiteral("*.cnf (*.cnf)");
  SaveDialog1.defaultSuffix = QStringLiteral("cnf");
  SaveDialog1.confirmOverwrite = false;

  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
  QMenu* mode = bar->addMenu(QStringLiteral("Режим"));
  mode->addActions({FileOpen1, NewConfig, ReadConfig, WriteConfig});
  mode->addSeparator();
  mode->addAction(FileExit1);
  bar->addMenu(QStringLiteral("Сервис"))->addAction(PrintConfig);
  bar->addMenu(QStringLiteral("Справка"))->addActions({HelpConfig, AboutConfig});
}

void TForm1::buildWindow() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  Panel1 = new QFrame(central);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* tools = new QHBoxLayout(Panel1);
  tools->setContentsMargins(4, 2, 4, 2);
  tools->addWidget(toolButton(Panel1, FileOpen1, QStyle::SP_DialogOpenButton));
  tools->addWidget(toolButton(Panel1, NewConfig, QStyle::SP_FileIcon));
  tools->addWidget(toolButton(Panel1, ReadConfig, QStyle::SP_ArrowDown));
  tools->addWidget(toolButton(Panel1, PrintConfig, QStyle::SP_FileDialogDetailedView));
  tools->addWidget(toolButton(Panel1, WriteConfig, QStyle::SP_ArrowUp));
  ProgressBar1 = new QProgressBar(Panel1);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->hide();
  tools->addWidget(ProgressBar1, 1);
  tools->addStretch(0);  // keeps the help button at the right edge while the bar is hidden
  HelpButton = toolButton(Panel1, HelpConfig, QStyle::SP_MessageBoxQuestion);
  HelpButton->setToolTip(QStringLiteral("Помощь"));
  tools->addWidget(HelpButton);
  column->addWidget(Panel1);

  PageControl1 = new QTabWidget(central);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  const std::array<std::pair<QWidget**, const char*>, 6> tabs = {{
      {&TabSheet1, "Сигнализация"},
      {&TabSheet2, "Исполнительные у-ва"},
      {&TabSheet3, "Дополнительные у-ва"},
      {&TabSheet4, "Релейные сценарии"},
      {&TabSheet5, "Пожаротушение"},
      {&TabSheet6, "Дымоудаление"},
  }};
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
    PageControl1->addTab(page, QString::fromUtf8(tabs[i].second));
    *tabs[i].first = page;
  }
  Relays = new RelayBoxes(*this, this);
  Alarm = new AlarmScreen(state_, *this, TabSheet1);
  OutputDevices = new OutputDevicesScreen(state_, *Relays, TabSheet2);
  AuxDevices = new AuxDevicesScreen(state_, *Relays, TabSheet3);
  Scenarios = new ScenarioScreen(state_, *this, TabSheet4);
  Directions = new DirectionsScreen(state_, *this, TabSheet5);
  Smoke = new SmokeScreen(state_, *this, TabSheet6);
  const std::array<std::pair<QWidget*, QWidget*>, 6> screens = {{
      {TabSheet1, Alarm},
      {TabSheet2, OutputDevices},
      {TabSheet3, AuxDevices},
      {TabSheet4, Scenarios},
      {TabSheet5, Directions},
      {TabSheet6, Smoke},
  }};
  for (const auto& [page, screen] : screens) {
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(screen);
  }
  PageControl1->hide();
  column->addWidget(PageControl1, 1);
  // While the screens are hidden the toolbar stays under the menu bar: the room below is empty.
  column->addStretch(0);
  setCentralWidget(central);

  connect(PageControl1, &QTabWidget::currentChanged, this,
          guard(this, [this](int page) { PageControl1Change(page); }));
  connect(Alarm, &AlarmScreen::detectorBoxResized, this, guard(this, [this] { FormCanResize(); }));

  StatusBar1 = new StatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  setStatusBar(StatusBar1);
}

void TForm1::FormCreate() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desktop = screen->geometry();
    resize(desktop.width() - 70, desktop.height() - 150);  // the minimum size still holds
    move(screen->availableGeometry().center() - rect().center());
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void TForm1::FormCanResize() { Alarm->FitMessageColumn(); }

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    bool used = false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    // Ctrl+P also under another keyboard layout, which Qt's shortcut does not see.
    guarded(this, [&] { used = FormKeyDown(key) || triggerLayoutShortcut({PrintConfig}, key); });
    return used;
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TForm1::FormKeyDown(const QKeyEvent& event) {
  // The exact modifier set counts; a digit of the numeric keypad is not a main-keyboard digit.
  const Qt::KeyboardModifiers modifiers =
      event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                           Qt::MetaModifier | Qt::KeypadModifier);
  const int key = event.key();
  if (modifiers == Qt::ControlModifier && key >= Qt::Key_0 && key <= Qt::Key_8) {
    // Only a configuration on the screens has tables to show, and not while a transfer runs.
    if (!state_.HasConfig() || PageControl1->isHidden() || state_.TransferRunning) return false;
    ShowPanelTable(key - Qt::Key_0);
    return true;
  }
  if (matchesShortcut(event, Qt::CTRL | Qt::ALT | Qt::Key_E)) {
    if (state_.TransferRunning) return false;
    RecoverySend();
    return true;
  }
  return false;
}

void TForm1::RecoverySend() {
  if (dialogs().messageBox(
          this,
          QStringLiteral(
              "Подключить файл восстановления системной ошибки при записи конфигурации?"),
          QString(), MsgIcon::Question, MsgYes | MsgNo) != MsgYes) {
    return;
  }
  const MenuBankCheck bank = checkMenuBank(menuBankPath());
  if (bank.missing()) {
    showMessage(this, bank.message, kErrorCaption, MsgIcon::Error);
    return;
  }
  state_.RecoveryMode = true;
  // Once is enough: the panel names the source and whether the bank goes with it.
  const QString source = StatusBar1->PanelText(0);
  if (!source.endsWith(kRecoverySuffix)) StatusBar1->SetPanelText(0, source + kRecoverySuffix);
}

void TForm1::PageControl1Change(int page) {
  StatusBar1->SetPanelText(1, QString());
  if (page == 1) state_.TabSheet2Tag = 1;
  if (page == 2) state_.TabSheet3Tag = 1;
  if (page == 4) {
    StatusBar1->SetPanelText(1,
                             QStringLiteral("ТОЛЬКО ДЛЯ ПРИБОРОВ ПУ-ПТ ИЛИ ПУ-П С ПРОШИВКОЙ ПТ"));
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void TForm1::setFileActions(bool open, bool read, bool transfer) {
  FileOpen1->setEnabled(open);
  NewConfig->setEnabled(open);
  ReadConfig->setEnabled(read);
  PrintConfig->setEnabled(transfer);
  WriteConfig->setEnabled(transfer);
}

void TForm1::NewConfigExecute() {
  // Names typed for the configuration open now go to it before anything changes.
  if (!SaveTypedZoneNames()) return;

  PageControl1->setCurrentIndex(0);
  PageControl1->show();
  Alarm->ShowCompositionOnly();
  Alarm->SetNewComposition();
  state_.TabSheet2Tag = 0;

  setFileActions(false, false, false);
  const QString chosen = dialogs().saveFileName(this, SaveDialog1);
  // Cancelled, or failed below: no configuration on the screens; the one bound before stays bound.
  auto noConfiguration = [this] {
    PageControl1->hide();
    setFileActions(true, false, false);
  };
  if (chosen.isEmpty()) {
    noConfiguration();
    return;
  }
  try {
    const QString path = newConfigPath(chosen);
    IniFile::CreateEmpty(path);
    // Tables left by an older configuration of that name would turn up in the new one.
    removeDetectorTables(path);
    state_.Bind(path);

    writeNewConfig(*state_.ConfigIni, Alarm->BoxTexts()[0]);
    QStringList zoneNames;
    for (int zone = 1; zone <= kZoneCount; ++zone) zoneNames << defaultZoneName(zone);
    Alarm->SetZoneNames(zoneNames);
    // The other screens show the new configuration, not the one before.
    LoadOutputDevicesTab();
    LoadAuxDevicesTab();
    LoadExtinguishingTab();
    LoadScenariosTab();
    LoadSmokeTab();

    Alarm->ShowConfiguration();
    ShowPanelTable(0);

    setFileActions(true, true, true);
    Alarm->FocusZones();
    Alarm->OpenNextPanelBox();
    ShowPanelTable(0);
  } catch (...) {
    noConfiguration();
    throw;
  }
}

void TForm1::FileOpen1Execute() {
  const QString fileName = dialogs().openFileName(this, OpenDialog);
  if (!fileName.isEmpty()) FileOpen1Accept(fileName);
}

void TForm1::FileOpen1Accept(const QString& fileName) {
  // The open binds the file, which sets ConfigPath; an open stopped for kept zone names leaves it.
  OpenConfigFile(fileName);
  Alarm->FocusZones();
}

void TForm1::OpenConfigFile(const QString& path) {
  if (!SaveTypedZoneNames()) return;
  state_.Bind(path);

  PageControl1->setCurrentIndex(0);
  PageControl1->show();
  WaitCursor cursor;

  setFileActions(true, true, true);

  Alarm->SetComposition(readComposition(*state_.ConfigIni));

  LoadOutputDevicesTab();
  LoadAuxDevicesTab();
  LoadExtinguishingTab();
  LoadScenariosTab();
  LoadSmokeTab();
  ShowPanelTable(0);

  Alarm->ShowConfiguration();
  cursor.restore();
  Alarm->FocusDetectors();

  state_.WriteScenarios = false;
  // The recovery send stays accepted for the rest of the run; the panel keeps saying so.
  StatusBar1->SetPanelText(0,
                           sourceText(path) + (state_.RecoveryMode ? kRecoverySuffix : QString()));
  state_.TabSheet2Tag = 0;
  state_.TabSheet3Tag = 0;
  ShowPanelTable(0);

  Alarm->OpenNextPanelBox();
}

bool TForm1::SaveTypedZoneNames() {
  if (!state_.ZoneNamesChanged || !state_.HasConfig()) return true;
  try {
    writeZoneNames(*state_.ConfigIni, Alarm->ZoneNames());
  } catch (const std::exception& e) {
    // A folder removed or made read-only would otherwise hold New, Open, the read and Exit for
    // good: the user may give the names up.
    const QString text = QString::fromUtf8(e.what()) + QStringLiteral("\n\n") + kDiscardZoneNames;
    if (dialogs().messageBox(this, text, kErrorCaption, MsgIcon::Warning, MsgYes | MsgNo) !=
        MsgYes) {
      return false;
    }
  }
  state_.ZoneNamesChanged = false;
  return true;
}

void TForm1::ShowPanelTable(int device) { Alarm->ShowPanelTable(device); }

void TForm1::CreateElementDialog() {
  if (Form3 == nullptr) Form3 = new TForm3(state_, *dialogView_, this);
}

void TForm1::ShowElementDialog(const QString& name) {
  if (!state_.HasConfig()) return;
  if (!parseElementName(name)) {
    showMessage(this, malformedElementText(name), kErrorCaption, MsgIcon::Error);
    return;
  }
  CreateElementDialog();
  Form3->setWindowTitle(name);
  Form3->ShowModal();
}

bool TForm1::ElementDialogShowing() const { return Form3 != nullptr && Form3->Showing(); }

bool TForm1::OnEnteredActivePage(const QWidget* widget) const {
  const int page = PageControl1->currentIndex();
  const bool entered =
      (page == 1 && state_.TabSheet2Tag == 1) || (page == 2 && state_.TabSheet3Tag == 1);
  return entered && PageControl1->currentWidget()->isAncestorOf(widget);
}

QStringList TForm1::ZoneNames() const { return Alarm->ZoneNames(); }

void TForm1::ReloadZoneNames() {
  if (!state_.HasConfig()) return;
  // Names the user keeps stay on the grid.
  if (!SaveTypedZoneNames()) return;
  Alarm->SetZoneNames(readZoneNames(*state_.ConfigIni));
}

void TForm1::LoadOutputDevicesTab() { OutputDevices->LoadOutputDevicesTab(); }

void TForm1::LoadAuxDevicesTab() { AuxDevices->LoadAuxDevicesTab(); }

void TForm1::LoadExtinguishingTab() { Directions->LoadExtinguishingTab(); }

void TForm1::LoadScenariosTab() { Scenarios->LoadScenariosTab(); }

void TForm1::LoadSmokeTab() { Smoke->LoadSmokeTab(); }

ConsoleTransfer& TForm1::Transfer() {
  if (!transfer_) {
    Timer1 = new LineWait(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    clock_ = std::make_unique<EventLoopClock>(*Timer1);
    transferView_ = std::make_unique<TransferView>(*this);
    transfer_ = std::make_unique<ConsoleTransfer>(*transferView_, *CommPort1, *clock_);
  }
  return *transfer_;
}

void TForm1::ReadConfigExecute() { Transfer().ReadConfigExecute(); }

void TForm1::WriteConfigExecute() { Transfer().WriteConfigExecute(); }

void TForm1::PrintConfigExecute() {
  if (!state_.HasConfig()) return;
  frReport1->ReportRow = 1;
  frReport1->ReportCount = 0;
  // Built whole before anything is shown: a table that cannot be read ends it with its error.
  const PreparedReport report = frReport1->PrepareReport();
  const QString pdf = QFileInfo(state_.ConfigFile).dir().filePath(baseNameOf(state_.ConfigFile));
  reportPreview().ShowPreparedReport(this, report, pdf + QStringLiteral(".pdf"));
}

void TForm1::CloseCommPort() {
  if (transfer_) transfer_->CloseCommPort();
}

void TForm1::HelpConfigExecute() {
  // A missing page is not reported.
  shell().openDocument(besideProgram(QStringLiteral("help\\index.html")));
}

void TForm1::AboutConfigExecute() {
  TForm2 about(this);
  about.exec();
}

bool TForm1::FormClose() {
  if (state_.ZoneNamesChanged && state_.HasConfig()) {
    if (!SaveTypedZoneNames()) return false;
    state_.Release();
  }
  CloseCommPort();
  return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A running transfer ends first, as if the console had stopped answering; the close follows.
  if (transfer_ && transfer_->Running()) {
    event->ignore();
    transfer_->Abort([this] { close(); });
    return;
  }
  // Zone names that cannot be written and that the user keeps hold the window open.
  bool closed = false;
  guarded(this, [&] { closed = FormClose(); });
  if (closed) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TForm1::FormDestroy() { state_.Release(); }

}  // namespace kalvo
