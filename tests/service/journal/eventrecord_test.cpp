/*
 * Tests of BuildEventRecord, which turns one received frame into a journal text plus an optional
 * code-set flag (shortFormat) and optional debug values. A helper builds frames from the four
 * fields that matter, and expectRecords runs each table of source, code, A3 and A4 against its
 * exact expected text. One table covers the older codes and one the newer, each with its own
 * shortFormat value. A single test covers the debug code 0x2E, and a sweep over all 256 codes and
 * a sampled grid of A3 and A4 checks that every record keeps the same shape.
 */
#include "service/journal/eventrecord.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kalvo::service::test {
namespace {

// Only the source, code, A3 and A4 vary; the leading 0x20, the trailing zero and length 7 are the
// same in every frame the tests build.
ReceivedFrame frame(std::uint8_t source, std::uint8_t code, std::uint8_t a3, std::uint8_t a4) {
  ReceivedFrame f;
  f.bytes = {0x20, source, code, a3, a4, 0x00};
  f.length = 7;
  return f;
}

// One row per expected record; the name is only for the failure trace.
struct RecordCase {
  const char* name;
  std::uint8_t source, code, a3, a4;
  // The expected text is compared after QString::fromUtf8, so the letters must match the Latin or
  // Cyrillic code point, not just look alike.
  const char* record;  // UTF-8; "B" and "X", "y" are Latin, "И" and "Т" Cyrillic
};

// Every row of one table must report the same code set through shortFormat, and none may carry
// debug values, since only code 0x2E does.
void expectRecords(const std::vector<RecordCase>& cases, bool shortFormat) {
  for (const RecordCase& c : cases) {
    // The trace names the failing row, because the same EXPECTs run for every row.
    SCOPED_TRACE(c.name);
    const EventRecord r = BuildEventRecord(frame(c.source, c.code, c.a3, c.a4));
    EXPECT_EQ(r.text, QString::fromUtf8(c.record));
    EXPECT_EQ(r.shortFormat, std::optional<bool>(shortFormat));
    EXPECT_FALSE(r.debug.has_value());
  }
}

// Codes 0x80 and up: device in bits 4-6 of A3 (bits 4-7 for 0x96, where 9 and up is a flagged
// device), line - 1 in bits 0-3, number - 1 in bits 0-5 of A4.
TEST(EventRecordTest, OlderCodeSet) {
  expectRecords(
      {
          {"fire", 33, 0x94, 0x11, 0x04, "33/И12-05/07"},
          {"norm", 5, 0x80, 0x00, 0x00, "05/И01-01/00"},
          {"control", 5, 0x82, 0x00, 0x00, "05/И01-01/01"},
          {"sound off", 5, 0x84, 0x00, 0x00, "05/И01-01/02"},
          {"0x88 from the console", 5, 0x88, 0x00, 0x07, "05/И01-08/13"},
          {"0x88 from a line: object И01-01", 5, 0x88, 0x25, 0x10, "05/И01-01/12"},
          {"detector on", 5, 0x8A, 0x01, 0x04, "05/И02-05/03"},
          {"panel on", 5, 0x8A, 0x30, 0x3F, "05/И31-64/04"},
          {"detector off", 5, 0x8A, 0x81, 0x04, "05/И02-05/05"},
          {"panel off", 5, 0x8A, 0xB0, 0x3F, "05/И31-64/06"},
          {"0x3F with a flag is a detector", 5, 0x8A, 0x01, 0xBF, "05/И02-64/03"},
          {"reserve to address", 5, 0x8C, 0x12, 0x05, "05/И13-06/14"},
          {"reserve to address: taken", 5, 0x8C, 0x12, 0x85, "05/И13-06/16"},
          {"reserve to address: bit 7 first", 5, 0x8C, 0x12, 0xC5, "05/И13-06/16"},
          {"reserve to address: no reserve", 5, 0x8C, 0x12, 0x45, "05/И13-61/15"},
          {"address to reserve", 5, 0x8C, 0x92, 0x05, "05/И13-06/17"},
          {"address to reserve: no address", 5, 0x8C, 0x92, 0x45, "05/И13-06/19"},
          {"address to reserve: bit 6 first", 5, 0x8C, 0x92, 0xC5, "05/И13-06/19"},
          {"address to reserve: reserve taken", 5, 0x8C, 0x92, 0x85, "05/И13-61/18"},
          {"0x90", 5, 0x90, 0x02, 0x00, "05/И03-01/20"},
          {"0x90 flagged", 5, 0x90, 0x82, 0x00, "05/И03-01/21"},
          {"fault", 5, 0x96, 0x30, 0x04, "05/И31-05/08"},
          {"fault of number 60", 5, 0x96, 0x30, 0x3B, "05/И31-60/08"},
          {"number 61: nothing", 5, 0x96, 0x30, 0x3C, "05/И31-61/99"},
          {"power", 5, 0x96, 0x30, 0x3D, "05/И31-62/32"},
          {"relay", 5, 0x96, 0x30, 0x3E, "05/И31-63/26"},
          {"lost link", 5, 0x96, 0x30, 0x3F, "05/И31-64/09"},
          {"device 8 is not flagged", 5, 0x96, 0x80, 0x04, "05/И81-05/08"},
          {"flagged device 2", 5, 0x96, 0xA0, 0x04, "05/И21-05/29"},
          {"flagged device 6", 5, 0x96, 0xE0, 0x04, "05/И61-05/29"},
          {"0x96 flag ignores the number", 5, 0x96, 0xA0, 0x3F, "05/И21-64/29"},
          {"short circuit", 5, 0x98, 0x23, 0x00, "05/И24-01/10"},
          {"no link", 40, 0xFF, 0x00, 0x00, "40/И01-01/11"},
          {"unknown code", 5, 0x86, 0x00, 0x00, "05/И01-01/99"},
          {"other flags of A4 stay out of the number", 5, 0x94, 0x00, 0xC4, "05/И01-05/07"},
          // Too long to journal: the line nibble or the source does not fit its digits.
          {"line nibble 9", 33, 0x94, 0x19, 0x04, "33/И110-05/07"},
          {"source 100", 100, 0x94, 0x11, 0x04, "100/И12-05/07"},
      },
      false);
}

// Codes below 0x80: the kind in bits 3-7 of A3, a sub-number - 1 in bits 0-2, the number in A4
// (without bits 6 and 7 when bit 7 is set).
TEST(EventRecordTest, NewerCodeSet) {
  // Worked row "detector fault": A3 0x11 gives kind 2 (0x11 >> 3) and sub-number 1, shown as 2,
  // hence И22. A4 0x04 shows as 05. With bit 7 set, as in 0x85, bits 6 and 7 are dropped, leaving
  // 0x05.
  expectRecords(
      {
          {"relay of a relay unit", 5, 0x23, 0x49, 0x05, "05/B26/01/26"},
          {"relay unit, number of two digits", 5, 0x23, 0x49, 0x0A, "05/B21/11/26"},
          {"relay unit with a flag", 5, 0x23, 0x49, 0x85, "05/B21/06/26"},
          {"detector fault", 5, 0x23, 0x11, 0x04, "05/И22-05/08"},
          {"device 8", 5, 0x23, 0x47, 0x04, "05/И88-05/08"},
          {"lost link", 5, 0x23, 0x11, 0x3C, "05/И22-61/09"},
          {"relay", 5, 0x23, 0x11, 0x3E, "05/И22-63/26"},
          {"power", 5, 0x23, 0x11, 0x42, "05/И22-67/32"},
          {"power, last", 5, 0x23, 0x11, 0x46, "05/И22-71/32"},
          {"0x4E", 5, 0x23, 0x11, 0x4E, "05/И22-79/50"},
          {"0x53", 5, 0x23, 0x11, 0x53, "05/И22-84/50"},
          {"0x54", 5, 0x23, 0x11, 0x54, "05/И22-85/26"},
          {"0x58", 5, 0x23, 0x11, 0x58, "05/И22-89/26"},
          {"0x3D: nothing", 5, 0x23, 0x11, 0x3D, "05/И22-62/99"},
          {"0x59: nothing", 5, 0x23, 0x11, 0x59, "05/И22-90/99"},
          {"fire", 7, 0x25, 0x09, 0x04, "07/И12-05/07"},
          {"fire with a flag", 7, 0x25, 0x09, 0x84, "07/И12-05/07"},
          {"0x47", 7, 0x25, 0x09, 0x47, "07/И12-72/48"},
          {"0x48", 7, 0x25, 0x09, 0x48, "07/И12-73/49"},
          {"0x3C: nothing", 7, 0x25, 0x09, 0x3C, "07/И12-61/99"},
          {"БДУ element", 7, 0x23, 0x51, 0x04, "07/Т02/05/08"},
          {"other kinds", 7, 0x23, 0x60, 0x04, "07/Xyy/yy/99"},
          {"other kinds, any code", 7, 0x21, 0xF8, 0x00, "07/Xyy/yy/99"},
          {"control", 7, 0x20, 0x00, 0x00, "07/И01-01/01"},
          {"norm", 7, 0x21, 0x00, 0x00, "07/И01-01/00"},
          {"0x26", 7, 0x26, 0x00, 0x00, "07/И01-01/24"},
          {"0x27", 7, 0x27, 0x00, 0x00, "07/И01-01/25"},
          {"detector on", 7, 0x28, 0x00, 0x04, "07/И01-05/03"},
          {"detector off", 7, 0x29, 0x00, 0x04, "07/И01-05/05"},
          {"sound off", 7, 0x2A, 0x00, 0x00, "07/И01-01/02"},
          {"0x22", 7, 0x22, 0x00, 0x00, "07/И01-01/99"},
          {"0x24", 7, 0x24, 0x00, 0x00, "07/И01-01/99"},
          {"0x2B", 7, 0x2B, 0x00, 0x00, "07/И01-01/99"},
          {"0x00", 7, 0x00, 0x00, 0x00, "07/И01-01/99"},
          // Bits 7..6 of A4 read as a binary number: 00, 10, 11, 01.
          {"0x2C 00", 7, 0x2C, 0x00, 0x05, "07/И01-06/17"},
          {"0x2C 10", 7, 0x2C, 0x00, 0x85, "07/И01-06/18"},
          {"0x2C 11", 7, 0x2C, 0x00, 0xC5, "07/И01-06/19"},
          {"0x2C 01", 7, 0x2C, 0x00, 0x45, "07/И01-70/99"},
          {"0x2D 00", 7, 0x2D, 0x00, 0x05, "07/И01-06/14"},
          {"0x2D 10", 7, 0x2D, 0x00, 0x85, "07/И01-06/16"},
          {"0x2D 11", 7, 0x2D, 0x00, 0xC5, "07/И01-06/15"},
          {"0x2D 01", 7, 0x2D, 0x00, 0x45, "07/И01-70/99"},
          // Too long to journal: a number of three digits.
          {"number 113", 7, 0x25, 0x00, 0x70, "07/И01-113/99"},
      },
      true);
}

// The newer consoles' debug frame: its values for the debug fields, nothing to journal, and the
// code set left as it was.
TEST(EventRecordTest, DebugFrameCarriesTheDebugValues) {
  // Source 12, A3 3 and A4 0x81 come back as the debug line, sign and status.
  const EventRecord r = BuildEventRecord(frame(12, 0x2E, 3, 0x81));
  // The text does not carry the source: it starts 00 and holds the default object and event 99.
  EXPECT_EQ(r.text, QStringLiteral("00/И01-01/99"));
  // The debug code leaves shortFormat empty, so a reader keeps whichever code set it last saw.
  EXPECT_FALSE(r.shortFormat.has_value());
  ASSERT_TRUE(r.debug.has_value());
  EXPECT_EQ(r.debug->sign, 3);
  EXPECT_EQ(r.debug->status, 0x81);
  EXPECT_EQ(r.debug->line, 12);
}

// Every frame gives a record of its known shape: the source, "/", an object, "/", the event.
TEST(EventRecordTest, EveryFrameGivesARecordOfItsShape) {
  // Every code is tried, but A3 steps by 3 and A4 by 5 (86 × 52 pairs per code) to keep the run
  // short. ASSERT stops at the first bad frame and prints its values.
  for (int code = 0; code < 256; ++code) {
    for (int a3 = 0; a3 < 256; a3 += 3) {
      for (int a4 = 0; a4 < 256; a4 += 5) {
        const EventRecord r =
            BuildEventRecord(frame(63, static_cast<std::uint8_t>(code),
                                   static_cast<std::uint8_t>(a3), static_cast<std::uint8_t>(a4)));
        // A two-digit source with the shortest object gives 12 characters, as in 63/И01-01/99. The
        // overlong forms, a three-digit line or number, reach 13. The bound of 14 allows some
        // slack.
        ASSERT_GE(r.text.size(), 12) << code << ' ' << a3 << ' ' << a4;
        ASSERT_LE(r.text.size(), 14) << code << ' ' << a3 << ' ' << a4;
        // Only 0x2E may start without the source, since its text starts with 00.
        ASSERT_TRUE(r.text.startsWith(QStringLiteral("63/")) || code == 0x2E);
        // The third character from the end is always the slash, so every event code takes exactly
        // two characters, 99 included.
        ASSERT_EQ(r.text.at(r.text.size() - 3), QLatin1Char('/'));
        ASSERT_EQ(r.shortFormat.has_value(), code != 0x2E);
      }
    }
  }
}

}  // namespace
}  // namespace kalvo::service::test
