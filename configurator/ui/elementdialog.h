#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "complex/elements.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kalvo {

class ElementDialogHost;
class RadioGroup;
class UpperCaseValidator;
struct ConfigState;

// The element dialog: edits one detector, line relay, relay-unit relay or address module of the
// open configuration. Its caption names the element and selects the mode (parseElementName): a
// detector is read from and written to the detector grid (through the host) and its device's
// table; a relay or module is read from and written to the configuration file and the box it was
// opened from (the host's element box). The zone lists and the devices come from the host. One
// instance lives for the program run; only the list of saved detector texts carries over from one
// showing to the next. Its controls carry their names as object names.
class TForm3 : public QDialog {
  Q_OBJECT
 public:
  TForm3(ConfigState& state, ElementDialogHost& host, QWidget* parent = nullptr);
  ~TForm3() override;

  // Sets the controls up for the caption (FormShow) and runs the modal loop.
  void ShowModal();
  // From the start of ShowModal until the dialog closes. While it holds, the changes the dialog
  // makes to its box are not the user's clicks.
  bool Showing() const { return showing_ || isVisible(); }
  // The mode of this showing; a new module stays NewModule after its caption was built.
  ElementKind Mode() const { return mode_; }
  const SavedTexts& Texts() const { return texts_; }

  // Handlers.
  void FormShow();
  void Button1Click();  // Save
  void Button2Click();  // Delete
  void Button3Click();  // Exit: closes without writing
  // Esc = Exit, Enter = Save, Ctrl+Del = Delete; true when the key was used.
  bool FormKeyDown(const QKeyEvent& event);
  void RadioGroup3Click();  // mode visibility
  void RadioGroup2Click();  // the "ШЛЕЙФ" rule
  void ComboBox5Click();    // new module: device
  void ComboBox6Change();   // new module: line
  void ComboBox7Change();   // new module: address
  void CheckBox3Click();    // smoke-removal link on or off

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Detector panel.
  QFrame* Panel2 = nullptr;
  RadioGroup* RadioGroup2 = nullptr;  // "Тип датчика"
  QComboBox* ComboBox1 = nullptr;     // text, with the texts saved during the run
  QComboBox* ComboBox2 = nullptr;     // zone, chosen from the list
  RadioGroup* RadioGroup1 = nullptr;  // "Состояние", shown only
  QGroupBox* GroupBox9 = nullptr;     // "Групповое копирование"
  QCheckBox* CheckBox4 = nullptr;     // "копировать до"
  QSpinBox* SpinEdit4 = nullptr;
  QLabel* Label4 = nullptr;  // "адреса включительно"

  // Relay panel.
  QFrame* Panel1 = nullptr;
  RadioGroup* RadioGroup3 = nullptr;  // "Режим реле"
  QGroupBox* GroupBox5 = nullptr;     // "Зона"
  QComboBox* ComboBox3 = nullptr;
  QGroupBox* GroupBox6 = nullptr;  // "Группа"
  QSpinBox* SpinEdit1 = nullptr;
  QGroupBox* GroupBox4 = nullptr;  // "Задержка(сек)"
  QSpinBox* SpinEdit2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "импульсный"
  QCheckBox* CheckBox2 = nullptr;  // "контр. вкл "
  QGroupBox* GroupBox1 = nullptr;  // "Адрес БКА", new module only
  QComboBox* ComboBox5 = nullptr;  // device
  QComboBox* ComboBox6 = nullptr;  // line
  QComboBox* ComboBox7 = nullptr;  // address
  QGroupBox* GroupBox8 = nullptr;  // "Система дымоудаления", never shown
  QCheckBox* CheckBox3 = nullptr;  // "Включено"
  QComboBox* ComboBox4 = nullptr;  // object
  QSpinBox* SpinEdit3 = nullptr;   // direction

  QPushButton* Button1 = nullptr;  // "Сохранить"
  QPushButton* Button2 = nullptr;  // "Удалить"
  QPushButton* Button3 = nullptr;  // "Выйти"

  void buildDetectorPanel();
  void buildRelayPanel();
  void setUpDetector();
  void setUpRelay();
  void setUpNewModule();
  void saveDetectorMode();
  void saveRelayMode();
  void deleteDetectorMode();
  void deleteModule(const ModuleId& id);
  void closeDialog();
  void refusal(const QString& text);
  RelaySettings shownSettings() const;
  void updateModuleCaption();
  // Empties columns 1..4 of the detector's row when the detector grid shows it.
  void clearGridRow(const DetectorId& id);

  ConfigState& state_;
  ElementDialogHost& host_;
  UpperCaseValidator* textValidator_ = nullptr;
  ElementKind mode_ = ElementKind::NewModule;
  std::optional<ElementName> element_;
  // The module a Save of this new-module showing placed in its slot.
  std::optional<ModuleId> savedModule_;
  std::vector<ModuleDevice> moduleDevices_;
  SmokeLink loadedSmoke_;
  SavedTexts texts_;
  bool showing_ = false;
};

}  // namespace kalvo
