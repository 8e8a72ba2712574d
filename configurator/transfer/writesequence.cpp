#include "configurator/transfer/writesequence.h"

#include <optional>
#include <span>
#include <utility>

#include "common/errors.h"
#include "complex/configstate.h"
#include "configurator/image/encoder/imageencoder.h"
#include "configurator/transfer/blockexchange.h"
#include "configurator/transfer/menubank.h"
#include "configurator/transfer/transfertexts.h"
#include "configurator/transfer/transferwindow.h"
#include "port/consoleport.h"

namespace kalvo {

WriteSequence::WriteSequence(BlockExchange& exchange, TransferWindow& window, QString menuBankPath)
    : TransferSequence(exchange, window), menuBankPath_(std::move(menuBankPath)) {}

bool WriteSequence::prepareMenuBank(QByteArray& bank, int panelCount) {
  bank.clear();
  ConfigState& state = window_.configState();
  if (!state.RecoveryMode && !state.WriteScenarios) return true;
  const MenuBankCheck check = checkMenuBank(menuBankPath_);
  if (check.ok()) {
    bank = readMenuBank(menuBankPath_);
    // Encoded before anything is sent: a stored value that does not convert stops the write
    // while the console still holds its old configuration.
    EncodeScenarios(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bank.data()),
                                            static_cast<std::size_t>(bank.size())),
                    *state.ConfigIni, panelCount);
    return true;
  }
  message(check.message, kErrorCaption, MsgIcon::Error);
  // The recovery send is the bank itself: without it nothing is sent.
  if (state.RecoveryMode) return false;
  // As for a missing bank: the configuration goes without it.
  state.WriteScenarios = false;
  return true;
}

bool WriteSequence::writeBlocks(int first, int last) {
  for (int block = first; block <= last; ++block) {
    exchange_.SendBlock(block);
    if (!exchange_.WaitReply()) return false;
    window_.setProgressVisible(true);
    window_.setProgressPosition(progressPosition(block));
    exchange_.Pause(exchange_.Timing().writePause);
  }
  return true;
}

void WriteSequence::restore() {
  window_.setProgressVisible(false);
  window_.setStatusText(QString());
  window_.setFileActionsEnabled(true, true);
  window_.setScreensEnabled(true);
  window_.setBusyCursor(false);
}

void WriteSequence::Run() {
  // A composition the console cannot hold stops the write before any message, file or port.
  checkWritableComposition(window_.encoderSource().lineCountTexts());
  ConfigState& state = window_.configState();
  if (window_.scenarioModesPresent()) state.WriteScenarios = true;
  if (state.WriteScenarios && !state.RecoveryMode) {
    const MenuBankCheck check = checkMenuBank(menuBankPath_);
    if (check.missing()) {
      message(check.message, kErrorCaption, MsgIcon::Error);
      state.WriteScenarios = false;
    }
  }

  exchange_.ReplyMode = kWriteMode;
  // Everything the build reads from the window is taken first: the encoding itself reads only
  // data, and the tables' loader writes nothing while it runs.
  std::optional<GatheredSource> input;
  try {
    input.emplace(window_.encoderSource());
  } catch (const UnreadableTableError& e) {
    throw Error(e.message() + kWriteCancelled);
  }
  const EncodeSummary summary = BuildConfigImage(exchange_.Image(), *state.ConfigIni, *input,
                                                 state.SiblingPath(QStringLiteral(".bin")));
  QByteArray bank;
  if (!prepareMenuBank(bank, summary.panelCount)) return;

  exchange_.SetLine();
  window_.setFileActionsEnabled(false, false);
  window_.setScreensEnabled(false);
  exchange_.CommPort1().PurgeIn();
  try {
    if (!findConsole(kWriteMode, kNoConsoleForWrite)) {
      restore();
      return;
    }
    window_.setStatusText(kWriteStatus);
    bool linked = writeBlocks(1, kBankBlocks - 1);
    if (linked && !bank.isEmpty()) {
      exchange_.CommPort1().PurgeIn();
      window_.setStatusText(kWriteMenuStatus);
      // The bank goes out through the image, as the configuration did; the configuration's copy
      // is in the ".bin" file.
      exchange_.Image().copyIn(0, bank);
      window_.setProgressPosition(0);
      linked = writeBlocks(0, kBankBlocks - 1);
    }
    if (!linked) {
      reportLostLink();
      restore();
      return;
    }
    playFinished();
    message(kWriteFinished, kInformationCaption, MsgIcon::Information);
    restore();
    window_.setProgressPosition(0);
  } catch (...) {
    restore();
    throw;
  }
}

}  // namespace kalvo
