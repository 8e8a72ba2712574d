#pragma once

#include <QString>
#include <QStringList>

#include "complex/composition.h"

// The output device list of the scenario steps and of the smoke-removal objects: the devices whose
// relays or address modules an output can switch.
namespace kalvo {

// An empty entry; "ПУ-П "; "ППКП1" to "ППКП8", each only while the panel is present (its text is
// not exactly "НЕТ"); "БРВУ1" to "БРВУ6"; "БКА01" to "БКА08"; then "БКА" p "1" to "БКА" p "8" for
// each present panel p in ascending order. The console is always offered, and so are all eight
// module lines of every present device, whatever its line count.
QStringList outputDeviceItems(const LineCountTexts& composition);

// The numbers an output of `device` can have: "01" to "60" (module addresses) for a device text
// that begins with "БКА", else "01" to "08" (relays).
QStringList outputNumberItems(const QString& device);

}  // namespace kalvo
