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

void reportHandlerException(QWidget* parent, const std::exception_ptr& error) noexcept {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    reportHandlerError(parent, QString::fromUtf8(e.what()));
  } catch (...) {
    reportHandlerError(parent, QStringLiteral("Неизвестная ошибка"));
  }
}

}  // namespace kalvo
