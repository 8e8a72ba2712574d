#include "configurator/ui/alarmscreen.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/guard.h"
#include "common/textcodec.h"
#include "complex/configfiles.h"
#include "complex/configstate.h"
#include "complex/valueforms.h"
#include "configurator/ui/controls.h"
#include "configurator/ui/screenhost.h"
#include "configurator/ui/stringgrid.h"

namespace kalvo {
namespace {

// The detector grid's columns: the layout's widths, widened where this font would cut a heading
// or a value the column holds (the last detector's address, every type, a zone name as long as the
// console keeps, "ВЫКЛ"). The message column takes what is left (FitMessageColumn).
void setDetectorColumnWidths(StringGrid& grid) {
  const int zoneWidth = capitalsWidth(grid.fontMetrics(), kMaxZoneNameLength);
  const std::array<int, 5> widths = {
      std::max(57, grid.widthToHold(
                       0, {DetectorId::make(kPanelCount, kMaxLines, kDetectorsPerLine)->text()})),
      std::max(64, grid.widthToHold(1, detectorTypeTexts())),
      std::max(102, grid.widthToHold(2, {}, zoneWidth)),
      176,
      std::max(42, grid.widthToHold(4, {kStateOnText, kStateOffText})),
  };
  for (int col = 0; col < 5; ++col) grid.setColWidths(col, widths[static_cast<std::size_t>(col)]);
}

struct DeviceRow {
  const char* button;
  const char* caption;
  const char* hint;
  const char* box;
  const char* startText;
  bool enabled;
};

// The start texts and states are replaced by every New and Open before a table is shown.
const std::array<DeviceRow, kDeviceCount> kDeviceRows = {{
    {"SpeedButton7", "ПУ-П", "Показать состав ПУ-П(Ctrl+0)", "ComboBox1", " -8", true},
    {"SpeedButton9", "ППКП1", "Показать состав ППКП 1(Ctrl+1)", "ComboBox3", "НЕТ", true},
    {"SpeedButton10", "ППКП2", "Показать состав ППКП 2(Ctrl+2)", "ComboBox4", "НЕТ", false},
    {"SpeedButton11", "ППКП3", "Показать состав ППКП 3(Ctrl+3)", "ComboBox5", "НЕТ", false},
    {"SpeedButton12", "ППКП4", "Показать состав ППКП 4(Ctrl+4)", "ComboBox6", "НЕТ", false},
    {"SpeedButton13", "ППКП5", "Показать состав ППКП 5(Ctrl+5)", "ComboBox7", "НЕТ", false},
    {"SpeedButton14", "ППКП6", "Показать состав ППКП 6(Ctrl+6)", "ComboBox8", "НЕТ", false},
    {"SpeedButton15", "ППКП7", "Показать состав ППКП 7(Ctrl+7)", "ComboBox9", "НЕТ", false},
    {"SpeedButton16", "ППКП8", "Показать состав ППКП 8(Ctrl+8)", "ComboBox10", "НЕТ", false},
}};

QGroupBox* makeGroup(const char* name, const char* caption, QWidget* parent) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), parent);
  group->setObjectName(QString::fromUtf8(name));
  group->hide();
  return group;
}

}  // namespace

