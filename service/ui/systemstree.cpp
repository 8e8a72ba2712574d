/*
 * Shows the complex's systems as a tree and keeps it in step with the settings and the systems
 * file. In the remote mode LoadSystemsFile fills it from the file, NewSystemExecute and
 * DelSystemExecute change the tree and the settings' address keys, and SaveSystemsFile writes the
 * whole tree back through Nodes. In the local mode OpenConfigExecute builds the one opened system.
 * Lines are built with a single detector node, and TreeView1Expanding adds the rest on first
 * expansion. Selecting a node fills the address fields and picks popup_. Three flags steer the
 * other steps: clearing_ mutes selection while clearing, and unreadable_ and uncopied_ hold back
 * writes of a systems file that was not read whole.
 */
#include "service/ui/systemstree.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <vector>

#include "common/errors.h"
#include "common/guard.h"
#include "common/inifile.h"
#include "common/services.h"
#include "common/widgets/actions.h"
#include "complex/configkeys.h"
#include "service/commands/servicecommands.h"
#include "service/settings/servicefiles.h"
#include "service/systems/oldconfig.h"
#include "service/ui/addressbox.h"
#include "service/ui/treeicons.h"

namespace kalvo::service {

// kAddressCaption titles both the address input and the yes/no questions of registration.
const QString SystemsTree::kAddressCaption = QStringLiteral("Регистрация адреса");
const QString SystemsTree::kAddressPrompt =
    QStringLiteral("Введите адрес системы от 0 до 63(адреса 32..36 зарезервированны системой)");
const QString SystemsTree::kConvertQuestion =
    QStringLiteral("Конфигурация в формате системы \"Тирма\". Преобразовать в формат \"Калво\"?");

namespace {

// The image index is kept in the item's data so that ImageIndex can read it back; an icon alone
// cannot be compared.
constexpr int kImageRole = Qt::UserRole;
// Levels of the remote mode's tree; the local tree starts at its system.
constexpr int kLinkUnitLevel = 0;
constexpr int kGroupLevel = 1;
constexpr int kSystemLevel = 2;
constexpr int kLineLevel = 3;
constexpr int kDetectorLevel = 4;
// The local tree has no link-unit or group levels, so its system is top-level and every level is
// two less than in the remote tree.
constexpr int kLocalSystemLevel = 0;
constexpr int kLocalLineLevel = 1;
constexpr int kLocalDetectorLevel = 2;
// The local mode's system is written under the settings key of address 0, which registeredSystems
// must tell apart from a remote system at 0.
constexpr int kLocalAddress = 0;

const QString kConfigFilter = QStringLiteral("All (*.cnf *.CNF)");

// An item of a popup menu that stands for one of the window's actions. When its menu shows it
// takes the action's caption, shortcut and state; the shortcut is text only, as the action itself
// answers the key. An action that was enabled when the menu showed may be disabled by the time
// the item is chosen (an event came in meanwhile): then nothing runs.
class ActionItem : public QAction {
 public:
  // The item starts disabled and only takeState enables it; its triggered handler checks the
  // action again, so a stale enabled item does nothing.
  ActionItem(QAction* action, QObject* menu) : QAction(action->text(), menu), action_(action) {
    setEnabled(false);
    connect(this, &QAction::triggered, this, [this] {
      // action_ is a QPointer, so it reads null once the window's action is destroyed.
      if (action_ != nullptr && action_->isEnabled()) action_->trigger();
    });
  }

  void takeState() {
    setEnabled(action_ != nullptr && action_->isEnabled());
    if (action_ == nullptr) return;
    const QString keys = action_->shortcut().toString(QKeySequence::NativeText);
    // The tab puts the shortcut in the menu's key column; for example caption "Открыть
    // конфигурацию" with F4 shows as that caption, a tab, then "F4".
    setText(keys.isEmpty() ? action_->text() : action_->text() + QLatin1Char('\t') + keys);
  }

