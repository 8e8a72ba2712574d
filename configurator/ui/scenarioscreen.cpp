/*
 * Runs the scenario screen: StringGrid3 lists one row per scenario, and the editor GroupBox21,
 * opened by double-clicking a row, holds the mode box, the group/zone box and StringGrid4, a row
 * of device, number, state and delay controls per step. LoadScenariosTab fills the list from the
 * file and resets every step row. openEditor reads one scenario and sets each step through
 * loadStep or keepStep. Button1Click writes through saveScenario or eraseScenario, and
 * Button2Click erases. Steps form a chain: a step's device box shows only once the step before has
 * a device, and clearing a device empties every later step through ScenarioStepDeviceChanged.
 */
#include "configurator/ui/scenarioscreen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/guard.h"
#include "complex/composition.h"
#include "complex/configstate.h"
#include "complex/outputdevices.h"
#include "complex/scenarios.h"
#include "configurator/ui/controls.h"
#include "configurator/ui/screenhost.h"
#include "configurator/ui/stringgrid.h"

namespace kalvo {
namespace {

// Object names of a step's device, number and state boxes: steps 1 to 3 have their own numbers,
// steps 4 to 15 count on from ComboBox21 three by three.
std::array<int, 3> stepBoxNumbers(int step) {
  // Step 4 gives {21, 22, 23}, step 5 gives first = 24, so {24, 25, 26}.
  switch (step) {
    case 1:
      return {2, 11, 12};
    case 2:
      return {13, 14, 15};
    case 3:
      return {16, 17, 18};
    default: {
      const int first = 21 + 3 * (step - 4);
      return {first, first + 1, first + 2};
    }
  }
}

// Changes of a box made from code raise no change handler, as the screens expect.
void select(QComboBox* box, int index) {
  // The blocker lets signals through again when it goes out of scope, so only this one change is
  // silent.
  const QSignalBlocker blocker(box);
  box->setCurrentIndex(index);
}

// 7 gives "07", 12 gives "12".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A cell of the step grid: the control fills it and can be hidden without the grid showing it
// again (the grid shows the widgets it places in its cells whenever it lays them out).
template <class Control>
Control* inCell(StringGrid* grid, int row, int col, Control* control) {
  // The wrapper widget, not the control, belongs to the grid; hiding the control inside it
  // therefore sticks.
  auto* cell = new QWidget(grid);
  auto* fill = new QHBoxLayout(cell);
  fill->setContentsMargins(0, 0, 0, 0);
  control->setParent(cell);
  fill->addWidget(control);
  // StringGrid's Cells row k lies at table row k − 1, the row numbering markStep's item(k − 1, 0)
  // also uses.
  grid->setCellWidget(row - 1, col, cell);
  return control;
}

// %1 takes the device name read from the stored step.
const QString kUnlistedHint = QStringLiteral(
    "Прибор %1 не входит в список приборов: шаг сохраняется так, как он записан. Выберите прибор, "
    "чтобы изменить шаг, или пустую строку, чтобы удалить его.");
// %1 takes the whole stored step text.
const QString kMalformedHint = QStringLiteral(
    "Шаг записан с ошибкой: \"%1\". Он сохраняется так, как записан. Выберите прибор, чтобы "
    "исправить шаг, или пустую строку, чтобы удалить его.");

}  // namespace

ScenarioScreen::ScenarioScreen(ConfigState& state, ScreenHost& host, QWidget* parent)
    : ConfigScreen("ScenarioScreen", state, parent), host_(host) {
  auto* listBox = new QGroupBox(QStringLiteral("Список сценариев"), this);
  listBox->setObjectName(QStringLiteral("ListBox"));
  // Row 0 holds the headings, rows 1..kScenarioCount the scenarios.
  StringGrid3 = new StringGrid(4, kScenarioCount + 1, listBox);
  StringGrid3->setObjectName(QStringLiteral("StringGrid3"));
  StringGrid3->setFixedCols(1);
  StringGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const QFontMetrics metrics = StringGrid3->fontMetrics();
  // Each column is sized to a sample of its widest expected text plus padding.
  const std::array<int, 4> listWidths = {
      metrics.horizontalAdvance(QStringLiteral(" НОМЕР")) + 16,
      metrics.horizontalAdvance(QStringLiteral("2ПОЖ. В ГРУППЕ")) + 16,
      metrics.horizontalAdvance(QStringLiteral("ЛЕСТНИЦА 12")) + 16,
      metrics.horizontalAdvance(QStringLiteral("  Д.У.")) + 20,
  };
  int listWidth = 0;
  for (int col = 0; col < 4; ++col) {
    StringGrid3->setColWidths(col, listWidths[static_cast<std::size_t>(col)]);
    listWidth += listWidths[static_cast<std::size_t>(col)];
  }
  // The width fits the columns, the always-on vertical scroll bar and both frames, so no
  // horizontal scrolling is needed (it is switched off).
  StringGrid3->setFixedWidth(listWidth + StringGrid3->verticalScrollBar()->sizeHint().width() +
                             2 * StringGrid3->frameWidth() + 2);
  openRowsWith(StringGrid3, this, [this] { StringGrid3DblClick(); });
  auto* list = new QVBoxLayout(listBox);
  list->addWidget(StringGrid3);

  GroupBox21 = new QGroupBox(QStringLiteral("Сценарий"), this);
  GroupBox21->setObjectName(QStringLiteral("GroupBox21"));
  // The editor stays hidden until openEditor shows it; closeEditor hides it again.
  GroupBox21->hide();
  ComboBox19 = makeListBox(GroupBox21, QStringLiteral("ComboBox19"), 0);
  ComboBox19->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The empty first item makes a box index equal to its mode number: openEditor selects the stored
  // mode number directly and Button1Click converts the index back.
  QStringList modes{QString()};
  for (int mode = 1; mode <= 7; ++mode) {
    modes << scenarioModeText(*scenarioModeFromNumber(mode));
  }
  ComboBox19->addItems(modes);
  // A row of its own, as wide as the editor: it holds the longest zone name.
  ComboBox20 = makeListBox(GroupBox21, QStringLiteral("ComboBox20"), 10);
  ComboBox20->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // ComboBox19Change enables it once a mode yields group/zone entries.
  ComboBox20->setEnabled(false);
  auto* modeLabel = new QLabel(QStringLiteral("Режим:"), GroupBox21);
  modeLabel->setBuddy(ComboBox19);
  auto* groupZoneLabel = new QLabel(QStringLiteral("Группа/зона:"), GroupBox21);
  groupZoneLabel->setBuddy(ComboBox20);
  // Runs only on a user's choice, since select() blocks signals; openEditor therefore calls
  // ComboBox19Change itself.
  connect(ComboBox19, &QComboBox::currentIndexChanged, this,
          guard(this, [this](int index) { ComboBox19Change(index); }));

  Button1 = new QPushButton(QStringLiteral("Сохранить"), GroupBox21);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("Удалить"), GroupBox21);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button3 = new QPushButton(QStringLiteral("Выйти"), GroupBox21);
  Button3->setObjectName(QStringLiteral("Button3"));
  connect(Button1, &QPushButton::clicked, this, guard(this, [this] { Button1Click(); }));
  connect(Button2, &QPushButton::clicked, this, guard(this, [this] { Button2Click(); }));
  connect(Button3, &QPushButton::clicked, this, guard(this, [this] { Button3Click(); }));

