/*
 * Builds the three tabs of command buttons and the sixteen actions behind them, and decides for
 * each command whether it may run. Each action's trigger runs one CommandPages handler named in
 * commandTable. runCommand and the debug handlers call plan, which reads the address fields and,
 * for commands that read the detector field, the system's files anew; queueFrames then offers the
 * planned frames to the protocol until one is refused. updateEnabled derives every action's
 * enabled state from printerMode_, detectorGood_ and panelCommandsAllowed_, and address changes,
 * showing the widget and the window becoming active again rerun the detector check.
 */
#include "service/ui/commandpages.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

#include "common/guard.h"
#include "common/inifile.h"
#include "common/services.h"
#include "common/widgets/actions.h"
#include "service/settings/servicefiles.h"
#include "service/ui/addressbox.h"
#include "service/ui/statusline.h"

namespace kalvo::service {

// A button that runs an action: enabled while the action is, with a caption of its own.
class ActionButton : public QPushButton {
 public:
  // Every click goes through click_, which bind sets, so a click before bind does nothing.
  ActionButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    connect(this, &QPushButton::clicked, this, [this] {
      if (click_) click_();
    });
  }

  // click: what a click runs (the action's trigger when empty).
  void bind(QAction* action, std::function<void()> click = {}) {
    // Rebinding first drops the link to the old action's enabled state, so the debug button
    // follows only the action it is bound to now.
    disconnect(enabled_);
    // Through the QPointer, a click after the action has been deleted does nothing.
    QPointer<QAction> bound(action);
    click_ = click ? std::move(click) : [bound] {
      if (bound) bound->trigger();
    };
    // The button takes the action's current state, then follows each change of it.
    setEnabled(action->isEnabled());
    enabled_ = connect(action, &QAction::enabledChanged, this, &QWidget::setEnabled);
  }

 private:
  // What a click runs; empty until bind.
  std::function<void()> click_;
  // The link to the bound action's enabledChanged, kept so that the next bind can disconnect it.
  QMetaObject::Connection enabled_;
};