 private:
  QPointer<QAction> action_;
};

// An item of a popup menu: its name and the action it stands for; a separator has none.
struct MenuItem {
  const char* name;
  QAction* action;
};

// Each item gets its name as object name, so showPopup3 can find it; a null action makes a
// separator. The menu is parented to the tree, and the bound items to the menu, so the captured
// pointers live as long as the lambda can run.
QMenu* makeMenu(QWidget* tree, const char* name, std::initializer_list<MenuItem> items) {
  auto* menu = new QMenu(tree);
  menu->setObjectName(QString::fromLatin1(name));
  std::vector<ActionItem*> bound;
  for (const MenuItem& i : items) {
    QAction* item = nullptr;
    if (i.action == nullptr) {
      item = menu->addSeparator();
    } else {
      bound.push_back(new ActionItem(i.action, menu));
      item = bound.back();
      menu->addAction(item);
    }
    // Separators are named too (N13, N18), though showPopup3 never hides them.
    item->setObjectName(QString::fromLatin1(i.name));
  }
  // The lambda copies the vector of bound items; with the tree as context the connection ends when
  // the tree is destroyed.
  QObject::connect(menu, &QMenu::aboutToShow, tree, [bound] {
    for (ActionItem* item : bound) item->takeState();
  });
  return menu;
}

// Counts ancestors: a top-level item is 0; a remote detector (link unit, group, system, line,
// detector) is 4.
int levelOf(const QTreeWidgetItem* node) {
  int level = 0;
  for (const QTreeWidgetItem* p = node->parent(); p != nullptr; p = p->parent()) ++level;
  return level;
}

const QTreeWidgetItem* rootOf(const QTreeWidgetItem* node) {
  while (node->parent() != nullptr) node = node->parent();
  return node;
}

// Only texts are copied; icons are not kept, as addNodes sets them again from each node's level.
SystemsNode nodeOf(const QTreeWidgetItem* item) {
  SystemsNode node{item->text(0), {}};
  node.children.reserve(static_cast<std::size_t>(item->childCount()));
  for (int i = 0; i < item->childCount(); ++i) node.children.push_back(nodeOf(item->child(i)));
  return node;
}

// When both files exist QFileInfo decides; otherwise the absolute paths are compared as text, so a
// registered path whose file is gone still matches the same spelling.
bool sameFile(const QString& a, const QString& b) {
  const QFileInfo first(a);
  const QFileInfo second(b);
  if (first.exists() && second.exists()) return first == second;
  return first.absoluteFilePath() == second.absoluteFilePath();
}

// The wait cursor while a file is converted.
class WaitCursor {
 public:
  // The override cursor is restored in the destructor, also when the conversion throws.
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The poll timer stands still while the local opening runs and starts again on every way out.
class PollPause {
 public:
  // Stopping in the constructor and starting in the destructor restarts the timer on a return or
  // on a thrown Error alike.
  explicit PollPause(SystemsTreeHost& host) : host_(host) { host_.stopPolling(); }
  ~PollPause() { host_.startPolling(); }
  PollPause(const PollPause&) = delete;
  PollPause& operator=(const PollPause&) = delete;

