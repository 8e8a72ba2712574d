/*
 * Tests the export of a configuration image's failure and fire archives: how records are walked
 * from a position word, how each 8-byte record becomes a text line, and how both text files are
 * written. The helpers write the position word and fill records straight into a ConfigImage at
 * fixed bases. The ArchiveLines fixture builds zone names, detectors and a direction, so each line
 * can be compared byte for byte in the ANSI encoding. The last test checks that a table or record
 * running past the image's last byte goes on at address 0.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "common/errors.h"
#include "configurator/image/decoder/archiveexport.h"
#include "tests/configurator/image/decoder/decodertest.h"
#include "tests/configurator/image/decoder/imagebuilder.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::ImageBuilder;

// Record k of an archive starts at its base plus 8 * k, so record 999 of the failure archive ends
// at 0xCF40, well before the fire archive's position word at 0xCFFE.
constexpr std::size_t kFailureBase = 0xB000;
constexpr std::size_t kFireBase = 0xD000;

std::size_t baseOf(ArchiveKind kind) {
  return kind == ArchiveKind::Failure ? kFailureBase : kFireBase;
}

// The position word sits in the two bytes just below the archive's base, high byte first: position
// 999 is written as 0x03, 0xE7.
void setPosition(ConfigImage& image, ArchiveKind kind, std::uint16_t position) {
  const std::size_t word = baseOf(kind) - 2;
  image.set(word, static_cast<std::uint8_t>(position >> 8));
  image.set(word + 1, static_cast<std::uint8_t>(position & 0xFF));
}

// Record k holds k in its minute and source bytes, so that a walk can be read back.
void fill(ConfigImage& image, ArchiveKind kind, const std::vector<int>& records) {
  for (const int k : records) {
    // Byte 3 of a record is its minute and byte 5 its source, so record 999 stores 0xE7 and 0x03
    // and the test recovers k from the address alone; byte 6 holds event 100, a code neither
    // archive lists.
    const std::size_t at = baseOf(kind) + 8 * static_cast<std::size_t>(k);
    const std::uint8_t bytes[] = {0x01, 0x02,
                                  0x03, static_cast<std::uint8_t>(k & 0xFF),
                                  0x09, static_cast<std::uint8_t>(k >> 8),
                                  100,  0};
    for (std::size_t i = 0; i < 8; ++i) image.set(at + i, bytes[i]);
  }
}

// Counts down and includes both ends, e.g. range(3, 0) gives 3, 2, 1, 0; it is empty when from <
// to.
std::vector<int> range(int from, int to) {  // from, from - 1 ... to
  std::vector<int> out;
  for (int k = from; k >= to; --k) out.push_back(k);
  return out;
}

std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each BCD nibble is written as its own decimal number, so a nibble above 9 takes two digits: 0x3A
// gives "3" then "10", i.e. "310", and 0xFF gives "1515".
TEST(ArchiveExport, BcdToText) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0x00, "00"},  {0x05, "05"},  {0x27, "27"},  {0x99, "99"},
      {0x3A, "310"}, {0xA0, "100"}, {0x9F, "915"}, {0xFF, "1515"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(BcdToText(value), text) << int{value};
}

// The walk starts at the designated record, goes down to 0, wraps to record 999 and stops at the
// first empty record or once all 1000 records are visited. A position of 1000 or more, including
// 0xFFFF, yields nothing, as does an empty designated record.
TEST(ArchiveExport, WalkFromThePositionDownAndAroundOnce) {
  const std::vector<int> all = range(999, 0);
  struct Case {
    const char* name;
    ArchiveKind kind;
    std::uint16_t position;
    std::vector<int> filled;
    std::vector<int> walk;
  } cases[] = {
      {"empty archive", ArchiveKind::Failure, 0, {}, {}},
      {"designated record empty", ArchiveKind::Failure, 5, range(4, 0), {}},
      {"not wrapped: stops at the empty last slot", ArchiveKind::Failure, 3, range(3, 0),
       range(3, 0)},
      {"wrapped, then an empty record",
       ArchiveKind::Failure,
       1,
       {0, 1, 999, 998},
       {1, 0, 999, 998}},
      {"full: every record once", ArchiveKind::Failure, 5, all, concat(range(5, 0), range(999, 6))},
      {"full from the last record", ArchiveKind::Failure, 999, all, range(999, 0)},
      {"position beyond the capacity", ArchiveKind::Failure, 1000, {1000, 1001}, {}},
      {"position word of an erased memory", ArchiveKind::Failure, 0xFFFF, all, {}},
      {"fire archive, full from record 0", ArchiveKind::Fire, 0, all, concat({0}, range(999, 1))},
      {"fire archive beyond its capacity", ArchiveKind::Fire, 1000, {1000, 1001}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageBuilder b(Composition{8, {}});
    ConfigImage& image = b.image();
    setPosition(image, c.kind, c.position);
    fill(image, c.kind, c.filled);
    // The other archive is full and must not matter.
    const ArchiveKind other =
        c.kind == ArchiveKind::Failure ? ArchiveKind::Fire : ArchiveKind::Failure;
    // Filling the other archive completely makes sure the walk reads neither its records nor its
    // position word.
    fill(image, other, all);
    std::vector<int> walked;
    for (const std::size_t address : archiveWalk(image, c.kind)) {
      // Turns each walked address back into a record index, e.g. 0xB000 + 40 gives record 5.
      walked.push_back(static_cast<int>((address - baseOf(c.kind)) / 8));
    }
    EXPECT_EQ(walked, c.walk);
  }
}

// Console and panel 1 of 8 lines: line code and line index agree, page 10 is panel 1, line 3.
class ArchiveLines : public ::testing::Test {
 protected:
  // Zone value 2 of a detector shows the name set at index 3, and zone value 4 the name at index
  // 5; the tab in that name is printed as a blank.
  ArchiveLines() : b(Composition{8, {8}}) {
    b.zoneName(3, test::ansi(QStringLiteral("ЗАЛ")));
    b.bytes(b.layout().zoneName(5), {'A', '\t', 'B'});
    TDetectorEntry noText;
    noText.switchedOff = false;
    noText.type = 1;
    noText.zoneValue = 2;
    b.detector(1, 3, 5, noText);
    b.detector(1, 3, 6, 3, 2, test::ansi(QStringLiteral("ВХОД")));
    b.detector(1, 3, 7, 0, 256, test::ansi(QStringLiteral("ВХОД")));
    // Its 25-character text is cut to 20 in the line, and "X\x01Y" on the next line is printed as
    // "X Y".
    b.detector(1, 3, 8, 7, 2, QByteArray(25, 'X'));
    b.detector(1, 3, 9, 6, 4, QByteArray("X\x01Y"));
    TDirectionRecord direction;
    direction.zone = 2;
    direction.start = {0x80, 0};
    direction.defined = true;
    b.direction(2, direction);
  }

  QByteArray line(ArchiveKind kind, std::uint8_t source, std::uint8_t event) {
    // Bytes are day, month, hour, minute, year, source, event, then an unused byte, so every line
    // starts "05.03.09 14:27 ".
    const TArchiveRecord record{0x05, 0x03, 0x14, 0x27, 0x09, source, event, 0xFF};
    return archiveLine(b.image(), record, kind);
  }

  ImageBuilder b;
};

const QString kDate = QStringLiteral("05.03.09 14:27 ");
// The stored texts use Cyrillic letters, but the expected lines carry Latin A, B, X and O in their
// place, so these constants spell them that way.
const QString kHall = test::padded(QStringLiteral("\u0417A\u041B"), 16);  // ЗАЛ, Latin A
const QString kEntrance = QStringLiteral("BXO\u0414");                    // ВХОД
const QString kNoZone = test::padded({}, 16);

// The event code is taken without bit 7, so 0x85 acts as 5 and 0xBE as 62. Failure and fire
// archives list different codes, and a code its archive does not list yields the date and time
// alone.
TEST_F(ArchiveLines, EveryEventKindByteForByte) {
  const ArchiveKind failure = ArchiveKind::Failure;
  const ArchiveKind fire = ArchiveKind::Fire;
  struct Case {
    ArchiveKind kind;
    std::uint8_t source;
    std::uint8_t event;
    QString text;  // after the date and time
  } cases[] = {
      // Detectors of line 13 (source 10): slot c is detector c + 1.
      {failure, 10, 4, "D13/05т ЛИНИЯ 13 ДАТЧИК /05"},
      {failure, 10, 0x85, "D13/06п " + kHall + kEntrance},  // bit 7 set: code 5
      {failure, 10, 6, "D13/07д " + kNoZone + kEntrance},   // zone value 256: no zone
      {failure, 10, 7, "D13/08  " + kHall + QString(20, QLatin1Char('X'))},
      {failure, 10, 8, "D13/09ш " + test::padded("A B", 16) + "X Y"},
      {fire, 10, 4, "D13/05т ЛИНИЯ 13 ДАТЧИК /05"},
      // Devices.
      {failure, 2, 60, "ПУ-П    НЕТ СВЯЗИ С ПРИБОРОМ "},
      {failure, 10, 61, "ППКП1   ЗАМЫКАНИЕ ЛИНИИ 3"},
      {failure, 0xA3, 62, "БРВУ2   РЕЛЕ 4"},
      {failure, 0xA3, 0xBE, "БРВУ2   РЕЛЕ 4"},
      {fire, 10, 62, "ППКП1   РЕЛЕ 3"},
      {failure, 10, 63, "ППКП1   АВАРИЯ ПИТАНИЯ"},
      {failure, 10, 64, "        КАНАЛ СВЯЗИ \u04101/\u04121"},
      {failure, 10, 65, "        ВНЕШНЯЯ КОММУНИКАЦИЯ"},
      {failure, 0, 66, "ПУ-П    ОСНОВНОЕ ПИТАНИЕ "},
      {failure, 0x47, 67, "ППКП8   РЕЗЕРВНОЕ ПИТАНИЕ "},
      {failure, 10, 68, "ППКП1   АККУМУЛЯТОР РАЗРЯЖЕН "},
      {failure, 10, 69, "ППКП1   ЗАРЯДНОЕ УСТРОЙСТВО "},
      {failure, 10, 70, "ППКП1   ИСТОЧНИК ПИТАНИЯ "},
      {failure, 10, 90, "        СИСТЕМНОЕ ВРЕМЯ"},
      // Extinguishing: the zone of direction source + 1.
      {failure, 1, 72, "АСПТ    " + kHall + "ПОДАЧА ОТВ"},
      {fire, 1, 72, "АСПТ    " + kHall + "ПОДАЧА ОТВ"},
      {failure, 1, 80, "АСПТ    " + kHall + "ЦЕПЬ ПОДАЧИ ОТВ"},
      {failure, 1, 81, "АСПТ    " + kHall + "ЦЕПЬ БЛОКИРОВКИ"},
      {failure, 1, 82, "АСПТ    " + kHall + "ЦЕПЬ ПОДАЧИ ОТВ 2-Я ОЧЕРЕДЬ"},
      {failure, 1, 83, "АСПТ    " + kHall + "ЦЕПЬ УТЕЧКИ ОТВ"},
      {failure, 1, 84, "АСПТ    " + kHall + "ЦЕПЬ ОПОВЕЩЕНИЯ 1"},
      {failure, 1, 85, "АСПТ    " + kHall + "ЦЕПЬ ОПОВЕЩЕНИЯ 2"},
      {failure, 9, 72, "АСПТ    " + kNoZone + "ПОДАЧА ОТВ"},  // no direction 10
      {fire, 1, 71, "АСПТ    РУЧНОЙ ПУСК"},
      // Codes an archive does not list: the date and time alone.
      {failure, 1, 71, ""},
      {failure, 1, 100, ""},
      {fire, 10, 60, ""},
      {fire, 10, 0xFF, ""},  // code 63
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(line(c.kind, c.source, c.event), test::ansi(kDate + c.text));
  }
}

TEST_F(ArchiveLines, ExportWritesBothFilesBesideTheConfiguration) {
  ConfigImage& image = b.image();
  setPosition(image, ArchiveKind::Failure, 1);
  // Record 0's day 0x3A comes out as "310" in the second line. Position 1 makes the walk read
  // record 1, then record 0, then record 999, which is all zeros and ends the walk.
  const std::uint8_t failures[][8] = {
      {0x3A, 0x12, 0x23, 0x59, 0x99, 10, 4, 0},  // record 0
      {0x01, 0x02, 0x00, 0x00, 0x10, 0, 65, 0},  // record 1, the one designated
  };
  for (std::size_t k = 0; k < 2; ++k) {
    for (std::size_t i = 0; i < 8; ++i) image.set(kFailureBase + 8 * k + i, failures[k][i]);
  }
  setPosition(image, ArchiveKind::Fire, 0);  // fire archive empty
  test::TempFolder folder;
  const QString base = folder.file(QStringLiteral("obj"));
  // The fire archive is empty, so this old content must be replaced by an empty file, not kept or
  // appended to.
  test::writeBytes(base + QStringLiteral("_АрхивПожаров.txt"), "old text");

  ExportFailureArchive(image, base);
  ExportFireArchive(image, base);
  EXPECT_EQ(test::readBytes(base + QStringLiteral("_АрхивОтказов.txt")),
            test::crlfLines({"01.02.10 00:00         ВНЕШНЯЯ КОММУНИКАЦИЯ",
                             "310.12.99 23:59 D13/05т ЛИНИЯ 13 ДАТЧИК /05"}));
  EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("_АрхивПожаров.txt")));
  EXPECT_EQ(test::readBytes(base + QStringLiteral("_АрхивПожаров.txt")), QByteArray());
  // Exactly the two archive files exist afterwards: no temporary or backup file is left beside
  // them.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ArchiveLines, AFileThatCannotBeWrittenIsReported) {
  test::TempFolder folder;
  const QString base = folder.file(QStringLiteral("obj"));
  const QString path = base + QStringLiteral("_АрхивОтказов.txt");
  // A directory with the archive's file name makes the write fail, so the export must throw
  // FileWriteError naming the path and create no file.
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("obj_АрхивОтказов.txt")));
  try {
    ExportFailureArchive(b.image(), base);
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.message(), "Unable to write to " + path);
  }
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST(ArchiveExport, ReadsWrapInsideTheImage) {
  // A zone-name table at the image's last bytes goes on at its first; so does a record.
  ImageBuilder b(Composition{8, {}});
  ConfigImage& image = b.image();
  b.detector(0, 2, 2, 0, 0, "Q");
  b.bytes(kImageHeaderAddress, {0xFF});
  // The two header bytes set here make the zone-name table start at 0xFFF8; zone 0's 16-byte name
  // takes 8 bytes from the image's end and 8 from address 0, giving "ABCDEFGHIJKLMNOP" before the
  // text "Q".
  b.bytes(kImageHeaderAddress + 3, {0xF8});  // zone names from 0xFFF8
  b.bytes(0xFFF8, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
  b.bytes(0x0000, {'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'});
  const TArchiveRecord record{0x01, 0x01, 0x01, 0x01, 0x01, 1, 1, 0};
  EXPECT_EQ(archiveLine(image, record, ArchiveKind::Fire),
            "01.01.01 01:01 D02/02" + test::ansi("д ") + "ABCDEFGHIJKLMNOPQ");
  // A record read at 0xFFFC has its minute at 0xFFFF, its year at 0x0000 and its source at 0x0001,
  // hence 'H', 'I' and 'J'.
  const TArchiveRecord wrapped = TArchiveRecord::read(image, 0xFFFC);
  EXPECT_EQ(wrapped.minute, 'H');
  EXPECT_EQ(wrapped.year, 'I');
  EXPECT_EQ(wrapped.source, 'J');
}

}  // namespace
}  // namespace kalvo