namespace {

// Index of the "Отладка" tab, the second tab buildPages adds.
constexpr int kDebugPage = 1;
// The number of rows in commandTable; each row's id, taken as a number by indexOf, selects its
// slot in actions_.
constexpr int kCommandCount = 16;

// One row per command: its id, the object name and caption of its action, its shortcuts and the
// handler its trigger runs.
struct CommandUi {
  CommandId id;
  const char* name;
  const char* caption;
  QList<QKeySequence> shortcuts;
  void (CommandPages::*execute)();
};

// Built on the first call and then shared by buildActions and updateEnabled, so both walk the
// commands in the same order.
const std::array<CommandUi, kCommandCount>& commandTable() {
  static const std::array<CommandUi, kCommandCount> table{{
      {CommandId::ControlPU,
       "ControlPU",
       "Контроль ПУ",
       {Qt::Key_F5},
       &CommandPages::ControlPUExecute},
      {CommandId::SoundOff,
       "SoundOff",
       "Откл.звук ПУ",
       {Qt::Key_F6},
       &CommandPages::SoundOffExecute},
      {CommandId::PPKPOn, "PPKPOn", "Включить ППКП", {}, &CommandPages::PPKPOnExecute},
      {CommandId::PPKPOff, "PPKPOff", "Выключить ППКП", {}, &CommandPages::PPKPOffExecute},
      {CommandId::DatOn,
       "DatOn",
       "Вкл. извещатель",
       {Qt::CTRL | Qt::Key_Insert},
       &CommandPages::DatOnExecute},
      {CommandId::DatOff,
       "DatOff",
       "Выкл.извещатель",
       {Qt::CTRL | Qt::Key_Delete},
       &CommandPages::DatOffExecute},
      {CommandId::AddrPB,
       "AddrPB",
       "Адрес --> РВ",
       {Qt::SHIFT | Qt::Key_Delete, Qt::CTRL | Qt::Key_PageUp},
       &CommandPages::AddrPBExecute},
      {CommandId::PBAddr,
       "PBAddr",
       "РВ --> Адрес",
       {Qt::SHIFT | Qt::Key_Insert},
       &CommandPages::PBAddrExecute},
      {CommandId::OtladOn,
       "OtladOn",
       "Вкл. отладку",
       {Qt::CTRL | Qt::Key_O},
       &CommandPages::OtladOnExecute},
      {CommandId::OtladOff,
       "OtladOff",
       "Выкл.отладку",
       {Qt::CTRL | Qt::ALT | Qt::Key_O},
       &CommandPages::OtladOffExecute},
      {CommandId::LedOn,
       "LedOn",
       "Вкл. светодиод",
       {Qt::CTRL | Qt::Key_L},
       &CommandPages::LedOnExecute},
      {CommandId::LedOff,
       "LedOff",
       "Выкл.светодиод",
       {Qt::CTRL | Qt::ALT | Qt::Key_L},
       &CommandPages::LedOffExecute},
      {CommandId::PUOn, "PUOn", "Включить ПУ", {}, &CommandPages::PUOnExecute},
      {CommandId::PUOff, "PUOff", "Выключить ПУ", {}, &CommandPages::PUOffExecute},
      {CommandId::AdsOn, "AdsOn", "Включить АДС", {}, &CommandPages::AdsOnExecute},
      {CommandId::AdsOff, "AdsOff", "Выключить АДС", {}, &CommandPages::AdsOffExecute},
  }};
  return table;
}

// The enum value itself is the slot in actions_.
std::size_t indexOf(CommandId id) { return static_cast<std::size_t>(id); }

QWidget* makePage(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  return page;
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

// Buttons widen with their grid column but keep a fixed height of at least 28.
ActionButton* makeButton(QWidget* page, const char* name, const char* caption) {
  auto* button = new ActionButton(QString::fromUtf8(caption), page);
  button->setObjectName(QString::fromLatin1(name));
  button->setMinimumHeight(28);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

// Only these modifiers count when a key is matched to a shortcut; the keypad flag is dropped, so a
// keypad key matches the shortcut of the plain key.
constexpr Qt::KeyboardModifiers kCountedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

CommandPages::CommandPages(CommandHost& host, AddressBox& address, StatusLine& status,
                           QWidget* parent)
    : QWidget(parent), host_(host), address_(address), status_(status) {
  setObjectName(QStringLiteral("CommandPages"));
  // Actions come before pages because buildPages binds each button to an action that must already
  // exist.
  buildActions();
  buildPages();
  // The debug fields start hidden, as debug mode starts off.
  showDebugFields(false);

  // A typed detector fires both connections, Edit1Changed first, so the check runs on each of
  // them.
  connect(&address_, &AddressBox::Edit1Changed, this, guard(this, [this] { Edit1Change(); }));
  connect(&address_, &AddressBox::addressChanged, this,
          guard(this, [this] { refreshDetectorCheck(); }));
  // Until the settings are there, the field is checked as if no system were registered.
  applyDetectorCheck(checkDetector(address_.Detector(), SystemComposition{}));
  // Shortcuts that a control would take for itself (Shift+Ins in Edit1) go to the commands.
  qApp->installEventFilter(this);
}

// The filter was installed on the whole application, so it is removed with the widget.
CommandPages::~CommandPages() { qApp->removeEventFilter(this); }

void CommandPages::buildActions() {
  for (const CommandUi& c : commandTable()) {
    QAction* action = makeAction(this, c.name, QString::fromUtf8(c.caption));
    action->setShortcuts(c.shortcuts);
    // The handler is kept as a member pointer and called on this at trigger time.
    connect(action, &QAction::triggered, this,
            guard(this, [this, execute = c.execute] { (this->*execute)(); }));
    actions_[indexOf(c.id)] = action;
  }
}

void CommandPages::buildPages() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabSheet1 = makePage("TabSheet1");
  TabSheet2 = makePage("TabSheet2");
  TabSheet3 = makePage("TabSheet3");
  // Tab indices: 0 "Управление", 1 "Отладка" (kDebugPage), 2 "Конфигурация", which showMode hides
  // outside the remote mode.
  PageControl1->addTab(TabSheet1, QStringLiteral("Управление"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Отладка"));
  PageControl1->addTab(TabSheet3, QStringLiteral("Конфигурация"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);

  const auto place = [this](QGridLayout* grid, ActionButton* button, CommandId id, int row,
                            int column) {
    // bind copies the action's enabled state, so each button is enabled exactly when updateEnabled
    // enables its command.
    button->bind(commandAction(id));
    grid->addWidget(button, row, column);
  };

  auto* control = new QGridLayout(TabSheet1);
  place(control, makeButton(TabSheet1, "BitBtn1", "КОНТОРОЛЬ ПУ"), CommandId::ControlPU, 0, 0);
  place(control, makeButton(TabSheet1, "BitBtn2", "ОТКЛ.ЗВУК ПУ"), CommandId::SoundOff, 0, 1);
  place(control, makeButton(TabSheet1, "BitBtn5", "ВКЛ. ИЗВЕЩАТЕЛЬ"), CommandId::DatOn, 1, 0);
  place(control, makeButton(TabSheet1, "BitBtn6", "ВЫКЛ.ИЗВЕШАТЕЛЬ"), CommandId::DatOff, 1, 1);
  place(control, makeButton(TabSheet1, "BitBtn3", "ВКЛЮЧИТЬ ППКП"), CommandId::PPKPOn, 2, 0);
  place(control, makeButton(TabSheet1, "BitBtn4", "ВЫКЛЮЧИТЬ ППКП"), CommandId::PPKPOff, 2, 1);
  // These two run their handlers from a click of their own.
  auto* bitBtn7 = makeButton(TabSheet1, "BitBtn7", "АДРЕС --> РВ");
  // A click runs BitBtn7Click instead of the action's trigger; the action still decides whether
  // the button is enabled.
  bitBtn7->bind(commandAction(CommandId::AddrPB), guard(this, [this] { BitBtn7Click(); }));
  control->addWidget(bitBtn7, 3, 0);
  auto* bitBtn8 = makeButton(TabSheet1, "BitBtn8", "РВ --> АДРЕС");
  bitBtn8->bind(commandAction(CommandId::PBAddr), guard(this, [this] { BitBtn8Click(); }));
  control->addWidget(bitBtn8, 3, 1);
  control->setRowStretch(4, 1);

  // The buttons in the left column, the debug fields at the right.
  auto* debug = new QGridLayout(TabSheet2);
  BitBtn9 = makeButton(TabSheet2, "BitBtn9", "ВКЛ. ОТЛАДКУ");
  // The debug button starts bound to the debug-on command; bindDebugButton swaps its action and
  // caption when debug mode changes.
  bindDebugButton(false);
  debug->addWidget(BitBtn9, 0, 0);
  place(debug, makeButton(TabSheet2, "BitBtn11", "ВКЛ.СВЕТОДИОД"), CommandId::LedOn, 1, 0);
  place(debug, makeButton(TabSheet2, "BitBtn10", "ВЫКЛ.СВЕТОДИОД"), CommandId::LedOff, 2, 0);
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

  auto* configuration = new QGridLayout(TabSheet3);
  place(configuration, makeButton(TabSheet3, "BitBtn12", "ВКЛЮЧИТЬ ПУ"), CommandId::PUOn, 0, 0);
  place(configuration, makeButton(TabSheet3, "BitBtn13", "ВЫКЛЮЧИТЬ ПУ"), CommandId::PUOff, 0, 1);
  place(configuration, makeButton(TabSheet3, "BitBtn14", "ВКЛЮЧИТЬ АДС"), CommandId::AdsOn, 1, 0);
  place(configuration, makeButton(TabSheet3, "BitBtn15", "ВЫКЛЮЧИТЬ АДС"), CommandId::AdsOff, 1, 1);
  configuration->setRowStretch(2, 1);
}

int CommandPages::ActivePageIndex() const { return PageControl1->currentIndex(); }

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widget it points to
void CommandPages::setActivePageIndex(int index) { PageControl1->setCurrentIndex(index); }

void CommandPages::showMode(CommMode mode) {
  // Set for every mode, None included, before the early return.
  printerMode_ = mode == CommMode::Printer;
  updateEnabled();
  // Only remote and local change the tabs: the configuration tab shows only in remote, and the
  // first tab comes to the front.
  if (mode != CommMode::Remote && mode != CommMode::Local) return;
  PageControl1->setTabVisible(2, mode == CommMode::Remote);
  setActivePageIndex(0);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void CommandPages::setDebugData(std::optional<DebugData> debug) {
  // nullopt empties all three fields.
  Edit2->setText(debug ? QString::number(debug->sign) : QString());
  Edit3->setText(debug ? QString::number(debug->status) : QString());
  Edit4->setText(debug ? QString::number(debug->line) : QString());
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void CommandPages::showDebugFields(bool shown) {
  for (QWidget* w : std::initializer_list<QWidget*>{Label4, Label5, Label6, Edit2, Edit3, Edit4}) {
    w->setVisible(shown);
  }
}

QList<QAction*> CommandPages::CommandActions() const {
  return QList<QAction*>(actions_.begin(), actions_.end());
}

QAction* CommandPages::commandAction(CommandId id) const { return actions_[indexOf(id)]; }

void CommandPages::setPanelCommandsAllowed(bool allowed) {
  panelCommandsAllowed_ = allowed;
  updateEnabled();
}

void CommandPages::refreshDetectorCheck() {
  // The console field names the system whose composition is read from the settings.
  const SystemComposition system =
      readSystemComposition(host_.Settings(), address_.ConsoleAddress());
  applyDetectorCheck(checkDetector(address_.Detector(), system));
}

void CommandPages::applyDetectorCheck(const DetectorCheck& check) {
  // A detector counts as good only when the check yields one; its hint, empty or not, goes to the
  // address box.
  detectorGood_ = check.detector.has_value();
  address_.setDetectorHint(check.hint);
  updateEnabled();
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the actions it points to
void CommandPages::updateEnabled() {
  for (const CommandUi& c : commandTable()) {
    // The printer mode only listens: a command given there would show as given and never go out.
    bool enabled = !printerMode_;
    if (readsDetectorField(c.id)) {
      const bool panel = c.id == CommandId::PPKPOn || c.id == CommandId::PPKPOff;
      // Example: with a good detector but panel commands not allowed, a detector command is
      // enabled while PPKPOn and PPKPOff are not; commands that do not read the detector field
      // depend only on the printer mode.
      enabled = enabled && detectorGood_ && (!panel || panelCommandsAllowed_);
    }
    commandAction(c.id)->setEnabled(enabled);
  }
}

CommandPlan CommandPages::plan(CommandId id) {
  AddressInputs fields;
  fields.linkUnit = address_.LinkUnit();
  fields.system = address_.ConsoleAddress();
  fields.detector = address_.Detector();
  // Commands that ignore the detector field plan against an empty composition and leave the
  // detector check as it was.
  if (!readsDetectorField(id)) return planCommand(id, fields, SystemComposition{});
  // The system's files are read anew for every command: the configurator may have changed them.
  const SystemComposition system = readSystemComposition(host_.Settings(), fields.system);
  const DetectorCheck check = checkDetector(fields.detector, system);
  // The check is applied before planning, so the hint and the enabled states follow the same
  // composition the plan uses.
  applyDetectorCheck(check);
  return planCommand(id, fields, system);
}

int CommandPages::queueFrames(const CommandPlan& plan) {
  // Returns how many frames from the front were queued; each frame's status text is shown before
  // the frame is offered.
  int queued = 0;
  for (const QueuedFrame& frame : plan.frames) {
    status_.setCommandText(frame.status);
    const bool accepted =
        host_.Protocol().QueueCommand(frame.dest, frame.code, frame.arg1, frame.arg2);
    // A frame that is taken clears a queue-full warning left by an earlier command.
    showQueueFull(!accepted);
    // Nothing frees a slot before this handler returns: the frames behind would be refused too.
    if (!accepted) break;
    ++queued;
  }
  return queued;
}

void CommandPages::showQueueFull(bool full) {
  if (full) {
    status_.setWarningText(kQueueFullWarning);
  } else if (commandWarningShown_) {
    status_.setWarningText(host_.Protocol().DebugMode() ? kDebugModeWarning : QString());
  }
  commandWarningShown_ = full;
}

void CommandPages::showCommandWarning(const QString& text) {
  status_.setWarningText(text);
  commandWarningShown_ = true;
}

void CommandPages::showDroppedCommands(int count) {
  // Nothing is shown when no command was dropped.
  if (count == 0) return;
  showCommandWarning(kModeChangeDroppedWarning.arg(count));
}

void CommandPages::runCommand(CommandId id) {
  const CommandPlan p = plan(id);
  // The order of checks: a refusal stops without a warning, a not-sent reason shows as a warning,
  // and the link-unit-one warning only informs, after which the frames still go.
  if (!p.refusal.isEmpty()) return;  // the address box says why
  if (!p.notSent.isEmpty()) {
    showCommandWarning(p.notSent);
    return;
  }
  if (p.linkUnitOneWarning) {
    showMessage(this, kLinkUnitOneWarning, kLinkUnitOneCaption, MsgIcon::Warning);
  }
  const int queued = queueFrames(p);
  // A link unit's state changes only when the frame that switches it (the first) was queued.
  if (p.switchedUnit == 0 || queued == 0) return;
  const bool on = id == CommandId::AdsOn;
  // The unit is recorded as on only for AdsOn; any other command with a switched unit writes off.
  host_.Settings().WriteString(settings::linkUnitSection(p.switchedUnit), settings::kState,
                               on ? settings::kOn : settings::kOff);
  emit linkUnitSwitched(p.switchedUnit, on);
}

void CommandPages::OtladOnExecute() {
  const CommandPlan p = plan(CommandId::OtladOn);
  if (!p.refusal.isEmpty()) return;
  // The debug-mode warning is not counted as a command warning, so showQueueFull's clearing later
  // returns to it.
  status_.setWarningText(kDebugModeWarning);
  commandWarningShown_ = false;
  // The debug tab is brought forward only when another tab is current.
  if (ActivePageIndex() != kDebugPage) setActivePageIndex(kDebugPage);
  queueFrames(p);  // debug mode is on whether or not the frame found a slot
  host_.Protocol().setDebugMode(true);
  bindDebugButton(true);
  showDebugFields(true);
}

void CommandPages::OtladOffExecute() {
  const CommandPlan p = plan(CommandId::OtladOff);
  if (!p.refusal.isEmpty()) return;
  // Debug mode goes off before the frame is offered, so a queue-full warning cleared later falls
  // back to no warning.
  host_.Protocol().setDebugMode(false);
  status_.setWarningText(QString());
  commandWarningShown_ = false;
  // Refused by a full queue: the fields and the button stay, so that it can be given again.
  if (queueFrames(p) == 0) return;
  showDebugFields(false);
  setDebugData(std::nullopt);
  bindDebugButton(false);
}

void CommandPages::bindDebugButton(bool debugOn) {
  BitBtn9->bind(commandAction(debugOn ? CommandId::OtladOff : CommandId::OtladOn));
  BitBtn9->setText(debugOn ? QStringLiteral("ВЫКЛ.ОТЛАДКУ") : QStringLiteral("ВКЛ. ОТЛАДКУ"));
}

void CommandPages::Edit1Change() {
  refreshDetectorCheck();
  // While debug mode is on, each new good detector is given the debug-on command again, so
  // debugging follows the field.
  if (host_.Protocol().DebugMode() && detectorGood_) OtladOnExecute();
}

QAction* CommandPages::commandForKey(const QKeyEvent& key) const {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & kCountedModifiers;
  for (QAction* action : actions_) {
    // Only enabled actions with single-key shortcuts are matched, and the first match in table
    // order wins.
    if (!action->isEnabled()) continue;
    for (const QKeySequence& sequence : action->shortcuts()) {
      if (sequence.count() == 1 && sequence[0].key() == key.key() &&
          sequence[0].keyboardModifiers() == modifiers) {
        return action;
      }
    }
  }
  return nullptr;
}

bool CommandPages::eventFilter(QObject* watched, QEvent* e) {
  const bool override = e->type() == QEvent::ShortcutOverride;
  // Only key events for widgets in this window are looked at; keys in other windows pass.
  if ((override || e->type() == QEvent::KeyPress) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == window()) {
    if (QAction* action = commandForKey(*static_cast<QKeyEvent*>(e))) {
      if (override) {
        // Not the control's: the window's shortcut runs the command.
        e->ignore();
      } else {
        // A press that no shortcut took (a keypad key): run the command here.
        action->trigger();
      }
      // Either way the control never sees the key as its own.
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void CommandPages::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Each time the widget is shown, the detector is checked again against the current settings.
  guarded(this, [this] { refreshDetectorCheck(); });
}

void CommandPages::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Back from another program (the configurator may have changed the system's files).
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    guarded(this, [this] { refreshDetectorCheck(); });
  }
}

}  // namespace kalvo::service