 private:
  SystemsTreeHost& host_;
};

// The file chosen in OpenDialog1, checked before anything is read from it or written anywhere:
// its path must fit the settings and the systems file, and it must be readable.
QString chooseConfig(QWidget* parent) {
  FileDialogOptions options;
  options.filter = kConfigFilter;
  options.mustExist = true;
  QString path = dialogs().openFileName(parent, options);
  // An empty path means the dialog was cancelled; the caller stops without a message.
  if (path.isEmpty()) return {};
  // Both checks throw Error, so the caller leaves before it reads or writes anything.
  if (!fitsSettingsPath(path)) {
    throw Error(QStringLiteral("Путь \"%1\" содержит знаки, которые нельзя записать в файлы "
                               "программы (кодировка Windows-1251).")
                    .arg(path));
  }
  requireReadableFile(path);
  return path;
}

// The older-format question, and the conversion when the user agrees. False: declined.
bool convertIfOld(QWidget* parent, IniFile& config) {
  // A file already in the current format needs no question and counts as agreed.
  if (!isOldFormatConfig(config)) return true;
  if (dialogs().messageBox(parent, SystemsTree::kConvertQuestion, QString(), MsgIcon::Question,
                           MsgOk | MsgCancel) != MsgOk) {
    return false;
  }
  const WaitCursor wait;
  ConvertOldConfig(config);
  return true;
}

}  // namespace

SystemsTree::SystemsTree(SystemsTreeHost& host, AddressFields& address,
                         const CommandActionOf& commands, QWidget* parent)
    : QWidget(parent), host_(host), address_(address) {
  setObjectName(QStringLiteral("SystemsTree"));
  OpenConfig_ = makeAction(this, "OpenConfig", QStringLiteral("Открыть конфигурацию"), Qt::Key_F4);
  OpenConfig_->setEnabled(false);  // the local mode enables it
  NewSystem_ = makeAction(this, "NewSystem", QStringLiteral("Добавить систему"));
  DelSystem_ = makeAction(this, "DelSystem", QStringLiteral("Удалить систему"));

  GroupBox1 = new QGroupBox(QStringLiteral("СОСТАВ КОМПЛЕКСА"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  TreeView1 = new QTreeWidget(GroupBox1);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With a custom context menu the tree shows popup_, chosen by the last selection, rather than a
  // default menu.
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* inner = new QVBoxLayout(GroupBox1);
  inner->setContentsMargins(4, 4, 4, 4);
  inner->addWidget(TreeView1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GroupBox1);

  // The window's actions are asked for once here; the menus keep them until the tree is destroyed.
  PopupMenu1 = makeMenu(this, "PopupMenu1",
                        {{"N1", commands(CommandId::AdsOn)}, {"N2", commands(CommandId::AdsOff)}});
  PopupMenu2 = makeMenu(this, "PopupMenu2", {{"N3", NewSystem_}});
  // N13 and N18 are separators; the names are not in numeric order, and showPopup3 goes by name
  // only.
  PopupMenu3 = makeMenu(this, "PopupMenu3",
                        {{"N4", commands(CommandId::ControlPU)},
                         {"N5", commands(CommandId::SoundOff)},
                         {"N13", nullptr},
                         {"N6", commands(CommandId::PPKPOn)},
                         {"N7", commands(CommandId::PPKPOff)},
                         {"N8", commands(CommandId::DatOn)},
                         {"N9", commands(CommandId::DatOff)},
                         {"N17", commands(CommandId::PBAddr)},
                         {"N16", commands(CommandId::AddrPB)},
                         {"N18", nullptr},
                         {"N11", commands(CommandId::OtladOn)},
                         {"N12", commands(CommandId::OtladOff)},
                         {"N10", commands(CommandId::LedOn)},
                         {"N15", commands(CommandId::LedOff)},
                         {"N14", DelSystem_}});

  connect(OpenConfig_, &QAction::triggered, this, guard(this, [this] { OpenConfigExecute(); }));
  connect(NewSystem_, &QAction::triggered, this, guard(this, [this] { NewSystemExecute(); }));
  connect(DelSystem_, &QAction::triggered, this, guard(this, [this] { DelSystemExecute(); }));
  connect(TreeView1, &QTreeWidget::itemExpanded, this,
          guard(this, [this](QTreeWidgetItem* node) { TreeView1Expanding(node); }));
  connect(TreeView1, &QTreeWidget::currentItemChanged, this,
          guard(this, [this](QTreeWidgetItem* node) { TreeView1Change(node); }));
  // While popup_ is null (before any selection, or after a mode start other than remote) a right
  // click shows nothing.
  connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (popup_ != nullptr) popup_->popup(TreeView1->viewport()->mapToGlobal(at));
  });
}

// An item stays visible only when its name is in the list; for example a system node gives N4, N5
// and N14. Hidden items leave their actions and shortcuts as they are.
void SystemsTree::showPopup3(std::initializer_list<const char*> items) {
  for (QAction* item : PopupMenu3->actions()) {
    if (item->isSeparator()) continue;
    bool shown = false;
    for (const char* name : items) shown = shown || item->objectName() == QLatin1String(name);
    item->setVisible(shown);
  }
  popup_ = PopupMenu3;
}

// ---- Nodes

int SystemsTree::ImageIndex(const QTreeWidgetItem* node) {
  // -1 when no image was set, as addNode does with a negative image.
  const QVariant image = node->data(0, kImageRole);
  return image.isValid() ? image.toInt() : -1;
}

void SystemsTree::setImage(QTreeWidgetItem* node, int image) {
  node->setData(0, kImageRole, image);
  node->setIcon(0, treeImage(image));
}

// A null parent makes a top-level item; a negative image leaves the node without icon and data.
QTreeWidgetItem* SystemsTree::addNode(QTreeWidgetItem* parent, const QString& text, int image) {
  auto* node = new QTreeWidgetItem(QStringList{text});
  if (parent != nullptr) {
    parent->addChild(node);
  } else {
    TreeView1->addTopLevelItem(node);
  }
  if (image >= 0) setImage(node, image);
  return node;
}

// The link unit's section is named by the node's text; only a state equal to settings::kOn gives
// the on icon, so a missing key reads empty and shows off.
int SystemsTree::linkUnitImage(const QString& nodeText) {
  const QString state = host_.settingsFile().ReadString(nodeText, settings::kState, QString());
  return state == settings::kOn ? kLinkUnitOnImage : kLinkUnitOffImage;
}

// The icon comes from the depth in the remote tree: groups and lines share kLineImage, and any
// level past detectors gets none. Children are added one level deeper, recursively.
void SystemsTree::addNodes(QTreeWidgetItem* parent, const SystemsNode& node, int level) {
  int image = -1;
  switch (level) {
    case kLinkUnitLevel:
      image = linkUnitImage(node.text);
      break;
    case kGroupLevel:
    case kLineLevel:
      image = kLineImage;
      break;
    case kSystemLevel:
      image = kSystemImage;
      break;
    case kDetectorLevel:
      image = kDetectorOffImage;
      break;
    default:
      break;
  }
  QTreeWidgetItem* item = addNode(parent, node.text, image);
  for (const SystemsNode& child : node.children) addNodes(item, child, level + 1);
}

// Each line gets only detector 1, named from the line's own digits field; TreeView1Expanding adds
// detectors 2 and up when a line with exactly one child is expanded.
void SystemsTree::buildLines(QTreeWidgetItem* system, const std::vector<SystemLine>& lines) {
  for (const SystemLine& l : lines) {
    QTreeWidgetItem* line = addNode(system, lineNodeText(l.device, l.line), kLineImage);
    addNode(line, detectorNodeText(fieldText(line->text(0), kLineDigitsField), 1),
            kDetectorOffImage);
  }
}

SystemsForest SystemsTree::Nodes() const {
  SystemsForest roots;
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
    roots.push_back(nodeOf(TreeView1->topLevelItem(i)));
  }
  return roots;
}

// The address goes through addressKey and the field so it has the same text form as system nodes.
// The detector's system is its grandparent in both modes, so one walk over every item serves both
// trees.
void SystemsTree::SetDetectorIcon(int systemAddress, const QString& detectorId, bool on) {
  const QString address = fieldText(settings::addressKey(systemAddress), kSystemAddressField);
  for (QTreeWidgetItemIterator it(TreeView1); *it != nullptr; ++it) {
    QTreeWidgetItem* node = *it;
    const QTreeWidgetItem* line = node->parent();
    const QTreeWidgetItem* system = line != nullptr ? line->parent() : nullptr;
    if (system == nullptr || node->text(0) != detectorId) continue;
    if (fieldText(system->text(0), kSystemAddressField) != address) continue;
    setImage(node, on ? kDetectorOnImage : kDetectorOffImage);
  }
}

// Only top-level nodes are looked at, where link units stand in the remote tree.
void SystemsTree::SetLinkUnitIcon(int unit, bool on) {
  const QString text = settings::linkUnitSection(unit);
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* node = TreeView1->topLevelItem(i);
    if (node->text(0) == text) setImage(node, on ? kLinkUnitOnImage : kLinkUnitOffImage);
  }
}

