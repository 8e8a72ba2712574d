/*
 * Turns the failure and fire archives kept in the menu bank into text lines. archiveWalk reads the
 * big-endian position word and lists record addresses from that record towards lower addresses,
 * wrapping within the archive. archiveLine writes each record's BCD time and then its event.
 * Detector codes are looked up through the detector's slot, the zone-name table and the text in
 * the configuration bank. Other codes map to fixed texts chosen by archive kind. archiveText ends
 * each line with CR LF, and the export functions save the result under the archive's suffix. Every
 * image read goes through byteAt.
 */
#include "configurator/image/decoder/archiveexport.h"

#include <array>

#include "common/paths.h"
#include "common/textcodec.h"
#include "configurator/image/decoder/displaytext.h"
#include "configurator/image/imagebytes.h"
#include "configurator/image/imagelayout.h"
#include "configurator/image/lcdcharset.h"

namespace kalvo {
namespace {

// Records per archive, used for both kinds. A position word at or above it yields an empty walk.
constexpr int kArchiveCapacity = 1000;
// Event codes 0 to 59 are detector slots of a line. Codes from 60 on are the fixed events of
// fireEvent and failureEvent.
constexpr int kLastDetectorCode = 59;
// The direction records start this many pages after the page named by the last line entry, which
// extinguishingEvent reads before the second copy.
constexpr std::size_t kDirectionPageAfterLastLine = 5;
constexpr std::size_t kSecondCopyToLastEntry = 3;    // E(N) lies three bytes before the copy
constexpr int kLastDirection = kDirectionCount - 1;  // source byte of an extinguishing event

// Every read of the archive export wraps inside the image.
std::uint8_t byteAt(const ConfigImage& image, std::size_t address) {
  // The modulo keeps every address a record or field yields inside the 64 KB, so 0x10002 reads
  // 0x0002.
  return image.bytes()[address % kImageSize];
}

QByteArray ansi(const QString& text) { return cp1251::encodeLossy(text); }

QByteArray number(unsigned value) { return QByteArray::number(value); }

QByteArray twoDigitNumber(unsigned value) {
  return QByteArray::number(value).rightJustified(2, '0');
}

// `count` display characters from an address, each through LcdToAnsi; stops before a 0 byte when
// `stopAtZero`.
QByteArray displayText(const ConfigImage& image, std::size_t address, std::size_t count,
                       bool stopAtZero) {
  QByteArray text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t c = byteAt(image, address + i);
    if (stopAtZero && c == 0) break;
    text.append(static_cast<char>(LcdToAnsi(c)));
  }
  return blankControlBytes(text);
}

const QByteArray& blankZone() {
  static const QByteArray blanks(static_cast<qsizetype>(kZoneNameSize), ' ');
  return blanks;
}

// The header the export reads its tables through; a whole image always holds it.
ImageHeader headerOf(const ConfigImage& image) {
  return ImageHeader::decode(image.bytes()).value();
}

// The 16 characters of zone number index + 1, through the header's zone-name table.
QByteArray zoneName(const ConfigImage& image, unsigned index) {
  const std::size_t table = headerOf(image).zoneNameTableAddress();
  return displayText(image, table + index * kZoneNameSize, kZoneNameSize, false);
}

QByteArray sourceText(std::uint8_t source) {
  // With bit 7 set, the source is a relay unit numbered source / 16 - 8: 0x90 (144) gives 144 / 16
  // - 8 = 1, "БРВУ1". Otherwise source / 8 is the device: 0 is the console, and source 26 gives
  // "ППКП3".
  if (bitField(source, 7, 1) != 0) {
    return ansi(QStringLiteral("БРВУ")) + number(source / 16U - 8U) + "   ";
  }
  if (source / 8U == 0) return ansi(QStringLiteral("ПУ-П    "));
  return ansi(QStringLiteral("ППКП")) + number(source / 8U) + "   ";
}

QByteArray linePosition(std::uint8_t source) {
  return number(source / 8U) + number(source % 8U + 1U);
}

QByteArray detectorEvent(const ConfigImage& image, std::uint8_t source, int code) {
  static const std::array<QByteArray, 8> kTypeLetters = {
      ansi(QStringLiteral("д ")), ansi(QStringLiteral("т ")), ansi(QStringLiteral("р ")),
      ansi(QStringLiteral("п ")), ansi(QStringLiteral("к ")), ansi(QStringLiteral("о ")),
      ansi(QStringLiteral("ш ")), ansi(QStringLiteral("  ")),
  };
  // Codes are zero-based slots, so code 4 on source 26 gives "D33/05".
  const auto detector = static_cast<unsigned>(code) + 1U;
  QByteArray text = "D" + linePosition(source) + "/" + twoDigitNumber(detector);
  // The slot lies on the source's page, one kSlotSize step per code. Its bytes are read through
  // byteAt, so a slot near 0xFFFF wraps rather than leaving the image.
  const std::size_t address = source * kPageSize + static_cast<std::size_t>(code) * kSlotSize;
  std::array<std::uint8_t, TDetectorEntry::kSize> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = byteAt(image, address + i);
  const TDetectorEntry entry = TDetectorEntry::decode(bytes, 0).value();
  text += kTypeLetters[entry.type];
  // A text address whose high byte is 0xFF marks a slot without text. The line then repeats the
  // line and detector numbers in place of the zone and text.
  if (highByte(entry.textAddress) == 0xFF) {
    return text + ansi(QStringLiteral("ЛИНИЯ ")) + linePosition(source) +
           ansi(QStringLiteral(" ДАТЧИК ")) + "/" + twoDigitNumber(detector);
  }
  // Zone value 256 marks a detector whose zone matched no name: it has no zone to show (its low
  // eight bits would name zone 1).
  text += entry.zoneValue == TDetectorEntry::kNoZoneMatch ? blankZone()
                                                          : zoneName(image, entry.zoneIndex());
  // The text runs to at most kMaxTextLength characters and ends early at a 0 byte.
  text += displayText(image, entry.textAddress, kMaxTextLength, true);
  return text;
}

// "АСПТ" and the zone of direction source + 1, as its record names it; blanks for a source that
// names no direction.
QByteArray extinguishingEvent(const ConfigImage& image, std::uint8_t source, const QString& what) {
  QByteArray text = ansi(QStringLiteral("АСПТ    "));
  // Only the source byte is checked. The record it picks and that record's zone byte are used as
  // the image holds them.
  if (source > kLastDirection) return text + blankZone() + ansi(what);
  const std::size_t copy = headerOf(image).secondCopyAddress();
  // The byte three before the second copy, taken modulo the image size so that a copy at the very
  // start still reads inside the image.
  const std::size_t lastLine = byteAt(image, copy + kImageSize - kSecondCopyToLastEntry);
  // The record's page is lastLine + 5, so lastLine 0x12 gives page 0x17. Byte 1 of the record is
  // the zone index handed to zoneName.
  const std::size_t record =
      (lastLine + kDirectionPageAfterLastLine) * kPageSize + source * TDirectionRecord::kSize;
  return text + zoneName(image, byteAt(image, record + 1)) + ansi(what);
}

QByteArray fireEvent(const ConfigImage& image, std::uint8_t source, int code) {
  // These are the only codes above the detectors that the fire archive names. Any other code
  // leaves the event blank after the time.
  switch (code) {
    case 62:
      // The relay number is source % 8 + 1, following the device given by sourceText.
      return sourceText(source) + ansi(QStringLiteral("РЕЛЕ ")) + number(source % 8U + 1U);
    case 71:
      return ansi(QStringLiteral("АСПТ    РУЧНОЙ ПУСК"));
    case 72:
      return extinguishingEvent(image, source, QStringLiteral("ПОДАЧА ОТВ"));
    default:
      return {};
  }
}

QByteArray failureEvent(const ConfigImage& image, std::uint8_t source, int code) {
  const auto withSource = [&](const QString& text) { return sourceText(source) + ansi(text); };
  const auto extinguishing = [&](const QString& text) {
    return extinguishingEvent(image, source, text);
  };
  // Codes 72 and 80 to 85 name a direction through extinguishingEvent, and 64, 65 and 90 carry no
  // source. Codes 60 to 63 and 66 to 70 name the device through sourceText.
  switch (code) {
    case 60:
      return withSource(QStringLiteral("НЕТ СВЯЗИ С ПРИБОРОМ "));
    case 61:
      return withSource(QStringLiteral("ЗАМЫКАНИЕ ЛИНИИ ")) + number(source % 8U + 1U);
    case 62:
      return withSource(QStringLiteral("РЕЛЕ ")) + number(source % 8U + 1U);
    case 63:
      return withSource(QStringLiteral("АВАРИЯ ПИТАНИЯ"));
    case 64:
      // Cyrillic А and В.
      return ansi(QStringLiteral("        КАНАЛ СВЯЗИ \u04101/\u04121"));
    case 65:
      return ansi(QStringLiteral("        ВНЕШНЯЯ КОММУНИКАЦИЯ"));
    case 66:
      return withSource(QStringLiteral("ОСНОВНОЕ ПИТАНИЕ "));
    case 67:
      return withSource(QStringLiteral("РЕЗЕРВНОЕ ПИТАНИЕ "));
    case 68:
      return withSource(QStringLiteral("АККУМУЛЯТОР РАЗРЯЖЕН "));
    case 69:
      return withSource(QStringLiteral("ЗАРЯДНОЕ УСТРОЙСТВО "));
    case 70:
      return withSource(QStringLiteral("ИСТОЧНИК ПИТАНИЯ "));
    case 72:
      return extinguishing(QStringLiteral("ПОДАЧА ОТВ"));
    case 80:
      return extinguishing(QStringLiteral("ЦЕПЬ ПОДАЧИ ОТВ"));
    case 81:
      return extinguishing(QStringLiteral("ЦЕПЬ БЛОКИРОВКИ"));
    case 82:
      return extinguishing(QStringLiteral("ЦЕПЬ ПОДАЧИ ОТВ 2-Я ОЧЕРЕДЬ"));
    case 83:
      return extinguishing(QStringLiteral("ЦЕПЬ УТЕЧКИ ОТВ"));
    case 84:
      return extinguishing(QStringLiteral("ЦЕПЬ ОПОВЕЩЕНИЯ 1"));
    case 85:
      return extinguishing(QStringLiteral("ЦЕПЬ ОПОВЕЩЕНИЯ 2"));
    case 90:
      return ansi(QStringLiteral("        СИСТЕМНОЕ ВРЕМЯ"));
    // An unknown code gives an empty event, so its line holds the time alone.
    default:
      return {};
  }
}

void exportArchive(const ConfigImage& image, const QString& basePath, ArchiveKind kind) {
  const QString path = archivePath(basePath, kind);
  saveWholeFile(path, archiveText(image, kind));
}

}  // namespace