  // Row 0 holds the headings and each later row one step, so the grid is sized to
  // kScenarioStepCount + 1 rows.
  StringGrid4 = new StringGrid(5, kScenarioStepCount + 1, GroupBox21);
  StringGrid4->setObjectName(QStringLiteral("StringGrid4"));
  StringGrid4->setFixedCols(1);
  StringGrid4->setSelectionMode(QAbstractItemView::NoSelection);
  // The grid itself takes no focus; the controls placed in its cells do.
  StringGrid4->setFocusPolicy(Qt::NoFocus);
  // As large as its 15 rows, to lie under the editor's step rows.
  StringGrid4->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  StringGrid4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid4->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  buildStepRows();

  auto* boxes = new QGridLayout;
  boxes->addWidget(modeLabel, 0, 0);
  boxes->addWidget(ComboBox19, 0, 1, Qt::AlignLeft);
  boxes->addWidget(groupZoneLabel, 1, 0);
  boxes->addWidget(ComboBox20, 1, 1);
  boxes->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  auto* editor = new QVBoxLayout(GroupBox21);
  editor->addLayout(boxes);
  editor->addWidget(StringGrid4, 0, Qt::AlignLeft | Qt::AlignTop);
  editor->addLayout(buttons);
  editor->addStretch(1);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(listBox);
  layout->addWidget(GroupBox21, 0, Qt::AlignTop);
  layout->addStretch(1);
}

