/*
 * A modal dialog that edits one element of the open configuration: a detector, whose text, zone,
 * type and state go to its device's table file, or a relay or module, whose mode, zone, group,
 * delay, pulse and control flags go to a section of the configuration file. Before ShowModal the
 * caller sets the window title to the element's text; FormShow parses it into element_, picks
 * mode_ and shows one of two panels. Save, Delete and Exit act on that element and report to the
 * ElementDialogHost, which supplies zone names, grid rows and the element box on the tab. Keys
 * reach the dialog through an application-wide event filter.
 */
#include "configurator/ui/elementdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "common/errors.h"
#include "common/guard.h"
#include "common/inifile.h"
#include "common/services.h"
#include "common/widgets/radiogroup.h"
#include "complex/configstate.h"
#include "complex/detectortable.h"
#include "configurator/ui/controls.h"
#include "configurator/ui/elementdialoghost.h"

namespace kalvo {
namespace {

// Typing this sign into the text box is swallowed by eventFilter.
const QChar kNumeroSign{u'\u2116'};  // "№"

// The detector types and relay modes in the order of their codes.
const QStringList& typeItems() {
  // The item index is cast to and from DetectorType in setUpDetector, RadioGroup2Click and
  // saveDetectorMode, so reordering this list changes which type is saved.
  static const QStringList items = {"ДЫМОВОЙ",     "ТЕПЛОВОЙ",  "РУЧН/ БДУ", "СВЕТОВОЙ",
                                    "БСА/ ВХ.БКА", "ТЕХНОЛОГ.", "ШЛЕЙФ",     "БКА"};
  return items;
}

const QStringList& modeItems() {
  // Index 0 must stay "НЕТ": setUpNewModule and Button2Click set index 0 to mean RelayMode::None,
  // and setUpRelay casts the stored mode straight to an index.
  static const QStringList items = {"НЕТ",        "ПО ОТКАЗУ",  "ПОЖАР",    "ЗВУК.СИГН.",
                                    "1 В ГРУППЕ", "2 В ГРУППЕ", "1 В ЗОНЕ", "2 В ЗОНЕ"};
  return items;
}

QGroupBox* frame(const char* name, const char* caption, QWidget* parent) {
  auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromUtf8(name));
  return box;
}

template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

// Caps the drop-down at 16 rows so that longer lists scroll.
QComboBox* listBox(QWidget* parent, const char* name) {
  auto* box = named(new QComboBox(parent), name);
  box->setMaxVisibleItems(16);
  return box;
}

// The blocker keeps clear and addItems from emitting the box's signals while the list is replaced;
// callers set the index or text they want afterwards.
void fillList(QComboBox* box, const QStringList& items) {
  const QSignalBlocker blocker(box);
  box->clear();
  box->addItems(items);
}

}  // namespace

