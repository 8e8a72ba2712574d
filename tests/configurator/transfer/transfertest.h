#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/linewait.h"
#include "common/qtclock.h"
#include "common/services.h"
#include "complex/configstate.h"
#include "configurator/image/encoder/encodersource.h"
#include "configurator/transfer/consoletransfer.h"
#include "configurator/transfer/transferwindow.h"
#include "port/commportlink.h"
#include "tests/support/emulator/blockconsole.h"
#include "tests/support/emulator/emulatedline.h"
#include "tests/support/emulator/virtualline.h"
#include "tests/support/fakeport.h"
#include "tests/support/serial/serialtest.h"
#include "tests/support/testfiles.h"
#include "tests/support/virtualclock.h"

namespace kalvo::test {

// COM1 to COM10 name files that do not exist while this lives: no probe reaches a real port of
// the machine. Emulated lines made later take their own numbers over.
class AbsentPorts {
 public:
  explicit AbsentPorts(const QString& folder);
  ~AbsentPorts();
  AbsentPorts(const AbsentPorts&) = delete;
  AbsentPorts& operator=(const AbsentPorts&) = delete;

 private:
  std::array<std::optional<QByteArray>, 10> saved_;
};

// The window as the transfer sees it, recording what the transfer made of it.
class FakeTransferWindow final : public TransferWindow {
 public:
  ConfigState state;
  FileDialogOptions dialog;
  bool scenarioModes = false;
  bool fileOpenNewRead = true;
  bool printWrite = true;
  bool screensEnabled = true;
  bool screensHidden = false;
  bool progressVisible = false;
  int progress = 0;
  std::vector<int> positions;  // every position set
  QString status;
  QStringList statuses;  // every change of status panel 1
  bool busy = false;
  int zoneNameSaves = 0;
  bool zoneNamesGoOn = true;  // false: the user keeps names that could not be written
  QStringList opened;

  QWidget* dialogParent() override { return nullptr; }
  ConfigState& configState() override { return state; }
  void setFileActionsEnabled(bool openNewRead, bool printAndWrite) override {
    fileOpenNewRead = openNewRead;
    printWrite = printAndWrite;
  }
  void setScreensEnabled(bool enabled) override { screensEnabled = enabled; }
  void hideScreens() override { screensHidden = true; }
  void setProgressVisible(bool visible) override { progressVisible = visible; }
  void setProgressPosition(int position) override {
    progress = position;
    positions.push_back(position);
  }
  void setStatusText(const QString& text) override {
    if (statuses.isEmpty() || statuses.back() != text) statuses << text;
    status = text;
  }
  void setBusyCursor(bool on) override { busy = on; }
  bool scenarioModesPresent() override { return scenarioModes; }
  EncoderSource& encoderSource() override;
  bool saveTypedZoneNames() override {
    ++zoneNameSaves;
    return zoneNamesGoOn;
  }
  const FileDialogOptions& saveDialog() override { return dialog; }
  void openConfiguration(const QString& configFile) override { opened << configFile; }

 private:
  std::unique_ptr<FileEncoderSource> source_;
};

// The two lines a transfer test runs on: the serial port component on a pseudo-terminal with the
// program's own waits (real time), or the fake port on the virtual clock (no time passes unless
// the transfer waits). The consoles at the far end are the emulator's either way.
enum class LineKind { Pty, Virtual };
std::string lineName(LineKind kind);

// A transfer against emulated consoles, every wait shortened, in a folder of its own (also the
// current folder, where a broken read leaves its file).
class TransferFixture : public ::testing::Test {
 protected:
  explicit TransferFixture(LineKind kind);
  // Closes the port and leaves the folder.
  void TearDown() override;

  // writeTestConfig's configuration, bound as the open configuration.
  QString makeConfig(bool withScenario = false);
  // A menu-text bank of `size` bytes, a pattern in which no record of the scenario table is empty.
  void writeBank(qsizetype size = 32768);
  QByteArray bank() const { return readBytes(bankPath()); }
  QString bankPath() const { return folder.file(QStringLiteral("rus.lng")); }
  // A console memory: the configuration bank of makeConfig's configuration, the bank after it.
  QByteArray consoleMemory();

