// The transfer against an emulated console that paces both directions at the line's byte time
// (19200 baud, 11 bits a byte): a write of a full configuration with the menu-text bank, and a
// read of the whole memory. For each it prints the time measured from the start of the probe to
// the outcome, the protocol's own time (the bytes on the wire, the named pauses of the exchange
// and the port's pause at its open) and their ratio, at the console's own pauses and at pauses
// divided by 10. Target: a ratio of at most 1.05.
//
// Usage: bench_transfer [--real-only | --scaled-only] [--divisor N] [--short]
// At the own pauses a write takes about 4 minutes and a read about 7.5.
//   --short  the line unpaced and the pauses at their least: only shows that the benchmark still
//            runs; the exit status then fails only when a transfer does not come to its end
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/inifile.h"
#include "common/linewait.h"
#include "common/qtclock.h"
#include "common/services.h"
#include "complex/configfiles.h"
#include "complex/configstate.h"
#include "configurator/image/encoder/encodersource.h"
#include "configurator/transfer/consoletransfer.h"
#include "configurator/transfer/transfertexts.h"
#include "configurator/transfer/transferwindow.h"
#include "port/commportlink.h"
#include "tests/support/emulator/blockconsole.h"
#include "tests/support/emulator/emulatedline.h"

namespace {

using kalvo::test::BlockConsole;
using kalvo::test::EmulatedLine;
using kalvo::test::LineOptions;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kConsolePort = 9;

// The outcome of the transfer is its last message box; the time stops there.
class BenchDialogs final : public kalvo::DialogService {
 public:
  kalvo::MsgButton messageBox(QWidget*, const QString& text, const QString&, kalvo::MsgIcon,
                              kalvo::MsgButtons) override {
    if (!outcome) {
      outcome = Clock::now();
      outcomeText = text;
    }
    return kalvo::MsgNo;  // a finished read is not saved: decoding is not the exchange
  }
  QString openFileName(QWidget*, const kalvo::FileDialogOptions&) override { return {}; }
  QString saveFileName(QWidget*, const kalvo::FileDialogOptions&) override { return {}; }
  std::optional<QString> inputQuery(QWidget*, const QString&, const QString&,
                                    const QString&) override {
    return std::nullopt;
  }
  std::optional<Clock::time_point> outcome;
  QString outcomeText;
};

class Silence final : public kalvo::SoundService {
 public:
  void play(const QString&) override {}
};

// A window without widgets; the time starts when the transfer shows that it searches.
class BenchWindow final : public kalvo::TransferWindow {
 public:
  kalvo::ConfigState state;
  kalvo::FileDialogOptions dialog;
  std::optional<Clock::time_point> searchStarted;

  QWidget* dialogParent() override { return nullptr; }
  kalvo::ConfigState& configState() override { return state; }
  void setFileActionsEnabled(bool, bool) override {}
  void setScreensEnabled(bool) override {}
  void hideScreens() override {}
  void setProgressVisible(bool) override {}
  void setProgressPosition(int) override {}
  void setStatusText(const QString& text) override {
    if (text == kalvo::kSearchStatus && !searchStarted) searchStarted = Clock::now();
  }
  void setBusyCursor(bool) override {}
  bool scenarioModesPresent() override { return false; }
  kalvo::EncoderSource& encoderSource() override {
    source_ = std::make_unique<kalvo::FileEncoderSource>(state.ConfigFile);
    return *source_;
  }
  bool saveTypedZoneNames() override { return true; }
  const kalvo::FileDialogOptions& saveDialog() override { return dialog; }
  void openConfiguration(const QString&) override {}

 private:
  std::unique_ptr<kalvo::FileEncoderSource> source_;
};

struct Figures {
  double measured = 0;
  double protocol = 0;
  QString outcome;
};

// The console and eight panels of 8 lines each, with the recovery send accepted: the write
// sends the 512 blocks of the configuration and the 512 of the bank.
QString makeConfiguration(const QString& folder) {
  QString config = QDir(folder).filePath(QStringLiteral("full.cnf"));
  kalvo::IniFile::CreateEmpty(config);
  kalvo::IniFile ini(config);
  kalvo::writeNewConfig(ini, QStringLiteral("-8"));
  for (int panel = 1; panel <= 8; ++panel) {
    ini.WriteString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ППКП%1").arg(panel),
                    QStringLiteral("-8"));
  }
  return config;
}

