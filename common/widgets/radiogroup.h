#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace kalvo {

// A group box of radio buttons with one selected item; ItemIndex is -1 while none is selected.
// Click is raised whenever an item becomes selected, by the user or by code (setItemIndex), as
// the class library's radio group does; selecting the item already selected, or no item, raises
// nothing.
class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  RadioGroup(const QString& caption, const QStringList& items, int columns = 1,
             QWidget* parent = nullptr);

  int ItemIndex() const;
  // Clamped to -1 .. the last item.
  void setItemIndex(int index);
  int Count() const { return static_cast<int>(buttons_.size()); }
  QRadioButton* Button(int index) const;

 signals:
  void Click();

 private:
  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
};

}  // namespace kalvo
