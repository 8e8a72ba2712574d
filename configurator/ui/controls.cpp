/*
 * Helpers shared by the screens: validators that keep typed text writable to the configuration
 * files, a Tag number kept as a Qt property, and combo-box helpers that set items or text without
 * raising change signals and size boxes from their texts.
 */
#include "configurator/ui/controls.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "common/textcodec.h"
#include "complex/configfiles.h"

namespace kalvo {

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
  // The cursor position is neither read nor moved.
  return fitsIniValue(input) ? Acceptable : Invalid;
}

UpperCaseValidator::UpperCaseValidator(int maxLength, QObject* parent)
    : Cp1251Validator(parent), maxLength_(maxLength) {}

QValidator::State UpperCaseValidator::validate(QString& input, int& pos) const {
  // Upper-casing comes first, so the length and character checks see the text that will be kept.
  input = cp1251::toUpper(input);
  // The limit is the larger of maxLength_ and the allowance, so allowLength can only raise it.
  if (input.size() > std::max(maxLength_, allowance_)) return Invalid;
  return Cp1251Validator::validate(input, pos);
}

// A control with no Tag property gives 0.
int Tag(const QObject* control) { return control->property("Tag").toInt(); }

void setTag(QObject* control, int tag) { control->setProperty("Tag", tag); }

void setComboText(QComboBox* box, const QString& text) {
  const QSignalBlocker blocker(box);
  const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Index -1 clears the selection when no item matches.
  box->setCurrentIndex(index);
  if (index < 0 && box->isEditable()) box->setEditText(text);
}

QComboBox* makeListBox(QWidget* parent, const QString& name, int characters) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(false);
  box->setMaxVisibleItems(16);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (characters > 0) holdCharacters(box, characters);
  return box;
}

void holdWidest(QComboBox* box, const QStringList& texts) {
  int width = 0;
  for (const QString& text : texts) width = std::max(width, comboWidthFor(box, text));
  // An empty list leaves a minimum width of 0.
  box->setMinimumWidth(width);
}

void holdCharacters(QComboBox* box, int characters) {
  box->setMinimumWidth(comboWidthFor(box, capitalsWidth(box->fontMetrics(), characters)));
}

int comboWidthFor(const QComboBox* box, int textWidth) {
  const int room = box->isEditable() ? 2 * 2 : 2 * 1;
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = box->isEditable();
  const QSize text(textWidth + room, box->fontMetrics().height());
  return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
}

int comboWidthFor(const QComboBox* box, const QString& text) {
  return comboWidthFor(box, box->fontMetrics().horizontalAdvance(text));
}

int capitalsWidth(const QFontMetrics& metrics, int count) {
  static const QString kCapitals = QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
  const int all = metrics.horizontalAdvance(kCapitals);
  // Rounds the average up: if the 32 letters measure 330 pixels, five characters take (1650 + 31)
  // / 32 = 52.
  return (all * count + kCapitals.size() - 1) / kCapitals.size();
}

void refillBox(QComboBox* box, const QStringList& items, int index) {
  // The blocker covers clear, addItems and setCurrentIndex alike.
  const QSignalBlocker blocker(box);
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(index);
}

}  // namespace kalvo
