#include "standardicons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QMutexLocker>
#include <QProxyStyle>
#include <utility>

namespace kalvo {
namespace {

// The application's own style, with its standard icons made once. Icons asked for with a style
// option (which may change them) are made each time, as before.
class SharedIconStyle final : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (option != nullptr) return QProxyStyle::standardIcon(icon, option, widget);
    // The arrows of the back and forward buttons follow the layout's direction.
    const auto key = std::make_pair(static_cast<int>(icon),
                                    static_cast<int>(QGuiApplication::layoutDirection()));
    {
      const QMutexLocker lock(&mutex_);
      const auto found = icons_.constFind(key);
      if (found != icons_.constEnd()) return *found;
    }
    // Made without the lock: the style may ask itself for another standard icon on the way.
    // File icons are asked for from the file system model's thread as well.
    const QIcon made = QProxyStyle::standardIcon(icon, option, widget);
    const QMutexLocker lock(&mutex_);
    return *icons_.insert(key, made);
  }

 private:
  mutable QMutex mutex_;
  mutable QHash<std::pair<int, int>, QIcon> icons_;
};

}  // namespace

void shareStandardIcons() {
  if (dynamic_cast<SharedIconStyle*>(QApplication::style()) != nullptr) return;
  // Without a base of its own the proxy takes the style the application would have had.
  QApplication::setStyle(new SharedIconStyle);
}

}  // namespace kalvo