void ScenarioScreen::buildStepRows() {
  const std::array<QString, 5> heads = {QStringLiteral(" ШАГ"), QStringLiteral(" ПРИБОР"),
                                        QStringLiteral("РЕЛЕ/АДР."), QStringLiteral(" СОСТОЯНИЕ"),
                                        QStringLiteral("ЗАДЕРЖ.")};
  for (int col = 0; col < 5; ++col) {
    StringGrid4->setCells(col, 0, heads[static_cast<std::size_t>(col)]);
  }
  for (int k = 1; k <= kScenarioStepCount; ++k) StringGrid4->setCells(0, k, twoDigits(k));

  for (int k = 1; k <= kScenarioStepCount; ++k) {
    const std::array<int, 3> names = stepBoxNumbers(k);
    StepRow& row = step(k);
    const auto box = [&](int name, int characters) {
      // Made without a parent; inCell reparents the box into its cell wrapper.
      return makeListBox(nullptr, QStringLiteral("ComboBox%1").arg(name), characters);
    };
    row.device = inCell(StringGrid4, k, 1, box(names[0], 5));
    row.number = inCell(StringGrid4, k, 2, box(names[1], 2));
    row.state = inCell(StringGrid4, k, 3, box(names[2], 4));
    row.state->addItems({kStepOnText, kStepOffText});
    auto* delay = new QSpinBox;
    delay->setObjectName(QStringLiteral("SpinEdit%1").arg(k));
    delay->setRange(0, kMaxDelay);
    row.delay = inCell(StringGrid4, k, 4, delay);
    // Step 15 is shown but cannot be set or changed.
    const bool editable = k < kScenarioStepCount;
    for (QWidget* control : {static_cast<QWidget*>(row.device), static_cast<QWidget*>(row.number),
                             static_cast<QWidget*>(row.state), static_cast<QWidget*>(row.delay)}) {
      control->setEnabled(editable);
      // All step controls start hidden; a mode choice shows step 1's device box, and each device
      // choice shows the next.
      control->hide();
    }
    // Only the device box has a handler; number, state and delay are read at save time by
    // stepText.
    connect(row.device, &QComboBox::currentIndexChanged, this,
            guard(this, [this, k] { ScenarioStepDeviceChanged(k); }));
  }

  // Rows as high as the controls on them; columns as wide as their headings and controls.
  const StepRow& first = step(1);
  // All rows take one fixed height, from the taller of the first row's device box and spin box.
  const int rowHeight =
      std::max(first.device->sizeHint().height(), first.delay->sizeHint().height());
  StringGrid4->verticalHeader()->setDefaultSectionSize(rowHeight);
  StringGrid4->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  const QFontMetrics metrics = StringGrid4->fontMetrics();
  const auto heading = [&](std::size_t col) { return metrics.horizontalAdvance(heads[col]) + 16; };
  const std::array<int, 5> widths = {
      heading(0),
      std::max(heading(1), first.device->sizeHint().width()),
      std::max(heading(2), first.number->sizeHint().width()),
      std::max(heading(3), first.state->sizeHint().width()),
      std::max(heading(4), first.delay->sizeHint().width()),
  };
  for (int col = 0; col < 5; ++col) {
    StringGrid4->setColWidths(col, widths[static_cast<std::size_t>(col)]);
  }
}

