#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "common/services.h"
#include "complex/configstate.h"
#include "configurator/image/encoder/encodersource.h"
#include "configurator/transfer/consoletransfer.h"
#include "configurator/transfer/transferwindow.h"
#include "tests/support/emulator/blockconsole.h"
#include "tests/support/emulator/emulatedline.h"
#include "tests/support/serial/serialtest.h"
#include "tests/support/testfiles.h"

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
  void saveTypedZoneNames() override { ++zoneNameSaves; }
  const FileDialogOptions& saveDialog() override { return dialog; }
  void openConfiguration(const QString& configFile) override { opened << configFile; }

 private:
  std::unique_ptr<FileEncoderSource> source_;
};

// A transfer against emulated consoles, every wait shortened, in a folder of its own (also the
// current folder, where a broken read leaves its file).
class TransferTest : public ::testing::Test {
 protected:
  TransferTest();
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

  TempFolder folder;
  AbsentPorts ports{folder.path()};
  ScopedPortTiming portTiming{ScopedPortTiming::withoutPauses()};
  FakeTransferWindow window;
  ConsoleTransfer transfer{window};

 private:
  QString previousFolder_;
};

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
