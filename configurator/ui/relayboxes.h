#pragma once

#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <vector>

class QGridLayout;
class QGroupBox;
class QKeyEvent;

namespace kalvo {

class ScreenHost;

// The relay and module boxes of the actuator and additional-device screens (184 in all) share
// their handlers: a click, or Enter on a checked box, opens the element dialog on the box's
// element, and the dialog then keeps the box (DialogCheckBox) in step with the file. Each screen
// hands its boxes to AddBox. Its object name is "Relays".
class RelayBoxes : public QObject {
  Q_OBJECT
 public:
  explicit RelayBoxes(ScreenHost& host, QObject* parent = nullptr);

  // Wires a box: the user's click runs CheckBox97Click (a change of its state from code, by a
  // loader or by the dialog, runs nothing), a key on it CheckBox97KeyDown; the arrow keys move
  // to the neighbouring box of the same group.
  void AddBox(QCheckBox* box);

  // A column of boxes in `grid` at `column`: one box per name (its objectName), relay 1 or the
  // column's first slot at the top, 20 pixels apart (more only when the font needs it). Only the
  // first box is a tab stop: Tab goes from column to column, the arrow keys within. Each box goes
  // to AddBox.
  std::vector<QCheckBox*> AddColumn(QWidget* parent, QGridLayout* grid, int column,
                                    const QStringList& names);

  // A group box `name` titled `title` holding one column of boxes (AddColumn), one per name,
  // captioned `captions`.
  struct Group {
    QGroupBox* box = nullptr;
    std::vector<QCheckBox*> boxes;
  };
  Group AddGroup(QWidget* parent, const QString& name, const QString& title,
                 const QStringList& boxNames, const QStringList& captions);
  // Gives the groups of a row the width of the widest, so that their columns line up.
  static void AlignWidths(const std::vector<QGroupBox*>& groups);

  // The box the element dialog was last opened from: the dialog sets its checked state and, for a
  // module box, its caption, and takes the module slot from its Tag. Before a box has opened the
  // dialog (or once that box is gone) these do nothing and the slot is 0.
  void SetDialogBoxChecked(bool checked);
  void SetDialogBoxCaption(const QString& caption);
  int DialogBoxSlot() const;
  // The dialog was last opened from `box`; nullptr: from no box yet.
  bool DialogOpenedFrom(const QCheckBox* box) const { return DialogCheckBox == box; }

  // The click (toggle) of a box: opens the dialog on the box's element when the user entered the
  // box's tab and it is the active page; nothing while the dialog shows.
  void CheckBox97Click(QCheckBox* sender);
  // Enter on a checked box opens the dialog the same way; true when used.
  bool CheckBox97KeyDown(QCheckBox* sender, const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open(QCheckBox* box);
  // Up/Down: the previous/next box of the group (wrapping round); Left/Right: the box in the same
  // row of the neighbouring column, or the previous/next box in a group of one column. True
  // when the key was an arrow.
  bool moveFocus(QCheckBox* from, int key);

  ScreenHost& host_;
  QPointer<QCheckBox> DialogCheckBox;
  std::vector<QPointer<QCheckBox>> boxes_;  // in the order added
};

}  // namespace kalvo