void ScenarioScreen::LoadScenariosTab() {
  // Closing first keeps an open editor from showing a scenario of the configuration being
  // replaced.
  closeEditor();
  StringGrid3->setCells(0, 0, QStringLiteral(" НОМЕР"));
  StringGrid3->setCells(1, 0, QStringLiteral("          РЕЖИМ"));
  StringGrid3->setCells(2, 0, QStringLiteral("ГРУППА/ЗОНА"));
  StringGrid3->setCells(3, 0, QStringLiteral("ПРИМ."));
  // Headings are written even without a configuration; the scenario rows are then left as they
  // were.
  if (!state_.HasConfig()) return;
  const IniFile& config = *state_.ConfigIni;

  const auto rows = readScenarioList(config);
  for (int n = 1; n <= kScenarioCount; ++n) {
    const ScenarioListRow& row = rows[static_cast<std::size_t>(n - 1)];
    StringGrid3->setCells(0, n, twoDigits(n));
    StringGrid3->setCells(1, n, row.mode);
    StringGrid3->setCells(2, n, row.groupZone);
    StringGrid3->setCells(3, n, row.note);
  }

  // deviceItems_ drives both the device boxes and storedStepKind's test in loadStep; index 0
  // counts as no device throughout (the currentIndex() <= 0 tests).
  deviceItems_ = outputDeviceItems(readComposition(config));
  for (int k = 1; k <= kScenarioStepCount; ++k) {
    StepRow& row = step(k);
    // Drops any stored text and tooltip left from the previous file.
    row.kept.clear();
    markStep(k, QString());
    refillBox(row.device, deviceItems_, 0);
    // Every device box hides; step 1's shows again once the editor picks a mode.
    row.device->hide();
    setStepControlsShown(k, false);
  }
}

// Reads the list grid's mode column, not the file, so it reflects the last load or save.
bool ScenarioScreen::HasScenarioModes() const {
  for (int n = 1; n <= kScenarioCount; ++n) {
    if (!StringGrid3->Cells(1, n).isEmpty()) return true;
  }
  return false;
}

void ScenarioScreen::StringGrid3DblClick() {
  const int row = StringGrid3->Row();
  // Row 0 is the heading row, and with no configuration there is nothing to read.
  if (row < 1 || row > kScenarioCount || !state_.HasConfig()) return;
  openEditor(row);
}

void ScenarioScreen::openEditor(int scenario) {
  // Save and delete act on this scenario, wherever the list's current row goes meanwhile.
  openScenario_ = scenario;
  // Both boxes are reset before the stored scenario is read, so no value from the last scenario
  // remains.
  select(ComboBox19, 0);
  select(ComboBox20, ComboBox20->count() > 0 ? 0 : -1);
  GroupBox21->show();
  GroupBox21->setTitle(QStringLiteral("Сценарий ") + StringGrid3->Cells(0, scenario));

  const StoredScenario stored = readScenario(*state_.ConfigIni, scenario);
  const int mode = stored.mode ? static_cast<int>(*stored.mode) : 0;
  select(ComboBox19, mode);
  // ComboBox19Change refills ComboBox20 and clears its placeholder, so the group/zone selection
  // and placeholder must follow it.
  ComboBox19Change(mode);
  // By position: the name at the stored index, whatever other zone has the same name.
  const int entry = groupZoneEntry(stored);
  select(ComboBox20, entry);
  // A stored value that names no entry stays as it is; the box shows what the list shows.
  ComboBox20->setPlaceholderText(entry < 0 ? StringGrid3->Cells(2, scenario) : QString());

  for (int k = 1; k <= kScenarioStepCount; ++k) {
    const QString& text = stored.steps[static_cast<std::size_t>(k - 1)];
    if (text.isEmpty()) {
      // This step and every later one are emptied; steps stored after a gap are dropped.
      select(step(k).device, 0);
      ScenarioStepDeviceChanged(k);
      break;
    }
    loadStep(k, text);
  }
  // Focus goes to the mode box, the first control of the editor.
  ComboBox19->setFocus();
}

