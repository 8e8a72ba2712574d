/*
 * Builds a group box of radio buttons laid out column by column, registered in a QButtonGroup with
 * each item's index as its id, so ItemIndex is simply checkedId.
 */
#include "common/widgets/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace kalvo {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  auto* layout = new QGridLayout(this);
  // Rows are the ceiling of items over columns: 7 items in 3 columns give 3 rows, and item 4 lands
  // at row 1, column 1.
  const int rows = static_cast<int>((items.size() + columns - 1) / columns);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    group_->addButton(button, i);
    layout->addWidget(button, i % rows, i / rows);
    buttons_.push_back(button);
    // toggled, not clicked: a selection made by code raises Click as well.
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on) emit Click();
    });
  }
}

int RadioGroup::ItemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index) {
  index = std::clamp(index, -1, Count() - 1);
  // Returning early means selecting the current item raises no Click.
  if (index == ItemIndex()) return;
  if (index >= 0) {
    buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    return;
  }
  // No selection: an exclusive group cannot uncheck its last button.
  group_->setExclusive(false);
  for (QRadioButton* button : buttons_) button->setChecked(false);
  group_->setExclusive(true);
}

QRadioButton* RadioGroup::Button(int index) const {
  return buttons_.at(static_cast<std::size_t>(index));
}

}  // namespace kalvo