// With CustomizeWindowHint and only WindowTitleHint the window has a title but no close button, so
// Выйти and Escape are the ways out. Both panels are built here and hidden; FormShow shows the one
// that fits the element.
TForm3::TForm3(ConfigState& state, ElementDialogHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(state),
      host_(host) {
  setObjectName(QStringLiteral("Form3"));
  setModal(true);
  resize(407, 364);

  auto* column = new QVBoxLayout(this);
  buildDetectorPanel();
  buildRelayPanel();
  // The detector panel sits above the relay panel; only one of them is visible at a time.
  column->addWidget(Panel2);
  column->addWidget(Panel1);
  auto* buttons = new QHBoxLayout;
  Button1 = named(new QPushButton(QStringLiteral("Сохранить"), this), "Button1");
  Button2 = named(new QPushButton(QStringLiteral("Удалить"), this), "Button2");
  Button3 = named(new QPushButton(QStringLiteral("Выйти"), this), "Button3");
  // Without a default button, Enter is left to the event filter, which saves, instead of also
  // clicking whichever button had focus.
  for (QPushButton* button : {Button1, Button2, Button3}) {
    button->setAutoDefault(false);  // Enter is the dialog's own key
    buttons->addWidget(button);
  }
  column->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, guard(this, [this] { Button1Click(); }));
  connect(Button2, &QPushButton::clicked, this, guard(this, [this] { Button2Click(); }));
  connect(Button3, &QPushButton::clicked, this, guard(this, [this] { Button3Click(); }));
  connect(RadioGroup3, &RadioGroup::Click, this, guard(this, [this] { RadioGroup3Click(); }));
  connect(RadioGroup2, &RadioGroup::Click, this, guard(this, [this] { RadioGroup2Click(); }));
  // The list boxes are wired to activated, which fires only on a user's choice, so set-up code
  // that changes their index calls the handlers itself.
  connect(ComboBox5, &QComboBox::activated, this, guard(this, [this] { ComboBox5Click(); }));
  connect(ComboBox6, &QComboBox::activated, this, guard(this, [this] { ComboBox6Change(); }));
  connect(ComboBox7, &QComboBox::activated, this, guard(this, [this] { ComboBox7Change(); }));
  // toggled fires only when the state changes, so the set-up methods also call CheckBox3Click
  // directly after setChecked.
  connect(CheckBox3, &QCheckBox::toggled, this, guard(this, [this] { CheckBox3Click(); }));

  Panel1->hide();
  Panel2->hide();
  // The dialog sees every key before its controls.
  qApp->installEventFilter(this);
}

// Pairs with the installEventFilter in the constructor.
TForm3::~TForm3() { qApp->removeEventFilter(this); }

void TForm3::buildDetectorPanel() {
  Panel2 = named(new QFrame(this), "Panel2");
  auto* grid = new QGridLayout(Panel2);
  grid->setContentsMargins(0, 0, 0, 0);

  // The type group spans the three rows that hold the text, zone and state boxes.
  RadioGroup2 =
      named(new RadioGroup(QStringLiteral("Тип датчика"), typeItems(), 1, Panel2), "RadioGroup2");
  grid->addWidget(RadioGroup2, 0, 0, 3, 1);

  QGroupBox* textBox = frame("GroupBox2", "Текст", Panel2);
  ComboBox1 = named(new QComboBox(textBox), "ComboBox1");
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setCompleter(nullptr);
  // setUpDetector passes this validator the length of the stored text before showing it.
  textValidator_ = new UpperCaseValidator(kMaxTextLength, ComboBox1);
  ComboBox1->setValidator(textValidator_);
  holdCharacters(ComboBox1, kMaxTextLength);
  (new QVBoxLayout(textBox))->addWidget(ComboBox1);
  grid->addWidget(textBox, 0, 1);

  QGroupBox* zoneBox = frame("GroupBox3", "Зона", Panel2);
  ComboBox2 = listBox(zoneBox, "ComboBox2");
  ComboBox2->setEditable(true);  // shows a zone name that is no longer in the list
  ComboBox2->setInsertPolicy(QComboBox::NoInsert);
  ComboBox2->setCompleter(nullptr);
  ComboBox2->lineEdit()->setReadOnly(true);  // the zone is chosen from the list, never typed
  holdCharacters(ComboBox2, kMaxZoneNameLength);
  (new QVBoxLayout(zoneBox))->addWidget(ComboBox2);
  grid->addWidget(zoneBox, 1, 1);

  RadioGroup1 = named(new RadioGroup(QStringLiteral("Состояние"),
                                     {QStringLiteral("ВКЛ"), QStringLiteral("ВЫКЛ")}, 2, Panel2),
                      "RadioGroup1");
  // The state is only shown, never edited here, yet saveDetectorMode writes whatever index it
  // holds.
  RadioGroup1->setEnabled(false);
  grid->addWidget(RadioGroup1, 2, 1);

  // Hidden by default; setUpDetector shows it only when groupCopyFirst gives a first address.
  GroupBox9 = frame("GroupBox9", "Групповое копирование", Panel2);
  auto* copy = new QHBoxLayout(GroupBox9);
  CheckBox4 = named(new QCheckBox(QStringLiteral("копировать до"), GroupBox9), "CheckBox4");
  SpinEdit4 = named(new QSpinBox(GroupBox9), "SpinEdit4");
  // setUpDetector narrows this range to start at that first address.
  SpinEdit4->setRange(1, kDetectorsPerLine);
  Label4 = named(new QLabel(QStringLiteral("адреса включительно"), GroupBox9), "Label4");
  copy->addWidget(CheckBox4);
  copy->addWidget(SpinEdit4);
  copy->addWidget(Label4, 1);
  GroupBox9->hide();
  grid->addWidget(GroupBox9, 3, 0, 1, 2);
}