int TArchiveRecord::eventCode() const {
  // With bit 7 set, event 0xC8 gives 0x08 = 8. With bit 7 clear, event 0x48 gives 72, and bit 6
  // counts only in that case.
  return static_cast<int>(bitField(event, 7, 1) != 0 ? bitField(event, 0, 6)
                                                     : bitField(event, 0, 7));
}

TArchiveRecord TArchiveRecord::read(const ConfigImage& image, std::size_t address) {
  std::array<std::uint8_t, kSize> b{};
  // Each byte goes through byteAt, so a record at 0xFFFC takes its last four bytes from 0x0000 on.
  for (std::size_t i = 0; i < kSize; ++i) b[i] = byteAt(image, address + i);
  // Image order is day, month, hour, minute, year, source, event, spare, matching the field order
  // of the struct.
  return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
}

const ArchivePlace& archivePlace(ArchiveKind kind) {
  // Static locals are built once and returned by reference, so a caller may keep the reference.
  static const ArchivePlace failure{MenuBank.start + kFailureArchivePositionOffset,
                                    MenuBank.start + kFailureArchiveOffset, kArchiveCapacity,
                                    QStringLiteral("_АрхивОтказов.txt")};
  static const ArchivePlace fire{MenuBank.start + kFireArchivePositionOffset,
                                 MenuBank.start + kFireArchiveOffset, kArchiveCapacity,
                                 QStringLiteral("_АрхивПожаров.txt")};
  return kind == ArchiveKind::Failure ? failure : fire;
}

