#include "service/journal/eventrecord.h"

#include <cstdint>

#include "complex/valueforms.h"

namespace kalvo::service {

namespace {

constexpr std::uint8_t kDebugCode = 0x2E;
constexpr std::uint8_t kFirstOlderCode = 0x80;
constexpr QChar kBduLetter{u'\u0422'};  // Cyrillic Т

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

bool bit(std::uint8_t byte, int n) { return ((byte >> n) & 1) != 0; }

// A detector or line element: "И", device, line, "-", two-digit number. Either digit may come
// out as two when the frame's field is larger; the record is then too long (see journalline).
QString detectorObject(int device, int line, int number) {
  return kDetectorLetter + QString::number(device) + QString::number(line) + QLatin1Char('-') +
         twoDigits(number);
}

QString record(std::uint8_t source, const QString& object, int event) {
  return twoDigits(source) + QLatin1Char('/') + object + QLatin1Char('/') + twoDigits(event);
}

// Codes 0x80 and up. A3 carries the device in bits 4-6 (bits 4-7 for 0x96) and line - 1 in
// bits 0-3, with bit 7 a flag; A4 the number - 1 in bits 0-5, with bits 6 and 7 flags.
EventRecord olderRecord(std::uint8_t source, std::uint8_t code, std::uint8_t a3, std::uint8_t a4) {
  int device = code == 0x96 ? a3 >> 4 : (a3 >> 4) & 7;
  const bool flaggedDevice = device >= 9;
  if (flaggedDevice) device -= 8;
  const int line = (a3 & 0x0F) + 1;
  int number = (a4 & 0x3F) + 1;
  QString object;  // empty: as the frame gives it

  const bool a3Flag = bit(a3, 7);
  int event = kNothingToJournal;
  switch (code) {
    case 0x80:
      event = 0;
      break;
    case 0x82:
      event = 1;
      break;
    case 0x84:
      event = 2;
      break;
    case 0x88:
      event = a3 == 0 ? 13 : 12;
      if (a3 != 0) object = detectorObject(0, 1, 1);
      break;
    case 0x8A:
      // A4 = 0x3F is the whole panel: compared with all eight bits.
      if (!a3Flag) {
        event = a4 == 0x3F ? 4 : 3;
      } else {
        event = a4 == 0x3F ? 6 : 5;
      }
      break;
    case 0x8C:
      // The two halves read the flags of A4 in a different order, as the consoles send them.
      if (!a3Flag) {
        if (bit(a4, 7)) {
          event = 16;
        } else if (bit(a4, 6)) {
          event = 15;
          number = 61;
        } else {
          event = 14;
        }
      } else {
        if (bit(a4, 6)) {
          event = 19;
        } else if (bit(a4, 7)) {
          event = 18;
          number = 61;
        } else {
          event = 17;
        }
      }
      break;
    case 0x90:
      event = a3Flag ? 21 : 20;
      break;
    case 0x94:
      event = 7;
      break;
    case 0x96:
      if (flaggedDevice) {
        event = 29;
      } else if (number <= kDetectorsPerLine) {
        event = 8;
      } else {
        switch (number) {
          case 62:
            event = 32;
            break;
          case 63:
            event = 26;
            break;
          case 64:
            event = 9;
            break;
          default:
            event = kNothingToJournal;  // 61
            break;
        }
      }
      break;
    case 0x98:
      event = 10;
      break;
    case 0xFF:
      event = 11;
      break;
    default:
      break;
  }
  if (object.isEmpty()) object = detectorObject(device, line, number);
  return EventRecord{record(source, object, event), false, std::nullopt};
}

// Event number of a newer console's code; n is A4 without its flag bits when bit 7 is set.
int newerEvent(std::uint8_t code, int kind, std::uint8_t a4, int n) {
  switch (code) {
    case 0x20:
      return 1;
    case 0x21:
      return 0;
    case 0x23:
      if (n < 0x3C) return kind == 0x48 ? 26 : 8;
      if (n == 0x3C) return 9;
      if (n == 0x3E) return 26;
      if (n >= 0x42 && n <= 0x46) return 32;
      if (n >= 0x4E && n <= 0x53) return 50;
      if (n >= 0x54 && n <= 0x58) return 26;
      return kNothingToJournal;
    case 0x25:
      if (n < 0x3C) return 7;
      if (n == 0x47) return 48;
      if (n == 0x48) return 49;
      return kNothingToJournal;
    case 0x26:
      return 24;
    case 0x27:
      return 25;
    case 0x28:
      return 3;
    case 0x29:
      return 5;
    case 0x2A:
      return 2;
    case 0x2C:
    case 0x2D: {
      // Bits 7..6 of A4 as a binary number: 00, 10, 11 and 01 are 0, 2, 3 and 1.
      static constexpr int kAddressToReserve[4] = {17, kNothingToJournal, 18, 19};  // 0x2C
      static constexpr int kReserveToAddress[4] = {14, kNothingToJournal, 16, 15};  // 0x2D
      const int flags = a4 >> 6;
      return code == 0x2C ? kAddressToReserve[flags] : kReserveToAddress[flags];
    }
    default:
      return kNothingToJournal;
  }
}

// Codes below 0x80 (but the debug frame). A3 carries the kind in bits 3-7 and a sub-number - 1
// in bits 0-2; A4 the number, with bits 6 and 7 flags when bit 7 is set.
EventRecord newerRecord(std::uint8_t source, std::uint8_t code, std::uint8_t a3, std::uint8_t a4) {
  const int kind = a3 & 0xF8;
  const int sub = (a3 & 7) + 1;
  const int n = bit(a4, 7) ? (a4 & 0x3F) : a4;
  QString object;
  if (kind < 0x48) {
    object = detectorObject(a3 >> 3, sub, n + 1);
  } else if (kind == 0x48) {
    object = a4 < 8 ? kRelayUnitObjectLetter + QString::number(sub) + QString::number(n + 1) +
                          QStringLiteral("/01")
                    : kRelayUnitObjectLetter + QString::number(sub) + QStringLiteral("1/") +
                          twoDigits(n + 1);
  } else if (kind == 0x50) {
    object = kBduLetter + twoDigits(sub) + QLatin1Char('/') + twoDigits(n + 1);
  } else {
    return EventRecord{record(source, QStringLiteral("Xyy/yy"), kNothingToJournal), true,
                       std::nullopt};
  }
  return EventRecord{record(source, object, newerEvent(code, kind, a4, n)), true, std::nullopt};
}

}  // namespace

EventRecord BuildEventRecord(const ReceivedFrame& frame) {
  const std::uint8_t source = frame.bytes[1];
  const std::uint8_t code = frame.bytes[2];
  const std::uint8_t a3 = frame.bytes[3];
  const std::uint8_t a4 = frame.bytes[4];
  if (code >= kFirstOlderCode) return olderRecord(source, code, a3, a4);
  if (code == kDebugCode) {
    return EventRecord{record(0, detectorObject(0, 1, 1), kNothingToJournal), std::nullopt,
                       DebugData{a3, a4, source}};
  }
  return newerRecord(source, code, a3, a4);
}

}  // namespace kalvo::service