AlarmScreen::AlarmScreen(ConfigState& state, ScreenHost& host, QWidget* parent)
    : ConfigScreen("AlarmScreen", state, parent), host_(host) {
  GroupBox1 = makeGroup("GroupBox1", "СОСТАВ", this);
  GroupBox2 = makeGroup("GroupBox2", "ЗОНА", this);
  GroupBox3 = makeGroup("GroupBox3", "ТЕКСТ", this);

  auto* composition = new QGridLayout(GroupBox1);
  for (int device = 0; device < kDeviceCount; ++device) {
    const DeviceRow& row = kDeviceRows[static_cast<std::size_t>(device)];
    auto* button = new QToolButton(GroupBox1);
    button->setObjectName(QString::fromUtf8(row.button));
    button->setText(QString::fromUtf8(row.caption));
    button->setToolTip(QString::fromUtf8(row.hint));
    button->setAutoRaise(true);
    button->setMinimumWidth(64);
    auto* box = new QComboBox(GroupBox1);
    box->setObjectName(QString::fromUtf8(row.box));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems({kAbsentText, LineCountValue::eightLines().text()});
    box->setMinimumWidth(72);
    box->setCompleter(nullptr);  // typed text stays as typed
    setComboText(box, QString::fromUtf8(row.startText));
    box->setEnabled(row.enabled);
    composition->addWidget(button, device, 0);
    composition->addWidget(box, device, 1);
    boxes_[static_cast<std::size_t>(device)] = box;
    connect(button, &QToolButton::clicked, this,
            guard(this, [this, device] { ShowPanelTable(device); }));
    // The panels' boxes react to the user only: boxes set from code raise nothing.
    if (device > 0) {
      connect(box, &QComboBox::activated, this,
              guard(this, [this, device](int index) { PanelLineCountChanged(device, index); }));
      connect(box->lineEdit(), &QLineEdit::textEdited, this,
              guard(this, [this, device] { PanelLineCountChanged(device, -1); }));
    }
  }
  composition->setRowStretch(kDeviceCount, 1);

  StringGrid1 = new StringGrid(2, kZoneCount + 1, GroupBox2);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setToolTip(QStringLiteral("Название зоны можно изменить"));
  StringGrid1->setFixedCols(1);
  StringGrid1->setColWidths(0, 60);
  StringGrid1->setColWidths(1, 122);
  StringGrid1->setEditing(true);
  StringGrid1->OnKeyPress = guard(this, [this](QChar& key) { StringGrid1KeyPress(key); });
  StringGrid1->OnGetEditMask = [this](int col, int row) {
    return StringGrid1GetEditMask(col, row);
  };
  // Only a name that the user changed marks the names as changed: an editor opened and left as
  // it was must not write the names back.
  connect(StringGrid1, &StringGrid::cellEdited, this,
          guard(this, [this] { state_.ZoneNamesChanged = true; }));
  auto* zones = new QVBoxLayout(GroupBox2);
  zones->addWidget(StringGrid1);
  // The zone grid is as wide as its two columns and the scroll bar.
  StringGrid1->setFixedWidth(60 + 122 + StringGrid1->verticalScrollBar()->sizeHint().width() +
                             2 * StringGrid1->frameWidth() + 2);
  StringGrid1->setCells(0, 0, QStringLiteral("  ЗОНА"));
  StringGrid1->setCells(1, 0, QStringLiteral("    ТЕКСТ"));
  for (int zone = 1; zone <= kZoneCount; ++zone) StringGrid1->setCells(0, zone, zoneLabel(zone));

  // 512 rows until the first table is loaded.
  StringGrid2 = new StringGrid(5, 512, GroupBox3);
  StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
  StringGrid2->setFixedCols(1);
  const std::array<const char*, 5> heads = {" АДРЕС", "      ТИП", "     ЗОНА",
                                            "               СООБЩЕНИЕ", " СОСТ."};
  for (int col = 0; col < 5; ++col) StringGrid2->setCells(col, 0, QString::fromUtf8(heads[col]));
  setDetectorColumnWidths(*StringGrid2);
  StringGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StringGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  openRowsWith(StringGrid2, this, [this] { StringGrid2DblClick(); });
  auto* details = new QVBoxLayout(GroupBox3);
  details->addWidget(StringGrid2);
  GroupBox3->installEventFilter(this);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(GroupBox1);
  layout->addWidget(GroupBox2);
  layout->addWidget(GroupBox3, 1);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void AlarmScreen::ShowCompositionOnly() {
  GroupBox1->show();
  GroupBox2->hide();
  GroupBox3->hide();
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void AlarmScreen::ShowConfiguration() {
  GroupBox1->show();
  GroupBox2->show();
  GroupBox3->show();
}

LineCountTexts AlarmScreen::BoxTexts() const {
  LineCountTexts texts;
  for (std::size_t i = 0; i < boxes_.size(); ++i) texts[i] = boxes_[i]->currentText();
  return texts;
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void AlarmScreen::SetComposition(const LineCountTexts& texts) {
  for (std::size_t i = 0; i < boxes_.size(); ++i) setComboText(boxes_[i], texts[i]);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void AlarmScreen::SetNewComposition() {
  setComboText(lineCountBox(0), LineCountValue::eightLines().text());
  for (int panel = 1; panel < kDeviceCount; ++panel) setComboText(lineCountBox(panel), kAbsentText);
  for (QComboBox* each : boxes_) each->setEnabled(false);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void AlarmScreen::OpenNextPanelBox() {
  const int open = firstAbsentDevice(BoxTexts());
  const int last = open < 0 ? kDeviceCount - 1 : open;
  for (int device = 0; device <= last; ++device) lineCountBox(device)->setEnabled(device == open);
}

void AlarmScreen::ShowPanelTable(int device) {
  if (!state_.HasConfig()) return;
  const int rows = panelTableRows(lineCountBox(device)->currentText());
  if (rows == 0) return;
  LoadPanelTable(rows, device);
}

DetectorTable AlarmScreen::LoadPanelTable(int rows, int device) {
  DetectorTable table = loadPanelTable(state_, rows, device);
  StringGrid2->setUpdatesEnabled(false);
  StringGrid2->setRowCount(table.rowCount);
  for (int row = 1; row < table.rowCount; ++row) {
    const DetectorCells& r = table.rows[static_cast<std::size_t>(row)];
    StringGrid2->setCells(0, row, table.id(row));
    StringGrid2->setCells(1, row, r.type);
    StringGrid2->setCells(2, row, r.zone);
    StringGrid2->setCells(3, row, r.text);
    StringGrid2->setCells(4, row, r.state);
  }
  StringGrid2->setUpdatesEnabled(true);
  return table;
}

void AlarmScreen::PanelLineCountChanged(int panel, int index) {
  if (index == 0) return;
  QComboBox* changed = lineCountBox(panel);
  // Typed text that reads as "НЕТ" is no line count either.
  if (panelTableRows(changed->currentText()) == 0) return;
  changed->setEnabled(false);
  if (panel + 1 < kDeviceCount) lineCountBox(panel + 1)->setEnabled(true);
  ShowPanelTable(panel);
}

int AlarmScreen::DetectorRowCount() const { return StringGrid2->RowCount(); }

QString AlarmScreen::DetectorCell(int col, int row) const { return StringGrid2->Cells(col, row); }

std::optional<DetectorCells> AlarmScreen::DetectorRow(const DetectorId& id) const {
  const int row = detectorTableRow(id.line(), id.number());
  if (StringGrid2->Cells(0, row) != id.text()) return std::nullopt;
  return DetectorCells{StringGrid2->Cells(1, row), StringGrid2->Cells(2, row),
                       StringGrid2->Cells(3, row), StringGrid2->Cells(4, row)};
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void AlarmScreen::SetDetectorRow(const DetectorId& id, const DetectorCells& cells) {
  const int row = detectorTableRow(id.line(), id.number());
  if (StringGrid2->Cells(0, row) != id.text()) return;
  StringGrid2->setCells(3, row, cells.text);
  StringGrid2->setCells(4, row, cells.state);
  StringGrid2->setCells(1, row, cells.type);
  StringGrid2->setCells(2, row, cells.zone);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void AlarmScreen::FitMessageColumn() {
  const int width = GroupBox3->width() - StringGrid2->ColWidths(0) - StringGrid2->ColWidths(1) -
                    StringGrid2->ColWidths(2) - StringGrid2->ColWidths(4) - 40;
  StringGrid2->setColWidths(3, std::max(width, 0));
}

QStringList AlarmScreen::ZoneNames() const {
  QStringList names;
  names.reserve(kZoneCount);
  for (int zone = 1; zone <= kZoneCount; ++zone) names << StringGrid1->Cells(1, zone);
  return names;
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void AlarmScreen::SetZoneNames(const QStringList& names) {
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    const qsizetype i = zone - 1;
    StringGrid1->setCells(1, zone, i < names.size() ? names[i] : QString());
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const): it moves the focus
void AlarmScreen::FocusZones() { StringGrid1->setFocus(); }

// NOLINTNEXTLINE(readability-make-member-function-const): it moves the focus
void AlarmScreen::FocusDetectors() { StringGrid2->setFocus(); }

QString AlarmScreen::StringGrid1GetEditMask(int, int) const {
  return QStringLiteral("CCCCCCCCCCCC;0; ");
}

void AlarmScreen::StringGrid1KeyPress(QChar& key) {
  key = key == QChar(u'\u2116') ? QChar() : cp1251::toUpper(key);  // "№" is dropped
}

// NOLINTNEXTLINE(readability-make-member-function-const): it opens the element dialog
void AlarmScreen::StringGrid2DblClick() {
  const int row = StringGrid2->Row();
  if (row < 1) return;
  const QString id = StringGrid2->Cells(0, row);
  // Rows of slots 60..63 carry no detector.
  if (id.isEmpty()) return;
  host_.ShowElementDialog(id);
}

bool AlarmScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GroupBox3 && event->type() == QEvent::Resize) emit detectorBoxResized();
  return QWidget::eventFilter(watched, event);
}

}  // namespace kalvo
