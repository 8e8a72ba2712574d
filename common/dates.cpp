#include "common/dates.h"

namespace kalvo {

// Format strings take no locale: the same text on every machine.
QString russianDate(QDate date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

QString russianDateTime(const QDateTime& at, bool seconds) {
  return russianDate(at.date()) + QLatin1Char(' ') +
         at.time().toString(seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

}  // namespace kalvo
