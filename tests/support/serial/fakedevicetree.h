#pragma once

#include <QString>
#include <QTemporaryDir>

#include "port/portnames.h"

namespace kalvo::test {

// A sysfs and a device folder of the test's own (the object is a handle to them: its adders are
// const), which the port map reads while this lives
// (the roots used before come back afterwards). Entries are made as sysfs shows them: a link in
// class/tty to the device's folder.
class FakeDeviceTree {
 public:
  FakeDeviceTree();
  ~FakeDeviceTree();
  FakeDeviceTree(const FakeDeviceTree&) = delete;
  FakeDeviceTree& operator=(const FakeDeviceTree&) = delete;

  bool ok() const { return dir_.isValid(); }
  // A terminal the kernel lists (ttyUSB0, ttyACM1, tty0...), without a "type".
  void addTerminal(const QString& name) const;
  // A ttyS entry with its UART type (0: no UART there).
  void addUart(const QString& name, int type) const;
  // The device node dev/<name>, as a link to a real device (a pseudo-terminal's side).
  void linkDevice(const QString& name, const QString& target) const;
  // Device paths under the real /dev instead of the fake one.
  void useSystemDevFolder();

  PortMapRoots roots() const { return roots_; }
  QString devFolder() const { return roots_.dev; }

 private:
  QString addEntry(const QString& name) const;

  QTemporaryDir dir_;
  PortMapRoots roots_;
  PortMapRoots saved_;
};

}  // namespace kalvo::test
