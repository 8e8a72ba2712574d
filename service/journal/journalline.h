#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "complex/valueforms.h"

// The journal line of an event record:
//   "А" (Cyrillic) + record + four blanks + date and time + eight blanks + message
// with the message of the record's event number.
namespace kalvo::service {

// Date and time as a journal line shows them: "14.12.2026 10:15:02".
QString journalTimestamp(const QDateTime& at);

// A detector switched on or off by a console: its table and its tree node follow.
struct DetectorSwitch {
  int source = 0;  // the console's address, which names its system
  DetectorId id;
  bool on = false;
};

struct JournalEntry {
  enum class Kind {
    Line,       // a line for the journal
    Nothing,    // event 99: nothing to journal
    Malformed,  // a record that is not 12 characters with its numbers where they belong
  };
  Kind kind = Kind::Nothing;
  QString line;
  // Events 03 and 05 of a detector (an "И" object numbered 01 to 60) reported by a console, not
  // by a link unit.
  std::optional<DetectorSwitch> detector;
};

JournalEntry DecodeEvent(const QString& record, const QDateTime& at);

}  // namespace kalvo::service
