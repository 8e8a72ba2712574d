// Events of a fire into the journal: the service console's window on its real serial port in the
// remote mode, an emulated link unit sending a burst of event frames of both code sets back to
// back with stray bytes between some of them. Prints the frames journalled a second against the
// line's own rate, and the frames lost and invented. Target: the line's full rate, no loss.
//
// Usage: bench_journal [--frames N] [--unpaced] [--short]
//   --unpaced  the line passes bytes at once: how fast the window can journal at all
//   --short    50 frames, unpaced: only shows that the benchmark still runs; the exit status
//              then fails only when it cannot (no line, no first exchange, nothing journalled)
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "common/inifile.h"
#include "common/services.h"
#include "service/journal/eventrecord.h"
#include "service/journal/journalline.h"
#include "service/settings/servicefiles.h"
#include "service/ui/journalarea.h"
#include "service/ui/mainwindow.h"
#include "service/ui/serviceport.h"
#include "tests/support/emulator/emulatedline.h"
#include "tests/support/emulator/eventburst.h"
#include "tests/support/emulator/frameconsole.h"
#include "tests/support/serial/serialtest.h"

namespace {

using kalvo::test::EmulatedLine;
using kalvo::test::FrameConsole;
using kalvo::test::LineOptions;
using Clock = std::chrono::steady_clock;

constexpr int kCom = 4;  // the service console uses COM1 to COM4
constexpr int kBaud = 4800;
constexpr int kBitsPerByte = 10;  // start bit, 8 data bits, stop bit
constexpr std::uint8_t kConsole = 5;
constexpr std::uint8_t kFirstCode = 0x84;
// No new journal line for this long: the start-up has journalled all it does.
constexpr auto kQuiet = std::chrono::milliseconds(300);

// Message boxes are counted, never shown.
class BenchDialogs final : public kalvo::DialogService {
 public:
  kalvo::MsgButton messageBox(QWidget*, const QString&, const QString&, kalvo::MsgIcon,
                              kalvo::MsgButtons) override {
    ++shown;
    return kalvo::MsgOk;
  }
  QString openFileName(QWidget*, const kalvo::FileDialogOptions&) override { return {}; }
  QString saveFileName(QWidget*, const kalvo::FileDialogOptions&) override { return {}; }
  std::optional<QString> inputQuery(QWidget*, const QString&, const QString&,
                                    const QString&) override {
    return std::nullopt;
  }
  int shown = 0;
};

class NoShell final : public kalvo::ShellService {
 public:
  bool openDocument(const QString&) override { return true; }
};

// The journal line of a frame without its time.
QString entryOf(const QByteArray& frame) {
  kalvo::service::ReceivedFrame f;
  std::copy(frame.begin(), frame.end(), f.bytes.begin());
  f.length = static_cast<int>(frame.size());
  return kalvo::service::DecodeEvent(kalvo::service::BuildEventRecord(f).text, {}).line.left(13);
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  QTimer tick;  // wakes the loop to look at the clock
  tick.start(20);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

int run(int frames, bool paced, bool brief) {
  QTemporaryDir data;
  qputenv("KALVO_DATA_DIR", data.path().toLocal8Bit());
  {
    kalvo::IniFile settings(data.filePath(QStringLiteral("KalvoServiceP.ini")));
    namespace keys = kalvo::service::settings;
    settings.WriteInteger(keys::kComPort, keys::kNumber, kCom);
    settings.WriteInteger(keys::kCommunication, keys::kDevice, 0);  // the remote mode
  }
  kalvo::test::ScopedPortTiming portTiming{kalvo::test::ScopedPortTiming::withoutPauses()};
  FrameConsole::Options options;
  FrameConsole::Console console;
  console.address = kConsole;
  options.consoles = {console};
  FrameConsole emulator(options);
  LineOptions line;
  line.paced = paced;
  line.baud = kBaud;
  line.bitsPerByte = kBitsPerByte;
  EmulatedLine wire(kCom, emulator, line);
  if (!wire.ok()) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return 1;
  }
  kalvo::service::TForm1 form(kalvo::service::makeServiceCommPort());
  auto* journal = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));

  // Reception starts with the first exchange. The burst waits until the console answered it,
  // every command queued at the start (the link-unit resets among them) is through and the
  // journal has been quiet for a moment: whatever the start-up journals is then all there.
  form.Protocol().QueueCommand(kConsole, kFirstCode, 0x00, 0x00);
  const auto answered = [&] {
    for (const FrameConsole::Heard& heard : emulator.frames()) {
      if (heard.answered && static_cast<std::uint8_t>(heard.bytes[0]) == kConsole &&
          static_cast<std::uint8_t>(heard.bytes[2]) == kFirstCode) {
        return true;
      }
    }
    return false;
  };
  const auto queueDrained = [&] {
    const auto& queue = form.Protocol().CommandQueue();
    return !form.Protocol().ExchangeUnderWay() &&
           std::all_of(queue.begin(), queue.end(),
                       [](const kalvo::service::CommandSlot& s) { return s.TriesLeft == 0; });
  };
  int seen = -1;
  auto changed = Clock::now();
  const auto settled = [&] {
    if (journal->count() != seen) {
      seen = journal->count();
      changed = Clock::now();
    }
    return answered() && queueDrained() && Clock::now() - changed >= kQuiet;
  };
  if (!waitFor(settled, std::chrono::seconds(20))) {
    std::fprintf(stderr, "the first exchange did not come through\n");
    return 1;
  }
  const int before = journal->count();
  const kalvo::test::EventBurst burst = kalvo::test::eventBurst(frames, 7, 20240611);
  const double lineSeconds = static_cast<double>(burst.stream.size()) * kBitsPerByte / kBaud;

  const auto start = Clock::now();
  emulator.sendRaw(burst.stream);
  const int wanted = before + frames;
  const auto limit = std::chrono::milliseconds(static_cast<long>(lineSeconds * 1000) + 20'000);
  waitFor([&] { return journal->count() >= wanted; }, limit);
  const std::chrono::duration<double> took = Clock::now() - start;
  waitFor([] { return false; }, std::chrono::milliseconds(500));  // anything behind it

  // Lost: frames whose line is not there in order; invented: lines for no frame.
  const QStringList lines = form.Journal().JournalLines().mid(before);
  int matched = 0;
  int at = 0;
  for (const QByteArray& f : burst.frames) {
    const QString want = entryOf(f);
    for (int i = at; i < lines.size(); ++i) {
      if (lines[i].left(13) == want) {
        ++matched;
        at = i + 1;
        break;
      }
    }
  }
  const int lost = frames - matched;
  const int invented = static_cast<int>(lines.size()) - matched;
  const double lineRate = frames / lineSeconds;  // stray bytes take their share of the wire
  std::printf("%s line, %d frames (%d stray bytes, %.2f s on the wire)\n",
              paced ? "paced" : "unpaced", frames, burst.strayBytes, lineSeconds);
  std::printf("  journalled      %d in %.2f s: %.1f frames/s (the line carries %.1f frames/s)\n",
              matched, took.count(), matched / took.count(), lineRate);
  std::printf("  lost            %d\n", lost);
  std::printf("  invented        %d\n", invented);
  if (paced) {
    std::printf("  time / wire     %.3f (target: 1.0, plus the last frame's handling)\n",
                took.count() / lineSeconds);
  }
  qunsetenv("KALVO_DATA_DIR");
  if (brief) return matched > 0 ? 0 : 1;
  return lost == 0 && invented == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  BenchDialogs dialogs;
  NoShell shell;
  kalvo::setDialogs(&dialogs);
  kalvo::setShell(&shell);
  int frames = 1000;
  bool paced = true;
  bool brief = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--unpaced") == 0) {
      paced = false;
    } else if (std::strcmp(argv[i], "--short") == 0) {
      brief = true;
      frames = 50;
      paced = false;
    } else {
      std::fprintf(stderr, "usage: bench_journal [--frames N] [--unpaced] [--short]\n");
      return 2;
    }
  }
  const int result = run(frames, paced, brief);
  if (dialogs.shown > 0) std::printf("  message boxes   %d\n", dialogs.shown);
  kalvo::setDialogs(nullptr);
  kalvo::setShell(nullptr);
  return result;
}
