#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates and times as both programs show, print and write them: the Russian forms (17.12.2026,
// 24-hour 09:05:02) whatever the machine's locale.
namespace kalvo {

QString russianDate(QDate date);
// Date, a blank and the time; with seconds or without ("17.12.2026 09:05").
QString russianDateTime(const QDateTime& at, bool seconds = true);

}  // namespace kalvo
