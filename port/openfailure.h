#pragma once

#include <QString>
#include <QStringList>

// Why a port would not open, for the user.
namespace kalvo {

// An open's errno value in words: "нет доступа", "занят другой программой", "не последовательный
// порт", "нет такого устройства", else the system's own text. Empty for 0.
QString openErrorText(int error);

// The device is there but would not open (permission, another program holds it, not a serial
// port...), as opposed to missing.
bool isRefusal(int error);

// While one lives, every port that is there but refuses to open, whether to a check of
// comPortExists or to an open of a TCommPort, is noted with its reason by the innermost one. Main
// thread only.
class RefusedPorts {
 public:
  RefusedPorts();
  ~RefusedPorts();
  RefusedPorts(const RefusedPorts&) = delete;
  RefusedPorts& operator=(const RefusedPorts&) = delete;

  // "/dev/ttyUSB0: нет доступа", one per device, in the order met.
  const QStringList& lines() const { return lines_; }
  // The message, then each refused port on a line of its own.
  QString appendTo(const QString& message) const;

  // Called by the port layer for every open that failed.
  static void note(const QString& device, int error);

 private:
  RefusedPorts* const outer_;
  QStringList lines_;
};

}  // namespace kalvo
