/*
 * Reads each device's line-count text from the devices section, with the absent text for a missing
 * key, and finds the first device whose text is exactly absent.
 */
#include "complex/composition.h"

#include "common/inifile.h"
#include "complex/configkeys.h"

namespace kalvo {

LineCountTexts readComposition(const IniFile& ini) {
  LineCountTexts composition;
  for (int device = 0; device < kDeviceCount; ++device) {
    composition[static_cast<std::size_t>(device)] =
        ini.ReadString(kDevicesSection, deviceKey(device), kAbsentText);
  }
  return composition;
}

int firstAbsentDevice(const LineCountTexts& composition) {
  for (int device = 0; device < kDeviceCount; ++device) {
    if (composition[static_cast<std::size_t>(device)] == kAbsentText) return device;
  }
  return -1;
}

}  // namespace kalvo