QString makeBank(const QString& folder) {
  QString path = QDir(folder).filePath(QStringLiteral("rus.lng"));
  QByteArray bytes(kalvo::kMenuBankFileSize, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

double seconds(std::chrono::nanoseconds d) { return std::chrono::duration<double>(d).count(); }

Figures run(bool write, const kalvo::TransferTiming& timing, const QString& folder,
            const LineOptions& line) {
  BenchDialogs dialogs;
  kalvo::setDialogs(&dialogs);
  BenchWindow window;
  window.state.Bind(makeConfiguration(folder));
  window.state.RecoveryMode = true;

  BlockConsole console(write ? BlockConsole::Mode::Receive : BlockConsole::Mode::Send);
  QByteArray memory(0x10000, '\0');
  for (int i = 0; i < memory.size(); ++i) memory[i] = static_cast<char>(i >> 5);
  console.setMemory(memory);
  EmulatedLine emulated(kConsolePort, console, line);

  kalvo::CommPortLink port;
  kalvo::LineWait wait;
  kalvo::EventLoopClock clock(wait);
  kalvo::ConsoleTransfer transfer(window, port, clock);
  transfer.setTiming(timing);
  transfer.setMenuBankPath(makeBank(folder));
  if (write) {
    transfer.WriteConfigExecute();
  } else {
    transfer.ReadConfigExecute();
  }
  kalvo::setDialogs(nullptr);

  Figures f;
  f.outcome = dialogs.outcomeText;
  if (!window.searchStarted || !dialogs.outcome) return f;
  f.measured = seconds(*dialogs.outcome - *window.searchStarted);
  // Every block is 65 bytes on the wire: 64 and a one-byte reply, or a request and 64.
  const int blocks = kalvo::kMemoryBlocks;
  const auto pause = write ? timing.writePause : timing.readPause;
  // An unpaced line takes no wire time.
  const std::chrono::nanoseconds wire = line.paced ? blocks * 65 * line.byteTime() : 0ns;
  const std::chrono::nanoseconds protocol =
      wire + (blocks - 1) * pause + kalvo::commPortTiming().openPause;
  f.protocol = seconds(protocol);
  transfer.CloseCommPort();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool real = true;
  bool scaled = true;
  int divisor = 10;
  bool brief = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--real-only") == 0) scaled = false;
    if (std::strcmp(argv[i], "--scaled-only") == 0) real = false;
    if (std::strcmp(argv[i], "--divisor") == 0 && i + 1 < argc) divisor = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--short") == 0) brief = true;
  }
  if (brief) {
    real = false;
    scaled = true;
  }
  if (divisor < 1) divisor = 1;
  // The ports of the machine stay out of the probe: only the emulated console's port exists.
  QTemporaryDir folder;
  for (int n = 1; n <= 10; ++n) {
    qputenv(QStringLiteral("KALVO_COM%1").arg(n).toLatin1().constData(),
            QDir(folder.path()).filePath(QStringLiteral("no-port")).toLocal8Bit());
  }
  Silence silence;
  kalvo::setSound(&silence);
  LineOptions line;
  line.paced = !brief;

  std::printf("%-28s %-10s %12s %12s %8s  %s\n", "transfer", "pauses", "measured s", "protocol s",
              "ratio", "outcome");
  bool ok = true;
  for (const bool ownPauses : {true, false}) {
    if ((ownPauses && !real) || (!ownPauses && !scaled)) continue;
    kalvo::TransferTiming timing =
        ownPauses ? kalvo::TransferTiming{} : kalvo::TransferTiming{}.scaledDown(divisor);
    QString pauses = ownPauses ? QStringLiteral("own") : QStringLiteral("1/%1").arg(divisor);
    if (brief) {
      // The pauses between blocks at their least; the replies keep their time-out.
      timing = kalvo::TransferTiming{};
      timing.writePause = timing.readPause = std::chrono::milliseconds(1);
      pauses = QStringLiteral("1 ms");
    }
    for (const bool write : {true, false}) {
      const Figures f = run(write, timing, folder.path(), line);
      const double ratio = f.protocol > 0 ? f.measured / f.protocol : 0;
      std::printf("%-28s %-10s %12.3f %12.3f %8.4f  %s\n",
                  write ? "write configuration + bank" : "read whole memory", qPrintable(pauses),
                  f.measured, f.protocol, ratio, f.outcome.toUtf8().constData());
      std::fflush(stdout);
      if (brief) {
        ok = ok && f.outcome == (write ? kalvo::kWriteFinished : kalvo::kReadFinishedSave);
      } else {
        ok = ok && ratio > 0 && ratio <= 1.05;
      }
    }
  }
  kalvo::setSound(nullptr);
  return ok ? 0 : 1;
}
