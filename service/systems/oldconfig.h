#pragma once

#include <QString>

namespace kalvo {
class IniFile;
}

// Configuration files of the older Тирма system: a .cnf without [СИСТЕМА].
namespace kalvo::service {

bool isOldFormatConfig(const IniFile& config);

// "%2.2d" of the class library: at least two digits, the sign before them ("07", "-01", "123").
QString twoDigitText(int value);

// Rewrites the older keys into the current ones, in one write of the whole file (a failed write
// leaves it as it was, never half converted): [СИСТЕМА] "НАИМЕНОВАНИЕ" = "ТИРМА", "АДРЕС" = the
// [АДРЕС ПУ-П] address ("-01" when there is none); [ПРИБОРЫ] "ПУ-П" = "24 зн.", "ДВП" and
// "БРВУ1".."БРВУ4" = "НЕТ", "ППКП1".."ППКП8" from [ПРИБОР №n] "ТИП". The older sections stay.
void ConvertOldConfig(IniFile& config);

}  // namespace kalvo::service
