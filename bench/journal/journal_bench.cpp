// Events of a fire into the journal: the service console's window on its real serial port in the
// remote mode, an emulated link unit sending a burst of event frames of both code sets back to
// back with stray bytes between some of them. Prints the frames journalled a second against the
// line's own rate, and the frames lost and invented. Target: the line's full rate, no loss.
//
// Usage: bench_journal [--frames N] [--unpaced]
//   --unpaced  the line passes bytes at once: how fast the window can journal at all
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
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

int run(int frames, bool paced) {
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
  console.address = 5;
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

  // Reception starts with the first exchange.
  form.Protocol().QueueCommand(5, 0x84, 0x00, 0x00);
  if (!waitFor([&] { return journal->count() == 1; }, std::chrono::seconds(20))) {
    std::fprintf(stderr, "the first exchange did not come through\n");
    return 1;
  }
  const kalvo::test::EventBurst burst = kalvo::test::eventBurst(frames, 7, 20240611);
  const double lineSeconds = static_cast<double>(burst.stream.size()) * kBitsPerByte / kBaud;

  const auto start = Clock::now();
  emulator.sendRaw(burst.stream);
  const int wanted = frames + 1;
  const auto limit = std::chrono::milliseconds(static_cast<long>(lineSeconds * 1000) + 20'000);
  waitFor([&] { return journal->count() >= wanted; }, limit);
  const std::chrono::duration<double> took = Clock::now() - start;
  waitFor([] { return false; }, std::chrono::milliseconds(500));  // anything behind it

  // Lost: frames whose line is not there in order; invented: lines for no frame.
  const QStringList lines = form.Journal().JournalLines().mid(1);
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
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--unpaced") == 0) {
      paced = false;
    } else {
      std::fprintf(stderr, "usage: bench_journal [--frames N] [--unpaced]\n");
      return 2;
    }
  }
  const int result = run(frames, paced);
  if (dialogs.shown > 0) std::printf("  message boxes   %d\n", dialogs.shown);
  kalvo::setDialogs(nullptr);
  kalvo::setShell(nullptr);
  return result;
}
