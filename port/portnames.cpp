/*
 * Maps COM numbers to device paths by reading the terminal class folder under the sysfs root.
 * machineSerialPorts keeps names of the form ttyS, ttyUSB or ttyACM plus a number, drops ttyS
 * entries whose type file is missing or reads 0, and sorts them. comDevicePath checks an
 * environment variable first, otherwise indexing that list, built from the roots held in a
 * function-local static that setPortMapRoots swaps.
 */
#include "port/portnames.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace kalvo {

namespace {

PortMapRoots& currentRoots() {
  static PortMapRoots roots;
  return roots;
}

// The kinds of port in COM order.
enum class Kind { Uart, Usb, Acm };

struct Found {
  Kind kind;
  unsigned number;
  QString name;
};

// A ttyS entry stands for a real port only when the kernel found a UART there: the others
// (ttyS0 to ttyS31 exist on most PCs) cannot be opened.
bool hasUart(const QString& entry) {
  QFile type(entry + QStringLiteral("/type"));
  if (!type.open(QIODevice::ReadOnly)) return false;
  bool ok = false;
  // At most 16 bytes are read; text that is not an integer counts as no UART.
  const int value = type.read(16).trimmed().toInt(&ok);
  return ok && value != 0;
}

}  // namespace

QStringList machineSerialPorts(const PortMapRoots& roots) {
  static const QRegularExpression kName(QStringLiteral("^tty(S|USB|ACM)([0-9]{1,6})$"));
  const QString classFolder = roots.sys + QStringLiteral("/class/tty");
  const QStringList entries =
      QDir(classFolder).entryList(QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot);
  std::vector<Found> found;
  for (const QString& name : entries) {
    const QRegularExpressionMatch m = kName.match(name);
    if (!m.hasMatch()) continue;
    const QString kind = m.captured(1);
    const unsigned number = m.captured(2).toUInt();
    if (kind == QLatin1String("S")) {
      if (hasUart(classFolder + QLatin1Char('/') + name))
        found.push_back({Kind::Uart, number, name});
    } else {
      found.push_back({kind == QLatin1String("USB") ? Kind::Usb : Kind::Acm, number, name});
    }
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    // The enumerator order of Kind gives COM order, and numbers compare as integers: with UART
    // ports ttyS0 and ttyS10 and the adapter ttyUSB0, COM1 is ttyS0, COM2 ttyS10 and COM3 ttyUSB0.
    return std::tie(a.kind, a.number) < std::tie(b.kind, b.number);
  });
  QStringList paths;
  for (const Found& f : found) paths << roots.dev + QLatin1Char('/') + f.name;
  return paths;
}

QString comDevicePath(int n) {
  if (n < 1) return {};
  QString variable = qEnvironmentVariable(qPrintable(QStringLiteral("KALVO_COM%1").arg(n)));
  if (!variable.isEmpty()) return variable;
  const QStringList ports = machineSerialPorts(currentRoots());
  // COM numbers start at 1, so COM n is index n - 1.
  return n <= ports.size() ? ports[n - 1] : QString();
}

PortMapRoots setPortMapRoots(const PortMapRoots& roots) {
  return std::exchange(currentRoots(), roots);
}

}  // namespace kalvo
