/*
 * Builds a sysfs-like tree and a device folder inside a temporary folder, and points the port map
 * at them until destruction, when the roots they replaced are restored. Each entry is a device
 * folder plus a class/tty link to it; UART entries also get a type file.
 */
#include "tests/support/serial/fakedevicetree.h"

#include <QDir>
#include <QFile>

namespace kalvo::test {

FakeDeviceTree::FakeDeviceTree() {
  roots_.sys = dir_.filePath(QStringLiteral("sys"));
  roots_.dev = dir_.filePath(QStringLiteral("dev"));
  QDir().mkpath(roots_.sys + QStringLiteral("/class/tty"));
  QDir().mkpath(roots_.sys + QStringLiteral("/devices"));
  QDir().mkpath(roots_.dev);
  saved_ = setPortMapRoots(roots_);
}

FakeDeviceTree::~FakeDeviceTree() { setPortMapRoots(saved_); }

QString FakeDeviceTree::addEntry(const QString& name) const {
  QString device = roots_.sys + QStringLiteral("/devices/") + name;
  QDir().mkpath(device);
  // The link carries the entry's name and points at the device folder, as class/tty entries do.
  QFile::link(device, roots_.sys + QStringLiteral("/class/tty/") + name);
  return device;
}

void FakeDeviceTree::addTerminal(const QString& name) const { addEntry(name); }

void FakeDeviceTree::addUart(const QString& name, int type) const {
  QFile file(addEntry(name) + QStringLiteral("/type"));
  // Written in decimal with a newline: 4 gives "4\n". Nothing is written if the open fails.
  if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::number(type) + '\n');
}

void FakeDeviceTree::linkDevice(const QString& name, const QString& target) const {
  QFile::link(target, roots_.dev + QLatin1Char('/') + name);
}

// Only the device folder changes; saved_ is untouched, so the destructor still restores the roots
// from before.
void FakeDeviceTree::useSystemDevFolder() {
  roots_.dev = QStringLiteral("/dev");
  setPortMapRoots(roots_);
}

}  // namespace kalvo::test
