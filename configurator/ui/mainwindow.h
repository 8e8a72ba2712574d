#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "common/services.h"
#include "complex/configstate.h"
#include "configurator/ui/screenhost.h"

class QAction;
class QFrame;
class QKeyEvent;
class QProgressBar;
class QTabWidget;
class QToolButton;

namespace kalvo {

class AlarmScreen;
class AuxDevicesScreen;
class ConsolePort;
class ConsoleTransfer;
class DetectorReport;
class DirectionsScreen;
class ElementDialogView;
class EventLoopClock;
class LineWait;
class OutputDevicesScreen;
class RelayBoxes;
class ReportView;
class ScenarioScreen;
class SmokeScreen;
class StatusBar;
class TForm3;
class TransferView;

// The configurator's main window: the actions, the toolbar, the six screens on PageControl1 and
// the status bar; creating, opening and closing a configuration. Each screen is a class of its
// own that owns its widgets (AlarmScreen, OutputDevicesScreen, AuxDevicesScreen, ScenarioScreen,
// DirectionsScreen, SmokeScreen, by those object names); the screens reach the configuration
// through State() and the window through ScreenHost, the element dialog through
// ElementDialogHost. Widgets and actions carry their names as object names, so that code and
// tests find them (findChild) without reaching into the window.
class TForm1 : public QMainWindow, public ScreenHost {
  Q_OBJECT
 public:
  // port: CommPort1 (the program passes the serial port component, tests may pass a fake). It is
  // opened only by a transfer.
  explicit TForm1(std::unique_ptr<ConsolePort> port, QWidget* parent = nullptr);
  ~TForm1() override;

  ConfigState& State() { return state_; }

  // Window life cycle.
  void FormCreate();
  void FormCanResize();
  // Key commands, seen before the focused control; true when the key was used.
  bool FormKeyDown(const QKeyEvent& event);
  // False when the window must stay open: typed zone names that could not be written were kept.
  bool FormClose();
  void FormDestroy();
  void PageControl1Change(int page);

  // Actions.
  void NewConfigExecute();
  void FileOpen1Execute();  // runs the open dialog, then FileOpen1Accept
  void FileOpen1Accept(const QString& fileName);
  void HelpConfigExecute();
  void AboutConfigExecute();
  void RecoverySend();  // Ctrl+Alt+E

  // Binds the configuration at path to the window and loads every screen from it. Also called at
  // the end of a saved read from the console.
  void OpenConfigFile(const QString& path);

  // Writes the zone names typed in the zone grid to the configuration they were typed for. Called
  // before the zone grid is refilled and before another configuration is bound: the read from the
  // console calls it before it starts. When they cannot be written, the error comes with the
  // question whether to discard them: true when the caller may go on (the names written, nothing
  // typed, or the names discarded), false when the user keeps them.
  bool SaveTypedZoneNames();

  // Shows the detector table of device 0..8 (as the device's button does).
  virtual void ShowPanelTable(int device);

  // The element dialog "Form3", created by the program entry (or by the first ShowElementDialog).
  // It lives as long as the window and stays hidden until a screen shows it.
  void CreateElementDialog();

  // ScreenHost
  void ShowElementDialog(const QString& name) override;
  bool ElementDialogShowing() const override;
  bool OnEnteredActivePage(const QWidget* widget) const override;
  QStringList ZoneNames() const override;
  void ReloadZoneNames() override;

  // The screens' loaders, in the order an open runs them.
  void LoadOutputDevicesTab() override;  // TabSheet2
  void LoadAuxDevicesTab() override;     // TabSheet3
  virtual void LoadExtinguishingTab();   // TabSheet5; refills the zone grid
  void LoadScenariosTab() override;      // TabSheet4
  virtual void LoadSmokeTab();           // TabSheet6

  // Handlers of the transfer and print work.
  void ReadConfigExecute();   // read from the console
  void WriteConfigExecute();  // write into the console
  void PrintConfigExecute();  // detector report: prepared, then shown in the preview
  // Closes the serial port, whatever state it is in.
  void CloseCommPort();
  // The transfer to and from the console over CommPort1 with the waits of Timer1; the transfer
  // and Timer1 are made at first use.
  ConsoleTransfer& Transfer();
  // The detector report, reading the composition boxes and the detector grid.
  std::unique_ptr<DetectorReport> frReport1;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet4 = nullptr;                  // "Релейные сценарии"
  QWidget* TabSheet5 = nullptr;                  // "Пожаротушение"
  QWidget* TabSheet6 = nullptr;                  // "Дымоудаление"
  AlarmScreen* Alarm = nullptr;                  // on TabSheet1
  OutputDevicesScreen* OutputDevices = nullptr;  // on TabSheet2
  AuxDevicesScreen* AuxDevices = nullptr;        // on TabSheet3
  ScenarioScreen* Scenarios = nullptr;           // on TabSheet4
  DirectionsScreen* Directions = nullptr;        // on TabSheet5
  SmokeScreen* Smoke = nullptr;                  // on TabSheet6
  StatusBar* StatusBar1 = nullptr;
  friend class TransferView;

  void buildActions();
  void buildWindow();
  void setFileActions(bool open, bool read, bool transfer);

  QAction* FileOpen1 = nullptr;
  QAction* NewConfig = nullptr;
  QAction* ReadConfig = nullptr;
  QAction* WriteConfig = nullptr;
  QAction* PrintConfig = nullptr;
  QAction* HelpConfig = nullptr;
  QAction* AboutConfig = nullptr;
  QAction* FileExit1 = nullptr;

  QFrame* Panel1 = nullptr;  // toolbar
  QProgressBar* ProgressBar1 = nullptr;
  QToolButton* HelpButton = nullptr;
  QWidget* TabSheet1 = nullptr;  // "Сигнализация"
  QWidget* TabSheet2 = nullptr;  // "Исполнительные у-ва"
  QWidget* TabSheet3 = nullptr;  // "Дополнительные у-ва"
  // The handlers of the relay and module boxes of TabSheet2 and TabSheet3.
  RelayBoxes* Relays = nullptr;

  FileDialogOptions SaveDialog1;  // New and a read from the console
  FileDialogOptions OpenDialog;   // FileOpen1's own dialog

  ConfigState state_;
  std::unique_ptr<ConsolePort> CommPort1;
  LineWait* Timer1 = nullptr;
  std::unique_ptr<EventLoopClock> clock_;
  std::unique_ptr<TransferView> transferView_;  // declared before the transfer, which uses it
  std::unique_ptr<ConsoleTransfer> transfer_;
  std::unique_ptr<ReportView> reportView_;
  std::unique_ptr<ElementDialogView> dialogView_;
  QPointer<TForm3> Form3;
};

}  // namespace kalvo
