#include "service/journal/journalline.h"

#include <gtest/gtest.h>

#include "service/journal/eventrecord.h"
#include "tests/support/scopedlocale.h"

namespace kalvo::service::test {
namespace {

const QDateTime kAt(QDate(2026, 12, 14), QTime(10, 15, 2));
const QString kStamp = QStringLiteral("14.12.2026 10:15:02");

// The Latin letters of a text, in order: the look-alikes must stand where they belong.
QString latinLetters(const QString& text) {
  QString latin;
  for (const QChar c : text) {
    if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('a') && c <= QLatin1Char('z'))) {
      latin += c;
    }
  }
  return latin;
}

struct LineCase {
  const char* record;   // UTF-8
  const char* message;  // UTF-8; what follows the eight blanks
  const char* latin;    // the Latin letters of the whole line, in order
};

// Every message of the table, with its look-alike letters: "A" (Latin) before the source in
// most, a Cyrillic "А" in the link units' texts and in event 11 of a console.
TEST(JournalLineTest, EveryEventHasItsMessage) {
  const LineCase cases[] = {
      {"05/И01-01/00", "A05: НОРМА", "A"},
      {"05/И01-01/01", "A05: КОНТРОЛЬ", "A"},
      {"32/И01-01/01", "\u0410ДС №1: СБРОС", ""},
      {"33/И01-01/01", "РЕЗЕРВНЫМ \u0410ДС: СБРОС", ""},
      {"34/И01-01/01", "\u0410ДС №2: СБРОС", ""},
      {"35/И01-01/01", "\u0410ДС №3: СБРОС", ""},
      {"36/И01-01/01", "\u0410ДС №4: СБРОС", ""},
      {"37/И01-01/01", "A37: КОНТРОЛЬ", "A"},
      {"05/И01-01/02", "A05: ЗВУК ОТКЛЮЧЕН", "A"},
      {"05/И02-05/03", "A05: ВКЛЮЧЕН ИЗВЕЩАТЕЛЬ И02-05", "A"},
      {"34/И01-35/03", "AДС №2: ВКЛЮЧЕН", "A"},
      {"32/И01-36/03", "AДС №3: ВКЛЮЧЕН", "A"},
      {"35/И01-37/03", "AДС №4: ВКЛЮЧЕН", "A"},
      {"36/И01-08/03", "A07: ВКЛЮЧЕН КОМПЛЕКС", "A"},
      {"33/И02-05/03", "A33: ВКЛЮЧЕН ИЗВЕЩАТЕЛЬ И02-05", "A"},
      {"05/И31-64/04", "A05: ВКЛЮЧЕН ППКОП 3", "A"},
      {"05/И02-05/05", "A05: ВЫКЛЮЧЕН ИЗВЕЩАТЕЛЬ И02-05", "A"},
      {"34/И01-35/05", "AДС №2: ВЫКЛЮЧЕН", "A"},
      {"34/И01-36/05", "AДС №3: ВЫКЛЮЧЕН", "A"},
      {"34/И01-37/05", "AДС №4: ВЫКЛЮЧЕН", "A"},
      {"34/И02-08/05", "A07: ВЫКЛЮЧЕН КОМПЛЕКС", "A"},
      {"34/И02-01/05", "A00: ВЫКЛЮЧЕН КОМПЛЕКС", "A"},
      {"05/B26/01/05", "A05: ВЫКЛЮЧЕН ИЗВЕЩАТЕЛЬ B26/01", "BAB"},
      {"05/И31-64/06", "A05: ВЫКЛЮЧЕН ППКОП 3", "A"},
      {"33/И12-05/07", "A33: ПОЖАР ИЗВЕЩАТЕЛЯ И12-05", "A"},
      {"05/И31-05/08", "A05: ОТКАЗ ИЗВЕЩАТЕЛЯ И31-05", "A"},
      {"05/И01-64/09", "A05: ОТКАЗ НЕТ СВЯЗИ С ПУ-П", "A"},
      {"05/И31-64/09", "A05: ОТКАЗ НЕТ СВЯЗИ С ППКП 3", "A"},
      {"05/B21/01/09", "A05: ОТКАЗ НЕТ СВЯЗИ С БРВУ 2", "BA"},
      {"05/Т02/05/09", "A05: ОТКАЗ НЕТ СВЯЗИ С БДУ02", "A"},
      {"05/И02-01/10", "A05: ЗАМЫКАНИЕ ПУ ЛИНИЯ 2", "A"},
      {"05/И34-01/10", "A05: ЗАМЫКАНИЕ ППКП 3 ЛИНИЯ 4", "A"},
      {"32/И01-01/11", "\u0410ДС №1: НЕТ СВЯЗИ", ""},
      {"33/И01-01/11", "НЕТ СВЯЗИ С РЕЗЕРВНЫМ \u0410ДС", ""},
      {"34/И01-01/11", "\u0410ДС №2: НЕТ СВЯЗИ", ""},
      {"35/И01-01/11", "\u0410ДС №3: НЕТ СВЯЗИ", ""},
      {"36/И01-01/11", "\u0410ДС №4: НЕТ СВЯЗИ", ""},
      {"40/И01-01/11", "\u041040: НЕТ СВЯЗИ С КОМПЛЕКСОМ", ""},
      {"05/И13-06/14", "A05: СМЕНА АДРЕСА  РВ --> И13-06", "A"},
      {"05/И13-61/15", "A05: АДРЕСА РВ НЕТ", "A"},
      {"05/И13-06/16", "A05: АДРЕСА  И13-06 ЗАНЯТ", "A"},
      {"05/И13-06/17", "A05: СМЕНА АДРЕСА И13-06 --> РВ", "A"},
      {"05/И13-61/18", "A05: АДРЕС РВ ЗАНЯТ", "A"},
      {"05/И13-06/19", "A05: АДРЕСА  И13-06 НЕТ", "A"},
      {"05/B26/01/26", "A05: ОТКАЗ РЕЛЕ Р26", "BA"},
      {"05/И31-63/26", "A05: ОТКАЗ РЕЛЕ Р31", "A"},
      {"05/И21-05/29", "A05: ОТКАЗ БРВУ 2", "A"},
      {"05/И41-05/29", "A05: ОТКАЗ БРВУ 4", "A"},
      {"05/И51-05/29", "A05: ОТКАЗ ДВП 1", "A"},
      {"05/И61-05/29", "A05: ОТКАЗ ДВП 2", "A"},
      {"05/И71-05/29", "A05: ОТКАЗ ДВП 3", "A"},
      {"05/И01-62/32", "A05: ПУ АВАРИЯ ПИТАНИЯ", "A"},
      {"05/И31-62/32", "A05: ППКП 3 АВАРИЯ ПИТАНИЯ", "A"},
      {"05/И01-01/33", "A05: ОТКАЗ КАНАЛ \u0410/B", "AB"},
      // No message: the line ends with the eight blanks.
      {"05/И01-01/12", "", ""},
      {"05/И01-08/13", "", ""},
      {"05/И03-01/20", "", ""},
      {"05/И03-01/21", "", ""},
      {"07/И01-01/24", "", ""},
      {"07/И01-01/25", "", ""},
      {"07/И12-72/48", "", ""},
      {"07/И12-73/49", "", ""},
      {"05/И22-79/50", "", ""},
      // Devices that event 29 has no unit for.
      {"05/И81-05/29", "", ""},
  };
  for (const LineCase& c : cases) {
    const QString record = QString::fromUtf8(c.record);
    SCOPED_TRACE(c.record);
    const JournalEntry entry = DecodeEvent(record, kAt);
    ASSERT_EQ(entry.kind, JournalEntry::Kind::Line);
    const QString expected = QStringLiteral("\u0410") + record + QStringLiteral("    ") + kStamp +
                             QStringLiteral("        ") + QString::fromUtf8(c.message);
    EXPECT_EQ(entry.line, expected);
    EXPECT_EQ(latinLetters(entry.line), QString::fromLatin1(c.latin));
  }
}

