#pragma once

#include <QWidget>

#include "service/protocol/consoleprotocol.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedLayout;

namespace kalvo::service {

// The address fields as the tree fills them and the commands read them: the link unit "АДС"
// (SpinEdit1, 1 to 5), the console "ПУ" (SpinEdit2, 0 to 99) and the detector "ИЗВЕЩАТЕЛЬ"
// (Edit1).
class AddressFields {
 public:
  virtual ~AddressFields() = default;
  virtual int LinkUnit() const = 0;
  virtual void setLinkUnit(int unit) = 0;  // brought within 1..5
  virtual int ConsoleAddress() const = 0;
  virtual void setConsoleAddress(int address) = 0;  // brought within 0..99
  virtual QString Detector() const = 0;
  virtual void setDetector(const QString& id) = 0;
};

// Below the pages: the group box "АДРЕС" (GroupBox2) with the address fields and, in the same
// place, the group box "ПРИНТЕР" (GroupBox3) with a clear button and the underlined "Очистить
// буфер". Only one of them shows: "ПРИНТЕР" in the printer mode, "АДРЕС" otherwise.
//
// Below the fields, a hint says why the commands cannot act on what Edit1 holds (the command
// pages check it and run Edit1Change, which repeats the debug-on command while the debug mode is
// on).
class AddressBox : public QWidget, public AddressFields {
  Q_OBJECT
 public:
  // clearBox: the journal's action, for the printer box's clear button and label.
  AddressBox(QAction* clearBox, QWidget* parent = nullptr);

  // AddressFields
  int LinkUnit() const override;
  void setLinkUnit(int unit) override;
  int ConsoleAddress() const override;
  void setConsoleAddress(int address) override;
  QString Detector() const override;
  void setDetector(const QString& id) override;

  // "ПРИНТЕР" in the printer mode, "АДРЕС" otherwise; the link unit's field only in the remote
  // mode (the local mode hides it).
  void showMode(CommMode mode);

  // Why the commands cannot act on the detector field; empty hides the hint.
  void setDetectorHint(const QString& hint);

 signals:
  // Edit1's text changed, typed or set.
  void Edit1Changed();
  // A field was typed into or set (by the tree, also to the value it had): what the commands
  // address may be another system or detector now.
  void addressChanged();

 private:
  QStackedLayout* place_;
  QGroupBox* GroupBox2;
  QLabel* Label1;
  QSpinBox* SpinEdit1;
  QLabel* Label2;
  QSpinBox* SpinEdit2;
  QLabel* Label3;
  QLineEdit* Edit1;
  QLabel* detectorHint_;
  QGroupBox* GroupBox3;
};

}  // namespace kalvo::service
