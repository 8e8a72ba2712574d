#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

#include "port/consoleport.h"
#include "service/protocol/consoleprotocol.h"
#include "service/protocol/timing.h"

class QAction;
class QActionGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace kalvo {
class EventLoopClock;
class IniFile;
class LineWait;
class QtPollTimer;
}  // namespace kalvo

namespace kalvo::service {

class TRadioGroup;
class TShape;

// The service console's one window: the journal at the top, the pages of commands on the left,
// the tree of systems on the right, the address fields and the communication mode below, three
// status fields at the bottom. Its handlers keep the names by which the rest of the service
// console refers to them; the console protocol itself is ConsoleProtocol.
class TForm1 : public QMainWindow, private ProtocolView {
  Q_OBJECT
 public:
  // port: CommPort1 (the program passes the serial port component, tests a fake).
  explicit TForm1(std::unique_ptr<ConsolePort> port, const ServiceTiming& timing = {},
                  QWidget* parent = nullptr);
  ~TForm1() override;

  // The settings file; every read and write goes to the file at once.
  IniFile& Settings() { return *settings_; }
  ConsoleProtocol& Protocol() { return *protocol_; }
  ConsolePort& CommPort1() { return *port_; }
  // The communication mode: the item index of RadioGroup1.
  int CommunicationMode() const;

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
  // Click of RadioGroup1: the communication mode changed.
  void ConectExecute();
  void CommPort1TriggerAvail(int count);
  void Timer2Timer();
  // Every frame received in good order comes here (see ProtocolView::frameReceived).
  void FrameReceived(const ReceivedFrame& frame);

  // Journal: items oldest first, the edit field shows the newest line.
  void AppendJournalLine(const QString& line);

  // Widgets and actions, named as the rest of the service console knows them.
  QComboBox* ComboBox1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;  // "СОСТАВ КОМПЛЕКСА"
  QTreeWidget* TreeView1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;  // "АДРЕС"
  QLabel* Label1 = nullptr;        // "АДС"
  QSpinBox* SpinEdit1 = nullptr;
  QLabel* Label2 = nullptr;  // "ПУ"
  QSpinBox* SpinEdit2 = nullptr;
  QLabel* Label3 = nullptr;  // "ИЗВЕЩАТЕЛЬ"
  QLineEdit* Edit1 = nullptr;
  QGroupBox* GroupBox3 = nullptr;  // "ПРИНТЕР"
  TRadioGroup* RadioGroup1 = nullptr;
  QLabel* Panel13 = nullptr;
  QLabel* Panel15 = nullptr;
  QLabel* Panel17 = nullptr;
  TShape* Shape1 = nullptr;
  LineWait* Timer1 = nullptr;  // the waits and their time-outs
  QTimer* Timer2 = nullptr;    // poll cycle
  QTimer* Timer3 = nullptr;    // printer capture

  QAction* OpenConfig = nullptr;
  QAction* OpenArhiv = nullptr;
  QAction* SaveArhiv = nullptr;
  QAction* ClearBox = nullptr;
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
  void frameReceived(const ReceivedFrame& frame) override { FrameReceived(frame); }

  void IniCOMExecute(int n);
  void buildMenus();
  void buildWidgets();
  void wireHandlers();

  ServiceTiming timing_;
  std::unique_ptr<ConsolePort> port_;
  std::unique_ptr<IniFile> settings_;
  std::unique_ptr<EventLoopClock> clock_;
  std::unique_ptr<QtPollTimer> pollTimer_;
  std::unique_ptr<ConsoleProtocol> protocol_;
  QTimer* firstRunHelp_ = nullptr;
  bool FirstRun = false;
};

}  // namespace kalvo::service
