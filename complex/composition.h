#pragma once

#include <QString>
#include <array>

#include "complex/valueforms.h"

// The composition of the complex: which devices it has and how many detector lines each has, as
// [ПРИБОРЫ] of the configuration file holds it and the composition boxes show it.
namespace kalvo {

class IniFile;

// The line-count text of each device, index = device digit (0 the console, 1 to 8 the panels):
// "НЕТ", "-4", "-8" and whatever else a box or a file holds. LineCountValue::read gives the
// line count of one text.
using LineCountTexts = std::array<QString, kDeviceCount>;

// [ПРИБОРЫ] "ПУ-П" and "ППКП1" to "ППКП8"; "НЕТ" where a key is missing.
LineCountTexts readComposition(const IniFile& ini);

// The first device whose text is exactly "НЕТ", or -1 when every device is present: the one
// composition box that stays open for the user to add the next panel.
int firstAbsentDevice(const LineCountTexts& composition);

}  // namespace kalvo
