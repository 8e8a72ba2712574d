/*
 * Turns an open's errno value into words for the user and collects the ports that exist but
 * refused to open. RefusedPorts objects nest through the file-level pointer: a constructor makes
 * itself the innermost one, its destructor restores the outer one, and note() writes only into the
 * innermost live collector, doing nothing when none lives.
 */
#include "port/openfailure.h"

#include <QtGlobal>
#include <cerrno>
#include <utility>

namespace kalvo {

namespace {
RefusedPorts* innermost = nullptr;
}  // namespace

QString openErrorText(int error) {
  switch (error) {
    case 0:
      return {};
    case EACCES:
    case EPERM:
      // Most often: the user is not in the group that owns the serial ports (dialout).
      return QStringLiteral("нет доступа");
    case EBUSY:
    case EWOULDBLOCK:  // another opener holds the lock
      return QStringLiteral("занят другой программой");
    case ENOTTY:
    case EISDIR:
      return QStringLiteral("не последовательный порт");
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return QStringLiteral("нет такого устройства");
    default:
      return QStringLiteral("ошибка открытия (%1)").arg(qt_error_string(error));
  }
}

bool isRefusal(int error) {
  switch (error) {
    case 0:
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return false;
    // Any other errno, including values that have no words of their own, counts as a refusal.
    default:
      return true;
  }
}

RefusedPorts::RefusedPorts() : outer_(innermost) { innermost = this; }

RefusedPorts::~RefusedPorts() { innermost = outer_; }

QString RefusedPorts::appendTo(const QString& message) const {
  QString text = message;
  for (const QString& line : lines_) text += QLatin1Char('\n') + line;
  return text;
}

void RefusedPorts::note(const QString& device, int error) {
  if (innermost == nullptr || !isRefusal(error)) return;
  const QString head = device + QStringLiteral(": ");
  // A device keeps the first reason noted for it: an earlier line starting with "device: " stops a
  // second one.
  for (const QString& line : std::as_const(innermost->lines_)) {
    if (line.startsWith(head)) return;
  }
  innermost->lines_ << head + openErrorText(error);
}

}  // namespace kalvo
