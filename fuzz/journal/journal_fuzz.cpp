// Any bytes from the serial line, in pieces at any times, through the service console's data
// handler (no reply awaited: the consoles' own event frames) into event records, journal lines
// and detector states. The input is a run of pieces: a length byte (0 to 31 bytes follow), a
// delay byte (in 4 ms steps) and the piece's bytes; a length byte of 0xFF instead raises the
// port's event with a stale count (the next byte).
//
// Checked: the frames taken are exactly those that a plain scan of everything received finds
// (seven bytes whose checksum holds, else one byte further), in order, each once; every record
// journals as its length says; every line has its form and can be saved in Windows-1251; only
// a detector numbered 01 to 60 that a console reports is written back, into its system's table.
#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/inifile.h"
#include "common/inistore.h"
#include "common/textcodec.h"
#include "service/journal/detectorstate.h"
#include "service/journal/eventrecord.h"
#include "service/journal/journalline.h"
#include "service/protocol/consoleprotocol.h"
#include "service/settings/servicefiles.h"
#include "tests/support/fakeport.h"
#include "tests/support/virtualclock.h"

namespace {

using kalvo::IniFile;
using kalvo::service::CommMode;
using kalvo::service::ConsoleProtocol;
using kalvo::service::DebugData;
using kalvo::service::DetectorSwitch;
using kalvo::service::JournalEntry;
using kalvo::service::Lamp;
using kalvo::service::ReceivedFrame;
using kalvo::service::ServiceTiming;
using kalvo::test::FakePort;
using kalvo::test::VirtualClock;
using kalvo::test::VirtualTimer;
using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

const QDateTime kAt(QDate(2026, 12, 14), QTime(10, 15, 2));

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_journal: %s\n", what);
    std::abort();
  }
}

// NOT of the 8-bit sum, written here apart from the protocol's own.
bool frameAt(const Bytes& bytes, std::size_t at) {
  if (bytes.size() - at < 7) return false;
  unsigned sum = 0;
  for (std::size_t i = at; i < at + 6; ++i) sum += bytes[i];
  return static_cast<std::uint8_t>(~sum & 0xFFu) == bytes[at + 6];
}

std::vector<Bytes> scan(const Bytes& stream) {
  std::vector<Bytes> frames;
  std::size_t at = 0;
  while (stream.size() - at >= 7) {
    if (frameAt(stream, at)) {
      frames.emplace_back(stream.begin() + static_cast<long>(at),
                          stream.begin() + static_cast<long>(at) + 7);
      at += 7;
    } else {
      ++at;
    }
  }
  return frames;
}

class Journal final : public kalvo::service::ProtocolView {
 public:
  explicit Journal(const IniFile& settings) : settings_(settings) {}
  void setLamp(Lamp) override {}
  void setCommandText(const QString&) override {}
  void setStateText(const QString&) override {}
  void setDebugData(std::optional<DebugData>) override {}
  int consoleAddress() const override { return 0; }
  void frameReceived(const ReceivedFrame& frame) override;

  std::vector<Bytes> frames;

 private:
  const IniFile& settings_;
};

void Journal::frameReceived(const ReceivedFrame& frame) {
  check(frame.length == 7, "an event frame of another length");
  frames.emplace_back(frame.bytes.begin(), frame.bytes.begin() + 7);
  const auto record = kalvo::service::BuildEventRecord(frame);
  check(record.shortFormat.has_value() != record.debug.has_value(), "code set and debug data");
  const JournalEntry entry = kalvo::service::DecodeEvent(record.text, kAt);
  const bool twelve = record.text.size() == kalvo::service::kEventRecordLength;
  check(twelve == (entry.kind != JournalEntry::Kind::Malformed), "a record journals by its length");
  if (entry.kind != JournalEntry::Kind::Line) {
    check(entry.line.isEmpty() && !entry.detector, "a line for nothing");
    check(
        entry.kind == JournalEntry::Kind::Malformed || record.text.endsWith(QStringLiteral("/99")),
        "nothing journalled for an event");
    return;
  }
  check(!record.text.endsWith(QStringLiteral("/99")), "event 99 journalled");
  const QString head = QStringLiteral("\u0410") + record.text + QStringLiteral("    ") +
                       kalvo::service::journalTimestamp(kAt) + QStringLiteral("        ");
  check(entry.line.startsWith(head), "a line out of its form");
  check(kalvo::cp1251::canEncode(entry.line), "a line that a journal file cannot hold");
  if (!entry.detector) return;

  const DetectorSwitch& s = *entry.detector;
  const int event = record.text.right(2).toInt();
  check(event == 3 || event == 5, "a detector switched by another event");
  check(s.on == (event == 3), "on and off the wrong way round");
  check(s.source == frame.bytes[1], "a detector of another console");
  check(s.source < 32 || s.source == 33 || s.source > 36,
        "a link unit's report taken as a detector");
  check(record.text.mid(3, 6) == s.id.text(), "a detector other than the record's");
  const std::optional<QString> table = kalvo::service::writeDetectorSwitch(settings_, s);
  check(table.has_value() == (s.source == 5 || s.source == 0), "a table of no registered system");
  if (table) {
    const QString state =
        IniFile(*table, settings_.Store()).ReadString(s.id.text(), QStringLiteral("СОСТОЯНИЕ"), {});
    check(state == (s.on ? QStringLiteral("ВКЛ") : QStringLiteral("ВЫКЛ")),
          "the state not written");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kalvo::IniMemoryStore store;
  const QString folder = QDir::currentPath() + QStringLiteral("/");
  IniFile settings(folder + QStringLiteral("KalvoServiceP.ini"), store);
  settings.WriteString(kalvo::service::settings::kAddress, kalvo::service::settings::addressKey(5),
                       folder + QStringLiteral("tower.cnf"));
  settings.WriteString(kalvo::service::settings::kAddress, kalvo::service::settings::addressKey(0),
                       folder + QStringLiteral("local.CNF"));

  VirtualClock clock;
  FakePort port{[&](milliseconds delay, std::function<void()> action) {
                  clock.after(delay, std::move(action));
                },
                [&] { return clock.now(); }};
  VirtualTimer timer2{clock};
  Journal journal(settings);
  ConsoleProtocol protocol{port, clock, timer2, journal, ServiceTiming{}};
  port.setTriggerHandler([&](int count) { protocol.CommPort1TriggerAvail(count); });
  port.setOpen(true);
  protocol.setMode(CommMode::Remote);
  port.setTag(7);  // as after the first exchange: event frames are taken

  Bytes stream;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t length = data[at++];
    if (length == 0xFF) {
      const int stale = at < size ? data[at++] % 40 : 0;
      clock.after(milliseconds(0), [&port, stale] { port.raiseTrigger(stale); });
      clock.advance(milliseconds(1));
      continue;
    }
    const milliseconds delay((at < size ? data[at++] : 0) * 4);
    const std::size_t n = std::min<std::size_t>(length % 32, size - at);
    Bytes piece(data + at, data + at + n);
    at += n;
    stream.insert(stream.end(), piece.begin(), piece.end());
    port.receive(std::move(piece));
    clock.advance(delay + milliseconds(1));
  }
  clock.advance(milliseconds(2000));
  check(journal.frames == scan(stream), "frames taken other than those on the line, or not once");
  protocol.shutdown();
  return 0;
}