  // A console at the far end of COM n for as long as this lives (declare it after the console).
  class Attached {
   public:
    Attached(Attached&&) noexcept;
    ~Attached();
    bool ok() const;
    // The program holds the port open.
    bool programOpen() const;
    // The program has closed the port (waited for on the real line).
    bool programClosed() const;

   private:
    friend class TransferFixture;
    struct Line;
    explicit Attached(std::unique_ptr<Line> line);
    std::unique_ptr<Line> line_;
  };
  Attached attach(int comNumber, LineDevice& console);
  // The time on the line's clock, to measure what a transfer took.
  std::chrono::milliseconds now() const;
  // Lets `span` pass without a transfer: the window's events on the real clock, the scheduled
  // events on the virtual one.
  void pass(std::chrono::milliseconds span);
  // Calls `check` every 5 ms on the line's clock, also while a transfer waits, until it returns
  // true.
  void watch(std::function<bool()> check);

  const LineKind kind;
  TempFolder folder;
  AbsentPorts ports{folder.path()};
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  FakeTransferWindow window;

 private:
  // Pty: the serial port component and the program's waits.
  CommPortLink link_;
  LineWait wait_;
  EventLoopClock eventClock_{wait_};
  QElapsedTimer elapsed_;
  std::unique_ptr<QTimer> watch_;
  // Virtual: the fake port on the virtual clock.
  VirtualClock clock_;
  FakePort fakePort_;
  VirtualLine virtualLine_{fakePort_, clock_};

  ConsolePort& port();
  LineClock& lineClock();
  void watchVirtually();

  static constexpr std::chrono::milliseconds kWatchEvery{5};
  std::function<bool()> watchCheck_;

 protected:
  ConsoleTransfer transfer{window, port(), lineClock()};

 private:
  QString previousFolder_;
};

// A transfer test on the lines it is instantiated with.
class TransferTest : public TransferFixture, public ::testing::WithParamInterface<LineKind> {
 protected:
  TransferTest() : TransferFixture(GetParam()) {}
};

// A transfer test with cases of its own, each on the lines it is instantiated with.
template <class Case>
class TransferCaseTest : public TransferFixture,
                         public ::testing::WithParamInterface<std::tuple<LineKind, Case>> {
 protected:
  TransferCaseTest() : TransferFixture(std::get<0>(this->GetParam())) {}
  static const Case& param() { return std::get<1>(TransferCaseTest::GetParam()); }
};

// Test names: the case's name and the line.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<std::tuple<LineKind, Case>>& info) {
  return std::string(std::get<1>(info.param).name) + lineName(std::get<0>(info.param));
}
inline std::string lineTestName(const ::testing::TestParamInfo<LineKind>& info) {
  return lineName(info.param);
}
// Every case runs on the virtual clock; those that show what only the real line shows run on a
// pseudo-terminal as well.
inline const auto kVirtualLine = ::testing::Values(LineKind::Virtual);
inline const auto kRealLine = ::testing::Values(LineKind::Pty);
inline const auto kBothLines = ::testing::Values(LineKind::Pty, LineKind::Virtual);

// The short time-outs and pauses of these tests: a silent port costs the time-out.
TransferTiming fastTiming();

// "obj.cnf" in `folder` with a console of 8 lines, panel 1 of 4 lines and one detector ("obj.tb0").
// With a scenario when asked. Returns its path.
QString writeTestConfig(const TempFolder& folder, bool withScenario = false);
// The bank as the write must send it: `file` with the configuration's scenarios encoded in.
QByteArray patchedBank(const QByteArray& file, const QString& config, int panelCount);
// The blocks of a session joined.
QByteArray joined(const std::vector<QByteArray>& blocks);

}  // namespace kalvo::test
