/*
 * Builds the item lists of the output-device and output-number boxes from the composition texts.
 * The console, present panels, relay units and module lines go into the device list. The number
 * list depends on whether a device text is a module line.
 */
#include "complex/outputdevices.h"

#include "complex/valueforms.h"

namespace kalvo {
namespace {

QStringList numberItems(int count) {
  QStringList items;
  items.reserve(count);
  for (int n = 1; n <= count; ++n) items << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
  return items;
}

bool present(const LineCountTexts& composition, int device) {
  // Presence is an exact text comparison: any text other than the absent text, even a malformed
  // one, counts as present.
  return composition[static_cast<std::size_t>(device)] != kAbsentText;
}

}  // namespace

QStringList outputDeviceItems(const LineCountTexts& composition) {
  QStringList items{QString(), OutputDevice::console().text()};
  for (int panel = 1; panel <= kPanelCount; ++panel) {
    if (present(composition, panel)) items << OutputDevice::panel(panel)->text();
  }
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    items << OutputDevice::relayUnit(unit)->text();
  }
  for (int device = 0; device <= kPanelCount; ++device) {
    if (device > 0 && !present(composition, device)) continue;
    for (int line = 1; line <= kMaxLines; ++line) {
      items << OutputDevice::moduleLine(device, line)->text();
    }
  }
  return items;
}

QStringList outputNumberItems(const QString& device) {
  const bool modules = fieldText(device, OutputAddressText::kKindField) == QStringLiteral("БКА");
  return numberItems(modules ? kDetectorsPerLine : kRelaysPerUnit);
}

}  // namespace kalvo
