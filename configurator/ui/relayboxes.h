#pragma once

#include <QCheckBox>
#include <QObject>
#include <QPointer>

class QKeyEvent;

namespace kalvo {

class ScreenHost;

// The relay and module boxes of the actuator and additional-device screens (184 in all) share
// their handlers: a click, or Enter on a checked box, opens the element dialog on the box's
// element, and the dialog then keeps the box (DialogCheckBox) in step with the file. Each screen
// hands its boxes to AddBox.
class RelayBoxes : public QObject {
  Q_OBJECT
 public:
  explicit RelayBoxes(ScreenHost& host, QObject* parent = nullptr);

  // Wires a box: the user's click runs CheckBox97Click (a change of its state from code, by a
  // loader or by the dialog, runs nothing), a key on it CheckBox97KeyDown.
  void AddBox(QCheckBox* box);

  // The box the element dialog was opened from; the dialog sets its checked state and, for a
  // module box, its caption, and takes the module slot from its Tag.
  QPointer<QCheckBox> DialogCheckBox;

  // The click (toggle) of a box: opens the dialog on the box's element when the user entered the
  // box's tab and it is the active page; nothing while the dialog shows.
  void CheckBox97Click(QCheckBox* sender);
  // Enter on a checked box opens the dialog the same way; true when used.
  bool CheckBox97KeyDown(QCheckBox* sender, const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open(QCheckBox* box);

  ScreenHost& host_;
};

}  // namespace kalvo
