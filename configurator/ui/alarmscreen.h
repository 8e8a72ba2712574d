#pragma once

#include <QStringList>
#include <array>
#include <optional>

#include "complex/composition.h"
#include "complex/detectortable.h"
#include "configurator/ui/configscreen.h"

class QComboBox;
class QGroupBox;

namespace kalvo {

class DetectorId;
class ScreenHost;
class StringGrid;

// The alarm-signalling screen on the first tab: the composition box "СОСТАВ" (GroupBox1: a button
// SpeedButton7, SpeedButton9..SpeedButton16 and a line-count box ComboBox1, ComboBox3..ComboBox10
// per device), the zone grid "ЗОНА" (GroupBox2, StringGrid1) and the detector grid "ТЕКСТ"
// (GroupBox3, StringGrid2). All three boxes stay hidden until a configuration is open.
class AlarmScreen : public ConfigScreen {
  Q_OBJECT
 public:
  AlarmScreen(ConfigState& state, ScreenHost& host, QWidget* parent = nullptr);

  // What the screen shows of a configuration: the composition box alone while New asks for the
  // file, all three boxes while a configuration is open.
  void ShowCompositionOnly();
  void ShowConfiguration();

  // The texts of the nine line-count boxes, index = device digit.
  LineCountTexts BoxTexts() const;
  // The boxes take the composition of a configuration.
  void SetComposition(const LineCountTexts& texts);
  // New's composition before its file is made: the console with 8 lines, every panel absent,
  // every box closed.
  void SetNewComposition();
  // Boxes of present devices close; the first absent one opens for the next panel.
  void OpenNextPanelBox();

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

  // The detector grid as it shows now: its row count (heading row included) and cells.
  int DetectorRowCount() const;
  QString DetectorCell(int col, int row) const;
  // The detector's row while the grid shows its table (the element dialog reads and writes it);
  // none, and nothing written, while the grid shows another table.
  std::optional<DetectorCells> DetectorRow(const DetectorId& id) const;
  void SetDetectorRow(const DetectorId& id, const DetectorCells& cells);
  // The message column takes what the other columns leave of the detector box.
  void FitMessageColumn();

  // Column 1 of the zone grid, rows 1..256.
  QStringList ZoneNames() const;
  void SetZoneNames(const QStringList& names);

  // Keyboard focus to the zone grid, or to the detector grid.
  void FocusZones();
  void FocusDetectors();

  // The zone grid's edit mask: twelve positions of any character.
  QString StringGrid1GetEditMask(int col, int row) const;
  // A character typed into the zone grid: upper case, "№" dropped. The names count as changed
  // once an edit changes a cell (StringGrid::cellEdited), not at each key.
  void StringGrid1KeyPress(QChar& key);

  // The detector grid opens the element dialog on the detector of the current row (a double-click
  // or Enter).
  void StringGrid2DblClick();

 signals:
  // The detector box changed its size: the window fits the message column (FormCanResize).
  void detectorBoxResized();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StringGrid* StringGrid1 = nullptr;  // zones: 2 columns, 257 rows
  QComboBox* lineCountBox(int device) const { return boxes_.at(static_cast<std::size_t>(device)); }

  ScreenHost& host_;
  QGroupBox* GroupBox1 = nullptr;     // "СОСТАВ"
  QGroupBox* GroupBox2 = nullptr;     // "ЗОНА"
  QGroupBox* GroupBox3 = nullptr;     // "ТЕКСТ"
  StringGrid* StringGrid2 = nullptr;  // detectors of the device shown: 5 columns
  // The line-count boxes of the console ПУ-П (device 0) and the panels ППКП1..ППКП8 (1..8).
  std::array<QComboBox*, kDeviceCount> boxes_{};
};

}  // namespace kalvo
