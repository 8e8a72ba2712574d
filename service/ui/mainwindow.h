#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

#include "port/consoleport.h"
#include "service/printer/printercapture.h"
#include "service/protocol/consoleprotocol.h"
#include "service/protocol/timing.h"
#include "service/ui/commandpages.h"
#include "service/ui/journalarea.h"
#include "service/ui/systemstree.h"

class QAction;
class QActionGroup;
class QStackedWidget;
class QTimer;

namespace kalvo {
class EventLoopClock;
class IniFile;
class LineWait;
class QtPollTimer;
class RadioGroup;
}  // namespace kalvo

namespace kalvo::service {

class AddressBox;
class StatusLine;

// The service console's one window: the journal at the top, the pages of commands on the left,
// the tree of systems on the right, the address fields and the communication mode below, the
// status line at the bottom. Each area is a class of its own (JournalArea, CommandPages,
// SystemsTree, AddressBox, StatusLine) that owns its widgets; the window builds the frame (menus,
// mode box, timers, settings, port), places the areas and wires them to each other and to the
// console protocol (ConsoleProtocol). Widgets carry their names as object names, so that code and
// tests find them (findChild) without reaching into an area.
class TForm1 : public QMainWindow,
               private ProtocolView,
               private JournalHost,
               private SystemsTreeHost,
               private CommandHost {
  Q_OBJECT
 public:
  // port: CommPort1 (the program passes the serial port component, tests a fake).
  explicit TForm1(std::unique_ptr<ConsolePort> port, const ServiceTiming& timing = {},
                  QWidget* parent = nullptr);
  ~TForm1() override;

  // The settings file; every read and write goes to the file at once.
  IniFile& Settings() override { return *settings_; }
  ConsoleProtocol& Protocol() override { return *protocol_; }
  ConsolePort& CommPort1() { return *port_; }
  // The communication mode: the item index of RadioGroup1.
  int CommunicationMode() const;

  JournalArea& Journal() { return *journal_; }
  CommandPages& Pages() { return *pages_; }
  SystemsTree& Tree() { return *tree_; }
  AddressBox& Address() { return *address_; }
  StatusLine& Status() { return *status_; }

  // Handlers.
  void FormCreate();
  void FormActivate();
  // PgUp and PgDn step through the pages; true when the key was consumed.
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
  void FormDestroy();
  void IniCOM1Execute() { IniCOMExecute(1); }
  void IniCOM2Execute() { IniCOMExecute(2); }
  void IniCOM3Execute() { IniCOMExecute(3); }
  void IniCOM4Execute() { IniCOMExecute(4); }
  void ExitProgramExecute();
  void AboutProgramExecute();
  void HelpProgramExecute();
  // The menu's choice of a communication mode: RadioGroup1's item index, whose change opens the
  // mode (choosing the mode already set does nothing).
  void SetRemoveExecute();
  void SetLocalExecute();
  void SetPrinterExecute();
  // Click of RadioGroup1: the communication mode changed. The tree is emptied, an exchange under
  // way ends, the commands still queued are dropped (the warning field says how many), the mode
  // is set up and stored.
  void ConectExecute();
  // The start of each mode; called only by ConectExecute.
  void OpenRemoveExecute();
  void OpenLocalExecute();
  void OpenPrinterExecute();
  // The printer capture: the bytes received into printer lines, every Timer3 tick.
  void Timer3Timer();
  void CommPort1TriggerAvail(int count);
  void Timer2Timer();
  // Every frame received in good order comes here (see ProtocolView::frameReceived).
  void FrameReceived(const ReceivedFrame& frame);

 signals:
  // Every frame that the protocol hands to the window, before the journal takes it.
  void frameHandedOver(const ReceivedFrame& frame);

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // ProtocolView
  void setLamp(Lamp lamp) override;
  void setCommandText(const QString& text) override;
  void setStateText(const QString& text) override;
  void setDebugData(std::optional<DebugData> d) override;
  int consoleAddress() const override;
  void frameReceived(const ReceivedFrame& frame) override {
    emit frameHandedOver(frame);
    FrameReceived(frame);
  }
  // SystemsTreeHost
  IniFile& settingsFile() override { return *settings_; }
  CommMode treeMode() const override { return static_cast<CommMode>(CommunicationMode()); }
  bool queueCommand(std::uint8_t dest, std::uint8_t code, std::uint8_t arg1,
                    std::uint8_t arg2) override {
    return protocol_->QueueCommand(dest, code, arg1, arg2);
  }
  void showCommandText(const QString& text) override { setCommandText(text); }
  void showCommandWarning(const QString& text) override;
  void stopPolling() override;
  void startPolling() override;

  // JournalHost
  IniFile* JournalSettings() override { return settings_.get(); }
  bool PrinterMode() const override;
  void ConsoleCodeSet(bool shortFormat) override;
  void ConsoleDebugData(const DebugData& debug) override;
  DetectorIcons* JournalDetectorIcons() override;
  void JournalNotice(const QString& text) override;

  void IniCOMExecute(int n);
  void buildActions();
  void buildMenus();
  void buildWidgets();
  void wireHandlers();
  // What the mode shows: the printer text or the pages and the tree, which address box, which
  // pages, and the mode's tick in the menu.
  void showMode(CommMode mode);
  // A key press inside the window, before its controls see it; true when it was consumed.
  bool windowKeyPress(const QKeyEvent& key);

  ServiceTiming timing_;
  std::unique_ptr<ConsolePort> port_;
  std::unique_ptr<IniFile> settings_;
  std::unique_ptr<EventLoopClock> clock_;
  std::unique_ptr<QtPollTimer> pollTimer_;
  std::unique_ptr<ConsoleProtocol> protocol_;
  bool FirstRun = false;
  bool portChosen_ = false;  // a COM port was chosen (from the settings or the menu)
  PrinterCapture printer_;

  // The window's own actions, timers and mode box.
  QAction* ExitProgram = nullptr;
  QAction* IniCOM1 = nullptr;
  QAction* IniCOM2 = nullptr;
  QAction* IniCOM3 = nullptr;
  QAction* IniCOM4 = nullptr;
  QAction* SetRemove = nullptr;
  QAction* SetLocal = nullptr;
  QAction* SetPrinter = nullptr;
  QAction* HelpProgram = nullptr;
  QAction* AboutProgram = nullptr;
  QActionGroup* ComPorts = nullptr;
  QActionGroup* Communication = nullptr;
  LineWait* Timer1 = nullptr;  // the waits and their time-outs
  QTimer* Timer2 = nullptr;    // poll cycle
  QTimer* Timer3 = nullptr;    // printer capture
  QTimer* firstRunHelp_ = nullptr;
  RadioGroup* RadioGroup1 = nullptr;

  // The areas.
  JournalArea* journal_ = nullptr;
  CommandPages* pages_ = nullptr;
  SystemsTree* tree_ = nullptr;
  AddressBox* address_ = nullptr;
  StatusLine* status_ = nullptr;
  // The pages and the tree, or the printer text over both.
  QStackedWidget* upper_ = nullptr;
  QWidget* workArea_ = nullptr;
};

}  // namespace kalvo::service