void ScenarioScreen::loadStep(int k, const QString& stored) {
  StepRow& row = step(k);
  // Only a step whose device is listed is split into the edit controls; any other is kept as
  // stored text.
  const StoredStepKind kind = storedStepKind(stored, deviceItems_);
  if (kind != StoredStepKind::Listed) {
    keepStep(k, stored, kind == StoredStepKind::Malformed);
    return;
  }
  const auto text = ScenarioStepText::parse(stored);
  select(row.device, deviceItems_.indexOf(text->output().device().text()));
  // The handler refills the number box for the chosen device and resets state and delay, so the
  // stored values are set after it.
  ScenarioStepDeviceChanged(k);
  // A number not in the refilled list gives −1, leaving the box blank.
  select(row.number, row.number->findText(fieldText(stored, ScenarioStepText::kNumberField)));
  select(row.state, text->action() == StepAction::On ? 0 : 1);
  row.delay->setValue(text->delay());
}

void ScenarioScreen::keepStep(int k, const QString& stored, bool malformed) {
  StepRow& row = step(k);
  // stepText returns this text while it is set, so Save writes the step back unchanged.
  row.kept = stored;
  const QString device = fieldText(stored, ScenarioStepText::kDeviceField);
  // Index −1 lets the placeholder show the stored device name.
  select(row.device, -1);
  row.device->setPlaceholderText(device);
  refillBox(row.number, outputNumberItems(device), -1);
  row.number->setPlaceholderText(fieldText(stored, ScenarioStepText::kNumberField));
  select(row.state, -1);
  row.state->setPlaceholderText(fieldText(stored, ScenarioStepText::kStateField));
  // The spin box shows the stored delay field as its special text while it stands at 0.
  const QString delay = fieldText(stored, ScenarioStepText::kDelayField);
  row.delay->setValue(0);
  // The special text shows while the value stands at its minimum 0; a single space keeps an empty
  // delay field from showing "0", since an empty special text turns the feature off.
  row.delay->setSpecialValueText(delay.isEmpty() ? QStringLiteral(" ") : delay);
  // Only the choice of a device changes such a step.
  row.number->setEnabled(false);
  row.state->setEnabled(false);
  row.delay->setEnabled(false);
  setStepControlsShown(k, true);
  // The next device box shows so that later stored steps can load into it.
  if (k < kScenarioStepCount) step(k + 1).device->show();
  markStep(k, malformed ? kMalformedHint.arg(stored) : kUnlistedHint.arg(device));
}

void ScenarioScreen::markStep(int k, const QString& hint) {
  // The step label's item can be missing, so it is checked before use.
  QTableWidgetItem* label = StringGrid4->item(k - 1, 0);
  if (label != nullptr) {
    label->setToolTip(hint);
    // An empty hint restores the button colour; a non-empty one tints the label.
    label->setBackground(hint.isEmpty() ? palette().button() : QBrush(QColor(255, 196, 160)));
  }
  step(k).device->setToolTip(hint);
}

void ScenarioScreen::setStepControlsShown(int k, bool shown) {
  const StepRow& row = step(k);
  row.number->setVisible(shown);
  row.state->setVisible(shown);
  row.delay->setVisible(shown);
}

void ScenarioScreen::ComboBox19Change(int index) {
  // Any mode change drops the placeholder openEditor may have set for an unmatched stored value.
  ComboBox20->setPlaceholderText(QString());
  const auto mode = scenarioModeFromNumber(index);
  // With no mode the group/zone box is emptied, step 1 hides, and the cascade from step 1 empties
  // every step.
  if (!mode) {
    refillBox(ComboBox20, {}, -1);
    ComboBox20->setEnabled(false);
    step(1).device->hide();
    select(step(1).device, 0);
    ScenarioStepDeviceChanged(1);
    return;
  }
  step(1).device->show();
  // Entries come from the mode and the window's current zone names, so edits typed in the zone
  // grid appear here.
  const QStringList items = groupZoneItems(*mode, host_.ZoneNames());
  refillBox(ComboBox20, items, items.isEmpty() ? -1 : 0);
  ComboBox20->setEnabled(!items.isEmpty());
}