QString BcdToText(std::uint8_t value) {
  return QString::number(bitField(value, 4, 4)) + QString::number(bitField(value, 0, 4));
}

std::vector<std::size_t> archiveWalk(const ConfigImage& image, ArchiveKind kind) {
  const ArchivePlace& place = archivePlace(kind);
  // The high byte is at positionWord: bytes 0x01 0x2C give position 300.
  const std::uint16_t position =
      bigEndianWord(byteAt(image, place.positionWord), byteAt(image, place.positionWord + 1));
  std::vector<std::size_t> walk;
  // A position the console cannot hold: no walk rather than one through foreign bytes.
  if (position >= place.capacity) return walk;
  // Position 300 of the failure archive starts at 0xB000 + 8 * 300 = 0xB960.
  const std::size_t start = place.base + TArchiveRecord::kSize * position;
  std::size_t p = start;
  do {
    // The walk stops at the first record whose day byte is 0xFF, so nothing past it is listed.
    if (TArchiveRecord::read(image, p).empty()) break;
    walk.push_back(p);
    // A step down from record 0 goes to record 999, so the walk stays in the archive. Because it
    // stops on reaching start again, each record is listed at most once.
    p = p == place.base ? place.lastRecord() : p - TArchiveRecord::kSize;
  } while (p != start);
  return walk;
}

