#pragma once

#include <QList>
#include <QWidget>
#include <array>
#include <optional>

#include "service/commands/servicecommands.h"
#include "service/protocol/consoleprotocol.h"

class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace kalvo {
class IniFile;
}

namespace kalvo::service {

class ActionButton;
class AddressBox;
class StatusLine;

// What the commands use of the window besides the address fields and the status line: the
// command queue (with the debug mode flag) and the settings file. Both exist by the time a
// command runs.
class CommandHost {
 public:
  virtual ~CommandHost() = default;
  virtual ConsoleProtocol& Protocol() = 0;
  virtual IniFile& Settings() = 0;
};

// The warning field's text while a command found the queue full.
inline const QString kQueueFullWarning = QStringLiteral("КОМАНДА НЕ ПРИНЯТА: ОЧЕРЕДЬ ПОЛНА");
// ... and after a change of mode emptied the queue (%1: the commands that were waiting).
inline const QString kModeChangeDroppedWarning =
    QStringLiteral("КОМАНД СНЯТО ПРИ СМЕНЕ РЕЖИМА: %1");

// The pages of command buttons on the left of the window, PageControl1: "Управление"
// (TabSheet1), "Отладка" (TabSheet2, with the debug fields "ПРИЗНАК", "СТАТУС", "ЛИНИЯ":
// Label4..Label6 and the read-only Edit2..Edit4, hidden until the debug mode is on) and
// "Конфигурация" (TabSheet3).
//
// The sixteen service commands live here: their actions (named ControlPU, SoundOff, ..., with
// their shortcuts; the window adds them to itself so that the shortcuts work anywhere in it, and
// the tree's popup menus hold them), their buttons BitBtn1..BitBtn15 and their handlers. A command
// reads the address fields when it runs, shows its text in Panel13 and puts its frames into the
// command queue; a full queue, or a command that cannot be sent, is said in Panel17.
//
// The panel and detector commands act only on a detector field that names a detector of the
// system at the console address; otherwise they are disabled and the address box says why.
class CommandPages : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPageCount = 3;

  CommandPages(CommandHost& host, AddressBox& address, StatusLine& status,
               QWidget* parent = nullptr);
  ~CommandPages() override;

  int ActivePageIndex() const;
  void setActivePageIndex(int index);

  // The pages the communication mode shows: all three in the remote mode, no "Конфигурация" in
  // the local one, page 0 made active; the printer mode leaves them as they are (the printer
  // text covers them).
  void showMode(CommMode mode);

  // The debug data of the console (Edit2..Edit4 in decimal); nullopt empties the fields.
  void setDebugData(std::optional<DebugData> debug);
  void showDebugFields(bool shown);

  // Whether the console takes panel commands (an older one does; the journal tells).
  bool PanelCommandsAllowed() const { return panelCommandsAllowed_; }
  // The sixteen command actions, in the order of the command table.
  QList<QAction*> CommandActions() const;
  QAction* commandAction(CommandId id) const;

  // The event decoding allows the panel commands (PPKPOn, PPKPOff) for consoles of the older
  // code set and forbids them for the newer one. Go through here, not through the actions: the
  // detector field's check disables them as well.
  void setPanelCommandsAllowed(bool allowed);

  // Checks the detector field again against the system at the console address, whose files
  // may have changed since.
  void refreshDetectorCheck();

  // A change of mode emptied the queue of `count` commands: said in the warning field until the
  // next command is accepted (nothing when there were none).
  void showDroppedCommands(int count);
  // Said in the warning field until the next command goes into the queue.
  void showCommandWarning(const QString& text);

  // Handlers.
  void ControlPUExecute() { runCommand(CommandId::ControlPU); }
  void SoundOffExecute() { runCommand(CommandId::SoundOff); }
  void PPKPOnExecute() { runCommand(CommandId::PPKPOn); }
  void PPKPOffExecute() { runCommand(CommandId::PPKPOff); }
  void DatOnExecute() { runCommand(CommandId::DatOn); }
  void DatOffExecute() { runCommand(CommandId::DatOff); }
  void AddrPBExecute() { runCommand(CommandId::AddrPB); }
  void PBAddrExecute() { runCommand(CommandId::PBAddr); }
  void OtladOnExecute();
  void OtladOffExecute();
  void LedOnExecute() { runCommand(CommandId::LedOn); }
  void LedOffExecute() { runCommand(CommandId::LedOff); }
  void PUOnExecute() { runCommand(CommandId::PUOn); }
  void PUOffExecute() { runCommand(CommandId::PUOff); }
  void AdsOnExecute() { runCommand(CommandId::AdsOn); }
  void AdsOffExecute() { runCommand(CommandId::AdsOff); }
  void BitBtn7Click() { AddrPBExecute(); }
  void BitBtn8Click() { PBAddrExecute(); }
  // The change of the detector field: while the debug mode is on, debug mode for the detector
  // it names now.
  void Edit1Change();

 signals:
  // A link unit's stored state became on or off: its tree node ("АДС " + unit) shows it.
  void linkUnitSwitched(int unit, bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void buildActions();
  void buildPages();
  // The plan of a command for the fields as they stand, with the detector field checked again.
  CommandPlan plan(CommandId id);
  // Runs a plan's frames: each frame's status text, then the frame into the queue, until one
  // finds the queue full. The number of frames queued.
  int queueFrames(const CommandPlan& plan);
  // Status texts, the warning first, the frames, the link unit's stored state.
  void runCommand(CommandId id);
  void applyDetectorCheck(const DetectorCheck& check);
  void updateEnabled();
  // BitBtn9 runs OtladOn or OtladOff, with that command's caption.
  void bindDebugButton(bool debugOn);
  void showQueueFull(bool full);
  // A command shortcut that a control of the window would take for itself (Shift+Ins in Edit1).
  QAction* commandForKey(const QKeyEvent& key) const;

  CommandHost& host_;
  AddressBox& address_;
  StatusLine& status_;
  std::array<QAction*, 16> actions_{};
  bool detectorGood_ = true;
  bool panelCommandsAllowed_ = true;
  bool printerMode_ = false;
  // The warning field says why commands did not go out: a full queue, a queue emptied by a
  // change of mode, a command that cannot be sent.
  bool commandWarningShown_ = false;

  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  QWidget* TabSheet3;
  ActionButton* BitBtn9 = nullptr;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
};

}  // namespace kalvo::service
