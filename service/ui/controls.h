#pragma once

#include <QColor>
#include <QGroupBox>
#include <QStringList>
#include <QWidget>
#include <functional>

class QButtonGroup;

namespace kalvo::service {

// A group box of radio buttons with one item index, -1 when none is chosen. Setting the index
// from code raises OnClick when the index changes, as a click of the user does.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  int ItemIndex() const { return itemIndex_; }
  // Clamped to -1 .. last item.
  void setItemIndex(int index);
  int Count() const;

  std::function<void()> OnClick;

 private:
  QButtonGroup* buttons_;
  int itemIndex_ = -1;
};

// A small rounded rectangle filled with one colour: the exchange lamp.
class TShape : public QWidget {
  Q_OBJECT
 public:
  explicit TShape(QWidget* parent = nullptr);
  QColor BrushColor() const { return brush_; }
  void setBrushColor(const QColor& color);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor brush_;
};

}  // namespace kalvo::service