// ---- Modes and the systems file

void SystemsTree::ClearTree() {
  // Clearing fires currentItemChanged as items go; TreeView1Change returns while the flag is set.
  clearing_ = true;
  TreeView1->clear();
  clearing_ = false;
}

void SystemsTree::startMode(CommMode mode) {
  // popup_ is reset first, so the local and printer modes show no menu until a selection.
  ClearTree();
  popup_ = nullptr;
  OpenConfig_->setEnabled(mode == CommMode::Local);
  if (mode != CommMode::Remote) return;
  LoadSystemsFile();
  popup_ = PopupMenu1;
}

// A read that throws sets unreadable_, which blocks every later save. A parse error keeps the
// nodes before it and tries to copy the bytes aside; when that copy fails the bytes stay in
// uncopied_ for SaveSystemsFile to copy first.
void SystemsTree::LoadSystemsFile() {
  const QString path = systemsFilePath();
  // Both flags are reset on each load, so the state of a previous read does not block this one.
  uncopied_.reset();
  unreadable_.clear();
  std::optional<QByteArray> bytes;
  try {
    bytes = readSystemsFile(path);
  } catch (const Error& e) {
    // Written now, the file would lose every system that it holds.
    unreadable_ = e.message();
    reportHandlerError(this, e.message());
    return;
  }
  // No bytes gives an empty tree with no error, and saving stays allowed.
  if (!bytes) return;
  const SystemsText text = parseSystemsText(*bytes);
  for (const SystemsNode& root : text.roots) addNodes(nullptr, root, 0);
  if (!text.error) return;
  QString copy;
  QString failure;
  try {
    copy = keepUnreadableCopy(path, *bytes);
  } catch (const Error& e) {
    failure = e.message();
    uncopied_ = *bytes;
  }
  reportHandlerError(this, levelErrorReport(*text.error, path, copy, failure));
}

