#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>
#include <utility>

#include "configurator/ui/elementdialog.h"

namespace kalvo::test {

// Runs `act` on the modal element dialog whenever one is shown (act closes it); counts the
// showings.
class ModalDriver {
 public:
  explicit ModalDriver(std::function<void(TForm3&)> act) : act_(std::move(act)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* modal = qobject_cast<TForm3*>(QApplication::activeModalWidget());
      if (modal == nullptr || !modal->isVisible()) return;
      ++shown;
      caption = modal->windowTitle();
      act_(*modal);
    });
    timer_.start();
  }
  int shown = 0;
  QString caption;

 private:
  std::function<void(TForm3&)> act_;
  QTimer timer_;
};

}  // namespace kalvo::test
