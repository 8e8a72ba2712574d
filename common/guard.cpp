#include "guard.h"

#include <QCoreApplication>

#include "services.h"

namespace kalvo {

void reportHandlerError(QWidget* parent, const QString& message) {
  try {
    showMessage(parent, message, QCoreApplication::applicationName(), MsgIcon::Error);
  } catch (...) {
    // Nothing more can be done for an error while reporting an error.
  }
}

}  // namespace kalvo
