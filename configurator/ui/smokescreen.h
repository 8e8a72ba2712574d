#pragma once

#include <QString>
#include <QStringList>

#include "configurator/ui/configscreen.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QTabBar;

namespace kalvo {

class ScreenHost;
class StringGrid;
struct SmokeSaveRefusal;

// The smoke-removal screen on the tab "Дымоудаление" (TabSheet6): the two sections with their
// fixed objects and valves. The grid is the editing copy of one section; the object editor
// changes only the grid, and the section's save writes it with the valves' scenarios, then
// reloads the scenario page through the host.
class SmokeScreen : public ConfigScreen {
  Q_OBJECT
 public:
  SmokeScreen(ConfigState& state, ScreenHost& host, QWidget* parent = nullptr);

  // Loads the section of the current tab and fills the zone and device boxes from the open
  // configuration file.
  void LoadSmokeTab();

  // The section 1 or 2 the grid shows.
  int Section() const;
  // The grid row 1..64 the editor works on; 0 while it is closed.
  int OpenRow() const { return openRow_; }

  // Handlers.
  void TabControl1Change();    // loads the section of the current tab into the grid
  void StringGrid5DblClick();  // double-click and Enter on the grid: open the editor
  void ComboBox138Change();
  void Button12Click();  // object save
  void Button13Click();  // object delete
  void Button14Click();  // close the editor
  void Button15Click();  // section save
  void Button16Click();  // section delete

 private:
  QTabBar* TabControl1 = nullptr;     // "Секция 1", "Секция 2"
  StringGrid* StringGrid5 = nullptr;  // object, zone, output of rows 1 to 64
  QPushButton* Button15 = nullptr;    // section "Сохранить"
  QPushButton* Button16 = nullptr;    // section "Удалить"
  QGroupBox* GroupBox30 = nullptr;    // the object editor, hidden until a row is opened
  QComboBox* ComboBox137 = nullptr;   // zone: an empty entry and zones 1 to 256
  QComboBox* ComboBox138 = nullptr;   // output device
  QComboBox* ComboBox139 = nullptr;   // output number
  QPushButton* Button12 = nullptr;    // object "Сохранить"
  QPushButton* Button13 = nullptr;    // object "Удалить"
  QPushButton* Button14 = nullptr;    // object "Выйти"

  // The boxes' entries: an empty one and zones 1 to 256; the devices of the composition; the
  // numbers of a device (an empty device disables the box).
  void FillZoneCombo(QComboBox* box);
  void FillDeviceCombo(QComboBox* box);
  static void FillOutputNumberCombo(const QString& device, QComboBox* box);
  void openEditor(int row);
  void closeEditor();
  void showRefusal(const SmokeSaveRefusal& refusal);

  ScreenHost& host_;
  int openRow_ = 0;
};

}  // namespace kalvo
