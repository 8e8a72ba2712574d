#pragma once

#include <QString>
#include <QStringList>

// Port names: which device COM n is on this machine.
namespace kalvo {

// Where the port map looks: the sysfs root (its class/tty lists the machine's terminals) and the
// folder of the device nodes.
struct PortMapRoots {
  QString sys = QStringLiteral("/sys");
  QString dev = QStringLiteral("/dev");
};

// The serial ports the machine has, as device paths, in COM order: the ttyS ports with a UART
// behind them (sysfs "type" not 0; the kernel lists ttyS placeholders without one), then the USB
// adapters ttyUSB, then the ACM devices ttyACM, each kind by number.
QStringList machineSerialPorts(const PortMapRoots& roots);

// COM n: the device named by the environment variable KALVO_COM<n> when it is set, else the nth
// of machineSerialPorts(); empty when there is none or n < 1. Read anew on every call, so a port
// plugged in later is found.
QString comDevicePath(int n);

// The roots that comDevicePath reads, for tests that build a fake device tree. Returns the
// roots used before. Main thread only.
PortMapRoots setPortMapRoots(const PortMapRoots& roots);

}  // namespace kalvo
