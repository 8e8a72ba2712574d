#pragma once

#include <QString>
#include <QStringList>

#include "port/portopenerror.h"

// Why a serial port would not open, in the words the user reads.
namespace kalvo {

// "нет доступа", "занят другой программой", "не последовательный порт", "нет такого устройства",
// else "ошибка открытия (<the system's own text>)". Empty when the open did not fail.
QString openErrorText(const PortOpenError& error);

// The ports that are there but would not open, as lines under a message ("/dev/ttyUSB0: нет
// доступа"): one per device, with the first reason met, in the order met. A missing port gets no
// line: it must not look like a fault.
class RefusedPorts {
 public:
  void note(const PortOpenError& error);
  const QStringList& lines() const { return lines_; }
  // The message, then each refused port on a line of its own.
  QString appendTo(const QString& message) const;

 private:
  QStringList lines_;
};

}  // namespace kalvo
