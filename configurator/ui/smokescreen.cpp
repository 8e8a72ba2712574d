/*
 * Shows and edits one smoke-removal section at a time: the tab bar picks section 1 or 2,
 * TabControl1Change fills the grid from the configuration file, and the side editor changes only
 * the grid row it was opened on. The section save gathers every grid row into SmokeObjects and
 * hands them to saveSmokeSection with the host's zone names; it either reports the refusal's rows
 * or asks the host to reload the scenario page. openRow_ is the state the handlers share: nonzero
 * only while the editor is open, and any reload of the grid closes the editor first.
 */
#include "configurator/ui/smokescreen.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <array>
#include <functional>

#include "common/guard.h"
#include "common/services.h"
#include "complex/composition.h"
#include "complex/configfiles.h"
#include "complex/configstate.h"
#include "complex/outputdevices.h"
#include "complex/smoke.h"
#include "configurator/ui/controls.h"
#include "configurator/ui/screenhost.h"
#include "configurator/ui/stringgrid.h"

namespace kalvo {
namespace {

// Grid columns; grid row 0 is the heading, rows 1 and up are the objects.
constexpr int kObjectColumn = 0;
constexpr int kZoneColumn = 1;
constexpr int kOutputColumn = 2;

// Title of the refusal message.
const QString kCaution = QStringLiteral("Внимание");

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// Shows `text` in the box: its entry when it has one, else the text itself greyed, no entry
// chosen (a zone renamed since, a device of a panel taken out of the composition).
void showText(QComboBox* box, const QString& text) {
  // When no entry matches, setComboText leaves no entry chosen, and the placeholder then greys the
  // text.
  setComboText(box, text);
  // The placeholder is cleared when an entry matched, so a text greyed for an earlier row does not
  // show through.
  box->setPlaceholderText(box->currentIndex() < 0 ? text : QString());
}

// One line per row; a long list is cut so that the message still fits on the screen.
QString rowList(const std::vector<int>& rows, const std::function<QString(int)>& describe) {
  // With 15 rows, the message has 12 lines and then "… и ещё 3".
  constexpr std::size_t kMaxLines = 12;
  QStringList lines;
  for (std::size_t i = 0; i < rows.size() && i < kMaxLines; ++i) lines << describe(rows[i]);
  if (rows.size() > kMaxLines) {
    lines << QStringLiteral("… и ещё %1").arg(rows.size() - kMaxLines);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

SmokeScreen::SmokeScreen(ConfigState& state, ScreenHost& host, QWidget* parent)
    : ConfigScreen("SmokeScreen", state, parent), host_(host) {
  TabControl1 = new QTabBar(this);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  TabControl1->setExpanding(false);
  TabControl1->addTab(QStringLiteral("Секция 1"));
  TabControl1->addTab(QStringLiteral("Секция 2"));
  // Switching tabs reloads the grid from the file, so unsaved edits to the section left behind are
  // dropped.
  connect(TabControl1, &QTabBar::currentChanged, this,
          guard(this, [this] { TabControl1Change(); }));

  // Row 0 is the heading row, so the grid holds rows 1 to kSmokeObjectCount.
  StringGrid5 = new StringGrid(3, kSmokeObjectCount + 1, this);
  StringGrid5->setObjectName(QStringLiteral("StringGrid5"));
  // The object column holds fixed label cells that cannot be selected or edited.
  StringGrid5->setFixedCols(1);
  StringGrid5->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid5->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid5->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid5->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const QFontMetrics metrics = StringGrid5->fontMetrics();
  // Each width is the widest of the sample texts plus 16 pixels of margin.
  const auto widthOf = [&](std::initializer_list<const char*> texts) {
    int width = 0;
    for (const char* text : texts) {
      width = std::max(width, metrics.horizontalAdvance(QString::fromUtf8(text)));
    }
    return width + 16;
  };
  // Zone names read from the console have up to 16 characters.
  const std::array<int, 3> widths = {
      widthOf({"    ОБЪЕКТ УПРАВЛЕНИЯ", "УПРАВЛЕНИЕ ЛИФТАМИ 1"}),
      widthOf({"            ЗОНА", "ЛЕСТНИЦА ЭТАЖ 12"}),
      widthOf({"            РЕЛЕ", "ППКП8/08"}),
  };
  int gridWidth = 0;
  for (int col = 0; col < 3; ++col) {
    StringGrid5->setColWidths(col, widths[static_cast<std::size_t>(col)]);
    gridWidth += widths[static_cast<std::size_t>(col)];
  }
  // The fixed width covers the columns, the always-shown vertical scroll bar, both frames and 2
  // pixels, so the grid never needs the horizontal scroll bar it turns off.
  StringGrid5->setFixedWidth(gridWidth + StringGrid5->verticalScrollBar()->sizeHint().width() +
                             2 * StringGrid5->frameWidth() + 2);
  openRowsWith(StringGrid5, this, [this] { StringGrid5DblClick(); });

  Button15 = makeButton(this, "Button15", QStringLiteral("Сохранить"));
  Button16 = makeButton(this, "Button16", QStringLiteral("Удалить"));
  connect(Button15, &QPushButton::clicked, this, guard(this, [this] { Button15Click(); }));
  connect(Button16, &QPushButton::clicked, this, guard(this, [this] { Button16Click(); }));

  GroupBox30 = new QGroupBox(this);
  GroupBox30->setObjectName(QStringLiteral("GroupBox30"));
  GroupBox30->hide();
  ComboBox137 = makeListBox(GroupBox30, QStringLiteral("ComboBox137"), kMaxZoneNameLength);
  ComboBox138 = makeListBox(GroupBox30, QStringLiteral("ComboBox138"), 5);
  ComboBox139 = makeListBox(GroupBox30, QStringLiteral("ComboBox139"), 2);
  // The number box is enabled only by FillOutputNumberCombo, once a device is shown.
  ComboBox139->setEnabled(false);
  connect(ComboBox138, &QComboBox::currentIndexChanged, this,
          guard(this, [this] { ComboBox138Change(); }));
  auto* zoneLabel = new QLabel(QStringLiteral("Выберите зону:"), GroupBox30);
  zoneLabel->setBuddy(ComboBox137);
  auto* outputLabel = new QLabel(QStringLiteral("Выберите реле:"), GroupBox30);
  outputLabel->setBuddy(ComboBox138);
  Button12 = makeButton(GroupBox30, "Button12", QStringLiteral("Сохранить"));
  Button13 = makeButton(GroupBox30, "Button13", QStringLiteral("Удалить"));
  Button14 = makeButton(GroupBox30, "Button14", QStringLiteral("Выйти"));
  connect(Button12, &QPushButton::clicked, this, guard(this, [this] { Button12Click(); }));
  connect(Button13, &QPushButton::clicked, this, guard(this, [this] { Button13Click(); }));
  connect(Button14, &QPushButton::clicked, this, guard(this, [this] { Button14Click(); }));

  auto* output = new QHBoxLayout;
  output->addWidget(ComboBox138);
  output->addWidget(ComboBox139);
  output->addStretch(1);
  auto* editorButtons = new QHBoxLayout;
  editorButtons->addWidget(Button12);
  editorButtons->addWidget(Button13);
  editorButtons->addWidget(Button14);
  auto* editor = new QVBoxLayout(GroupBox30);
  editor->addWidget(zoneLabel);
  editor->addWidget(ComboBox137);
  editor->addSpacing(8);
  editor->addWidget(outputLabel);
  editor->addLayout(output);
  editor->addSpacing(8);
  editor->addLayout(editorButtons);

  auto* sectionButtons = new QHBoxLayout;
  sectionButtons->addWidget(Button15);
  sectionButtons->addWidget(Button16);
  sectionButtons->addStretch(1);
  auto* sectionColumn = new QVBoxLayout;
  sectionColumn->setSpacing(0);
  sectionColumn->addWidget(TabControl1);
  sectionColumn->addWidget(StringGrid5, 1);
  sectionColumn->addSpacing(6);
  sectionColumn->addLayout(sectionButtons);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(sectionColumn);
  layout->addWidget(GroupBox30, 0, Qt::AlignTop);
  layout->addStretch(1);

  // Without an open configuration, this shows the headings and object names with empty zone and
  // output cells.
  TabControl1Change();
}

// Tab index 0 is section 1.
int SmokeScreen::Section() const { return TabControl1->currentIndex() + 1; }

void SmokeScreen::LoadSmokeTab() {
  TabControl1Change();
  // The boxes are refilled only here, so zone names or a composition changed elsewhere appear
  // after the next LoadSmokeTab.
  FillZoneCombo(ComboBox137);
  FillDeviceCombo(ComboBox138);
}

void SmokeScreen::FillZoneCombo(QComboBox* box) {
  // Without a configuration, the box keeps its previous entries.
  if (!state_.HasConfig()) return;
  // The empty entry comes first, so "no zone" can be chosen.
  refillBox(box, QStringList{QString()} + readZoneNames(*state_.ConfigIni), 0);
}

void SmokeScreen::FillDeviceCombo(QComboBox* box) {
  if (!state_.HasConfig()) return;
  refillBox(box, outputDeviceItems(readComposition(*state_.ConfigIni)), 0);
}

void SmokeScreen::FillOutputNumberCombo(const QString& device, QComboBox* box) {
  // An empty device leaves the number box with no entries and disabled.
  if (device.isEmpty()) {
    refillBox(box, {}, -1);
    box->setEnabled(false);
    return;
  }
  refillBox(box, outputNumberItems(device), 0);
  box->setEnabled(true);
}

void SmokeScreen::TabControl1Change() {
  // The editor is closed first, so its buttons cannot write into a row of the newly loaded
  // section.
  closeEditor();
  const int section = Section();
  StringGrid5->setCells(kObjectColumn, 0, QStringLiteral("    ОБЪЕКТ УПРАВЛЕНИЯ"));
  StringGrid5->setCells(kZoneColumn, 0, QStringLiteral("            ЗОНА"));
  StringGrid5->setCells(kOutputColumn, 0, QStringLiteral("            РЕЛЕ"));
  // With no configuration, the default objects leave zone and output empty.
  SmokeObjects objects;
  if (state_.HasConfig()) objects = readSmokeSection(*state_.ConfigIni, section);
  for (int row = 1; row <= kSmokeObjectCount; ++row) {
    const SmokeObject& object = objects[static_cast<std::size_t>(row - 1)];
    StringGrid5->setCells(kObjectColumn, row, smokeObjectName(row));
    // The fixed objects show the section's name where the valves show their zone.
    StringGrid5->setCells(kZoneColumn, row,
                          smokeRowValve(row) == 0 ? smokeSection(section) : object.zone);
    StringGrid5->setCells(kOutputColumn, row, object.output);
  }
}

void SmokeScreen::StringGrid5DblClick() {
  const int row = StringGrid5->Row();
  // Row 0, the heading, and a grid without a configuration open nothing.
  if (row < 1 || row > kSmokeObjectCount || !state_.HasConfig()) return;
  openEditor(row);
}

void SmokeScreen::openEditor(int row) {
  // The editor's buttons act on this row, wherever the grid's current row goes meanwhile.
  openRow_ = row;
  GroupBox30->show();
  // The editor is titled with the object's name.
  GroupBox30->setTitle(StringGrid5->Cells(kObjectColumn, row));
  const QString output = StringGrid5->Cells(kOutputColumn, row);
  // The output cell is stored as "device/number", the form Button12Click writes.
  const QString device = fieldText(output, OutputAddressText::kDeviceField);
  showText(ComboBox137, StringGrid5->Cells(kZoneColumn, row));
  showText(ComboBox138, device);
  // The numbers of the row's own device, so that a number chosen fits the device shown; the box
  // is enabled while a device is shown.
  FillOutputNumberCombo(device, ComboBox139);
  // The number is set after the device box, because a change of the device box refills the number
  // box through ComboBox138Change.
  showText(ComboBox139, fieldText(output, OutputAddressText::kNumberField));
  // A fixed object's zone cannot be edited, so focus goes to the device box instead.
  ComboBox137->setEnabled(smokeRowValve(row) != 0);
  (smokeRowValve(row) != 0 ? ComboBox137 : ComboBox138)->setFocus();
}

void SmokeScreen::closeEditor() {
  // Focus goes back to the grid only when an open editor is actually closed, so a tab switch with
  // no editor open leaves focus where it is.
  const bool wasOpen = openRow_ != 0;
  GroupBox30->hide();
  openRow_ = 0;
  if (wasOpen) StringGrid5->setFocus();
}

// NOLINTNEXTLINE(readability-make-member-function-const): it refills the number box
void SmokeScreen::ComboBox138Change() {
  // Once the user picks a device, its greyed text, and the number's, give way to the choice.
  ComboBox138->setPlaceholderText(QString());
  ComboBox139->setPlaceholderText(QString());
  FillOutputNumberCombo(ComboBox138->currentText(), ComboBox139);
}

void SmokeScreen::Button12Click() {
  if (openRow_ == 0) return;
  const QString device = ComboBox138->currentText();
  const QString number = ComboBox139->currentText();
  // Both the device and the number are required; the editor stays open after the error.
  if (device.isEmpty() || number.isEmpty()) {
    dialogs().messageBox(this, QStringLiteral("Не выбрано исполнительное реле"), QString(),
                         MsgIcon::Error, MsgOk);
    return;
  }
  const bool valve = smokeRowValve(openRow_) != 0;
  if (valve && ComboBox137->currentText().isEmpty()) {
    dialogs().messageBox(this, QStringLiteral("Не выбрана зона"), QString(), MsgIcon::Error, MsgOk);
    return;
  }
  // A fixed object keeps the section's name that its disabled zone box shows.
  if (valve) StringGrid5->setCells(kZoneColumn, openRow_, ComboBox137->currentText());
  // For example, device D with number 3 is written as "D/3".
  StringGrid5->setCells(kOutputColumn, openRow_, device + QLatin1Char('/') + number);
  closeEditor();
  ComboBox139->setEnabled(false);
}

void SmokeScreen::Button13Click() {
  if (openRow_ == 0) return;
  // A fixed object's zone cell holds the section name and is left as it is.
  if (smokeRowValve(openRow_) != 0) StringGrid5->setCells(kZoneColumn, openRow_, QString());
  StringGrid5->setCells(kOutputColumn, openRow_, QString());
  closeEditor();
  ComboBox139->setEnabled(false);
}

void SmokeScreen::Button14Click() { closeEditor(); }

void SmokeScreen::Button15Click() {
  if (!state_.HasConfig()) return;
  SmokeObjects objects;
  for (int row = 1; row <= kSmokeObjectCount; ++row) {
    SmokeObject& object = objects[static_cast<std::size_t>(row - 1)];
    // Fixed objects get no zone, so the section name shown in their zone cell is never saved as a
    // zone.
    if (smokeRowValve(row) != 0) object.zone = StringGrid5->Cells(kZoneColumn, row);
    object.output = StringGrid5->Cells(kOutputColumn, row);
  }
  // The zone names come from the host, so names typed but not yet saved count too; a refusal means
  // nothing of the section was written.
  const auto refusal = saveSmokeSection(*state_.ConfigIni, Section(), objects, host_.ZoneNames());
  if (refusal) {
    showRefusal(*refusal);
    return;
  }
  // The valves' scenarios were written along with the section, so the scenario page is reloaded.
  host_.LoadScenariosTab();
}

void SmokeScreen::Button16Click() {
  if (!state_.HasConfig()) return;
  deleteSmokeSection(*state_.ConfigIni, Section());
  // The grid is reloaded from the file, which now lacks the section, and so are the scenarios that
  // went with it.
  TabControl1Change();
  host_.LoadScenariosTab();
}

void SmokeScreen::showRefusal(const SmokeSaveRefusal& refusal) {
  const auto zoneOf = [this](int row) {
    return smokeObjectName(row) + QStringLiteral(": зона \"") +
           StringGrid5->Cells(kZoneColumn, row) + QLatin1Char('"');
  };
  const auto outputOf = [this](int row) {
    return smokeObjectName(row) + QStringLiteral(": \"") + StringGrid5->Cells(kOutputColumn, row) +
           QLatin1Char('"');
  };
  QString reason;
  // UnknownZone and AnyZone list each row by its zone.
  std::function<QString(int)> describe = zoneOf;
  switch (refusal.reason) {
    case SmokeSaveRefusal::Reason::UnknownZone:
      reason = QStringLiteral("Ошибка при определении зоны");
      break;
    case SmokeSaveRefusal::Reason::AnyZone:
      reason = QStringLiteral(
          "Зона 256 не может быть зоной клапана: сценарий клапана запускался бы при пожаре в "
          "любой зоне. Выберите другую зону.");
      break;
    case SmokeSaveRefusal::Reason::BadOutput:
      reason = QStringLiteral(
          "Выход объекта записан с ошибкой и не может стать шагом сценария клапана. Выберите "
          "реле заново.");
      describe = outputOf;
      break;
    case SmokeSaveRefusal::Reason::NoFreeSlot:
      reason = QStringLiteral(
          "Все 64 релейных сценария заняты: для этих клапанов нет свободного сценария.");
      // With no free scenario left, only the object names are listed.
      describe = [](int row) { return smokeObjectName(row); };
      break;
  }
  // The message is the reason, a blank line, the rows, a blank line and the closing sentence.
  const QString text = QStringLiteral("%1\n\n%2\n\nСекция не сохранена.")
                           .arg(reason, rowList(refusal.rows, describe));
  // The first row that stopped the save is the one to look at.
  if (!refusal.rows.empty()) {
    // Refusal rows are grid rows from 1; item() is indexed from 0, hence the minus one.
    StringGrid5->setCurrentCell(kZoneColumn, refusal.rows.front());
    StringGrid5->scrollToItem(StringGrid5->item(refusal.rows.front() - 1, kZoneColumn));
  }
  dialogs().messageBox(this, text, kCaution, MsgIcon::Error, MsgOk);
}

}  // namespace kalvo
