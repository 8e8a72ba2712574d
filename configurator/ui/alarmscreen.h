#pragma once

#include <QStringList>
#include <array>
#include <optional>

#include "complex/composition.h"
#include "complex/detectortable.h"
#include "configurator/ui/configscreen.h"

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QToolButton;

namespace kalvo {

class DetectorId;
class ScreenHost;
class StringGrid;

// The alarm-signalling screen on the first tab: the composition box "СОСТАВ" (a button and a
// line-count box per device), the zone grid "ЗОНА" and the detector grid "ТЕКСТ". All three boxes
// stay hidden until a configuration is open.
class AlarmScreen : public ConfigScreen {
  Q_OBJECT
 public:
  AlarmScreen(ConfigState& state, ScreenHost& host, QWidget* parent = nullptr);

  QGroupBox* GroupBox1 = nullptr;  // "СОСТАВ"
  QGroupBox* GroupBox2 = nullptr;  // "ЗОНА"
  QGroupBox* GroupBox3 = nullptr;  // "ТЕКСТ"

  // The console ПУ-П (device 0) and the panels ППКП1..ППКП8 (devices 1..8).
  QToolButton* SpeedButton7 = nullptr;
  QToolButton* SpeedButton9 = nullptr;
  QToolButton* SpeedButton10 = nullptr;
  QToolButton* SpeedButton11 = nullptr;
  QToolButton* SpeedButton12 = nullptr;
  QToolButton* SpeedButton13 = nullptr;
  QToolButton* SpeedButton14 = nullptr;
  QToolButton* SpeedButton15 = nullptr;
  QToolButton* SpeedButton16 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox3 = nullptr;
  QComboBox* ComboBox4 = nullptr;
  QComboBox* ComboBox5 = nullptr;
  QComboBox* ComboBox6 = nullptr;
  QComboBox* ComboBox7 = nullptr;
  QComboBox* ComboBox8 = nullptr;
  QComboBox* ComboBox9 = nullptr;
  QComboBox* ComboBox10 = nullptr;

  StringGrid* StringGrid1 = nullptr;  // zones: 2 columns, 257 rows
  StringGrid* StringGrid2 = nullptr;  // detectors of the device shown: 5 columns

  // The button and the line-count box of device 0..8.
  QToolButton* DeviceButton(int device) const;
  QComboBox* DeviceBox(int device) const;
  // The texts of the nine line-count boxes, index = device digit.
  LineCountTexts BoxTexts() const;

  // Shows the detector table of device 0..8 in the detector grid: the click of the device's button
  // and Ctrl+digit. A device whose box says "НЕТ" shows nothing and writes nothing; so does every
  // device while no configuration is open.
  void ShowPanelTable(int device);
  // Loads device's table (257 or 513 rows) into the detector grid: the table file is created when
  // missing, [ПРИБОРЫ] records the line count and ConfigPath names the table (loadPanelTable).
  // On a file error the grid keeps what it showed. Returns the rows shown (the image build
  // reads them as the grid holds them).
  DetectorTable LoadPanelTable(int rows, int device);
  // The change of panel 1..8's box by the user: a line count locks the box, opens the next
  // panel's box and shows the panel's table; "НЕТ" does nothing. `index` is the item chosen, -1
  // for typed text.
  void PanelLineCountChanged(int panel, int index);

  // The detector's row while the grid shows its table (the element dialog reads and writes it);
  // none, and nothing written, while the grid shows another table.
  std::optional<DetectorCells> DetectorRow(const DetectorId& id) const;
  void SetDetectorRow(const DetectorId& id, const DetectorCells& cells);

  // Column 1 of the zone grid, rows 1..256.
  QStringList ZoneNames() const;
  void SetZoneNames(const QStringList& names);

  // The zone grid's edit mask: twelve positions of any character.
  QString StringGrid1GetEditMask(int col, int row) const;
  // A character typed into the zone grid: upper case, "№" dropped. The names count as changed
  // once an edit changes a cell (StringGrid::cellEdited), not at each key.
  void StringGrid1KeyPress(QChar& key);

  // The detector grid opens the element dialog on the detector of the current row.
  void StringGrid2DblClick();
  bool StringGrid2KeyDown(const QKeyEvent& event);  // Enter; true when used

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ScreenHost& host_;
  std::array<QToolButton*, kDeviceCount> buttons_{};
  std::array<QComboBox*, kDeviceCount> boxes_{};
};

}  // namespace kalvo