void ScenarioScreen::ScenarioStepDeviceChanged(int k) {
  StepRow& row = step(k);
  const bool editable = k < kScenarioStepCount;
  // Choosing a device, even the same one, drops a kept stored step and its marks.
  row.kept.clear();
  markStep(k, QString());
  row.device->setPlaceholderText(QString());
  row.number->setPlaceholderText(QString());
  row.state->setPlaceholderText(QString());
  row.delay->setSpecialValueText(QString());
  row.number->setEnabled(editable);
  row.state->setEnabled(editable);
  row.delay->setEnabled(editable);

  // Clearing a device hides this step's controls and recurses into the next step, so one call
  // empties every step down to the last.
  if (row.device->currentIndex() <= 0) {
    setStepControlsShown(k, false);
    if (k < kScenarioStepCount) {
      StepRow& next = step(k + 1);
      next.device->hide();
      select(next.device, 0);
      ScenarioStepDeviceChanged(k + 1);
    }
    return;
  }
  // A newly chosen device starts at its first number, the first state item and no delay.
  refillBox(row.number, outputNumberItems(row.device->currentText()), 0);
  select(row.state, 0);
  row.delay->setValue(0);
  setStepControlsShown(k, true);
  if (k < kScenarioStepCount) step(k + 1).device->show();
}

QString ScenarioScreen::stepText(int k) const {
  const StepRow& row = step(k);
  // A kept step wins over the controls, which show only its placeholders.
  if (!row.kept.isEmpty()) return row.kept;
  // An empty step yields empty text, which saveScenario receives as is.
  if (row.device->currentIndex() <= 0) return {};
  return scenarioStepText(row.device->currentText(), row.number->currentText(),
                          row.state->currentText(), row.delay->value());
}

void ScenarioScreen::Button1Click() {
  // Nothing is done without an open scenario or a bound configuration.
  if (openScenario_ == 0 || !state_.HasConfig()) return;
  const int n = openScenario_;
  const auto mode = scenarioModeFromNumber(ComboBox19->currentIndex());
  if (!mode) {
    // No mode: the scenario goes, back-links and all; the editor stays open.
    eraseScenario(*state_.ConfigIni, n);
    StringGrid3->setCells(1, n, QString());
    // After the mode was set to none, ComboBox19Change emptied ComboBox20, so this clears the
    // group/zone column.
    StringGrid3->setCells(2, n, ComboBox20->currentText());
    return;
  }
  ScenarioEdit edit;
  edit.mode = *mode;
  const int entry = ComboBox20->currentIndex();
  // At −1, a stored value matching no entry, groupZone stays unset.
  if (entry >= 0) edit.groupZone = entry;
  for (int k = 1; k <= kScenarioStepCount; ++k) {
    edit.steps[static_cast<std::size_t>(k - 1)] = stepText(k);
  }
  saveScenario(*state_.ConfigIni, n, edit);
  // The list shows what the file now holds; a value kept as stored keeps its column.
  StringGrid3->setCells(1, n, ComboBox19->currentText());
  // Otherwise the column keeps the text of the stored value, which ComboBox20 could not select.
  if (entry >= 0 || ComboBox20->count() == 0) {
    StringGrid3->setCells(2, n, ComboBox20->currentText());
  }
  closeEditor();
}

void ScenarioScreen::Button2Click() {
  if (openScenario_ == 0 || !state_.HasConfig()) return;
  const int n = openScenario_;
  eraseScenario(*state_.ConfigIni, n);
  // The number column stays; mode, group/zone and note are cleared.
  for (int col = 1; col <= 3; ++col) StringGrid3->setCells(col, n, QString());
  closeEditor();
}

void ScenarioScreen::Button3Click() { closeEditor(); }

void ScenarioScreen::closeEditor() {
  // Only a closed editor hands focus back to the list, so LoadScenariosTab's call does not move
  // focus.
  const bool wasOpen = openScenario_ != 0;
  GroupBox21->hide();
  openScenario_ = 0;
  if (wasOpen) StringGrid3->setFocus();
}

}  // namespace kalvo
