#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "configurator/image/configimage.h"

// The console's failure and fire archives as text files beside a configuration read from it:
// one line per record, Windows-1251, CR LF. Every read of the image wraps inside it, and a walk
// never leaves its archive, whatever the bytes hold.
namespace kalvo {

// `TArchiveRecord`: one event of an archive.
struct TArchiveRecord {
  static constexpr std::size_t kSize = 8;
  static constexpr std::uint8_t kNoRecord = 0xFF;  // in the day byte

  std::uint8_t day = kNoRecord;  // packed BCD, as are the next four
  std::uint8_t month = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t year = 0;    // last two digits
  std::uint8_t source = 0;  // line code, relay unit and relay, or direction - 1
  std::uint8_t event = 0;
  std::uint8_t spare = 0;  // not read

  bool empty() const { return day == kNoRecord; }
  // Bits 0 to 5 when bit 7 is set, bits 0 to 6 otherwise.
  int eventCode() const;

  // The record at an image address; its bytes wrap past 0xFFFF.
  static TArchiveRecord read(const ConfigImage& image, std::size_t address);
  bool operator==(const TArchiveRecord&) const = default;
};

enum class ArchiveKind { Failure, Fire };

struct ArchivePlace {
  std::size_t positionWord;  // image address of the big-endian position word
  std::size_t base;          // image address of record 0
  int capacity;              // records; the last one lies at base + 8 * (capacity - 1)
  QString fileSuffix;

  std::size_t lastRecord() const {
    return base + TArchiveRecord::kSize * static_cast<std::size_t>(capacity - 1);
  }
};

// 0xAFFE, 0xB000, 1000 records, "_АрхивОтказов.txt"; 0xCFFE, 0xD000, "_АрхивПожаров.txt". The fire
// archive is taken to hold 1000 records too: its area repeats the failure archive's.
const ArchivePlace& archivePlace(ArchiveKind kind);

// The decimal value of the high nibble, then of the low one: 0x27 "27", 0x3A "310".
QString BcdToText(std::uint8_t value);

// Image addresses of the records the export lists, in file order: from the record the position
// word designates towards lower addresses, on from the last record after record 0, up to the
// first empty record or back at the start. A position word beyond the capacity lists nothing.
std::vector<std::size_t> archiveWalk(const ConfigImage& image, ArchiveKind kind);

// One record's line, Windows-1251, without its line end. Names and texts come from the
// configuration bank of the same image.
QByteArray archiveLine(const ConfigImage& image, const TArchiveRecord& record, ArchiveKind kind);

// The whole file: every line of the walk, each ended by CR LF.
QByteArray archiveText(const ConfigImage& image, ArchiveKind kind);

// basePath (the configuration's path without its extension) followed by the archive's suffix.
QString archivePath(const QString& basePath, ArchiveKind kind);

// Write the archive's file, replacing any file of that name through a temporary file, so that a
// failed export leaves the old file or none; a failure throws FileWriteError.
void ExportFailureArchive(const ConfigImage& image, const QString& basePath);
void ExportFireArchive(const ConfigImage& image, const QString& basePath);

}  // namespace kalvo
