#include "configurator/ui/controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

#include "common/textcodec.h"
#include "complex/configfiles.h"

namespace kalvo {

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
  return fitsIniValue(input) ? Acceptable : Invalid;
}

UpperCaseValidator::UpperCaseValidator(int maxLength, QObject* parent)
    : Cp1251Validator(parent), maxLength_(maxLength) {}

QValidator::State UpperCaseValidator::validate(QString& input, int& pos) const {
  input = cp1251::toUpper(input);
  if (input.size() > std::max(maxLength_, allowance_)) return Invalid;
  return Cp1251Validator::validate(input, pos);
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  auto* layout = new QGridLayout(this);
  const int rows = static_cast<int>((items.size() + columns - 1) / columns);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    group_->addButton(button, i);
    layout->addWidget(button, i % rows, i / rows);
    buttons_.push_back(button);
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on) emit Click();
    });
  }
}

int RadioGroup::ItemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index) {
  if (index == ItemIndex()) return;
  if (index >= 0 && index < Count()) {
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

int Tag(const QObject* control) { return control->property("Tag").toInt(); }

void setTag(QObject* control, int tag) { control->setProperty("Tag", tag); }

void setComboText(QComboBox* box, const QString& text) {
  const QSignalBlocker blocker(box);
  const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  box->setCurrentIndex(index);
  if (index < 0 && box->isEditable()) box->setEditText(text);
}

}  // namespace kalvo