void TForm3::buildRelayPanel() {
  Panel1 = named(new QFrame(this), "Panel1");
  auto* grid = new QGridLayout(Panel1);
  grid->setContentsMargins(0, 0, 0, 0);

  RadioGroup3 =
      named(new RadioGroup(QStringLiteral("Режим реле"), modeItems(), 1, Panel1), "RadioGroup3");
  grid->addWidget(RadioGroup3, 0, 0, 4, 1);

  GroupBox5 = frame("GroupBox5", "Зона", Panel1);
  ComboBox3 = listBox(GroupBox5, "ComboBox3");
  ComboBox3->setEditable(true);  // a zone name may also be typed
  ComboBox3->setInsertPolicy(QComboBox::NoInsert);
  ComboBox3->setCompleter(nullptr);
  ComboBox3->setValidator(new Cp1251Validator(ComboBox3));
  holdCharacters(ComboBox3, kMaxZoneNameLength);
  (new QVBoxLayout(GroupBox5))->addWidget(ComboBox3);
  grid->addWidget(GroupBox5, 0, 1, 1, 2);

  GroupBox6 = frame("GroupBox6", "Группа", Panel1);
  SpinEdit1 = named(new QSpinBox(GroupBox6), "SpinEdit1");
  SpinEdit1->setRange(1, kGroupCount);
  (new QVBoxLayout(GroupBox6))->addWidget(SpinEdit1);
  grid->addWidget(GroupBox6, 1, 1);

  GroupBox4 = frame("GroupBox4", "Задержка(сек)", Panel1);
  SpinEdit2 = named(new QSpinBox(GroupBox4), "SpinEdit2");
  SpinEdit2->setRange(0, kMaxDelay);
  (new QVBoxLayout(GroupBox4))->addWidget(SpinEdit2);
  grid->addWidget(GroupBox4, 1, 2);

  CheckBox1 = named(new QCheckBox(QStringLiteral("импульсный"), Panel1), "CheckBox1");
  CheckBox2 = named(new QCheckBox(QStringLiteral("контр. вкл "), Panel1), "CheckBox2");
  grid->addWidget(CheckBox1, 2, 1);
  grid->addWidget(CheckBox2, 2, 2);

  GroupBox1 = frame("GroupBox1", "Адрес БКА", Panel1);
  auto* address = new QHBoxLayout(GroupBox1);
  ComboBox5 = listBox(GroupBox1, "ComboBox5");
  ComboBox6 = listBox(GroupBox1, "ComboBox6");
  ComboBox7 = listBox(GroupBox1, "ComboBox7");
  // The address list is filled once; ComboBox5Click only resets its index to the first address.
  fillList(ComboBox7, moduleAddressItems());
  // The lists change with the device chosen: each holds the widest entry it can get.
  LineCountTexts everyDevice;
  // Every composition entry gets the eightLines text, and the device and line lists built from
  // that are used only to size ComboBox5 and ComboBox6; their real contents come from
  // setUpNewModule and ComboBox5Click.
  everyDevice.fill(LineCountValue::eightLines().text());
  QStringList deviceItems;
  QStringList lineItems;
  for (const ModuleDevice& device : moduleDevices(everyDevice)) {
    deviceItems << device.item;
    lineItems << moduleLineItems(device);
  }
  holdWidest(ComboBox5, deviceItems);
  holdWidest(ComboBox6, lineItems);
  holdWidest(ComboBox7, moduleAddressItems());
  address->addWidget(ComboBox5);
  address->addWidget(ComboBox6);
  address->addWidget(ComboBox7);
  // Shown only by setUpNewModule, where the module's address is chosen.
  GroupBox1->hide();
  grid->addWidget(GroupBox1, 3, 1, 1, 2);

  GroupBox8 = frame("GroupBox8", "Система дымоудаления", Panel1);
  auto* smoke = new QGridLayout(GroupBox8);
  CheckBox3 = named(new QCheckBox(QStringLiteral("Включено"), GroupBox8), "CheckBox3");
  ComboBox4 = listBox(GroupBox8, "ComboBox4");
  fillList(ComboBox4, smokeObjectItems());
  SpinEdit3 = named(new QSpinBox(GroupBox8), "SpinEdit3");
  SpinEdit3->setRange(1, kSmokeDirectionCount);
  smoke->addWidget(CheckBox3, 0, 0);
  smoke->addWidget(new QLabel(QStringLiteral("Направление"), GroupBox8), 0, 1);
  smoke->addWidget(SpinEdit3, 0, 2);
  smoke->addWidget(new QLabel(QStringLiteral("Объект управления:"), GroupBox8), 1, 0);
  smoke->addWidget(ComboBox4, 1, 1, 1, 2);
  GroupBox8->hide();
  grid->addWidget(GroupBox8, 4, 0, 1, 3);
}

