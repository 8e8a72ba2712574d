#include "service/ui/treeicons.h"

#include <QPainter>
#include <QPixmap>
#include <map>

namespace kalvo::service {

namespace {

constexpr int kSize = 16;

// A transparent square with `draw` painted on it, its edges smoothed.
template <class Draw>
QPixmap picture(Draw draw) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  p.end();
  return pixmap;
}

// A round detector seen from below, its lamp lit or dark.
QPixmap detector(bool on) {
  return picture([&](QPainter& p) {
    p.setPen(QPen(QColor(70, 70, 70), 1.2));
    p.setBrush(on ? QColor(250, 250, 245) : QColor(190, 190, 190));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(0, 170, 0) : QColor(120, 120, 120));
    p.drawEllipse(QRectF(5, 5, 6, 6));
  });
}

// A detector line: a wire with detectors on it.
QPixmap line() {
  return picture([&](QPainter& p) {
    p.setPen(QPen(QColor(30, 80, 170), 1.6));
    p.drawLine(QPointF(1, 11), QPointF(15, 11));
    p.setPen(QPen(QColor(30, 80, 170), 1));
    p.setBrush(QColor(220, 230, 250));
    for (const double x : {2.5, 7.0, 11.5}) p.drawEllipse(QRectF(x, 3, 4, 4));
    for (const double x : {4.5, 9.0, 13.5}) p.drawLine(QPointF(x, 7), QPointF(x, 11));
  });
}

// A control console: a cabinet with its display.
QPixmap console() {
  return picture([&](QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(200, 60, 50));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 220, 170));
    p.drawRect(QRectF(3.5, 4.5, 9, 4));
    p.setBrush(QColor(245, 245, 245));
    for (const double x : {4.0, 7.0, 10.0}) p.drawRect(QRectF(x, 10, 2, 2));
  });
}

// A link unit: a box with an aerial, its lamp green when on.
QPixmap linkUnit(bool on) {
  return picture([&](QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.drawLine(QPointF(12, 6), QPointF(12, 1));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(120, 130, 150));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 8), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(0, 200, 0) : QColor(200, 0, 0));
    p.drawEllipse(QRectF(3, 8.5, 4, 4));
  });
}

QPixmap draw(int index) {
  switch (index) {
    case kDetectorOnImage:
      return detector(true);
    case kDetectorOffImage:
      return detector(false);
    case kLineImage:
      return line();
    case kSystemImage:
      return console();
    case kLinkUnitOnImage:
      return linkUnit(true);
    case kLinkUnitOffImage:
      return linkUnit(false);
    default:
      return {};
  }
}

}  // namespace

QIcon treeImage(int index) {
  // Drawn once, on the main thread, when first asked for.
  static std::map<int, QIcon> images;
  const auto found = images.find(index);
  if (found != images.end()) return found->second;
  const QPixmap pixmap = draw(index);
  QIcon icon = pixmap.isNull() ? QIcon() : QIcon(pixmap);
  images.emplace(index, icon);
  return icon;
}

}  // namespace kalvo::service
