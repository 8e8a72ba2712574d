/*
 * Turns a port's open error into the Russian text the user reads. It gathers one line per device
 * that refused to open, for appending under a message.
 */
#include "common/porttexts.h"

#include <QtGlobal>
#include <utility>

namespace kalvo {

QString openErrorText(const PortOpenError& error) {
  switch (error.code) {
    case PortOpenError::None:
      return {};
    case PortOpenError::AccessDenied:
      return QStringLiteral("нет доступа");
    case PortOpenError::Busy:
      return QStringLiteral("занят другой программой");
    case PortOpenError::NotSerial:
      return QStringLiteral("не последовательный порт");
    case PortOpenError::Missing:
      return QStringLiteral("нет такого устройства");
    case PortOpenError::Other:
      break;
  }
  // Other falls through to here and shows the system's text for its error number.
  return QStringLiteral("ошибка открытия (%1)").arg(qt_error_string(error.systemError));
}

void RefusedPorts::note(const PortOpenError& error) {
  if (!error.refused()) return;
  // The "device: " prefix marks a device already noted, so the first reason met is kept and later
  // ones are dropped.
  const QString head = error.device + QStringLiteral(": ");
  for (const QString& line : std::as_const(lines_)) {
    if (line.startsWith(head)) return;
  }
  lines_ << head + openErrorText(error);
}

QString RefusedPorts::appendTo(const QString& message) const {
  QString text = message;
  // Each line goes after a newline; with no lines the message comes back unchanged.
  for (const QString& line : lines_) text += QLatin1Char('\n') + line;
  return text;
}

}  // namespace kalvo
