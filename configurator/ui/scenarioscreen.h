#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "complex/valueforms.h"
#include "configurator/ui/configscreen.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace kalvo {

class ScreenHost;
class StringGrid;

// The relay-scenario screen on the tab "Релейные сценарии" (TabSheet4): the list of the 64
// scenarios and the editor of one, whose 15 step rows lie over the step grid StringGrid4.
class ScenarioScreen : public ConfigScreen {
  Q_OBJECT
 public:
  ScenarioScreen(ConfigState& state, ScreenHost& host, QWidget* parent = nullptr);

  // Rebuilds the list and the 15 step device lists from the open configuration file and closes
  // the editor. Other screens that write scenarios call it through the window.
  void LoadScenariosTab();
  // What a write into the console asks before it starts: the list shows a mode for some
  // scenario, so the menu-text bank goes with the configuration.
  bool HasScenarioModes() const;

  // The scenario the editor works on, 1..64; 0 while the editor is closed.
  int OpenScenario() const { return openScenario_; }

  // Double-click and Enter on the list: open the editor on the current row.
  void StringGrid3DblClick();
  // A mode was chosen (index of the mode box; 0 or -1 for none).
  void ComboBox19Change(int index);
  // The device of step 1..15 was chosen.
  void ScenarioStepDeviceChanged(int step);
  void Button1Click();  // save
  void Button2Click();  // delete
  void Button3Click();  // exit

 private:
  StringGrid* StringGrid3 = nullptr;  // the list: number, mode, group or zone, note
  QGroupBox* GroupBox21 = nullptr;    // the editor, hidden until a row is opened
  QComboBox* ComboBox19 = nullptr;    // mode: an empty entry and the seven modes
  QComboBox* ComboBox20 = nullptr;    // group or zone, filled by the mode
  QPushButton* Button1 = nullptr;     // "Сохранить"
  QPushButton* Button2 = nullptr;     // "Удалить"
  QPushButton* Button3 = nullptr;     // "Выйти"
  // The background grid of the 15 scenario steps: 5 columns, the heading row and rows 1 to 15.
  StringGrid* StringGrid4 = nullptr;

  // The controls of step 1..15: device (ComboBox2, ComboBox13, ...), number, state and delay
  // (SpinEdit1..SpinEdit15).
  struct StepRow {
    QComboBox* device = nullptr;
    QComboBox* number = nullptr;
    QComboBox* state = nullptr;
    QSpinBox* delay = nullptr;
    // A stored step that no entry of the device list shows (its device is not in the list, or
    // the text is malformed): kept as it stands until the user chooses a device for the step.
    QString kept;
  };

  StepRow& step(int k) { return steps_[static_cast<std::size_t>(k - 1)]; }
  const StepRow& step(int k) const { return steps_[static_cast<std::size_t>(k - 1)]; }
  void buildStepRows();
  void openEditor(int scenario);
  void closeEditor();
  void loadStep(int k, const QString& stored);
  void keepStep(int k, const QString& stored, bool malformed);
  void markStep(int k, const QString& hint);
  void setStepControlsShown(int k, bool shown);
  QString stepText(int k) const;

  ScreenHost& host_;
  std::array<StepRow, kScenarioStepCount> steps_;
  // The step device list as LoadScenariosTab built it.
  QStringList deviceItems_;
  int openScenario_ = 0;
};

}  // namespace kalvo