// Throws while unreadable_ is set. A pending copy is made before the write; if it throws,
// uncopied_ stays and the file is left unwritten.
void SystemsTree::SaveSystemsFile() {
  const QString path = systemsFilePath();
  if (!unreadable_.isEmpty()) {
    throw Error(
        QStringLiteral("Файл систем не прочитан и не будет перезаписан: %1").arg(unreadable_));
  }
  if (uncopied_) {
    keepUnreadableCopy(path, *uncopied_);
    // Cleared only after the copy succeeded.
    uncopied_.reset();
  }
  saveSystemsFile(path, Nodes());
}

// ---- Registration and removal

bool SystemsTree::hasSystemNode(const QString& key) const {
  // Only nodes at the remote system level count, so the local mode's top-level system never
  // matches.
  for (QTreeWidgetItemIterator it(TreeView1); *it != nullptr; ++it) {
    if (levelOf(*it) == kSystemLevel && systemKeyOf((*it)->text(0)) == key) return true;
  }
  return false;
}

// Scans every address from 0 to kMaxSystemAddress in the settings' address section; keys with an
// empty path are skipped. The map is ordered by address.
std::map<int, QString> SystemsTree::registeredSystems() {
  std::map<int, QString> systems;
  const IniFile& settings = host_.settingsFile();
  for (int address = 0; address <= kMaxSystemAddress; ++address) {
    const QString key = settings::addressKey(address);
    const QString path = settings.ReadString(settings::kAddress, key, QString());
    if (path.isEmpty()) continue;
    // "А00" is also the local mode's key: it names a registered system only with its node.
    if (address == kLocalAddress && !hasSystemNode(key)) continue;
    systems.emplace(address, path);
  }
  return systems;
}

// Starts from the proposal and then offers the last entry again. An unparsable entry is asked
// again; a free address, or one held by the same file, is returned; one held by another file needs
// Yes. Cancel gives nullopt.
std::optional<int> SystemsTree::askAddress(const QString& proposal, const QString& configPath) {
  const std::map<int, QString> registered = registeredSystems();
  QString value = proposal;
  for (;;) {
    const std::optional<QString> entered =
        dialogs().inputQuery(this, kAddressCaption, kAddressPrompt, value);
    if (!entered) return std::nullopt;
    value = *entered;
    const std::optional<int> address = parseSystemAddress(*entered);
    if (!address) continue;  // the prompt names the range
    const auto used = registered.find(*address);
    if (used == registered.end() || sameFile(used->second, configPath)) return address;
    const QString question =
        QStringLiteral("Адрес %1 уже назначен системе\n%2.\nНазначить его системе\n%3?")
            .arg(twoDigitText(*address), used->second, configPath);
    if (dialogs().messageBox(this, question, kAddressCaption, MsgIcon::Question, MsgYes | MsgNo) ==
        MsgYes) {
      return address;
    }
  }
}