// Switching a detector on or off is written back only for a detector (an "И" object numbered 01
// to 60) that a console reports; never for a relay, a link unit's report or numbers 61 to 64.
TEST(JournalLineTest, OnlyADetectorOfAConsoleIsSwitched) {
  // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): a table, read in this order
  const struct {
    const char* record;
    bool switched;
    int device, line, number;
    bool on;
  } cases[] = {
      {"05/И02-05/05", true, 0, 2, 5, false},  {"05/И88-60/03", true, 8, 8, 60, true},
      {"00/И11-01/03", true, 1, 1, 1, true},   {"05/И01-61/03", false, 0, 0, 0, false},
      {"05/И01-64/05", false, 0, 0, 0, false}, {"05/И91-05/03", false, 0, 0, 0, false},
      {"05/И00-05/03", false, 0, 0, 0, false}, {"05/B26/01/03", false, 0, 0, 0, false},
      {"05/Т02/05/05", false, 0, 0, 0, false}, {"32/И02-05/05", false, 0, 0, 0, false},
      {"34/И02-05/03", false, 0, 0, 0, false}, {"36/И02-05/03", false, 0, 0, 0, false},
      {"05/И02-05/07", false, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const JournalEntry entry = DecodeEvent(QString::fromUtf8(c.record), kAt);
    ASSERT_EQ(entry.kind, JournalEntry::Kind::Line);
    ASSERT_EQ(entry.detector.has_value(), c.switched);
    if (!c.switched) continue;
    EXPECT_EQ(entry.detector->source, QString::fromUtf8(c.record).left(2).toInt());
    EXPECT_EQ(entry.detector->id, *DetectorId::make(c.device, c.line, c.number));
    EXPECT_EQ(entry.detector->on, c.on);
  }
}

// Event 99 journals nothing; a record that is not 12 characters with its numbers where they
// belong is malformed (no line, no exception).
TEST(JournalLineTest, NothingToJournalAndMalformedRecords) {
  for (const char* record : {"05/И31-61/99", "07/Xyy/yy/99", "00/И01-01/99"}) {
    const JournalEntry entry = DecodeEvent(QString::fromUtf8(record), kAt);
    EXPECT_EQ(entry.kind, JournalEntry::Kind::Nothing) << record;
    EXPECT_TRUE(entry.line.isEmpty());
  }
  for (const char* record : {"33/И110-05/07", "100/И12-05/07", "07/И01-113/99", "100/Xyy/yy/99", "",
                             "05/И12-05/7", "AB/И12-05/07", "05/И12-05/0x", "05/И12-05/ 7"}) {
    const JournalEntry entry = DecodeEvent(QString::fromUtf8(record), kAt);
    EXPECT_EQ(entry.kind, JournalEntry::Kind::Malformed) << record;
    EXPECT_TRUE(entry.line.isEmpty());
    EXPECT_FALSE(entry.detector.has_value());
  }
}

// From the frame to the line, as the Part's own example has it.
TEST(JournalLineTest, FrameToLine) {
  ReceivedFrame f;
  f.bytes = {0x20, 33, 0x94, 0x11, 0x04};
  f.length = 7;
  const JournalEntry entry = DecodeEvent(BuildEventRecord(f).text, kAt);
  EXPECT_EQ(entry.line, QStringLiteral("\u041033/И12-05/07    14.12.2026 10:15:02        "
                                       "A33: ПОЖАР ИЗВЕЩАТЕЛЯ И12-05"));
}

// The time is written in one fixed form, whatever the locale.
TEST(JournalLineTest, TimestampForm) {
  for (const QLocale& locale : kalvo::test::foreignLocales()) {
    SCOPED_TRACE(locale.name().toStdString());
    const kalvo::test::ScopedLocale foreign(locale);
    EXPECT_EQ(journalTimestamp(QDateTime(QDate(2026, 12, 17), QTime(21, 5, 9))),
              QStringLiteral("17.12.2026 21:05:09"));
  }
  EXPECT_EQ(journalTimestamp(QDateTime(QDate(2027, 1, 5), QTime(7, 3, 9))),
            QStringLiteral("05.01.2027 07:03:09"));
  EXPECT_EQ(journalTimestamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))),
            QStringLiteral("31.12.2026 23:59:59"));
}

}  // namespace
}  // namespace kalvo::service::test