// The Showing guard sets showing_ for as long as FormShow and exec run, and clears it even when
// FormShow throws, in which case exec is never reached.
void TForm3::ShowModal() {
  struct Showing {
    explicit Showing(bool& flag) : flag_(flag) { flag_ = true; }
    ~Showing() { flag_ = false; }
    Showing(const Showing&) = delete;
    Showing& operator=(const Showing&) = delete;
    bool& flag_;
  } showing(showing_);
  FormShow();
  exec();
}

// ---- Set-up

void TForm3::FormShow() {
  // The element comes only from the window title; a title that does not parse throws before any
  // control is changed.
  element_ = parseElementName(windowTitle());
  if (!element_) throw Error(malformedElementText(windowTitle()));
  if (!state_.HasConfig()) throw Error(QStringLiteral("Конфигурация не открыта"));
  mode_ = element_->kind;
  // Cleared on each showing, so Delete of a new module only erases a module saved during this
  // showing.
  savedModule_.reset();

  // The zone, group and delay shared by every relay kind start from blank, 1 and 0; setUpRelay
  // replaces zone and group only for modes that use them.
  setComboText(ComboBox3, QString());
  SpinEdit1->setValue(1);
  SpinEdit2->setValue(0);
  GroupBox9->hide();

  switch (mode_) {
    case ElementKind::Detector:
      setUpDetector();
      break;
    case ElementKind::LineRelay:
    case ElementKind::UnitRelay:
    case ElementKind::Module:
      setUpRelay();
      break;
    case ElementKind::NewModule:
      setUpNewModule();
      break;
  }
}