QByteArray archiveLine(const ConfigImage& image, const TArchiveRecord& record, ArchiveKind kind) {
  QByteArray line;
  line.reserve(80);  // a detector's line with its zone and text
  // The time as BcdToText writes each byte, straight into the line: an export has up to a
  // thousand lines.
  const auto appendBcd = [&line](std::uint8_t value, char after) {
    for (const auto nibble : {bitField(value, 4, 4), bitField(value, 0, 4)}) {
      // These are the same digits BcdToText gives, without building QStrings. A nibble from 10 to
      // 15 writes '1' and then nibble % 10, so 0x1B appends "111".
      if (nibble >= 10) line.append('1');
      line.append(static_cast<char>('0' + nibble % 10));
    }
    line.append(after);
  };
  // The file's order is day.month.year hour:minute, which differs from the record's order, where
  // hour and minute come before year.
  appendBcd(record.day, '.');
  appendBcd(record.month, '.');
  appendBcd(record.year, ' ');
  appendBcd(record.hour, ':');
  appendBcd(record.minute, ' ');
  const int code = record.eventCode();
  // Detector codes read alike in both archives; only codes above 59 depend on the kind.
  if (code <= kLastDetectorCode) {
    line += detectorEvent(image, record.source, code);
  } else {
    line += kind == ArchiveKind::Fire ? fireEvent(image, record.source, code)
                                      : failureEvent(image, record.source, code);
  }
  return line;
}

QByteArray archiveText(const ConfigImage& image, ArchiveKind kind) {
  QByteArray text;
  for (const std::size_t address : archiveWalk(image, kind)) {
    text += archiveLine(image, TArchiveRecord::read(image, address), kind);
    // Every line, the last included, ends in CR LF, and an empty walk gives an empty text.
    text += "\r\n";
  }
  return text;
}

QString archivePath(const QString& basePath, ArchiveKind kind) {
  // basePath "site" gives "site_АрхивПожаров.txt" for the fire archive.
  return basePath + archivePlace(kind).fileSuffix;
}

void ExportFailureArchive(const ConfigImage& image, const QString& basePath) {
  exportArchive(image, basePath, ArchiveKind::Failure);
}

void ExportFireArchive(const ConfigImage& image, const QString& basePath) {
  exportArchive(image, basePath, ArchiveKind::Fire);
}

}  // namespace kalvo
