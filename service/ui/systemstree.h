#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "service/commands/servicecommands.h"
#include "service/journal/detectorstate.h"
#include "service/protocol/consoleprotocol.h"
#include "service/systems/systemnodes.h"
#include "service/systems/systemsfile.h"

class QAction;
class QGroupBox;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalvo {
class IniFile;
}

namespace kalvo::service {

class AddressFields;

// What the tree needs of the window: the settings, the communication mode, the command queue,
// the command status field and the poll timer.
class SystemsTreeHost {
 public:
  virtual ~SystemsTreeHost() = default;
  virtual IniFile& settingsFile() = 0;
  virtual CommMode treeMode() const = 0;
  // QueueCommand of the protocol.
  virtual bool queueCommand(std::uint8_t dest, std::uint8_t code, std::uint8_t arg1,
                            std::uint8_t arg2) = 0;
  virtual void showCommandText(const QString& text) = 0;     // Panel13
  virtual void showCommandWarning(const QString& text) = 0;  // the red line, Panel17
  virtual void stopPolling() = 0;                            // Timer2
  virtual void startPolling() = 0;
};

// The tree of systems on the right of the window: the group box "СОСТАВ КОМПЛЕКСА" (GroupBox1)
// with TreeView1 (read-only texts). In the remote mode it holds the link units, their groups, the
// registered systems, their lines and detectors, kept in the systems file; in the local mode the
// one system opened; in the printer mode nothing.
//
// Selecting a node fills the address fields and chooses the popup menu: PopupMenu1 on link units,
// PopupMenu2 on groups, PopupMenu3 (items N4..N18) on systems, lines and detectors, with the items
// that fit the node shown. Each item holds one of the window's actions (a service command, or
// NewSystem or DelSystem of this class), bound when the tree is built: when its menu shows it
// takes the action's caption, shortcut and enabled state, and choosing it triggers the action.
// The items are menu entries of their own, so that hiding one leaves its action, and the
// action's shortcut, as they are.
class SystemsTree : public QWidget, public DetectorIcons {
  Q_OBJECT
 public:
  static const QString kAddressCaption;  // "Регистрация адреса"
  static const QString kAddressPrompt;
  static const QString kConvertQuestion;

  // The window's action of a service command.
  using CommandActionOf = std::function<QAction*(CommandId)>;

  // commands: the actions that the popup menus offer, asked for once here.
  SystemsTree(SystemsTreeHost& host, AddressFields& address, const CommandActionOf& commands,
              QWidget* parent = nullptr);

  QAction* OpenConfig() const { return OpenConfig_; }

  // Handlers.
  void NewSystemExecute();
  void DelSystemExecute();
  void OpenConfigExecute();
  void TreeView1Expanding(QTreeWidgetItem* node);
  void TreeView1Change(QTreeWidgetItem* node);

  // The tree's part of starting a communication mode: the tree is emptied (its selection
  // ignored meanwhile); the remote mode reads the systems file with each level's icon and
  // offers PopupMenu1; OpenConfig is enabled in the local mode only.
  void startMode(CommMode mode);
  // Empties the tree; selection changes are ignored meanwhile (the tree's Tag).
  void ClearTree();
  // Reads the systems file into the tree (remote mode). A file that cannot be read whole is
  // reported with where it stops and where a copy of it was kept; the nodes before the fault
  // stay, and the file is not written again until that copy exists.
  void LoadSystemsFile();
  // Writes the whole tree into the systems file. Throws kalvo::Error when it cannot.
  void SaveSystemsFile();

  // Icon 18 (on) or 19 (off) on every detector node with that text whose system node (two
  // levels up) carries the address as its 2nd and 3rd characters. For the event journal.
  void SetDetectorIcon(int systemAddress, const QString& detectorId, bool on);
  // The journal's detector on/off events.
  void SetDetectorIcon(int source, const DetectorId& id, bool on) override {
    SetDetectorIcon(source, id.text(), on);
  }
  // Icon 24 (on) or 25 (off) on the link unit nodes "АДС n". For the link-unit commands.
  void SetLinkUnitIcon(int unit, bool on);

  // The tree as the systems file holds it.
  SystemsForest Nodes() const;
  // A node's image index, -1 for none.
  static int ImageIndex(const QTreeWidgetItem* node);
  // The popup menu that the tree offers now (none until a selection or the remote mode's start).
  QMenu* Popup() const { return popup_; }

 private:
  void showPopup3(std::initializer_list<const char*> items);
  void switchConsole(bool on, int address);

  QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int image);
  void addNodes(QTreeWidgetItem* parent, const SystemsNode& node, int level);
  void buildLines(QTreeWidgetItem* system, const std::vector<SystemLine>& lines);
  void setImage(QTreeWidgetItem* node, int image);
  int linkUnitImage(const QString& nodeText);
  bool hasSystemNode(const QString& key) const;
  // Addresses whose settings key names a registered system, with its path.
  std::map<int, QString> registeredSystems();
  // The address question, asked until a usable address or Cancel.
  std::optional<int> askAddress(const QString& proposal, const QString& configPath);

  SystemsTreeHost& host_;
  AddressFields& address_;
  QAction* OpenConfig_;
  QAction* NewSystem_;
  QAction* DelSystem_;
  QGroupBox* GroupBox1;
  QTreeWidget* TreeView1;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QMenu* PopupMenu3;
  QMenu* popup_ = nullptr;
  bool clearing_ = false;  // the tree's Tag
  // The systems file read last could not be read whole: its bytes, until a copy of them is kept.
  std::optional<QByteArray> uncopied_;
  // The systems file could not be read at all: why it is not written.
  QString unreadable_;
};

}  // namespace kalvo::service