// Runs only in the remote mode with a group selected. When the chosen file is registered already
// one question is asked, even if it is registered under several addresses: No stops, Yes goes on.
void SystemsTree::NewSystemExecute() {
  QTreeWidgetItem* group = TreeView1->currentItem();
  if (host_.treeMode() != CommMode::Remote || group == nullptr || levelOf(group) != kGroupLevel) {
    return;
  }
  const QString path = chooseConfig(this);
  if (path.isEmpty()) return;
  for (const auto& [address, registered] : registeredSystems()) {
    if (!sameFile(registered, path)) continue;
    const QString question =
        QStringLiteral(
            "Система\n%1\nуже зарегистрирована под адресом %2. Зарегистрировать её "
            "ещё раз?")
            .arg(path, twoDigitText(address));
    if (dialogs().messageBox(this, question, kAddressCaption, MsgIcon::Question, MsgYes | MsgNo) !=
        MsgYes) {
      return;
    }
    break;
  }

  IniFile config(path);
  if (!convertIfOld(this, config)) return;
  // Everything is checked before the first change: the lines, then the address.
  const std::vector<SystemLine> lines = systemLines(config);
  const std::optional<int> address =
      askAddress(config.ReadString(kSystemSection, kAddressKey, QString()), path);
  if (!address) return;

  const QString text = systemNodeText(*address, path);
  // From here on the settings and the tree are changed.
  writeRegistration(config, host_.settingsFile(), *address, systemKeyOf(text));

  auto* system = new QTreeWidgetItem(QStringList{text});
  // The new system goes first under the selected group.
  group->insertChild(0, system);
  setImage(system, kSystemImage);
  buildLines(system, lines);

  // The switch is queued before the save, so it goes out even when the save throws.
  switchConsole(true, *address);
  SaveSystemsFile();
}

// The console on or off through the selected link unit, by the same frame as the command; a unit
// without a bus address of its own sends nothing (its frame would reach the console at that
// address) and the red line says why.
void SystemsTree::switchConsole(bool on, int address) {
  // The link unit is the one set by the last selection.
  const int unit = address_.LinkUnit();
  const std::optional<QueuedFrame> frame = consoleSwitchFrame(unit, address, on);
  if (!frame) {
    host_.showCommandWarning(kNoLinkUnitAddressWarning.arg(unit));
    return;
  }
  host_.showCommandText(frame->status);
  host_.queueCommand(frame->dest, frame->code, frame->arg1, frame->arg2);
}

// Runs only in the remote mode with a system node selected; the settings key is removed before
// anything is switched or saved.
void SystemsTree::DelSystemExecute() {
  QTreeWidgetItem* system = TreeView1->currentItem();
  if (host_.treeMode() != CommMode::Remote || system == nullptr ||
      levelOf(system) != kSystemLevel) {
    return;
  }
  const QString text = system->text(0);
  const int address = fieldInteger(text, kSystemAddressField);
  host_.settingsFile().DeleteKey(settings::kAddress, systemKeyOf(text));
  // A node from the file whose address no console can have switches nothing off.
  if (address >= 0 && address <= kMaxSystemAddress) {
    switchConsole(false, address);
  }
  // Deleting the item detaches it from its group; the tree then reports a new current item to
  // TreeView1Change.
  delete system;
  SaveSystemsFile();
}

// The poll timer stays stopped through the dialog, the conversion and the rebuild. The system is
// written under address 0's key before the tree is replaced, and the systems file is not written.
void SystemsTree::OpenConfigExecute() {
  const PollPause pause(host_);
  const QString path = chooseConfig(this);
  if (path.isEmpty()) return;
  IniFile config(path);
  if (!convertIfOld(this, config)) return;
  const std::vector<SystemLine> lines = systemLines(config);
  const QString text = systemNodeText(kLocalAddress, path);
  host_.settingsFile().WriteString(settings::kAddress, systemKeyOf(text), path);
  ClearTree();
  buildLines(addNode(nullptr, text, kSystemImage), lines);
}

// ---- Expanding and selection

