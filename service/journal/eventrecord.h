#pragma once

#include <QString>
#include <optional>

#include "service/protocol/consoleprotocol.h"

// The event record: what a received frame says, as a short text of 12 characters
//   SS/OOOOOO/EE
// the source address (two digits), the object (six characters) and the event number (two digits,
// "99" = nothing to journal). The older consoles send codes 0x80 and up, the newer ones codes
// below 0x80; both are mapped onto the same event numbers. Objects:
//   И d l - nn   a detector or line element (Cyrillic И): device digit, line digit, number;
//   B u r /01    a relay of relay unit u, or B u 1 / nn (Latin B);
//   Т uu / nn    an element of БДУ unit uu (Cyrillic Т);
//   Xyy/yy       any other kind (Latin letters), always with event 99.
namespace kalvo::service {

inline constexpr int kEventRecordLength = 12;
inline constexpr int kNothingToJournal = 99;

struct EventRecord {
  // Usually 12 characters; longer where a field of the frame does not fit its digits (a line
  // nibble of 9 or more, a number or a source of 100 or more).
  QString text;
  // The frame's code set: true for the newer consoles (ShortFormatConsole), false for the older
  // ones; none for the debug frame, which leaves it as it is.
  std::optional<bool> shortFormat;
  // The newer consoles' debug frame (code 0x2E): sign, status and line.
  std::optional<DebugData> debug;
};

// The event record of a frame; looks at bytes 1 to 4 only.
EventRecord BuildEventRecord(const ReceivedFrame& frame);

}  // namespace kalvo::service