void TForm3::setUpDetector() {
  // Dereferenced without a check: a Detector element is expected to carry its detector id.
  const DetectorId id = *element_->detector;
  CheckBox4->setChecked(false);
  // Group copy runs from the first address groupCopyFirst gives up to kDetectorsPerLine; if it
  // returns 5, the spin box offers 5 up to that limit and starts at 5.
  if (const auto first = groupCopyFirst(id)) {
    SpinEdit4->setRange(*first, kDetectorsPerLine);
    SpinEdit4->setValue(*first);
    GroupBox9->show();
  }
  Panel2->show();
  Panel1->hide();
  GroupBox1->hide();
  GroupBox8->hide();

  fillList(ComboBox2, host_.ZoneNames());
  setComboText(ComboBox2, QString());

  // The grid row of the detector, or its section when the grid shows another table.
  const std::optional<DetectorCells> row = host_.DetectorRow(id);
  const DetectorCells fields = row ? *row : readTableDetector(state_.TablePath(id.device()), id);

  // The text list is the history in texts_, to which saveDetectorMode adds each saved text.
  fillList(ComboBox1, texts_.items());
  textValidator_->allowLength(static_cast<int>(fields.text.size()));
  setComboText(ComboBox1, fields.text);
  // An empty stored zone leaves the blank set above; any other zone is shown even when it is not
  // among the host's names.
  if (!fields.zone.isEmpty()) setComboText(ComboBox2, fields.zone);
  RadioGroup2->setItemIndex(static_cast<int>(detectorTypeFromText(fields.type)));
  // Index 0 is "ВКЛ" and index 1 "ВЫКЛ", matching the order built in buildDetectorPanel.
  RadioGroup1->setItemIndex(detectorStateIsOn(fields.state) ? 0 : 1);
}

void TForm3::setUpRelay() {
  Panel1->show();
  Panel2->hide();
  GroupBox1->hide();

  // At most kZoneCount entries: the host's first kZoneCount - 1 names, then kAnyZoneText as the
  // last item.
  QStringList zones = host_.ZoneNames().mid(0, kZoneCount - 1);
  zones << kAnyZoneText;
  fillList(ComboBox3, zones);
  setComboText(ComboBox3, QString());

  const StoredRelay stored = readRelay(*state_.ConfigIni, element_->section);
  const RelaySettings& s = stored.settings;
  // A mode the dialog does not know still stands in a section: the box shows it configured, as
  // the tab does, whatever the click that opened the dialog made of it.
  host_.SetElementBoxChecked(!stored.knownMode || s.mode != RelayMode::None);
  RadioGroup3->setItemIndex(static_cast<int>(s.mode));
  // Zone and group are taken from the section only for modes that use them; otherwise the defaults
  // set in FormShow stay.
  if (relayModeUsesZone(s.mode)) setComboText(ComboBox3, s.zone);
  if (relayModeUsesGroup(s.mode)) SpinEdit1->setValue(s.group);
  SpinEdit2->setValue(s.delay);
  CheckBox1->setChecked(s.pulse);
  CheckBox2->setChecked(s.control);
  // Kept so that shownSettings can hand it to smokeLinkToSave on Save.
  loadedSmoke_ = s.smoke;
  SpinEdit3->setValue(s.smoke.direction);
  ComboBox4->setCurrentIndex(shownSmokeObject(s.smoke.object));
  CheckBox3->setChecked(s.smoke.enabled);
  // Both handlers run directly so the enabled smoke controls and the visible zone, group and delay
  // match the values just loaded.
  CheckBox3Click();
  RadioGroup3Click();
}

void TForm3::setUpNewModule() {
  Panel1->show();
  GroupBox1->show();
  Panel2->hide();
  // The title starts as the text of module (0, 1, 1); ComboBox5Click replaces it once a device is
  // chosen, and saveRelayMode later parses the module id back from the title.
  setWindowTitle(ModuleId::make(0, 1, 1)->text());

  moduleDevices_ = moduleDevices(host_.CompositionTexts());
  QStringList devices;
  for (const ModuleDevice& device : moduleDevices_) devices << device.item;
  fillList(ComboBox5, devices);
  // The first device is chosen, or none when the composition yields no device; ComboBox5Click is
  // called by hand because activated fires only on a user's choice.
  ComboBox5->setCurrentIndex(devices.isEmpty() ? -1 : 0);
  ComboBox5Click();

  fillList(ComboBox3, host_.ZoneNames());
  setComboText(ComboBox3, QString());

  // A new module starts unconfigured: box unchecked, mode "НЕТ", both flags off and the default
  // smoke link.
  host_.SetElementBoxChecked(false);
  RadioGroup3->setItemIndex(0);
  CheckBox1->setChecked(false);
  CheckBox2->setChecked(false);
  loadedSmoke_ = SmokeLink{};
  SpinEdit3->setValue(loadedSmoke_.direction);
  ComboBox4->setCurrentIndex(loadedSmoke_.object);
  CheckBox3->setChecked(false);
  CheckBox3Click();
  RadioGroup3Click();
}