void SystemsTree::TreeView1Expanding(QTreeWidgetItem* node) {
  // Only a line node holding just its placeholder is filled; once filled it has kDetectorsPerLine
  // children and a later expansion returns at once.
  const CommMode mode = host_.treeMode();
  const int level = levelOf(node);
  const bool line = (mode == CommMode::Remote && level == kLineLevel) ||
                    (mode == CommMode::Local && level == kLocalLineLevel);
  if (!line || node->childCount() != 1) return;
  const QString text = node->text(0);
  const int device = fieldInteger(text, kLineDeviceField);
  fieldInteger(text, kLineNumberField);  // a digit too, or nothing is added
  const QString digits = fieldText(text, kLineDigitsField);
  // The configuration path is the one the settings hold under the parent system's key.
  const QString configPath = host_.settingsFile().ReadString(
      settings::kAddress, systemKeyOf(node->parent()->text(0)), QString());
  const auto on = lineDetectorStates(configPath, device, digits);
  // States are indexed from 0, so detector n uses on[n - 1]; for example detector 2 uses on[1],
  // and the placeholder detector 1 takes on[0].
  setImage(node->child(0), on[0] ? kDetectorOnImage : kDetectorOffImage);
  for (int number = 2; number <= kDetectorsPerLine; ++number) {
    addNode(node, detectorNodeText(digits, number),
            on[static_cast<std::size_t>(number - 1)] ? kDetectorOnImage : kDetectorOffImage);
  }
}

// Ignored while clearing or when no node is current. The address fields come from the node's own
// text and those of its ancestors; in the remote mode the link unit is always taken from the root.
void SystemsTree::TreeView1Change(QTreeWidgetItem* node) {
  if (clearing_ || node == nullptr) return;
  const int level = levelOf(node);
  const QString text = node->text(0);
  const QString root = rootOf(node)->text(0);
  // Selecting a line addresses its first detector, named as buildLines named the placeholder.
  const auto lineDetector = [&] { return detectorNodeText(fieldText(text, kLineDigitsField), 1); };
  switch (host_.treeMode()) {
    case CommMode::Remote:
      switch (level) {
        case kLinkUnitLevel:
          address_.setLinkUnit(fieldInteger(text, kLinkUnitField));
          popup_ = PopupMenu1;
          return;
        case kGroupLevel:
          address_.setLinkUnit(fieldInteger(root, kLinkUnitField));
          popup_ = PopupMenu2;
          return;
        case kSystemLevel:
          address_.setLinkUnit(fieldInteger(root, kLinkUnitField));
          address_.setConsoleAddress(fieldInteger(text, kSystemAddressField));
          showPopup3({"N4", "N5", "N14"});
          return;
        case kLineLevel:
          address_.setLinkUnit(fieldInteger(root, kLinkUnitField));
          // A line's system is its parent; a detector's system is two levels up.
          address_.setConsoleAddress(fieldInteger(node->parent()->text(0), kSystemAddressField));
          address_.setDetector(lineDetector());
          showPopup3({"N4", "N5", "N6", "N7"});
          return;
        case kDetectorLevel:
          address_.setLinkUnit(fieldInteger(root, kLinkUnitField));
          address_.setConsoleAddress(
              fieldInteger(node->parent()->parent()->text(0), kSystemAddressField));
          address_.setDetector(text);
          showPopup3({"N4", "N5", "N8", "N9", "N17", "N16", "N11", "N12", "N10", "N15"});
          return;
        default:
          return;
      }
    case CommMode::Local:
      switch (level) {
        case kLocalSystemLevel:
          // The local mode sets no link unit; the console address is the system node's own.
          address_.setConsoleAddress(fieldInteger(text, kSystemAddressField));
          showPopup3({"N4", "N5"});
          return;
        case kLocalLineLevel:
          address_.setConsoleAddress(fieldInteger(root, kSystemAddressField));
          address_.setDetector(lineDetector());
          showPopup3({"N4", "N5", "N6", "N7"});
          return;
        case kLocalDetectorLevel:
          address_.setDetector(text);
          showPopup3({"N4", "N5", "N8", "N9", "N17", "N16", "N11", "N12", "N10", "N15"});
          return;
        default:
          return;
      }
    // In any other mode a selection changes neither the address fields nor the popup.
    default:
      return;
  }
}

}  // namespace kalvo::service
