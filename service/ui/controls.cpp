/*
 * Provides two small form controls: a radio group that keeps one index and reports changes through
 * OnClick, and a lamp filled with one colour. Each button's id is its item number, and clicks go
 * through setItemIndex, so code and user take the same path.
 */
#include "service/ui/controls.h"

#include <QButtonGroup>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kalvo::service {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->setSpacing(0);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    buttons_->addButton(button, i);
    layout->addWidget(button);
  }
  connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) { setItemIndex(id); });
}

int TRadioGroup::Count() const { return static_cast<int>(buttons_->buttons().size()); }

void TRadioGroup::setItemIndex(int index) {
  // With three items, 7 becomes 2 and -5 becomes -1; with no items, every index becomes -1.
  // Clicking the chosen item raises no OnClick.
  index = std::clamp(index, -1, Count() - 1);
  if (index == itemIndex_) return;
  itemIndex_ = index;
  if (index < 0) {
    // An exclusive group keeps one button checked, so exclusivity is lifted while all are
    // unchecked.
    buttons_->setExclusive(false);
    for (QAbstractButton* b : buttons_->buttons()) b->setChecked(false);
    buttons_->setExclusive(true);
  } else {
    buttons_->button(index)->setChecked(true);
  }
  if (OnClick) OnClick();
}

TShape::TShape(QWidget* parent) : QWidget(parent), brush_(palette().color(QPalette::Button)) {
  setFixedSize(sizeHint());
}

void TShape::setBrushColor(const QColor& color) {
  if (color == brush_) return;
  brush_ = color;
  update();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(brush_);
  // The half-pixel inset keeps the one-pixel outline inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

}  // namespace kalvo::service