// ---- Control events

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void TForm3::RadioGroup3Click() {
  // An index with no RelayMode counts as None, which hides zone, group and delay alike; a mode
  // that uses neither zone nor group still shows the delay.
  const auto mode = relayModeFromCode(RadioGroup3->ItemIndex()).value_or(RelayMode::None);
  ComboBox3->setVisible(relayModeUsesZone(mode));
  SpinEdit1->setVisible(relayModeUsesGroup(mode));
  SpinEdit2->setVisible(mode != RelayMode::None);
}

void TForm3::RadioGroup2Click() {
  // Reacts only in detector mode and only when the loop type has just been chosen.
  if (mode_ != ElementKind::Detector || !element_ || !element_->detector) return;
  if (RadioGroup2->ItemIndex() != static_cast<int>(DetectorType::Loop)) return;
  const DetectorId& id = *element_->detector;
  // A loop type that loopTypeAllowed rejects is reported and the choice falls back to smoke; an
  // allowed one keeps the choice and only warns.
  if (!loopTypeAllowed(id)) {
    dialogs().messageBox(this, loopTypeErrorText(), kErrorCaption, MsgIcon::Error, MsgOk);
    RadioGroup2->setItemIndex(static_cast<int>(DetectorType::Smoke));
    return;
  }
  dialogs().messageBox(this, loopTypeWarningText(id), kLoopWarningCaption, MsgIcon::Warning, MsgOk);
}

void TForm3::ComboBox5Click() {
  const int index = ComboBox5->currentIndex();
  // With no valid device the line list is emptied and its index becomes -1; otherwise the first
  // line and first address are chosen.
  const bool chosen = index >= 0 && index < static_cast<int>(moduleDevices_.size());
  fillList(ComboBox6, chosen ? moduleLineItems(moduleDevices_[static_cast<std::size_t>(index)])
                             : QStringList());
  ComboBox6->setCurrentIndex(ComboBox6->count() > 0 ? 0 : -1);
  ComboBox7->setCurrentIndex(0);
  updateModuleCaption();
}

void TForm3::ComboBox6Change() { updateModuleCaption(); }

void TForm3::ComboBox7Change() { updateModuleCaption(); }

