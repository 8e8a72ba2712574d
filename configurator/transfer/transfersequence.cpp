/*
 * Implements the steps the write and the read share: messages parented to the window, the console
 * search with its status text, the lost-link report and the sound of a finished transfer.
 */
#include "configurator/transfer/transfersequence.h"

#include "common/errors.h"
#include "common/paths.h"
#include "configurator/transfer/blockexchange.h"
#include "configurator/transfer/transfertexts.h"
#include "configurator/transfer/transferwindow.h"

namespace kalvo {

void TransferSequence::message(const QString& text, const QString& caption, MsgIcon icon) {
  showMessage(window_.dialogParent(), text, caption, icon);
}

bool TransferSequence::findConsole(int mode, const QString& noConsole) {
  window_.setBusyCursor(true);
  window_.setStatusText(kSearchStatus);
  // On failure the busy cursor stays on until the caller's restore; the reason the exchange
  // recorded (Refused) is appended to noConsole.
  if (!exchange_.FindConsolePort(mode)) {
    message(exchange_.Refused().appendTo(noConsole), kNoConsoleCaption, MsgIcon::Error);
    return false;
  }
  window_.setBusyCursor(false);
  return true;
}

void TransferSequence::reportLostLink() {
  window_.setProgressVisible(false);
  message(kLostLink, kErrorCaption, MsgIcon::Error);
}

void TransferSequence::playFinished() { sound().play(besideProgram(kTransferSound)); }

}  // namespace kalvo