// Builds the module id from the device number and the 1-based line and address indices, then puts
// its text in the title. A device number of 3 with line index 1 and address index 4 gives
// ModuleId::make(3, 2, 5); when no device is chosen or make yields nothing, the title stays as it
// was.
void TForm3::updateModuleCaption() {
  const int index = ComboBox5->currentIndex();
  if (index < 0 || index >= static_cast<int>(moduleDevices_.size())) return;
  const int device = moduleDevices_[static_cast<std::size_t>(index)].device;
  const auto id =
      ModuleId::make(device, ComboBox6->currentIndex() + 1, ComboBox7->currentIndex() + 1);
  if (id) setWindowTitle(id->text());
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void TForm3::CheckBox3Click() {
  const bool on = CheckBox3->isChecked();
  SpinEdit3->setEnabled(on);
  ComboBox4->setEnabled(on);
}

// ---- Save, Delete, Exit

void TForm3::Button1Click() {
  // Detectors use the table-file save; every other kind goes to the relay save.
  if (!element_) return;
  if (mode_ == ElementKind::Detector) {
    saveDetectorMode();
  } else {
    saveRelayMode();
  }
}

void TForm3::saveDetectorMode() {
  const DetectorId id = *element_->detector;
  IniFile table(state_.TablePath(id.device()));
  DetectorCells fields;
  fields.text = ComboBox1->currentText();
  fields.state = RadioGroup1->ItemIndex() == 0 ? kStateOnText : kStateOffText;
  // A type index with no DetectorType is saved as smoke.
  fields.type = detectorTypeText(
      detectorTypeFromCode(RadioGroup2->ItemIndex()).value_or(DetectorType::Smoke));
  fields.zone = ComboBox2->currentText();

  // The table file is written first, then the grid row, then the text history.
  saveDetector(table, id, fields);
  host_.SetDetectorRow(id, fields);
  texts_.add(fields.text);
  fillList(ComboBox1, texts_.items());

  // Copying needs both the ticked box and a first address; each detector that copyDetectorGroup
  // reports gets the groupCopyFields row in the grid, not the original fields.
  if (CheckBox4->isChecked() && groupCopyFirst(id)) {
    const DetectorCells copy = groupCopyFields(fields);
    for (const DetectorId& target : copyDetectorGroup(table, id, SpinEdit4->value(), fields)) {
      host_.SetDetectorRow(target, copy);
    }
  }
  // Only the detector save closes the dialog; a relay or module save leaves it open.
  closeDialog();
}

// Gathers the relay panel as it stands; the caller must clear the pulse flag before this is read.
RelaySettings TForm3::shownSettings() const {
  RelaySettings s;
  s.mode = relayModeFromCode(RadioGroup3->ItemIndex()).value_or(RelayMode::None);
  s.zone = ComboBox3->currentText();
  s.group = SpinEdit1->value();
  s.delay = SpinEdit2->value();
  s.pulse = CheckBox1->isChecked();
  s.control = CheckBox2->isChecked();
  // The smoke-removal group is never shown: what was loaded goes back unchanged.
  s.smoke = smokeLinkToSave(
      loadedSmoke_, {CheckBox3->isChecked(), ComboBox4->currentIndex(), SpinEdit3->value()});
  return s;
}

void TForm3::saveRelayMode() {
  const auto mode = relayModeFromCode(RadioGroup3->ItemIndex()).value_or(RelayMode::None);
  // A zone that relayZoneRefusal rejects stops the save before anything is written.
  if (const auto refused = relayZoneRefusal(mode, ComboBox3->currentText(), host_.ZoneNames())) {
    refusal(*refused);
    return;
  }
  IniFile& config = *state_.ConfigIni;

  if (mode_ == ElementKind::Module || mode_ == ElementKind::NewModule) {
    // The module id is read back from the title that updateModuleCaption keeps current; a new
    // module with no device to choose is refused as well.
    const auto id = ModuleId::parse(windowTitle());
    if (!id || (mode_ == ElementKind::NewModule && moduleDevices_.empty())) {
      refusal(noModuleDeviceText());
      return;
    }
    const int slot = host_.ElementBoxSlot();
    if (const auto refused = moduleSaveRefusal(config, slot, *id)) {
      refusal(*refused);
      return;
    }
    // Modes None and OnFailure are always saved without the pulse flag.
    if (mode == RelayMode::None || mode == RelayMode::OnFailure) CheckBox1->setChecked(false);
    // The caption is set before saving and cleared again when saveModule does not place the
    // module.
    host_.SetElementBoxCaption(id->text());
    const IniFile table(state_.TablePath(id->device()));
    const bool placed = saveModule(config, table, slot, *id, shownSettings(), [this] {
      dialogs().messageBox(this, twinWithoutTextWarning(), kTwinWarningCaption, MsgIcon::Warning,
                           MsgOk);
    });
    host_.SetElementBoxChecked(placed);
    if (!placed) host_.SetElementBoxCaption(QString());
    // A placed new module is remembered so that Delete in the same showing erases that module
    // rather than just freeing the slot.
    if (mode_ == ElementKind::NewModule) savedModule_ = placed ? id : std::nullopt;
    return;
  }

  // A plain relay section is written even for mode None; only the element box shows it as
  // unconfigured.
  host_.SetElementBoxChecked(mode != RelayMode::None);
  if (mode == RelayMode::None || mode == RelayMode::OnFailure) CheckBox1->setChecked(false);
  saveRelay(config, element_->section, shownSettings());
}

// Every case returns; only the detector and line or unit relay deletions, and a freed slot, close
// the dialog directly.
void TForm3::Button2Click() {
  if (!element_) return;
  switch (mode_) {
    case ElementKind::Detector:
      deleteDetectorMode();
      return;
    case ElementKind::LineRelay:
    case ElementKind::UnitRelay:
      host_.SetElementBoxChecked(false);
      RadioGroup3->setItemIndex(0);
      state_.ConfigIni->EraseSection(element_->section);
      closeDialog();
      return;
    case ElementKind::Module:
      if (const auto id = ModuleId::parse(windowTitle())) deleteModule(*id);
      return;
    case ElementKind::NewModule:
      if (savedModule_) {
        deleteModule(*savedModule_);
        return;
      }
      // Slot 0 means the element box has no module slot to free.
      if (host_.ElementBoxSlot() == 0) {
        refusal(noModuleSlotText());
        return;
      }
      host_.SetElementBoxChecked(false);
      host_.SetElementBoxCaption(QString());
      freeModuleSlot(*state_.ConfigIni, host_.ElementBoxSlot());
      closeDialog();
      return;
  }
}

// Erases the detector from its table file, then blanks its grid row.
void TForm3::deleteDetectorMode() {
  const DetectorId id = *element_->detector;
  IniFile table(state_.TablePath(id.device()));
  kalvo::deleteDetector(table, id);
  clearGridRow(id);
  closeDialog();
}

// Refuses at slot 0; otherwise removes the module from the configuration and table and blanks the
// grid row of its twin detector.
void TForm3::deleteModule(const ModuleId& id) {
  const int slot = host_.ElementBoxSlot();
  if (slot == 0) {
    refusal(noModuleSlotText());
    return;
  }
  host_.SetElementBoxChecked(false);
  RadioGroup3->setItemIndex(0);
  IniFile table(state_.TablePath(id.device()));
  kalvo::deleteModule(*state_.ConfigIni, table, slot, id);
  clearGridRow(id.twinDetector());
  host_.SetElementBoxCaption(QString());
  closeDialog();
}

void TForm3::Button3Click() { closeDialog(); }

// Every exit, including after a save, ends with Rejected, so the result of exec does not tell a
// save from a cancel.
void TForm3::closeDialog() { done(QDialog::Rejected); }

void TForm3::refusal(const QString& text) {
  dialogs().messageBox(this, text, kErrorCaption, MsgIcon::Error, MsgOk);
}

// An empty DetectorCells blanks the row.
void TForm3::clearGridRow(const DetectorId& id) { host_.SetDetectorRow(id, DetectorCells{}); }

// ---- Keys

bool TForm3::FormKeyDown(const QKeyEvent& event) {
  const int key = event.key();
  // Only Shift, Ctrl, Alt and Meta count, so keypad or other flags do not spoil the Ctrl+Delete
  // test, while Escape and Enter act under any modifiers.
  const Qt::KeyboardModifiers modifiers =
      event.modifiers() &
      (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (key == Qt::Key_Escape) {
    Button3Click();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    Button1Click();
    return true;
  }
  // Delete needs Ctrl alone; plain Delete is left to the focused control.
  if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
    Button2Click();
    return true;
  }
  return false;
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
  // The filter is on the application, so it sees key presses for every window and keeps only those
  // aimed at a widget inside this dialog.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    const auto* key = static_cast<QKeyEvent*>(event);
    bool used = false;
    // A key that FormKeyDown handled is consumed here and never reaches the focused control.
    guarded(this, [&] { used = FormKeyDown(*key); });
    if (used) return true;
    // The text box drops a typed "№".
    if ((watched == ComboBox1 || watched == ComboBox1->lineEdit()) &&
        key->text() == QString(kNumeroSign)) {
      return true;
    }
  }
  // Everything not consumed above goes on as usual.
  return QDialog::eventFilter(watched, event);
}

}  // namespace kalvo
